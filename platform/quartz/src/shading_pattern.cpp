// Sampling a shading's function into the colour stops of a cairo gradient.
//
// cairo extends a gradient at both ends or at neither, while a shading may extend one end
// alone. Both cases are written as a gradient over a longer stretch of the same family of
// lines or circles, with stops that say what the stretch beyond the shading's own [0, 1]
// paints:
//  - only the end extends: the gradient starts before 0 with transparent stops and pads both
//    ways. cairo paints each point with the largest position that reaches it, so a point
//    painted transparent is exactly one that only positions below 0 reach.
//  - only the start extends: the mirror image (transparent stops past 1) is exact wherever
//    one position reaches a point: every axial shading, and radial ones whose circles nest.
//    Circles that do not nest can cross a point twice, and a crossing past 1 must not hide
//    one inside [0, 1]; there the gradient is not padded at all but starts far enough before
//    0, holding the start colour, to reach every point of the drawing.
#include "qvr/quartz/shading_pattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qvr::quartz {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Point {
  double x, y;
};

Point at(const ShadingGeometry& g, double s) {
  return {g.start.x + s * (double(g.end.x) - g.start.x),
          g.start.y + s * (double(g.end.y) - g.start.y)};
}

double radius_at(const ShadingGeometry& g, double s) {
  return g.start_radius + s * (double(g.end_radius) - g.start_radius);
}

double centre_travel(const ShadingGeometry& g) {
  return std::hypot(double(g.end.x) - g.start.x, double(g.end.y) - g.start.y);
}

double radius_change(const ShadingGeometry& g) {
  return std::fabs(double(g.end_radius) - g.start_radius);
}

bool finite(const ShadingGeometry& g) {
  return std::isfinite(g.start.x) && std::isfinite(g.start.y) && std::isfinite(g.end.x) &&
         std::isfinite(g.end.y) && std::isfinite(g.start_radius) && std::isfinite(g.end_radius);
}

bool paints_nothing(const ShadingGeometry& g) {
  if (!finite(g)) return true;
  if (g.kind == ShadingKind::axial) return g.start.x == g.end.x && g.start.y == g.end.y;
  return (centre_travel(g) == 0 && radius_change(g) == 0) ||
         (g.start_radius == 0 && g.end_radius == 0);
}

// The largest factor by which the transform stretches a length.
double largest_stretch(const CGAffineTransform& m) {
  double a = m.a, b = m.b, c = m.c, d = m.d;
  double sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
  return std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
}

// How far the circles go before 0 and past 1 before their radius falls to 0; without end when
// they grow in that direction.
double lowest_circle(const ShadingGeometry& g) {
  if (g.end_radius <= g.start_radius) return -kInfinity;
  return -g.start_radius / (double(g.end_radius) - g.start_radius);
}

double highest_circle(const ShadingGeometry& g) {
  if (g.start_radius <= g.end_radius) return kInfinity;
  return 1 + g.end_radius / (double(g.start_radius) - g.end_radius);
}

// The stretch of positions the gradient spans and what its stops hold beyond [0, 1].
struct Plan {
  double from = 0, to = 1;
  cairo_extend_t extend = CAIRO_EXTEND_NONE;
  bool clear_before_start = false;  // [from, 0) is transparent
  bool clear_after_end = false;     // (1, to] is transparent
  bool hold_before_start = false;   // [from, 0] holds the start colour
};

// How far before 0 circles that do not nest can still reach a point of `area`: the circle at
// s < 0 has its centre |s| × travel from the start centre and a radius of at most
// start radius + |s| × change, so it misses a point at distance D once
// |s| × (travel − change) > D + start radius.
double reach_before_start(const ShadingGeometry& g, CGRect area) {
  double farthest = kInfinity;
  if (!CGRectIsNull(area) && !CGRectIsInfinite(area)) {
    farthest = 0;
    for (double x : {double(area.origin.x), double(area.origin.x) + area.size.width})
      for (double y : {double(area.origin.y), double(area.origin.y) + area.size.height})
        farthest = std::max(farthest, std::hypot(x - g.start.x, y - g.start.y));
  }
  double reach = (farthest + g.start_radius) / (centre_travel(g) - radius_change(g)) + 1;
  // cairo places gradient positions in steps of 1/65536 of the whole stretch; past this length
  // the shading's own [0, 1] would get too few of them. Points farther back stay unpainted.
  constexpr double kLongest = 255;
  return std::min({reach, -lowest_circle(g), kLongest});
}

