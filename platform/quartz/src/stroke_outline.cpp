/*
 * Turns a stroked path into an outline to fill: the path is flattened, cut into dashes, and each
 * segment becomes a rectangle, with further polygons or discs for joins and caps. The pieces
 * overlap and are not merged; the polygons share one winding, so their overlaps add up under the
 * nonzero rule, while an even-odd fill would leave holes. Dashing comes first, so that each dash
 * gets its own caps and joins.
 */
#include "qvr/quartz/stroke_outline.h"

#include <cmath>

namespace qvr::quartz {
namespace {

struct Vec {
  double x, y;
};

Vec sub(CGPoint a, CGPoint b) {
  return {double(a.x) - b.x, double(a.y) - b.y};
}
// Positive when b turns counter-clockwise from a, with y up; add_join takes the side of a bend
// from the sign.
double cross(Vec a, Vec b) {
  return a.x * b.y - a.y * b.x;
}
double length(Vec v) {
  return std::hypot(v.x, v.y);
}
CGPoint offset(CGPoint p, Vec v, double by) {
  return {CGFloat(p.x + v.x * by), CGFloat(p.y + v.y * by)};
}

// Adds a closed polygon wound counter-clockwise, whatever its points' order.
void add_polygon(PathData* out, std::vector<CGPoint> points) {
  double area = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const CGPoint &a = points[i], &b = points[(i + 1) % points.size()];
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  // The sum is twice the signed area: zero means nothing to fill, negative means clockwise.
  if (area == 0) return;
  if (area < 0) std::reverse(points.begin(), points.end());
  out->add_lines(nullptr, points.data(), points.size());
  out->close();
}

void add_disc(PathData* out, CGPoint center, double radius) {
  CGRect square = {{CGFloat(center.x - radius), CGFloat(center.y - radius)},
                   {CGFloat(2 * radius), CGFloat(2 * radius)}};
  out->add_ellipse(nullptr, square);
}

// The path's pieces after dashing: open runs, or whole closed subpaths when nothing is cut.
std::vector<Polyline> dashed(const std::vector<Polyline>& lines, const Dash& dash) {
  if (dash.lengths.empty()) return lines;
  double period = 0;
  for (CGFloat l : dash.lengths) period += l;
  std::vector<Polyline> runs;
  for (const auto& line : lines) {
    std::vector<CGPoint> pts = line.points;
    if (line.closed && !pts.empty()) pts.push_back(pts.front());
    size_t index = 0;
    // With lengths {4, 2} and phase 5, into becomes 1 and index 1: the line starts in the gap with
    // 1 left. Phase -1 wraps to 5 and gives the same.
    double into = std::fmod(double(dash.phase), period);
    if (into < 0) into += period;
    while (into >= dash.lengths[index])
      into -= dash.lengths[index], index = (index + 1) % dash.lengths.size();
    double left = dash.lengths[index] - into;
    bool on = index % 2 == 0;
    Polyline run;
    if (on && !pts.empty()) run.points.push_back(pts[0]);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      CGPoint a = pts[i], b = pts[i + 1];
      Vec d = sub(b, a);
      double len = length(d), done = 0;
      // What is left of a dash or gap carries over to the next segment, so a dash can bend round a
      // corner. With lengths {4, 2} and phase 0, a segment of 10 is cut at 4 and 6, giving the
      // runs 0 to 4 and 6 to 10.
      while (len - done > left) {
        done += left;
        CGPoint cut = {CGFloat(a.x + d.x * done / len), CGFloat(a.y + d.y * done / len)};
        if (on) {
          run.points.push_back(cut);
          runs.push_back(std::move(run));
          run = Polyline{};
        } else {
          run.points.push_back(cut);
        }
        on = !on;
        index = (index + 1) % dash.lengths.size();
        left = dash.lengths[index];
      }
      left -= len - done;
      if (on) run.points.push_back(b);
    }
    if (on && run.points.size() > 1) runs.push_back(std::move(run));
  }
  return runs;
}

void add_join(PathData* out, CGPoint at, Vec in, Vec out_dir, const StrokeStyle& style,
              double half) {
  double turn = cross(in, out_dir);
  if (turn == 0 && in.x * out_dir.x + in.y * out_dir.y > 0) return;  // straight on
  if (style.join == kCGLineJoinRound) return add_disc(out, at, half);
  // The outer side of the turn is where the two segments' edges leave a gap.
  double side = turn > 0 ? -1 : 1;
  Vec n1 = {-in.y * side, in.x * side}, n2 = {-out_dir.y * side, out_dir.x * side};
  CGPoint p1 = offset(at, n1, half), p2 = offset(at, n2, half);
  if (style.join == kCGLineJoinMiter) {
    double cos_theta = -(in.x * out_dir.x + in.y * out_dir.y);  // between the two segments
    double sin_half = std::sqrt(std::max(0.0, (1 - cos_theta) / 2));
    // Past the miter limit the join falls through to the bevel. A right angle gives 1 / 0.707 =
    // 1.41, so with half 1 the tip lies 1.41 from the vertex. A full reversal has sin_half 0,
    // which the first test keeps from the division.
    if (sin_half > 0 && 1 / sin_half <= style.miter_limit) {
      Vec bis = {n1.x + n2.x, n1.y + n2.y};
      double bl = length(bis);
      if (bl > 0) {
        double miter = half / sin_half;
        CGPoint tip = offset(at, {bis.x / bl, bis.y / bl}, miter);
        return add_polygon(out, {at, p1, tip, p2});
      }
    }
  }
  add_polygon(out, {at, p1, p2});
}

void add_cap(PathData* out, CGPoint at, Vec outward, const StrokeStyle& style, double half) {
  if (style.cap == kCGLineCapRound) return add_disc(out, at, half);
  // A butt cap needs nothing: the segment's rectangle already ends at the point.
  if (style.cap != kCGLineCapSquare) return;
  Vec n = {-outward.y, outward.x};
  CGPoint far = offset(at, outward, half);
  add_polygon(out, {offset(at, n, half), offset(far, n, half), offset(far, n, -half),
                    offset(at, n, -half)});
}

}  // namespace

