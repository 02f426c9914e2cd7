// CGFunction: what it accepts, how it clips, and when it hands its info back.
#include <cmath>

#include "qvr/quartz/function.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "shading_fixture.h"

using namespace shading_test;

namespace {

using FunctionTest = QuartzTest;

// Serves the rows and tests that need a non-null evaluate pointer but never look at what a
// function computes.
void no_evaluate(void*, const CGFloat*, CGFloat*) {}

// One argument set that creation must turn down. The callbacks are held by value, so
// with_callbacks says whether their address or a null pointer is passed.
struct Refusal {
  const char* why;
  CGFunctionCallbacks callbacks;
  bool with_callbacks;
  size_t domain_dimension;
  std::vector<CGFloat> domain;
  size_t range_dimension;
  std::vector<CGFloat> range;
};

}  // namespace

TEST_F(FunctionTest, RefusesWhatCannotBeEvaluated) {
  // Version 0 with an evaluate callback is acceptable, so a row that uses it must be refused for
  // its other arguments. The row with size_t(-1) claims far more intervals than its two numbers
  // hold, so it has to be refused before the array is walked.
  const CGFunctionCallbacks good = {0, no_evaluate, nullptr};
  const Refusal refusals[] = {
      {"no callbacks", good, false, 1, {0, 1}, 1, {0, 1}},
      {"version 1", {1, no_evaluate, nullptr}, true, 1, {0, 1}, 1, {0, 1}},
      {"no evaluate", {0, nullptr, nullptr}, true, 1, {0, 1}, 1, {0, 1}},
      {"reversed domain", good, true, 2, {0, 1, 1, 0}, 1, {0, 1}},
      {"reversed range", good, true, 1, {0, 1}, 2, {0, 1, 2, -2}},
      {"domain not a number", good, true, 1, {NAN, 1}, 1, {0, 1}},
      {"negative count", good, true, size_t(-1), {0, 1}, 1, {0, 1}},
  };
  for (const Refusal& r : refusals) {
    CGFunctionRef f =
        CGFunctionCreate(nullptr, r.domain_dimension, r.domain.data(), r.range_dimension,
                         r.range.data(), r.with_callbacks ? &r.callbacks : nullptr);
    EXPECT_EQ(f, nullptr) << r.why;
    CGFunctionRelease(f);
  }
}

TEST_F(FunctionTest, ClipsInputsToTheDomainAndOutputsToTheRange) {
  Client client;
  client.domain_dimension = 2;
  std::vector<CGFloat> written;
  // The body captures written by reference, so each case can change the raw outputs without making
  // a new function.
  client.body = [&](const CGFloat*, CGFloat* out) {
    std::copy(written.begin(), written.end(), out);
  };
  CGFloat domain[4] = {0, 1, -2, 2};
  CGFloat range[6] = {0, 1, 0.25, 0.5, -1, 1};
  CGFunctionRef f = CGFunctionCreate(&client, 2, domain, 3, range, &Client::callbacks);
  ASSERT_NE(f, nullptr);
  domain[1] = 100, range[1] = 100;  // copied at creation: later changes do not count

  // The values in go to evaluate, seen is what the callback should receive, out is what it writes,
  // and clipped is what the caller should get back.
  struct Case {
    std::vector<CGFloat> in, seen, out, clipped;
  };
  // In the second row the input -3 rises to 0 and 5 drops to 2, while the outputs 2, 0, -7 become
  // 1, 0.25, -1. NaN compares false with both bounds, so the last row pins its result: the lower
  // bound of the interval, on the way in and on the way out.
  const Case cases[] = {
      {{0.5, -1}, {0.5, -1}, {0.5, 0.3f, 0}, {0.5, 0.3f, 0}},
      {{-3, 5}, {0, 2}, {2, 0, -7}, {1, 0.25, -1}},
      {{7, -5}, {1, -2}, {-1, 0.75, 9}, {0, 0.5, 1}},
      {{NAN, 0}, {0, 0}, {NAN, NAN, NAN}, {0, 0.25, -1}},
  };
  const qvr::quartz::Function& function = *qvr::quartz::function_of(f);
  for (const Case& c : cases) {
    written = c.out;
    // Emptied for each case so that the size check below proves one evaluation makes exactly one
    // callback.
    client.inputs.clear();
    CGFloat out[3];
    function.evaluate(c.in.data(), out);
    ASSERT_EQ(client.inputs.size(), 1u);
    EXPECT_EQ(client.inputs[0], c.seen);
    EXPECT_EQ(std::vector<CGFloat>(out, out + 3), c.clipped) << "input " << c.in[0];
  }
  CGFunctionRelease(f);
}