Plan plan_for(const ShadingGeometry& g, CGRect area) {
  Plan plan;
  if (g.extend_start == g.extend_end) {
    plan.extend = g.extend_start ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE;
    return plan;
  }
  bool radial = g.kind == ShadingKind::radial;
  plan.extend = CAIRO_EXTEND_PAD;
  if (g.extend_end) {
    // Step back no further than the circles go: where the radius reaches 0 below 0.
    double lowest = radial ? lowest_circle(g) : -kInfinity;
    if (lowest >= 0) return plan;  // nothing lies before the start to paint over
    plan.from = std::max(-1.0, lowest);
    plan.clear_before_start = true;
    return plan;
  }
  double highest = radial ? highest_circle(g) : kInfinity;
  if (highest <= 1) return plan;  // nothing lies past the end
  if (!radial || centre_travel(g) <= radius_change(g)) {
    plan.to = std::min(2.0, highest);
    plan.clear_after_end = true;
    return plan;
  }
  plan.extend = CAIRO_EXTEND_NONE;
  plan.from = -reach_before_start(g, area);
  plan.hold_before_start = plan.from < 0;
  return plan;
}

DeviceColor sample(const Shading& shading, CGFloat position, std::vector<CGFloat>& out) {
  const Function& function = shading.function();
  function.evaluate(&position, out.data());
  size_t components = component_count(shading.model());
  CGFloat values[5] = {};  // the components, then alpha: opaque unless the function says
  for (size_t i = 0; i < components; ++i) values[i] = out[i];
  values[components] = out.size() > components ? out[components] : 1;
  for (CGFloat& value : values)
    if (std::isnan(value)) value = 0;
  return device_color(shading.model(), values);
}

void add_stop(cairo_pattern_t* pattern, double offset, const DeviceColor& color) {
  cairo_pattern_add_color_stop_rgba(pattern, std::clamp(offset, 0.0, 1.0), color.red, color.green,
                                    color.blue, color.alpha);
}

// cairo finds the stops around each pixel by walking the list from its start, so a long list
// costs on every pixel. The samples that lie on a straight line between their neighbours (to
// a quarter of one level of 255) add nothing to what cairo interpolates and are left out; a
// linear function keeps only its two ends.
//
// The samples to keep, in one pass: from the last kept sample, each channel's line may rise
// by a slope (per sample) within the range that passes every sample since within that
// tolerance; the range narrows as samples are passed, and the next sample is
// reached straight when its own slope lies within it. Where it does not, the sample before
// it is kept and a new line starts there.
std::vector<size_t> needed_samples(const std::vector<DeviceColor>& colors) {
  constexpr double kTolerance = 0.25 / 255;
  auto channels = [](const DeviceColor& c) {
    return std::array<double, 4>{c.red, c.green, c.blue, c.alpha};
  };
  std::vector<size_t> kept = {0};
  size_t start = 0;
  std::array<double, 4> from = channels(colors[0]), lowest, highest;
  lowest.fill(-kInfinity), highest.fill(kInfinity);
  for (size_t end = 2; end < colors.size(); ++end) {
    std::array<double, 4> passed = channels(colors[end - 1]), to = channels(colors[end]);
    double steps_passed = double(end - 1 - start), steps = double(end - start);
    bool straight = true;
    for (size_t i = 0; i < 4; ++i) {
      lowest[i] = std::max(lowest[i], (passed[i] - from[i] - kTolerance) / steps_passed);
      highest[i] = std::min(highest[i], (passed[i] - from[i] + kTolerance) / steps_passed);
      double slope = (to[i] - from[i]) / steps;
      straight = straight && slope >= lowest[i] && slope <= highest[i];
    }
    if (straight) continue;
    start = end - 1;
    kept.push_back(start);
    from = passed;
    lowest.fill(-kInfinity), highest.fill(kInfinity);
  }
  kept.push_back(colors.size() - 1);
  return kept;
}

}  // namespace

