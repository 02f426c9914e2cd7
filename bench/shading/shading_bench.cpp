// Hit-testing a long path and painting a full-size shading, each beside the same work done
// with cairo directly in the same run.
#include <ApplicationServices/ApplicationServices.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "star_path.h"

namespace {

using namespace qvr::bench;

constexpr int kSide = 1024;

void QuartzPathContainsPoint(benchmark::State& state) {
  std::vector<CGPoint> outline = star(int(state.range(0)));
  CGMutablePathRef path = CGPathCreateMutable();
  CGPathAddLines(path, nullptr, outline.data(), outline.size());
  CGPathCloseSubpath(path);
  std::vector<CGPoint> asked = probes();
  size_t i = 0, inside = 0;
  for (auto _ : state)
    inside += CGPathContainsPoint(path, nullptr, asked[i++ % asked.size()], false);
  benchmark::DoNotOptimize(inside);
  CGPathRelease(path);
}
BENCHMARK(QuartzPathContainsPoint)->Arg(kStarSegments);

BENCHMARK(CairoInFill)->Arg(kStarSegments);

void ramp(void*, const CGFloat* in, CGFloat* out) {
  out[0] = in[0];
  out[1] = 1 - in[0];
  out[2] = 0.25f;
}

// Four waves of red: a function no short list of stops follows.
void waves(void*, const CGFloat* in, CGFloat* out) {
  out[0] = CGFloat(0.5 + 0.5 * std::sin(8 * M_PI * in[0]));
  out[1] = 1 - in[0];
  out[2] = 0.25f;
}

// The function's body and how often the drawing asked it.
struct Counted {
  CGFunctionEvaluateCallback body;
  long evaluations = 0;
};

void counted(void* info, const CGFloat* in, CGFloat* out) {
  auto* c = static_cast<Counted*>(info);
  c->evaluations += 1;
  c->body(nullptr, in, out);
}

// DrawShading over a whole side × side bitmap in cairo's own pixel format. On a 1 × 1 bitmap
// pixman's painting is next to nothing, which leaves the shading's own cost: sampling its
// function and building the gradient. The evaluations of the first drawing and of each after it
// are counted.
void QuartzDrawShading(benchmark::State& state, bool radial, CGFunctionEvaluateCallback body) {
  size_t side = size_t(state.range(0));
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGContextRef context =
      CGBitmapContextCreate(nullptr, side, side, 8, side * 4, rgb,
                            kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
  const CGFloat domain[2] = {0, 1};
  Counted info = {body};
  const CGFunctionCallbacks callbacks = {0, counted, nullptr};
  CGFunctionRef function = CGFunctionCreate(&info, 1, domain, 3, nullptr, &callbacks);
  CGShadingRef shading =
      radial ? CGShadingCreateRadial(rgb, {kSide / 2, kSide / 2}, 0, {kSide / 2, kSide / 2},
                                     kSide / 2, function, true, true)
             : CGShadingCreateAxial(rgb, {0, 0}, {kSide, kSide}, function, true, true);
  // The first drawing samples the function; the shading keeps the samples for the others.
  CGContextDrawShading(context, shading);
  long first = info.evaluations;
  info.evaluations = 0;
  for (auto _ : state) CGContextDrawShading(context, shading);
  state.SetItemsProcessed(state.iterations() * side * side);
  state.counters["first_evaluations"] = double(first);
  state.counters["evaluations"] = double(info.evaluations) / double(state.iterations());
  CGShadingRelease(shading);
  CGFunctionRelease(function);
  CGContextRelease(context);
  CGColorSpaceRelease(rgb);
}
BENCHMARK_CAPTURE(QuartzDrawShading, axial, false, ramp)
    ->Arg(kSide)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuartzDrawShading, radial, true, ramp)
    ->Arg(kSide)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuartzDrawShading, axial_waves, false, waves)
    ->Arg(kSide)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The anchor: the same gradient, straight from its two end colours, painted by cairo.
void CairoGradient(benchmark::State& state, bool radial) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* gradient =
      radial ? cairo_pattern_create_radial(kSide / 2, kSide / 2, 0, kSide / 2, kSide / 2, kSide / 2)
             : cairo_pattern_create_linear(0, 0, kSide, kSide);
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
BENCHMARK_CAPTURE(CairoGradient, axial, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CairoGradient, radial, true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
