// The method CGContextQVR of the host class window: a port context begun on the window's port
// and ended there exactly once, the context made for the port when beginning fails, and what
// it draws shown on the screen once flushed.
#include <Carbon/Carbon.h>

#include "plugin_test.h"
#include "qvr/carbon/window_server.h"

using namespace plugin_test;
using test_support::native_pixel;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

class WindowContextTest : public PluginTest {
 protected:
  ObjectRef new_window() { return runtime.construct(runtime.get_class("window")); }
  WindowRef window_ref(const ObjectRef& window) {
    return reinterpret_cast<WindowRef>(
        uintptr_t(uint32_t(runtime.get_property(window, "Handle").as_integer())));
  }
  ContextFields* fields(const ObjectRef& instance) { return context_fields(runtime, instance); }
};

TEST_F(WindowContextTest, AWindowWithoutACarbonWindowGivesNil) {
  ObjectRef window = runtime.make_window();
  journal_on();
  EXPECT_EQ(call(window, "CGContextQVR").as_object(), nullptr);
  EXPECT_THAT(journal_off("QDBeginCGContext"), IsEmpty());
}

TEST_F(WindowContextTest, APortContextIsEndedOnceOnThePortItWasBegunOn) {
  ObjectRef window = new_window();
  CGrafPtr port = GetWindowPort(window_ref(window));
  ObjectRef context = call(window, "CGContextQVR").as_object();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(fields(context)->port, uint32_t(uintptr_t(port)));
  EXPECT_NE(fields(context)->context, 0u);
  // The port is begun for as long as the instance lives: a second context falls back.
  ObjectRef second = call(window, "CGContextQVR").as_object();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(fields(second)->port, 0u);
  journal_on();
  context = nullptr;
  std::vector<std::string> ended = journal_off("QDEndCGContext");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_THAT(ended[0], HasSubstr("-> 0"));
  CGContextRef begun = nullptr;
  EXPECT_EQ(QDBeginCGContext(port, &begun), noErr) << "the port is free again";
  QDEndCGContext(port, &begun);
}

TEST_F(WindowContextTest, WhenBeginningFailsTheContextMadeForThePortIsReleased) {
  ObjectRef window = new_window();
  long contexts = support::live_count("CGContext");
  ObjectRef context;
  {
    support::ScopedFault fault("QDBeginCGContext");
    journal_on();
    context = call(window, "CGContextQVR").as_object();
    // The port is asked for again after the refused begin, for the context made for it.
    EXPECT_EQ(lines_of("GetWindowPort").size(), 2u);
    EXPECT_THAT(journal_off("CreateCGContextForPort"), ElementsAre(HasSubstr("-> 0, ctx")));
  }
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(fields(context)->port, 0u);
  EXPECT_EQ(support::live_count("CGContext"), contexts + 1);
  journal_on();
  context = nullptr;
  EXPECT_THAT(journal_off("QDEndCGContext"), IsEmpty());
  EXPECT_EQ(support::live_count("CGContext"), contexts);
}

TEST_F(WindowContextTest, WhenBothWaysFailTheResultIsNil) {
  ObjectRef window = new_window();
  support::ScopedFault begin("QDBeginCGContext"), create("CreateCGContextForPort");
  EXPECT_EQ(call(window, "CGContextQVR").as_object(), nullptr);
}

TEST_F(WindowContextTest, WhatTheContextDrawsAndFlushesShowsOnTheScreen) {
  ObjectRef window = new_window();
  call(window, "Show");
  runtime.set_property(window, "Left", integer(100));
  runtime.set_property(window, "Top", integer(50));
  ObjectRef context = call(window, "CGContextQVR").as_object();
  call(context, "SetRGBFillColor", {number(0), number(0.5), number(0), number(1)});
  // User space's origin is the content's bottom left.
  call(context, "FillRect", {Value(rect(0, 0, 10, 10))});
  int height = runtime.get_property(window, "Height").as_integer();
  auto shot = qvr::carbon::window_server::screenshot();
  EXPECT_EQ(shot.at(105, 50 + height - 5), 0xFFFFFFFFu) << "not flushed yet";
  call(context, "Flush");
  shot = qvr::carbon::window_server::screenshot();
  uint32_t shown = shot.at(105, 50 + height - 5);
  EXPECT_TRUE(
      near(native_pixel(reinterpret_cast<const uint8_t*>(&shown)), Rgba{0, 128, 0, 255}, 1));
  EXPECT_EQ(shot.at(115, 50 + height - 5), 0xFFFFFFFFu);
}

}  // namespace
