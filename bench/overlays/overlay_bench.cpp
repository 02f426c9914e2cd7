// A mouse-moved event from the window server through the overlay's main event handler into host
// code and back, beside a direct call of the same host implementation; ten thousand events
// with the handler installed, beside the same moves with none; a screenshot of a screen with
// fifty overlays, beside cairo compositing fifty surfaces of the same size.
#include <Carbon/Carbon.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <vector>

#include "qvr/carbon/window_server.h"
#include "qvr/runtime/runtime.h"

namespace {

namespace server = qvr::carbon::window_server;
using qvr::runtime::ObjectRef;
using qvr::runtime::Runtime;
using qvr::runtime::Value;

constexpr int kOverlays = 50;
constexpr int kOverlayWidth = 200, kOverlayHeight = 150;

long moves_seen = 0;

Value on_mouse_moved(const ObjectRef&, std::vector<Value>& args) {
  moves_seen += args[0].as_double() > 0;
  return Value::boolean(false);
}

// One runtime for the whole run, with Spot, an overlay class whose MouseMoved host code counts.
Runtime& runtime() {
  static Runtime* the_runtime = [] {
    auto* made = new Runtime;
    made->load_standard_plugins();
    const auto& spot = made->define_class("Spot", "OverlayWindowQVR");
    made->set_event_implementation(spot, "MouseMoved", on_mouse_moved);
    return made;
  }();
  return *the_runtime;
}

// A shown overlay under the pointer's path, with its main event handler installed or not.
ObjectRef spot(bool installed) {
  Runtime& rt = runtime();
  ObjectRef instance = rt.construct(rt.get_class("Spot"));
  std::vector<Value> bounds = {Value::integer(100), Value::integer(100), Value::integer(400),
                               Value::integer(300)};
  rt.call_method(instance, "Create", bounds);
  if (installed) rt.call_method(instance, "InstallEventHandler");
  rt.call_method(instance, "Show");
  return instance;
}

void mouse_moved_through_the_handler(benchmark::State& state) {
  ObjectRef instance = spot(true);
  float x = 150;
  for (auto _ : state) {
    x = x == 150 ? 151 : 150;
    server::mouse_move(x, 200);
  }
  benchmark::DoNotOptimize(moves_seen);
  runtime().call_method(instance, "Close");
}
BENCHMARK(mouse_moved_through_the_handler);

void mouse_moved_implementation_called_directly(benchmark::State& state) {
  ObjectRef instance = spot(false);
  double x = 150;
  for (auto _ : state) {
    x = x == 150 ? 151 : 150;
    std::vector<Value> args = {Value::number(x), Value::number(200), Value::integer(0),
                               Value::number(1), Value::number(0)};
    benchmark::DoNotOptimize(on_mouse_moved(instance, args));
  }
  runtime().call_method(instance, "Close");
}
BENCHMARK(mouse_moved_implementation_called_directly);

void ten_thousand_moves(benchmark::State& state, bool installed) {
  ObjectRef instance = spot(installed);
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) server::mouse_move(150 + (i & 1), 200);
  state.SetItemsProcessed(state.iterations() * 10000);
  runtime().call_method(instance, "Close");
}
BENCHMARK_CAPTURE(ten_thousand_moves, ten_thousand_moves_with_the_handler, true);
BENCHMARK_CAPTURE(ten_thousand_moves, ten_thousand_moves_without_a_handler, false);

void screenshot_fifty_overlays(benchmark::State& state) {
  Runtime& rt = runtime();
  std::vector<ObjectRef> overlays;
  for (int i = 0; i < kOverlays; ++i) {
    ObjectRef instance = rt.construct(rt.get_class("OverlayWindowQVR"));
    std::vector<Value> bounds = {Value::integer(20 * i), Value::integer(12 * i),
                                 Value::integer(kOverlayWidth), Value::integer(kOverlayHeight)};
    rt.call_method(instance, "Create", bounds);
    rt.call_method(instance, "Show");
    overlays.push_back(instance);
  }
  for (auto _ : state) {
    server::ScreenImage shot = server::screenshot();
    benchmark::DoNotOptimize(shot.pixels.get());
  }
  for (ObjectRef& instance : overlays) rt.call_method(instance, "Close");
}
BENCHMARK(screenshot_fifty_overlays);

// A new screen each time, as a screenshot is one: the desktop, then fifty surfaces over it.
void cairo_composite_fifty_surfaces(benchmark::State& state) {
  std::vector<cairo_surface_t*> surfaces;
  for (int i = 0; i < kOverlays; ++i)
    surfaces.push_back(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kOverlayWidth, kOverlayHeight));
  for (auto _ : state) {
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1440, 900);
    cairo_t* cr = cairo_create(screen);
    cairo_set_source_rgb(cr, 0.23, 0.43, 0.65);
    cairo_paint(cr);
    for (int i = 0; i < kOverlays; ++i) {
      cairo_set_source_surface(cr, surfaces[size_t(i)], 20 * i, 12 * i);
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(screen);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(screen));
    cairo_surface_destroy(screen);
  }
  for (cairo_surface_t* surface : surfaces) cairo_surface_destroy(surface);
}
BENCHMARK(cairo_composite_fifty_surfaces);

}  // namespace

BENCHMARK_MAIN();
