// The drawing the rectangle benchmarks share: rectangles on a 1024 × 1024 bitmap (10,000 unless
// a benchmark's argument says how many), pixel-aligned or not, filled or stroked, and the anchor
// that draws them with raw cairo.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <vector>

namespace qvr::bench {

constexpr int kSide = 1024;
constexpr int kShapes = 10000;

// How many shapes a benchmark draws: its argument.
inline int shape_count(const benchmark::State& state) {
  return int(state.range(0));
}

struct Shape {
  double x, y, w, h;
};

enum class Work { fill, stroke };

// The same shapes every run: sizes from 1 to 64 pixels, anywhere on the bitmap.
inline std::vector<Shape> shapes(bool aligned, int count = kShapes) {
  std::vector<Shape> all;
  uint32_t state = 12345;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (int i = 0; i < count; ++i) {
    double w = 1 + next() % 64, h = 1 + next() % 64;
    double x = next() % (kSide - 64), y = next() % (kSide - 64);
    if (!aligned) x += 0.37, y += 0.61, w += 0.25, h += 0.5;
    all.push_back({x, y, w, h});
  }
  return all;
}

// The colours and line widths every variant draws with.
constexpr double kFill[4] = {0.2, 0.4, 0.8, 0.75};
constexpr double kStroke[4] = {0.8, 0.1, 0.1, 0.75};
inline double line_width(bool aligned) {
  return aligned ? 2 : 1.5;
}

// The anchor: raw cairo on an ARGB32 surface, with the flip Quartz's y-up space needs.
inline void raw_cairo(benchmark::State& state, Work work, bool aligned) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, 0, kSide);
  cairo_scale(cr, 1, -1);
  cairo_set_line_width(cr, line_width(aligned));
  auto all = shapes(aligned, shape_count(state));
  const double* colour = work == Work::fill ? kFill : kStroke;
  for (auto _ : state) {
    for (const auto& s : all) {
      cairo_rectangle(cr, s.x, s.y, s.w, s.h);
      cairo_set_source_rgba(cr, colour[0], colour[1], colour[2], colour[3]);
      if (work == Work::fill)
        cairo_fill(cr);
      else
        cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * shape_count(state));
}

}  // namespace qvr::bench