PathData stroke_outline(const PathData& path, const StrokeStyle& style) {
  PathData out;
  double half = std::fabs(double(style.width)) / 2;
  if (half == 0) return out;
  for (const auto& line : dashed(path.flattened(0.01), style.dash)) {
    // Drop repeated points: a zero-length segment has no direction.
    std::vector<CGPoint> pts;
    for (CGPoint p : line.points)
      if (pts.empty() || length(sub(p, pts.back())) > 0) pts.push_back(p);
    bool closed = line.closed && pts.size() > 2;
    // The segment back to the start is made below; a last point equal to the first would give it
    // zero length and a division by zero.
    if (closed && length(sub(pts.back(), pts.front())) == 0) pts.pop_back();
    // A lone point has no direction to cap along, so only a round cap leaves a mark.
    if (pts.size() == 1) {
      if (style.cap == kCGLineCapRound) add_disc(&out, pts[0], half);
      continue;
    }
    size_t segments = closed ? pts.size() : pts.size() - 1;
    std::vector<Vec> dirs;
    for (size_t i = 0; i < segments; ++i) {
      CGPoint a = pts[i], b = pts[(i + 1) % pts.size()];
      Vec d = sub(b, a);
      double len = length(d);
      dirs.push_back({d.x / len, d.y / len});
      Vec n = {-dirs.back().y, dirs.back().x};
      add_polygon(
          &out, {offset(a, n, half), offset(b, n, half), offset(b, n, -half), offset(a, n, -half)});
    }
    for (size_t i = 1; i < segments; ++i) add_join(&out, pts[i], dirs[i - 1], dirs[i], style, half);
    if (closed) {
      add_join(&out, pts[0], dirs.back(), dirs.front(), style, half);
    } else {
      add_cap(&out, pts.front(), {-dirs.front().x, -dirs.front().y}, style, half);
      add_cap(&out, pts.back(), dirs.back(), style, half);
    }
  }
  return out;
}

}  // namespace qvr::quartz
