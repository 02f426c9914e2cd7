// GetCurrentCGContextQVR: the current Cocoa graphics context's Quartz context in a new
// CGContextQVR with a reference of its own, nil outside every paint pass. A window's Paint event
// runs in the window server's paint pass; elsewhere a pass is stood for by Cocoa's
// current-context hook over a bitmap context.
#include <Carbon/Carbon.h>

#include "plugin_test.h"
#include "qvr/carbon/window_server.h"
#include "qvr/cocoa/graphics_context.h"

namespace plugin_test {
namespace {

class CurrentContext : public PluginTest {
 public:
  ObjectRef current_context() { return global("GetCurrentCGContextQVR"); }
};

TEST_F(CurrentContext, OutsideAPaintPassItIsNilAndTheSetUpHasRun) {
  EXPECT_EQ(current_context(), nullptr);
  SInt32 dictionary = 0;
  EXPECT_EQ(Gestalt(0x51565269, &dictionary), noErr) << "the set-up published 'QVRi'";
}

TEST_F(CurrentContext, InAWindowsPaintEventItDrawsIntoTheWindow) {
  rt::Class& canvas = runtime.define_class("Canvas", "window");
  std::vector<void*> wrapped;
  CFIndex references_during = 0;
  runtime.set_event_implementation(canvas, "Paint", [&](const ObjectRef&, std::vector<Value>&) {
    ObjectRef first = current_context();
    ObjectRef second = current_context();
    wrapped = {first_word(first), first_word(second)};
    references_during = CFGetRetainCount(static_cast<CGContextRef>(wrapped[0]));
    first = nullptr;
    call(second, "SetRGBFillColor", {number(0), number(0), number(1), number(1)});
    call(second, "FillRect", {Value(rect(0, 0, 10, 10))});
    return Value();
  });
  ObjectRef window = runtime.construct(canvas);
  call(window, "Show");
  EXPECT_EQ(current_context(), nullptr) << "no pass yet";
  runtime.run_window_server(0);
  ASSERT_EQ(wrapped.size(), 2u);
  EXPECT_NE(wrapped[0], nullptr);
  EXPECT_EQ(wrapped[0], wrapped[1]) << "one Quartz context for the pass";
  EXPECT_EQ(references_during, 3) << "the pass's and one for each instance";
  EXPECT_EQ(current_context(), nullptr) << "the pass is over";

  // The content's top left is at (60, 80); user space starts at its bottom left.
  int height = runtime.get_property(window, "Height").as_integer();
  auto shot = qvr::carbon::window_server::screenshot();
  EXPECT_EQ(shot.at(60 + 5, 80 + height - 5), 0xFF0000FFu) << "drawn and flushed";
  EXPECT_EQ(shot.at(60 + 15, 80 + height - 5), 0xFFFFFFFFu);
}

TEST_F(CurrentContext, TwoCallsInOnePassWrapTheSameContextEachWithItsOwnReference) {
  Bitmap window = bitmap(8, 8);
  CGContextRef port = window.quartz();
  qvr::cocoa::CurrentGraphicsContext pass(port);
  CFIndex before = CFGetRetainCount(port);
  ObjectRef first = current_context();
  ObjectRef second = current_context();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first_word(first), port);
  EXPECT_EQ(first_word(second), port);
  EXPECT_EQ(CFGetRetainCount(port), before + 2);

  first = nullptr;  // the host destroys it
  EXPECT_EQ(CFGetRetainCount(port), before + 1);
  call(second, "SetRGBFillColor", {number(0), number(0), number(1), number(1)});
  call(second, "FillRect", {rect(0, 0, 8, 8)});
  EXPECT_EQ(window.at(3, 3), (Rgba{0, 0, 255, 255})) << "the one left draws into the pass's port";
  second = nullptr;
  EXPECT_EQ(CFGetRetainCount(port), before);
}

TEST_F(CurrentContext, AContextWithoutAPortGivesNil) {
  Bitmap window = bitmap(4, 4);
  qvr::cocoa::CurrentGraphicsContext pass(window.quartz());
  support::ScopedFault fault("-[NSGraphicsContext graphicsPort]");
  journal_on();
  EXPECT_EQ(current_context(), nullptr);
  EXPECT_THAT(journal_off("CGContextRetain("), ::testing::IsEmpty());
}

TEST_F(CurrentContext, WhenTheHostCannotMakeTheInstanceTheReferenceIsGivenBack) {
  Bitmap window = bitmap(4, 4);
  CGContextRef port = window.quartz();
  qvr::cocoa::CurrentGraphicsContext pass(port);
  current_context();  // the set-up, and its instance gone at once
  CFIndex before = CFGetRetainCount(port);
  support::ScopedFault fault("PluginNewInstance");
  EXPECT_EQ(current_context(), nullptr);
  EXPECT_EQ(CFGetRetainCount(port), before);
}

}  // namespace
}  // namespace plugin_test
