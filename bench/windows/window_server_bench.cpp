// The window server's two pixel paths beside cairo doing the same work directly in the same
// run: flushing a whole 1440 × 900 window port to the screen's copy (a byte-order conversion of
// every pixel) beside a cairo copy of a surface that size, and a screenshot of ten 480 × 360
// windows beside cairo compositing ten surfaces of that size at the same places: frameless
// overlay windows, and document windows with their frames, buttons and titles.
#include <Carbon/Carbon.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <vector>

#include "qvr/carbon/window_server.h"

namespace {

namespace server = qvr::carbon::window_server;

constexpr int kScreenWidth = 1440, kScreenHeight = 900;
// The ten windows overlap heavily: neighbours are 90 apart across and 45 down, so they share an
// area of 390 × 315 pixels.
constexpr int kWindows = 10, kWindowWidth = 480, kWindowHeight = 360;

// The last window, i = 9, starts at 870 and ends at 870 + 480 = 1350, inside the 1440 pixels of
// the screen.
int WindowLeft(int i) {
  return 60 + 90 * i;
}
// The last top is 40 + 45 * 9 = 445, which puts the bottom at 805 of 900. A change to the step or
// the window count must keep the windows on the screen, or the pixel work no longer compares.
int WindowTop(int i) {
  return 40 + 45 * i;
}

// Creates a window, fills its content through a Quartz context, flushes that to the screen's copy
// and only then shows it. The benchmarks do not dispose of the windows one by one; they end with
// `server::reset()`.
WindowRef MakeWindow(WindowClass window_class, short left, short top, short width, short height,
                     WindowAttributes attributes = 0) {
  // A QuickDraw Rect is ordered top, left, bottom, right. The first overlay window, at left 60 and
  // top 40, becomes {40, 60, 400, 540}.
  Rect content = {top, left, short(top + height), short(left + width)};
  WindowRef window = nullptr;
  CreateNewWindow(window_class, attributes, &content, &window);
  CGContextRef context = nullptr;
  CreateCGContextForPort(GetWindowPort(window), &context);
  // The same colour and alpha as in FilledSurface, so that both sides of the comparison start from
  // equal pixels.
  CGContextSetRGBFillColor(context, 0.2f, 0.5f, 0.8f, 0.75f);
  CGContextFillRect(context, CGRectMake(0, 0, width, height));
  // The context made for the port belongs to this function and is given back here; the window
  // keeps its port.
  CGContextRelease(context);
  QDFlushPortBuffer(GetWindowPort(window), nullptr);
  ShowWindow(window);
  return window;
}

// The caller owns the surface returned and must destroy it. Destroying `cr` drops only the drawing
// context's own reference.
cairo_surface_t* FilledSurface(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, 0.2, 0.5, 0.8, 0.75);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}

void flush_window(benchmark::State& state) {
  server::reset();
  WindowRef window = MakeWindow(kDocumentWindowClass, 0, 22, kScreenWidth, kScreenHeight);
  CGrafPtr port = GetWindowPort(window);
  // Nothing is drawn between the flushes, so the loop times the flush alone.
  for (auto _ : state) QDFlushPortBuffer(port, nullptr);
  // Items are pixels: 1440 * 900 = 1,296,000 for each iteration, the same count as in
  // cairo_copy_window.
  state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
  server::reset();
}

void cairo_copy_window(benchmark::State& state) {
  cairo_surface_t* from = FilledSurface(kScreenWidth, kScreenHeight);
  cairo_surface_t* to =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScreenWidth, kScreenHeight);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(to);
    // SOURCE replaces the target's pixels. The default OVER would blend the source's alpha of 0.75
    // with what is already there, which is more work than a copy.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(to);
  }
  state.SetItemsProcessed(state.iterations() * kScreenWidth * kScreenHeight);
  cairo_surface_destroy(from);
  cairo_surface_destroy(to);
}

void screenshot_ten_windows(benchmark::State& state) {
  server::reset();
  // The windows are made before the timed loop, so only the screenshots count.
  for (int i = 0; i < kWindows; ++i)
    MakeWindow(kOverlayWindowClass, short(WindowLeft(i)), short(WindowTop(i)), kWindowWidth,
               kWindowHeight);
  for (auto _ : state) {
    // The image goes out of scope at the end of each iteration, so freeing it is part of the time
    // measured.
    server::ScreenImage shot = server::screenshot();
    benchmark::DoNotOptimize(shot.pixels.get());
  }
  server::reset();
}

void screenshot_ten_titled_windows(benchmark::State& state) {
  server::reset();
  for (int i = 0; i < kWindows; ++i) {
    // The content starts 22 lower than for the overlay windows; the last one then ends at 467 +
    // 360 = 827, still on the screen.
    WindowRef window =
        MakeWindow(kDocumentWindowClass, short(WindowLeft(i)), short(WindowTop(i) + 22),
                   kWindowWidth, kWindowHeight, kWindowStandardDocumentAttributes);
    CFStringRef title = CFStringCreateWithCString(nullptr, "Untitled drawing of the harbour",
                                                  kCFStringEncodingUTF8);
    SetWindowTitleWithCFString(window, title);
    // The string was created here, so this function's reference is released once the title is set.
    CFRelease(title);
  }
  for (auto _ : state) {
    server::ScreenImage shot = server::screenshot();
    benchmark::DoNotOptimize(shot.pixels.get());
  }
  server::reset();
}

void cairo_composite_ten_surfaces(benchmark::State& state) {
  std::vector<cairo_surface_t*> windows;
  for (int i = 0; i < kWindows; ++i) windows.push_back(FilledSurface(kWindowWidth, kWindowHeight));
  for (auto _ : state) {
    // A new screen surface is made and destroyed in every iteration, to match the screenshot,
    // which returns a new image each time.
    cairo_surface_t* screen =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScreenWidth, kScreenHeight);
    cairo_t* cr = cairo_create(screen);
    // The opaque background goes down first and covers the whole surface, so the windows blend
    // onto defined pixels.
    cairo_set_source_rgb(cr, 0.23, 0.43, 0.65);
    cairo_paint(cr);
    for (int i = 0; i < kWindows; ++i) {
      // With the default OVER operator each window is blended onto those before it, so the order
      // of the loop is the stacking order, with the last window on top.
      cairo_set_source_surface(cr, windows[size_t(i)], WindowLeft(i), WindowTop(i));
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(screen);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(screen));
    cairo_surface_destroy(screen);
  }
  for (cairo_surface_t* window : windows) cairo_surface_destroy(window);
}

}  // namespace

// The cairo baselines are registered ahead of the window server work they are compared with, and
// so are reported first.
BENCHMARK(cairo_copy_window)->Unit(benchmark::kMillisecond);
BENCHMARK(flush_window)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_composite_ten_surfaces)->Unit(benchmark::kMillisecond);
BENCHMARK(screenshot_ten_windows)->Unit(benchmark::kMillisecond);
BENCHMARK(screenshot_ten_titled_windows)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
