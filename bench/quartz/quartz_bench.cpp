// Drawing through the Quartz stand-in beside the same drawing made with raw cairo, in the same
// run: 10,000 shapes per iteration on a 1024 × 1024 bitmap, pixel-aligned and antialiased,
// filled and stroked, in cairo's own pixel format and in big-endian premultiplied ARGB (which
// the stand-in converts, box by box).
#include <ApplicationServices/ApplicationServices.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rectangle_work.h"

namespace {

using namespace qvr::bench;

// Both pixel formats run through this one body: `info` alone changes the byte layout, so the
// difference between a native and a big-endian row is the cost of the conversion.
void quartz(benchmark::State& state, Work work, bool aligned, CGBitmapInfo info) {
  // The vector owns the pixels, four bytes each with no padding between rows, so a side of 1024
  // gives 4,194,304 bytes. It has to outlive the context, which draws straight into it.
  std::vector<uint8_t> memory(kSide * kSide * 4);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGContextRef c = CGBitmapContextCreate(memory.data(), kSide, kSide, 8, kSide * 4, rgb, info);
  // The context holds its own reference on the colour space, so the creating reference can go at
  // once.
  CGColorSpaceRelease(rgb);
  // The shapes, colours and line width are prepared once, ahead of the timed loop, so only the
  // drawing calls and the building of each CGRect are measured.
  auto all = shapes(aligned, shape_count(state));
  CGContextSetRGBFillColor(c, CGFloat(kFill[0]), CGFloat(kFill[1]), CGFloat(kFill[2]),
                           CGFloat(kFill[3]));
  CGContextSetRGBStrokeColor(c, CGFloat(kStroke[0]), CGFloat(kStroke[1]), CGFloat(kStroke[2]),
                             CGFloat(kStroke[3]));
  CGContextSetLineWidth(c, CGFloat(line_width(aligned)));
  for (auto _ : state) {
    for (const auto& s : all) {
      CGRect r = CGRectMake(CGFloat(s.x), CGFloat(s.y), CGFloat(s.w), CGFloat(s.h));
      if (work == Work::fill)
        CGContextFillRect(c, r);
      else
        CGContextStrokeRect(c, r);
    }
    // Nothing reads the bitmap afterwards; this keeps its address in use for the optimiser. The
    // bitmap is not cleared between iterations, so each pass paints over the last.
    benchmark::DoNotOptimize(memory.data());
  }
  CGContextRelease(c);
  // Counting shapes rather than iterations makes the rate shapes per second: 50 iterations of
  // 10,000 shapes report 500,000 items.
  state.SetItemsProcessed(state.iterations() * shape_count(state));
}

// Alpha is the top byte of a 32-bit little-endian word, so the bytes lie in memory as B, G, R, A.
constexpr CGBitmapInfo kNative = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;
// The same word stored big-endian lies in memory as A, R, G, B.
constexpr CGBitmapInfo kBigEndian = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big;

}  // namespace

// Each group of three holds the work and alignment fixed: cairo first as the baseline, then Quartz
// in the two formats.
BENCHMARK_CAPTURE(raw_cairo, fill_aligned, Work::fill, true)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, fill_aligned_native, Work::fill, true, kNative)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, fill_aligned_big_endian, Work::fill, true, kBigEndian)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw_cairo, fill_antialiased, Work::fill, false)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, fill_antialiased_native, Work::fill, false, kNative)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, fill_antialiased_big_endian, Work::fill, false, kBigEndian)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw_cairo, stroke_aligned, Work::stroke, true)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, stroke_aligned_native, Work::stroke, true, kNative)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, stroke_aligned_big_endian, Work::stroke, true, kBigEndian)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw_cairo, stroke_antialiased, Work::stroke, false)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, stroke_antialiased_native, Work::stroke, false, kNative)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, stroke_antialiased_big_endian, Work::stroke, false, kBigEndian)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
