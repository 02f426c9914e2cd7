// Drawing through the Quartz stand-in beside the same drawing made with raw cairo, in the same
// run: 10,000 shapes per iteration on a 1024 × 1024 bitmap, pixel-aligned and antialiased,
// filled and stroked, in cairo's own pixel format and in big-endian premultiplied ARGB (which
// the stand-in converts, box by box).
#include <ApplicationServices/ApplicationServices.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kSide = 1024;
constexpr int kShapes = 10000;

struct Shape {
  float x, y, w, h;
};

// The same shapes every run: sizes from 1 to 64 pixels, anywhere on the bitmap.
std::vector<Shape> shapes(bool aligned) {
  std::vector<Shape> all;
  uint32_t state = 12345;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (int i = 0; i < kShapes; ++i) {
    float w = float(1 + next() % 64), h = float(1 + next() % 64);
    float x = float(next() % (kSide - 64)), y = float(next() % (kSide - 64));
    if (!aligned) x += 0.37f, y += 0.61f, w += 0.25f, h += 0.5f;
    all.push_back({x, y, w, h});
  }
  return all;
}

enum class Work { fill, stroke };

void quartz(benchmark::State& state, Work work, bool aligned, CGBitmapInfo info) {
  std::vector<uint8_t> memory(kSide * kSide * 4);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGContextRef c = CGBitmapContextCreate(memory.data(), kSide, kSide, 8, kSide * 4, rgb, info);
  CGColorSpaceRelease(rgb);
  auto all = shapes(aligned);
  CGContextSetRGBFillColor(c, 0.2f, 0.4f, 0.8f, 0.75f);
  CGContextSetRGBStrokeColor(c, 0.8f, 0.1f, 0.1f, 0.75f);
  CGContextSetLineWidth(c, aligned ? 2 : 1.5f);
  for (auto _ : state) {
    for (const auto& s : all) {
      CGRect r = CGRectMake(s.x, s.y, s.w, s.h);
      if (work == Work::fill)
        CGContextFillRect(c, r);
      else
        CGContextStrokeRect(c, r);
    }
    benchmark::DoNotOptimize(memory.data());
  }
  CGContextRelease(c);
  state.SetItemsProcessed(state.iterations() * kShapes);
}

// The anchor: raw cairo on an ARGB32 surface, with the flip Quartz's y-up space needs.
void raw_cairo(benchmark::State& state, Work work, bool aligned) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, 0, kSide);
  cairo_scale(cr, 1, -1);
  cairo_set_line_width(cr, aligned ? 2 : 1.5);
  auto all = shapes(aligned);
  for (auto _ : state) {
    for (const auto& s : all) {
      cairo_rectangle(cr, s.x, s.y, s.w, s.h);
      if (work == Work::fill) {
        cairo_set_source_rgba(cr, 0.2, 0.4, 0.8, 0.75);
        cairo_fill(cr);
      } else {
        cairo_set_source_rgba(cr, 0.8, 0.1, 0.1, 0.75);
        cairo_stroke(cr);
      }
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * kShapes);
}

constexpr CGBitmapInfo kNative = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;
constexpr CGBitmapInfo kBigEndian = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big;

}  // namespace

BENCHMARK_CAPTURE(raw_cairo, fill_aligned, Work::fill, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, fill_aligned_native, Work::fill, true, kNative)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, fill_aligned_big_endian, Work::fill, true, kBigEndian)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw_cairo, fill_antialiased, Work::fill, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, fill_antialiased_native, Work::fill, false, kNative)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, fill_antialiased_big_endian, Work::fill, false, kBigEndian)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw_cairo, stroke_aligned, Work::stroke, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, stroke_aligned_native, Work::stroke, true, kNative)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, stroke_aligned_big_endian, Work::stroke, true, kBigEndian)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw_cairo, stroke_antialiased, Work::stroke, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, stroke_antialiased_native, Work::stroke, false, kNative)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(quartz, stroke_antialiased_big_endian, Work::stroke, false, kBigEndian)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
