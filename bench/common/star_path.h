// The outline the hit-testing benchmarks share: a closed star of 10,000 edges (or as many as a
// benchmark's argument says) around the centre of a 1024 square, the points asked about, and the
// anchor that asks cairo_in_fill.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

namespace qvr::bench {

constexpr int kStarSegments = 10000;
constexpr int kStarSide = 1024;

// Every edge counts for the winding number of a point near the middle.
inline std::vector<CGPoint> star(int segments = kStarSegments) {
  std::vector<CGPoint> points;
  for (int i = 0; i < segments; ++i) {
    double angle = 2 * M_PI * i / segments;
    double radius = (i % 2 ? 0.45 : 0.3) * kStarSide;
    points.push_back({CGFloat(kStarSide / 2 + radius * std::cos(angle)),
                      CGFloat(kStarSide / 2 + radius * std::sin(angle))});
  }
  return points;
}

// Points to ask about, inside and outside, visited in turn.
inline std::vector<CGPoint> probes() {
  std::vector<CGPoint> points;
  for (int i = 0; i < 64; ++i)
    points.push_back(
        {CGFloat(kStarSide * (i % 8 + 0.5) / 8), CGFloat(kStarSide * (i / 8 + 0.5) / 8)});
  return points;
}

// The anchor: cairo_in_fill on the same outline, of state.range(0) edges.
inline void CairoInFill(benchmark::State& state) {
  std::vector<CGPoint> outline = star(int(state.range(0)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_move_to(cr, outline[0].x, outline[0].y);
  for (size_t k = 1; k < outline.size(); ++k) cairo_line_to(cr, outline[k].x, outline[k].y);
  cairo_close_path(cr);
  std::vector<CGPoint> asked = probes();
  size_t i = 0, inside = 0;
  for (auto _ : state) {
    const CGPoint& p = asked[i++ % asked.size()];
    inside += cairo_in_fill(cr, p.x, p.y);
  }
  benchmark::DoNotOptimize(inside);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace qvr::bench
