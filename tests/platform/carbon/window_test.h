// What the window tests share: a server as new for each test, nothing left alive after it, and
// small helpers to make windows and read their pixels.
#pragma once

#include <Carbon/Carbon.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "qvr/carbon/window_server.h"
#include "stand_in_test.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

class WindowTest : public test_support::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    qvr::carbon::window_server::reset();
  }
  void TearDown() override {
    qvr::support::faults_clear();
    qvr::carbon::window_server::reset();
    StandInTest::TearDown();
  }

  static Rect Bounds(short left, short top, short width, short height) {
    return Rect{top, left, short(top + height), short(left + width)};
  }
  // A rectangle's sides in the order Rect holds them: top, left, bottom, right.
  static std::vector<int> Sides(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }
  // A window that the test must dispose of or leave to the server's reset.
  static WindowRef Make(WindowClass window_class, Rect content, WindowAttributes attributes = 0) {
    WindowRef window = nullptr;
    EXPECT_EQ(CreateNewWindow(window_class, attributes, &content, &window), noErr);
    return window;
  }
  // Replaces the whole port's pixels with one colour through Quartz, then flushes them to the
  // screen.
  static void Paint(WindowRef window, float r, float g, float b, float a) {
    CGContextRef context = nullptr;
    ASSERT_EQ(CreateCGContextForPort(GetWindowPort(window), &context), noErr);
    Rect bounds;
    GetPortBounds(GetWindowPort(window), &bounds);
    CGContextClearRect(context, CGRectMake(0, 0, bounds.right, bounds.bottom));
    CGContextSetRGBFillColor(context, r, g, b, a);
    CGContextFillRect(context, CGRectMake(0, 0, bounds.right, bounds.bottom));
    CGContextRelease(context);
    QDFlushPortBuffer(GetWindowPort(window), nullptr);
  }
  // A pixel of the port as stored: alpha, red, green, blue.
  static uint32_t PortPixel(WindowRef window, int x, int y) {
    PixMapHandle pixmap = GetGWorldPixMap(GetWindowPort(window));
    const auto* p = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(pixmap)) +
                    y * GetPixRowBytes(pixmap) + 4 * x;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
  static bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
  }
};
