// The window server: what the screen shows (flushed pixels only, in the window order, with
// alpha), paint requests and the clock.
#include "window_test.h"

#include <objc/message.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qvr/cocoa/graphics_context.h"

namespace {

namespace server = qvr::carbon::window_server;
using WindowServerTest = WindowTest;

TEST_F(WindowServerTest, TheScreenIs1440By900UnlessSetAndShowsTheDesktopWithoutWindows) {
  EXPECT_EQ(server::screen_width(), 1440);
  EXPECT_EQ(server::screen_height(), 900);
  server::set_screen_size(64, 48);
  server::set_desktop_colour(0x102030);
  server::ScreenImage shot = server::screenshot();
  ASSERT_EQ(shot.width, 64);
  ASSERT_EQ(shot.height, 48);
  EXPECT_EQ(shot.at(0, 0), 0xFF102030u);
  EXPECT_EQ(shot.at(63, 47), 0xFF102030u);
  EXPECT_THROW(server::set_screen_size(0, 10), std::invalid_argument);
  EXPECT_THROW(server::set_screen_size(10, 40000), std::invalid_argument);
}

TEST_F(WindowServerTest, OnlyFlushedPixelsOfVisibleWindowsReachTheScreen) {
  server::set_screen_size(40, 40);
  server::set_desktop_colour(0x000000);
  WindowRef window = Make(kOverlayWindowClass, Bounds(10, 10, 20, 20));
  CGContextRef context = nullptr;
  ASSERT_EQ(QDBeginCGContext(GetWindowPort(window), &context), noErr);
  CGContextSetRGBFillColor(context, 1, 0, 0, 1);
  CGContextFillRect(context, CGRectMake(0, 0, 20, 20));
  EXPECT_EQ(server::screenshot().at(15, 15), 0xFF000000u);  // hidden
  ShowWindow(window);
  EXPECT_EQ(server::screenshot().at(15, 15), 0xFF000000u);  // not flushed yet

  // A region flushes only its part: the port's top-left 5 × 5.
  RgnHandle region = NewRgn();
  SetRectRgn(region, 0, 0, 5, 5);
  QDFlushPortBuffer(GetWindowPort(window), region);
  DisposeRgn(region);
  server::ScreenImage shot = server::screenshot();
  EXPECT_EQ(shot.at(12, 12), 0xFFFF0000u);
  EXPECT_EQ(shot.at(16, 16), 0xFF000000u);
  QDFlushPortBuffer(GetWindowPort(window), nullptr);
  shot = server::screenshot();
  EXPECT_EQ(shot.at(29, 29), 0xFFFF0000u);
  EXPECT_EQ(shot.at(30, 30), 0xFF000000u);  // outside the window
  EXPECT_EQ(shot.at(9, 9), 0xFF000000u);
  HideWindow(window);
  EXPECT_EQ(server::screenshot().at(15, 15), 0xFF000000u);
  QDEndCGContext(GetWindowPort(window), &context);
}

TEST_F(WindowServerTest, FlushingAContextOnAWindowsPortShowsThePort) {
  server::set_screen_size(20, 20);
  WindowRef window = Make(kOverlayWindowClass, Bounds(0, 0, 10, 10));
  ShowWindow(window);
  CGContextRef context = nullptr;
  ASSERT_EQ(CreateCGContextForPort(GetWindowPort(window), &context), noErr);
  CGContextSetRGBFillColor(context, 0, 0, 1, 1);
  CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
  EXPECT_EQ(server::screenshot().at(5, 5), server::desktop_colour());
  CGContextFlush(context);
  EXPECT_EQ(server::screenshot().at(5, 5), 0xFF0000FFu);
  DisposeWindow(window);
  CGContextFlush(context);  // the window is gone: nothing to show, nothing touched
  CGContextRelease(context);
}

TEST_F(WindowServerTest, ADocumentWindowShowsItsFrameAndItsWhiteBackground) {
  server::set_screen_size(60, 60);
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 30, 20, 20));
  ShowWindow(window);
  server::ScreenImage shot = server::screenshot();
  EXPECT_EQ(shot.at(20, 40), 0xFFFFFFFFu);              // content: the background
  EXPECT_EQ(shot.at(20, 15), 0xFFE2E2E2u);              // title bar
  EXPECT_EQ(shot.at(9, 40), 0xFF8A8A8Au);               // left edge
  EXPECT_EQ(shot.at(20, 50), 0xFF8A8A8Au);              // bottom edge
  EXPECT_EQ(shot.at(20, 7), server::desktop_colour());  // above the title bar
}

