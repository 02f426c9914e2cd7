// CGShading: which colour spaces and functions make a shading, and what a shading keeps.
#include <cmath>

#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "shading_fixture.h"

using namespace shading_test;

namespace {

using ShadingTest = QuartzTest;

// The axis is 10 units long and extends past neither end. Tests vary only the space and the
// function.
CGShadingRef axial(CGColorSpaceRef space, CGFunctionRef f) {
  return CGShadingCreateAxial(space, {0, 0}, {10, 0}, f, false, false);
}

// Both circles share one centre. The default radii are valid, so a null result with them comes
// from the space or the function.
CGShadingRef radial(CGColorSpaceRef space, CGFunctionRef f, CGFloat r0 = 0, CGFloat r1 = 10) {
  return CGShadingCreateRadial(space, {0, 0}, r0, {0, 0}, r1, f, false, false);
}

}  // namespace

TEST_F(ShadingTest, NeedsAOneInputFunctionGivingEveryComponent) {
  struct Case {
    CGColorSpaceRef (*space)();
    size_t inputs, outputs;
    bool made;
  };
  // The function must take exactly one input and give at least one output per component: 1 for
  // gray, 3 for RGB, 4 for CMYK. RGB with 2 outputs fails, with 3 or 4 it works, and CMYK takes 5.
  // One output beyond the components is allowed.
  const Case cases[] = {
      {CGColorSpaceCreateDeviceGray, 1, 1, true}, {CGColorSpaceCreateDeviceGray, 1, 2, true},
      {CGColorSpaceCreateDeviceRGB, 1, 2, false}, {CGColorSpaceCreateDeviceRGB, 1, 3, true},
      {CGColorSpaceCreateDeviceRGB, 1, 4, true},  {CGColorSpaceCreateDeviceCMYK, 1, 3, false},
      {CGColorSpaceCreateDeviceCMYK, 1, 5, true}, {CGColorSpaceCreateDeviceRGB, 2, 4, false},
      {CGColorSpaceCreateDeviceRGB, 0, 4, false},
  };
  Client client;
  for (const Case& c : cases) {
    CGColorSpaceRef space = c.space();
    CGFunctionRef f =
        CGFunctionCreate(&client, c.inputs, nullptr, c.outputs, nullptr, &Client::callbacks);
    // The function itself is made even with 0 or 2 inputs, so the refusal has to come from the
    // shading.
    ASSERT_NE(f, nullptr);
    CGShadingRef a = axial(space, f), r = radial(space, f);
    EXPECT_EQ(a != nullptr, c.made) << CGColorSpaceGetNumberOfComponents(space) << " components, "
                                    << c.inputs << " in, " << c.outputs << " out";
    EXPECT_EQ(r != nullptr, c.made);
    CGShadingRelease(a);
    CGShadingRelease(r);
    CGFunctionRelease(f);
    CGColorSpaceRelease(space);
  }
  EXPECT_TRUE(client.inputs.empty());  // making a shading evaluates nothing
}

TEST_F(ShadingTest, MissingOrWrongObjectsMakeNoShading) {
  Client client;
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGFunctionRef f = one_input_function(client, 4);
  EXPECT_EQ(axial(nullptr, f), nullptr);
  EXPECT_EQ(axial(rgb, nullptr), nullptr);
  EXPECT_EQ(radial(nullptr, f), nullptr);
  EXPECT_EQ(radial(rgb, nullptr), nullptr);
  // Each other's objects in place of a space or a function.
  EXPECT_EQ(axial(reinterpret_cast<CGColorSpaceRef>(f), f), nullptr);
  EXPECT_EQ(axial(rgb, reinterpret_cast<CGFunctionRef>(rgb)), nullptr);
  EXPECT_EQ(radial(rgb, f, -1, 10), nullptr);
  EXPECT_EQ(radial(rgb, f, 0, -0.5), nullptr);
  // NaN compares false with everything, so a test for a radius below zero alone would let it
  // through.
  EXPECT_EQ(radial(rgb, f, NAN, 1), nullptr);
  {
    // The fault makes the radial call fail with good arguments for as long as this scope lasts.
    // The axial call shows that it hits only the function named.
    qvr::support::ScopedFault fault("CGShadingCreateRadial");
    EXPECT_EQ(radial(rgb, f), nullptr);
    CGShadingRef made = axial(rgb, f);
    EXPECT_NE(made, nullptr);
    CGShadingRelease(made);
  }
  CGFunctionRelease(f);
  CGColorSpaceRelease(rgb);
}

TEST_F(ShadingTest, KeepsItsFunctionAndColourSpaceUntilItGoes) {
  Client client;
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGFunctionRef f = one_input_function(client, 3);
  CGShadingRef a = axial(rgb, f);
  CGShadingRef r = radial(rgb, f);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(r, nullptr);
  CGFunctionRelease(f);
  CGColorSpaceRelease(rgb);
  // The test has given up its own references, so the one function still alive is held by the two
  // shadings.
  EXPECT_EQ(qvr::support::live_count("CGFunction"), 1);
  EXPECT_EQ(qvr::support::live_count("CGShading"), 2);

  // The retain adds a second reference to `a`, which is why two releases follow before it goes.
  EXPECT_EQ(CGShadingRetain(a), a);
  CGShadingRelease(a);
  CGShadingRelease(a);
  EXPECT_EQ(client.releases, 0);  // the radial shading still holds the function
  CGShadingRelease(r);
  // The client's release callback runs once, with the last shading, and not once per shading.
  EXPECT_EQ(client.releases, 1);
  CGShadingRelease(nullptr);
  EXPECT_EQ(CGShadingRetain(nullptr), nullptr);
}

TEST_F(ShadingTest, JournalLinesShowTheGeometry) {
  Client client;
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGFunctionRef f = one_input_function(client, 3);
  // Cleared after the space and function were made, so just the four shading calls are listed.
  qvr::support::journal_clear();
  qvr::support::journal_enable(true);
  // The two extend flags differ within each call and between the calls, so a swapped pair would
  // show in the lines.
  CGShadingRef a = CGShadingCreateAxial(rgb, {1, 2}, {3.5, 4}, f, true, false);
  CGShadingRef r = CGShadingCreateRadial(rgb, {1, 2}, 0.5, {3, 4}, 6, f, false, true);
  CGShadingRelease(a);
  CGShadingRelease(r);
  std::vector<std::string> lines = qvr::support::journal_lines();
  qvr::support::journal_enable(false);
  qvr::support::journal_clear();
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          "CGShadingCreateAxial(cs1, {1, 2}, {3.5, 4}, func1, true, false) -> shading1",
          "CGShadingCreateRadial(cs1, {1, 2}, 0.5, {3, 4}, 6, func1, false, true) -> shading2",
          "CGShadingRelease(shading1)", "CGShadingRelease(shading2)"}));
  CGFunctionRelease(f);
  CGColorSpaceRelease(rgb);
}