size_t shading_sample_count(const ShadingGeometry& g, const CGAffineTransform& ctm) {
  double length;
  if (g.kind == ShadingKind::axial) {
    double dx = double(g.end.x) - g.start.x, dy = double(g.end.y) - g.start.y;
    length = std::hypot(ctm.a * dx + ctm.c * dy, ctm.b * dx + ctm.d * dy);
  } else {
    length = largest_stretch(ctm) * (centre_travel(g) + radius_change(g));
  }
  if (!(length < kMaxShadingSamples)) return kMaxShadingSamples;  // NaN included
  return std::clamp(size_t(std::ceil(length)) + 1, size_t(2), kMaxShadingSamples);
}

cairo_pattern_t* create_shading_pattern(const Shading& shading, const CGAffineTransform& ctm,
                                        CGRect user_area) {
  const ShadingGeometry& g = shading.geometry;
  if (paints_nothing(g)) return nullptr;
  Shading::Samples& samples = shading.samples;
  size_t count = shading_sample_count(g, ctm);
  if (samples.colors.size() != count) {
    // Kept only once complete: a function that draws this shading again samples anew.
    std::vector<DeviceColor> colors(count);
    std::vector<CGFloat> out(shading.function().range_dimension());
    for (size_t i = 0; i < count; ++i)
      colors[i] = sample(shading, CGFloat(double(i) / double(count - 1)), out);
    samples.needed = needed_samples(colors);
    samples.colors = std::move(colors);
  }
  const std::vector<DeviceColor>& colors = samples.colors;

  Plan plan = plan_for(g, user_area);
  Point from = at(g, plan.from), to = at(g, plan.to);
  cairo_pattern_t* pattern =
      g.kind == ShadingKind::axial
          ? cairo_pattern_create_linear(from.x, from.y, to.x, to.y)
          : cairo_pattern_create_radial(from.x, from.y, std::max(0.0, radius_at(g, plan.from)),
                                        to.x, to.y, std::max(0.0, radius_at(g, plan.to)));
  cairo_pattern_set_extend(pattern, plan.extend);
  auto offset = [&](double s) { return (s - plan.from) / (plan.to - plan.from); };
  const DeviceColor clear = {0, 0, 0, 0};
  if (plan.clear_before_start) {
    add_stop(pattern, 0, clear);
    add_stop(pattern, offset(0), clear);
  }
  if (plan.hold_before_start) add_stop(pattern, 0, colors.front());
  for (size_t i : samples.needed)
    add_stop(pattern, offset(double(i) / double(colors.size() - 1)), colors[i]);
  if (plan.clear_after_end) {
    add_stop(pattern, offset(1), clear);
    add_stop(pattern, 1, clear);
  }
  return pattern;
}

CGRect shading_bounds(const ShadingGeometry& g) {
  if (g.kind == ShadingKind::axial) return CGRectInfinite;
  double lowest = g.extend_start ? lowest_circle(g) : 0;
  double highest = g.extend_end ? highest_circle(g) : 1;
  if (!std::isfinite(lowest) || !std::isfinite(highest)) return CGRectInfinite;
  Point a = at(g, lowest), b = at(g, highest);
  double ra = std::max(0.0, radius_at(g, lowest)), rb = std::max(0.0, radius_at(g, highest));
  double x0 = std::min(a.x - ra, b.x - rb), x1 = std::max(a.x + ra, b.x + rb);
  double y0 = std::min(a.y - ra, b.y - rb), y1 = std::max(a.y + ra, b.y + rb);
  return {{CGFloat(x0), CGFloat(y0)}, {CGFloat(x1 - x0), CGFloat(y1 - y0)}};
}

}  // namespace qvr::quartz
