// CGMutablePathQVR.ContainsPoint on a path of 10,000 segments (and 1,000 and 100,000) and
// DrawShading over a 1024 x 1024 bitmap, called as host code calls them (through the runtime, by
// declaration), each beside cairo doing the same work in the same run: cairo_in_fill on the same
// outline, and a cairo linear gradient painted over the same bitmap. The path is also asked
// straight through Quartz, which shows what the host call itself costs. Last, a long path built
// rectangle by rectangle.
#include <ApplicationServices/ApplicationServices.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "qvr/runtime/runtime.h"
#include "star_path.h"

namespace {

using namespace qvr::bench;

namespace rt = qvr::runtime;
using rt::ObjectRef;
using rt::Value;

constexpr int kSide = 1024;

// One runtime for the whole run, with both plug-ins loaded.
rt::Runtime& host() {
  static std::unique_ptr<rt::Runtime> runtime = [] {
    auto made = std::make_unique<rt::Runtime>();
    made->load_standard_plugins();
    return made;
  }();
  return *runtime;
}

// The star built by host calls on a CGMutablePathQVR that owns its path.
ObjectRef star_path(int segments) {
  rt::Runtime& runtime = host();
  ObjectRef path = runtime.construct(runtime.get_class("CGMutablePathQVR"));
  runtime.set_property(path, "Release", Value::boolean(true));
  std::vector<CGPoint> outline = star(segments);
  runtime.call_method(path, "MoveToPoint",
                      {Value(), Value::number(outline[0].x), Value::number(outline[0].y)});
  std::vector<Value> args(3);
  for (size_t k = 1; k < outline.size(); ++k) {
    args[1] = Value::number(outline[k].x), args[2] = Value::number(outline[k].y);
    runtime.call_method(path, "AddLineToPoint", args);
  }
  runtime.call_method(path, "CloseSubpath");
  return path;
}

void PluginContainsPoint(benchmark::State& state) {
  rt::Runtime& runtime = host();
  ObjectRef path = star_path(int(state.range(0)));
  std::vector<std::vector<Value>> asked;
  for (CGPoint p : probes()) {
    ObjectRef point = runtime.construct(runtime.get_class("CGPointQVR"),
                                        {Value::number(p.x), Value::number(p.y)});
    asked.push_back({Value(), Value(point), Value::boolean(false)});
  }
  size_t i = 0, inside = 0;
  for (auto _ : state)
    inside += runtime.call_method(path, "ContainsPoint", asked[i++ % asked.size()]).as_boolean();
  benchmark::DoNotOptimize(inside);
}
BENCHMARK(PluginContainsPoint)->Arg(1000)->Arg(kStarSegments)->Arg(100000);

void QuartzContainsPoint(benchmark::State& state) {
  ObjectRef path = star_path(int(state.range(0)));
  auto quartz_path = reinterpret_cast<CGPathRef>(
      static_cast<uintptr_t>(host().get_property(path, "Handle").as_integer()));
  std::vector<CGPoint> asked = probes();
  size_t i = 0, inside = 0;
  for (auto _ : state)
    inside += CGPathContainsPoint(quartz_path, &CGAffineTransformIdentity,
                                  asked[i++ % asked.size()], false);
  benchmark::DoNotOptimize(inside);
}
BENCHMARK(QuartzContainsPoint)->Arg(kStarSegments);

BENCHMARK(CairoInFill)->Arg(1000)->Arg(kStarSegments)->Arg(100000);

// DrawShading of an axial shading across the whole bitmap, its colours computed by host code:
// a subclass of CGFunctionQVR whose Evaluate writes the ramp (t, 1 - t, 0.25).
void PluginDrawShading(benchmark::State& state) {
  rt::Runtime& runtime = host();
  static const rt::Class& ramp = [&]() -> const rt::Class& {
    rt::Class& cls = runtime.define_class("BenchRamp", "CGFunctionQVR");
    runtime.set_event_implementation(
        cls, "Evaluate", [](const ObjectRef&, std::vector<Value>& args) {
          auto* in = static_cast<const float*>(rt::memory_block_data(args[0].as_object()));
          auto* out = static_cast<float*>(rt::memory_block_data(args[1].as_object()));
          out[0] = in[0], out[1] = 1 - in[0], out[2] = 0.25f;
          return Value();
        });
    return cls;
  }();

  ObjectRef space = runtime.new_instance("CGColorSpaceQVR");
  *static_cast<CGColorSpaceRef*>(rt::instance_data(
      space.get(), runtime.get_class("CGColorSpaceQVR"))) = CGColorSpaceCreateDeviceRGB();
  ObjectRef pixels = rt::make_memory_block(long(kSide) * kSide * 4);
  ObjectRef context =
      runtime
          .call_global(
              "CGBitmapContextCreateQVR",
              {Value(pixels), Value::integer(kSide), Value::integer(kSide), Value::integer(8),
               Value::integer(kSide * 4), Value(space),
               Value::integer(kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little)})
          .as_object();

  auto floats = [](std::vector<float> values) {
    ObjectRef block = rt::make_memory_block(long(values.size() * sizeof(float)));
    std::memcpy(rt::memory_block_data(block), values.data(), values.size() * sizeof(float));
    return block;
  };
  ObjectRef function = runtime.new_instance(ramp);
  runtime.call_method(function, "Create",
                      {Value::integer(1), Value(floats({0, 1})), Value::integer(3),
                       Value(floats({0, 1, 0, 1, 0, 1}))});
  auto point = [&](double x, double y) {
    return Value(
        runtime.construct(runtime.get_class("CGPointQVR"), {Value::number(x), Value::number(y)}));
  };
  ObjectRef shading =
      runtime
          .call_global("CGShadingCreateAxialQVR",
                       {Value(space), point(0, 0), point(kSide, kSide), Value(function),
                        Value::boolean(true), Value::boolean(true)})
          .as_object();
  if (!context || !shading) {
    state.SkipWithError("the plug-in made no bitmap context or no shading");
    return;
  }
  std::vector<Value> args = {Value(shading)};
  for (auto _ : state) runtime.call_method(context, "DrawShading", args);
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(PluginDrawShading)->Unit(benchmark::kMillisecond);

// The anchor: the same gradient, straight from its two end colours, painted by cairo.
void CairoLinearGradient(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, kSide, kSide);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0, 1, 0.25);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 1, 0, 0.25);
  cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
  for (auto _ : state) {
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_surface_flush(surface);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(CairoLinearGradient)->Unit(benchmark::kMillisecond);

// 40,000 rectangles, 200,000 path elements, added one by one to a new Quartz path; beside them
// cairo_rectangle building the same path. Path building grows linearly: the two stay within a
// small constant factor of each other at any count.
constexpr int kRectangles = 40000;

void QuartzAddRect(benchmark::State& state) {
  for (auto _ : state) {
    CGMutablePathRef path = CGPathCreateMutable();
    for (int i = 0; i < kRectangles; ++i)
      CGPathAddRect(path, nullptr, CGRectMake(CGFloat(i % 200), CGFloat(i / 200), 0.5f, 0.5f));
    benchmark::DoNotOptimize(CGPathIsEmpty(path));
    CGPathRelease(path);
  }
  state.SetItemsProcessed(state.iterations() * kRectangles * 5);
}
BENCHMARK(QuartzAddRect)->Unit(benchmark::kMillisecond);

void CairoRectangle(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    cairo_new_path(cr);
    for (int i = 0; i < kRectangles; ++i) cairo_rectangle(cr, i % 200, i / 200, 0.5, 0.5);
    benchmark::DoNotOptimize(cairo_has_current_point(cr));
  }
  state.SetItemsProcessed(state.iterations() * kRectangles * 5);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(CairoRectangle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