TEST_F(FunctionTest, WithoutIntervalsNothingIsClippedAndUnwrittenOutputsAreZero) {
  Client client;
  client.body = [](const CGFloat* in, CGFloat* out) { out[0] = in[0] * 10; };
  CGFunctionRef f = CGFunctionCreate(&client, 1, nullptr, 2, nullptr, &Client::callbacks);
  ASSERT_NE(f, nullptr);
  // The callback writes only out[0], giving -4 * 10 = -40 unclipped. The 55s make a stale out[1]
  // visible.
  CGFloat in = -4, out[2] = {55, 55};
  qvr::quartz::function_of(f)->evaluate(&in, out);
  EXPECT_EQ(out[0], -40);
  EXPECT_EQ(out[1], 0);  // not what the array held before
  CGFunctionRelease(f);
}

TEST_F(FunctionTest, HandsItsInfoBackOnceWhenTheLastReferenceGoes) {
  Client client;
  CGFunctionRef f = one_input_function(client, 1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(qvr::support::live_count("CGFunction"), 1);
  EXPECT_EQ(CGFunctionRetain(f), f);
  CGFunctionRelease(f);
  EXPECT_EQ(client.releases, 0);
  // CFRetain and CFRelease work on the same count as the CGFunction calls, so this pair leaves one
  // reference and the next release is the last.
  CFRetain(f);
  CFRelease(f);
  EXPECT_EQ(client.releases, 0);
  CGFunctionRelease(f);
  EXPECT_EQ(client.releases, 1);

  // With no release callback the info is simply dropped, so the client's count stays at 1.
  const CGFunctionCallbacks without_release = {0, Client::evaluate, nullptr};
  CGFunctionRelease(CGFunctionCreate(&client, 1, nullptr, 1, nullptr, &without_release));
  EXPECT_EQ(client.releases, 1);
  CGFunctionRelease(nullptr);
  EXPECT_EQ(CGFunctionRetain(nullptr), nullptr);
}

namespace {
// A release callback that calls back into Quartz while the function is being torn down.
void make_and_drop_a_space(void*) {
  CGColorSpaceRelease(CGColorSpaceCreateDeviceGray());
}
}  // namespace

TEST_F(FunctionTest, ItsCallbacksMayCallQuartzAndThoseCallsAreJournaled) {
  const CGFunctionCallbacks callbacks = {0, no_evaluate, make_and_drop_a_space};
  qvr::support::journal_clear();
  qvr::support::journal_enable(true);
  CGFloat interval[2] = {0, 1};
  // Only the address of info is used; nothing reads its value.
  int info;
  CGFunctionRef f = CGFunctionCreate(&info, 1, interval, 1, nullptr, &callbacks);
  CGFunctionRelease(f);
  // The lines are taken before the journal is cleared. They show the release recorded ahead of the
  // colour space calls made from inside it.
  std::vector<std::string> lines = qvr::support::journal_lines();
  qvr::support::journal_enable(false);
  qvr::support::journal_clear();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "CGFunctionCreate(data1, 1, [0, 1], 1, NULL, data2) -> func1",
                       "CGFunctionRelease(func1)", "CGColorSpaceCreateDeviceGray() -> cs1",
                       "CGColorSpaceRelease(cs1)"}));
}

TEST_F(FunctionTest, AFailingCreateMakesNothing) {
  Client client;
  // In this mode the fault hits the first creation only, so the second call with the same client
  // succeeds.
  qvr::support::ScopedFault fault("CGFunctionCreate", qvr::support::FaultMode::once);
  EXPECT_EQ(one_input_function(client, 1), nullptr);
  CGFunctionRef f = one_input_function(client, 1);
  EXPECT_NE(f, nullptr);
  CGFunctionRelease(f);
  EXPECT_EQ(client.releases, 1);  // only the function that was made had info to give back
}