TEST_F(WindowServerTest, TranslucentWindowsCompositeInOrderWithTheirAlpha) {
  server::set_screen_size(30, 10);
  server::set_desktop_colour(0x0000FF);
  WindowRef back = Make(kOverlayWindowClass, Bounds(0, 0, 20, 10));
  WindowRef front = Make(kOverlayWindowClass, Bounds(10, 0, 20, 10));
  Paint(back, 1, 0, 0, 1);
  Paint(front, 0, 1, 0, 1);
  SetWindowAlpha(back, 0.5);
  SetWindowAlpha(front, 0.5);
  ShowWindow(back);
  ShowWindow(front);
  server::ScreenImage shot = server::screenshot();
  // Red at half over blue; green at half over blue; green at half over that red mix.
  EXPECT_TRUE(Near(shot.at(5, 5), 0xFF800080u, 1)) << std::hex << shot.at(5, 5);
  EXPECT_TRUE(Near(shot.at(25, 5), 0xFF008080u, 1)) << std::hex << shot.at(25, 5);
  EXPECT_TRUE(Near(shot.at(15, 5), 0xFF408040u, 1)) << std::hex << shot.at(15, 5);
  // A half-transparent pixel in the port counts at its own alpha times the window's.
  Paint(front, 0, 1, 0, 0.5);
  shot = server::screenshot();
  EXPECT_TRUE(Near(shot.at(25, 5), 0xFF0040C0u, 2)) << std::hex << shot.at(25, 5);
}

TEST_F(WindowServerTest, AScreenshotIsWrittenAsAPngOfTheScreensSize) {
  server::set_screen_size(32, 16);
  std::string path = ::testing::TempDir() + "qvr-screenshot.png";
  ASSERT_TRUE(server::write_screenshot(path));
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char header[24];
  ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
  std::fclose(file);
  std::remove(path.c_str());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
  EXPECT_EQ(header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19], 32);
  EXPECT_EQ(header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23], 16);
  EXPECT_FALSE(server::write_screenshot("/nonexistent-folder/shot.png"));
}

TEST_F(WindowServerTest, DuringAPaintCocoasCurrentContextDrawsIntoTheWindowsPort) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 10, 20, 20));
  ShowWindow(window);
  CGContextRef port_context = nullptr;
  CFIndex references = 0;
  server::set_paint_handler([&](WindowRef) {
    id current = qvr::cocoa::current_graphics_context();
    ASSERT_NE(current, nullptr);
    port_context = reinterpret_cast<CGContextRef (*)(id, SEL)>(objc_msgSend)(
        current, sel_registerName("graphicsPort"));
    references = CFGetRetainCount(port_context);
    CGContextSetRGBFillColor(port_context, 1, 0, 0, 1);
    CGContextFillRect(port_context, CGRectMake(0, 0, 20, 20));
  });
  EXPECT_EQ(qvr::cocoa::current_graphics_context(), nullptr);
  server::run(0);
  ASSERT_NE(port_context, nullptr);
  EXPECT_EQ(references, 1) << "the pass holds the only reference";
  EXPECT_EQ(qvr::cocoa::current_graphics_context(), nullptr) << "the pass is over";
  QDFlushPortBuffer(GetWindowPort(window), nullptr);
  EXPECT_EQ(server::screenshot().at(15, 15), 0xFFFF0000u);
}

TEST_F(WindowServerTest, PaintRequestsArriveWhenTheClockRunsForVisibleWindowsOnly) {
  std::vector<WindowRef> painted;
  server::set_paint_handler([&](WindowRef window) { painted.push_back(window); });
  WindowRef below = Make(kDocumentWindowClass, Bounds(0, 0, 50, 50));
  WindowRef above = Make(kDocumentWindowClass, Bounds(20, 20, 50, 50));
  WindowRef apart = Make(kDocumentWindowClass, Bounds(300, 300, 10, 10));
  ShowWindow(below);
  ShowWindow(above);
  ShowWindow(apart);
  EXPECT_TRUE(painted.empty());
  server::run(0);
  EXPECT_EQ(painted, (std::vector<WindowRef>{below, above, apart}));
  painted.clear();
  server::request_paint(above);
  server::request_paint(above);  // one request until it is delivered
  server::run(0);
  EXPECT_EQ(painted, (std::vector<WindowRef>{above}));

  // Hiding or moving a window uncovers what lay behind it.
  painted.clear();
  HideWindow(above);
  server::run(0);
  EXPECT_EQ(painted, (std::vector<WindowRef>{below}));
  painted.clear();
  server::request_paint(above);  // hidden: dropped
  ShowWindow(above);
  MoveWindow(above, 600, 600, false);
  server::run(0.5);
  EXPECT_EQ(painted, (std::vector<WindowRef>{above, below}));
  // A window disposed of before its request is due is not painted.
  painted.clear();
  server::request_paint(apart);
  DisposeWindow(apart);
  server::run(0);
  EXPECT_TRUE(painted.empty());
}

TEST_F(WindowServerTest, TheClockRunsWhatFallsDueInOrderAtItsTime) {
  std::vector<std::string> ran;
  server::schedule(2, [&] { ran.push_back("two at " + std::to_string(int(server::now()))); });
  server::schedule(1, [&] {
    ran.push_back("one at " + std::to_string(int(server::now())));
    server::schedule(0.5, [&] { ran.push_back("half after one"); });
  });
  server::schedule(1, [&] { ran.push_back("another one"); });
  server::run(1.75);
  EXPECT_EQ(ran, (std::vector<std::string>{"one at 1", "another one", "half after one"}));
  EXPECT_DOUBLE_EQ(server::now(), 1.75);
  server::run(-5);  // the clock never goes back
  EXPECT_DOUBLE_EQ(server::now(), 1.75);
  server::run(1);
  EXPECT_EQ(ran.back(), "two at 2");
  EXPECT_DOUBLE_EQ(server::now(), 2.75);
}

}  // namespace
