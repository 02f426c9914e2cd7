// Drawing as host code pays for it: each shape is one call of a registered method of libqvr.so
// through the host runtime's call path (the method looked up by name, the arguments converted
// by its declaration, the call made through libffi), beside the same drawing made with raw
// cairo in the same run. 10,000 shapes per iteration (aligned fills also 1,000 and 100,000) on a
// 1024 × 1024 bitmap, pixel-aligned and antialiased, filled and stroked, in cairo's own pixel
// format and in big-endian premultiplied ARGB, which the Quartz stand-in converts area by area.
#include <ApplicationServices/ApplicationServices.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "qvr/runtime/runtime.h"
#include "rectangle_work.h"

namespace {

using namespace qvr::runtime;
using namespace qvr::bench;

std::vector<Value> numbers(std::initializer_list<double> values) {
  std::vector<Value> args;
  for (double v : values) args.push_back(Value::number(v));
  return args;
}

void plugin(benchmark::State& state, Work work, bool aligned, uint32_t bitmap_info) {
  Runtime runtime;
  runtime.load_standard_plugins();
  ObjectRef block = make_memory_block(long(kSide) * kSide * 4);
  std::vector<Value> create = {Value(block),
                               Value::integer(kSide),
                               Value::integer(kSide),
                               Value::integer(8),
                               Value::integer(kSide * 4),
                               runtime.call_global("CGColorSpaceCreateDeviceRGBQVR"),
                               Value::integer(int32_t(bitmap_info))};
  ObjectRef context = runtime.call_global("CGBitmapContextCreateQVR", create).as_object();
  if (!context) {
    state.SkipWithError("no bitmap context");
    return;
  }
  // Host code makes its rectangles before it draws them.
  const Class& rect_class = runtime.get_class("CGRectQVR");
  std::vector<std::vector<Value>> rects;
  for (const Shape& s : shapes(aligned, shape_count(state)))
    rects.push_back({Value(runtime.construct(rect_class, numbers({s.x, s.y, s.w, s.h})))});
  runtime.call_method(context, "SetRGBFillColor",
                      numbers({kFill[0], kFill[1], kFill[2], kFill[3]}));
  runtime.call_method(context, "SetRGBStrokeColor",
                      numbers({kStroke[0], kStroke[1], kStroke[2], kStroke[3]}));
  runtime.call_method(context, "SetLineWidth", numbers({line_width(aligned)}));
  const char* method = work == Work::fill ? "FillRect" : "StrokeRect";
  for (auto _ : state) {
    for (std::vector<Value>& rect : rects) runtime.call_method(context, method, rect);
    benchmark::DoNotOptimize(memory_block_data(block));
  }
  state.SetItemsProcessed(state.iterations() * shape_count(state));
}

constexpr uint32_t kNative = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;
constexpr uint32_t kBigEndian = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big;

}  // namespace

BENCHMARK_CAPTURE(raw_cairo, fill_aligned, Work::fill, true)
    ->Arg(1000)
    ->Arg(kShapes)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plugin, fill_aligned_native, Work::fill, true, kNative)
    ->Arg(1000)
    ->Arg(kShapes)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plugin, fill_aligned_big_endian, Work::fill, true, kBigEndian)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw_cairo, fill_antialiased, Work::fill, false)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plugin, fill_antialiased_native, Work::fill, false, kNative)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plugin, fill_antialiased_big_endian, Work::fill, false, kBigEndian)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw_cairo, stroke_aligned, Work::stroke, true)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plugin, stroke_aligned_native, Work::stroke, true, kNative)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plugin, stroke_aligned_big_endian, Work::stroke, true, kBigEndian)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw_cairo, stroke_antialiased, Work::stroke, false)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plugin, stroke_antialiased_native, Work::stroke, false, kNative)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plugin, stroke_antialiased_big_endian, Work::stroke, false, kBigEndian)
    ->Arg(kShapes)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
