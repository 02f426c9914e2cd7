#include "qvr/quartz/path_data.h"

#include <algorithm>
#include <cmath>

#include "qvr/quartz/transform_math.h"

namespace qvr::quartz {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// Each Bézier segment of an arc spans at most a quarter turn, where the cubic stays within
// 0.03 % of the radius.
constexpr double kMaxArcSegment = kPi / 2;
// An ellipse's control points lie this far along the tangent, in radii, from each quadrant end.
constexpr double kEllipseKappa = 0.5522847498307936;

CGPoint point(double x, double y) {
  return CGPoint{CGFloat(x), CGFloat(y)};
}

bool same(CGPoint a, CGPoint b) {
  return a.x == b.x && a.y == b.y;
}

// How many straight pieces keep a curve with these second differences within `tolerance`.
int pieces_for(double second_difference, double tolerance) {
  double n = std::ceil(std::sqrt(second_difference / (8 * tolerance)));
  if (!(n >= 1)) return 1;  // also NaN
  return int(std::min(n, 1024.0));
}

// The points after p0 of a cubic flattened, each handed to visit.
template <typename Visit>
void flatten_cubic(CGPoint p0, CGPoint p1, CGPoint p2, CGPoint p3, double tolerance,
                   Visit&& visit) {
  double ddx = std::max(std::fabs(p0.x - 2.0 * p1.x + p2.x), std::fabs(p1.x - 2.0 * p2.x + p3.x));
  double ddy = std::max(std::fabs(p0.y - 2.0 * p1.y + p2.y), std::fabs(p1.y - 2.0 * p2.y + p3.y));
  int n = pieces_for(6 * std::hypot(ddx, ddy), tolerance);
  for (int i = 1; i <= n; ++i) {
    double t = double(i) / n, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    visit(point(a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                a * p0.y + b * p1.y + c * p2.y + d * p3.y));
  }
}

template <typename Visit>
void flatten_quad(CGPoint p0, CGPoint p1, CGPoint p2, double tolerance, Visit&& visit) {
  double ddx = p0.x - 2.0 * p1.x + p2.x, ddy = p0.y - 2.0 * p1.y + p2.y;
  int n = pieces_for(2 * std::hypot(ddx, ddy), tolerance);
  for (int i = 1; i <= n; ++i) {
    double t = double(i) / n, u = 1 - t;
    double a = u * u, b = 2 * u * t, c = t * t;
    visit(point(a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y));
  }
}

// One subpath's points flattened, from its first point through its elements [begin, end)
// (lines and curves), each handed to visit: the subpath is walked, never copied.
template <typename Visit>
void each_flattened_point(CGPoint first, const PathElement* begin, const PathElement* end,
                          double tolerance, Visit&& visit) {
  visit(first);
  CGPoint last = first;
  for (const PathElement* e = begin; e != end; ++e) {
    switch (e->type) {
      case kCGPathElementAddLineToPoint:
        visit(e->points[0]);
        last = e->points[0];
        break;
      case kCGPathElementAddQuadCurveToPoint:
        flatten_quad(last, e->points[0], e->points[1], tolerance, visit);
        last = e->points[1];
        break;
      case kCGPathElementAddCurveToPoint:
        flatten_cubic(last, e->points[0], e->points[1], e->points[2], tolerance, visit);
        last = e->points[2];
        break;
      default:
        break;
    }
  }
}

}  // namespace

size_t point_count(CGPathElementType type) {
  switch (type) {
    case kCGPathElementMoveToPoint:
    case kCGPathElementAddLineToPoint:
      return 1;
    case kCGPathElementAddQuadCurveToPoint:
      return 2;
    case kCGPathElementAddCurveToPoint:
      return 3;
    case kCGPathElementCloseSubpath:
      return 0;
  }
  return 0;
}

double PathData::longest_miter(double miter_limit) const {
  double longest = 1;
  // A join turning from direction (ux, uy) into (vx, vy), both of unit length.
  auto join = [&](double ux, double uy, double vx, double vy) {
    double cosine = ux * vx + uy * vy;
    double ratio2 = 1 + cosine > 0 ? 2 / (1 + cosine) : INFINITY;
    // Within a hair of the limit either may happen: the miter is counted.
    if (ratio2 <= miter_limit * miter_limit * (1 + 1e-6))
      longest = std::max(longest, std::sqrt(ratio2));
  };
  auto direction = [](CGPoint from, CGPoint to, double* x, double* y) {
    double dx = double(to.x) - from.x, dy = double(to.y) - from.y, length = std::hypot(dx, dy);
    if (!(length > 0)) return false;
    *x = dx / length, *y = dy / length;
    return true;
  };
  CGPoint here = {0, 0}, start = {0, 0};
  bool has_in = false, has_first = false;
  double in_x = 0, in_y = 0, first_x = 0, first_y = 0;
  // One segment from `here` through its control points to its end.
  auto segment = [&](const CGPoint* points, size_t count) {
    double out_x = 0, out_y = 0, end_x = 0, end_y = 0;
    bool starts = false;
    for (size_t i = 0; i < count && !starts; ++i)
      starts = direction(here, points[i], &out_x, &out_y);
    if (!starts) return;  // a segment of no length leaves no direction
    for (size_t i = count; i-- > 0;)
      if (direction(i ? points[i - 1] : here, points[count - 1], &end_x, &end_y)) break;
    if (has_in) join(in_x, in_y, out_x, out_y);
    if (!has_first) first_x = out_x, first_y = out_y, has_first = true;
    in_x = end_x, in_y = end_y, has_in = true;
    here = points[count - 1];
  };
  for (const PathElement& e : elements_) {
    switch (e.type) {
      case kCGPathElementMoveToPoint:
        here = start = e.points[0];
        has_in = has_first = false;
        break;
      case kCGPathElementAddLineToPoint:
      case kCGPathElementAddQuadCurveToPoint:
      case kCGPathElementAddCurveToPoint:
        segment(e.points, point_count(e.type));
        break;
      case kCGPathElementCloseSubpath: {
        segment(&start, 1);
        if (has_in && has_first) join(in_x, in_y, first_x, first_y);
        here = start;
        has_in = has_first = false;
        break;
      }
    }
  }
  return longest;
}

void PathData::clear() {
  elements_.clear();
  has_current_ = false;
  current_ = subpath_start_ = CGPoint{0, 0};
}

void PathData::push(CGPathElementType type, std::initializer_list<CGPoint> points) {
  PathElement element{type, {}};
  std::copy(points.begin(), points.end(), element.points);
  elements_.push_back(element);
}

void PathData::move_to(const CGAffineTransform* m, CGPoint p) {
  CGPoint q = math::apply(m, p);
  push(kCGPathElementMoveToPoint, {q});
  subpath_start_ = current_ = q;
  has_current_ = true;
}

void PathData::line_to(const CGAffineTransform* m, CGPoint p) {
  if (!has_current_) return;
  current_ = math::apply(m, p);
  push(kCGPathElementAddLineToPoint, {current_});
}

void PathData::quad_to(const CGAffineTransform* m, CGPoint cp, CGPoint p) {
  if (!has_current_) return;
  current_ = math::apply(m, p);
  push(kCGPathElementAddQuadCurveToPoint, {math::apply(m, cp), current_});
}

void PathData::curve_to(const CGAffineTransform* m, CGPoint cp1, CGPoint cp2, CGPoint p) {
  if (!has_current_) return;
  current_ = math::apply(m, p);
  push(kCGPathElementAddCurveToPoint, {math::apply(m, cp1), math::apply(m, cp2), current_});
}

void PathData::close() {
  if (!has_current_) return;
  if (!elements_.empty() && elements_.back().type == kCGPathElementCloseSubpath) return;
  push(kCGPathElementCloseSubpath, {});
  current_ = subpath_start_;
}

// From the origin, counter-clockwise in a y-up space, then closed.
void PathData::add_rect(const CGAffineTransform* m, CGRect r) {
  CGFloat x0 = r.origin.x, y0 = r.origin.y;
  CGFloat x1 = x0 + r.size.width, y1 = y0 + r.size.height;
  // A path of one rectangle (what FillRect draws) is made with one allocation.
  if (elements_.empty()) elements_.reserve(5);
  move_to(m, {x0, y0});
  line_to(m, {x1, y0});
  line_to(m, {x1, y1});
  line_to(m, {x0, y1});
  close();
}

void PathData::add_rects(const CGAffineTransform* m, const CGRect* rects, size_t count) {
  if (!rects) return;
  for (size_t i = 0; i < count; ++i) add_rect(m, rects[i]);
}

void PathData::add_lines(const CGAffineTransform* m, const CGPoint* points, size_t count) {
  if (!points || count == 0) return;
  move_to(m, points[0]);
  for (size_t i = 1; i < count; ++i) line_to(m, points[i]);
}

// Four quarter curves from the middle of the right edge through the top, left and bottom.
void PathData::add_ellipse(const CGAffineTransform* m, CGRect r) {
  double cx = r.origin.x + r.size.width / 2.0, cy = r.origin.y + r.size.height / 2.0;
  double rx = r.size.width / 2.0, ry = r.size.height / 2.0;
  double kx = rx * kEllipseKappa, ky = ry * kEllipseKappa;
  move_to(m, point(cx + rx, cy));
  curve_to(m, point(cx + rx, cy + ky), point(cx + kx, cy + ry), point(cx, cy + ry));
  curve_to(m, point(cx - kx, cy + ry), point(cx - rx, cy + ky), point(cx - rx, cy));
  curve_to(m, point(cx - rx, cy - ky), point(cx - kx, cy - ry), point(cx, cy - ry));
  curve_to(m, point(cx + kx, cy - ry), point(cx + rx, cy - ky), point(cx + rx, cy));
  close();
}

void PathData::arc_segments(const CGAffineTransform* m, CGPoint center, double radius, double start,
                            double sweep) {
  if (sweep == 0 || !std::isfinite(sweep)) return;
  int n = std::max(1, int(std::ceil(std::fabs(sweep) / kMaxArcSegment - 1e-6)));
  double step = sweep / n;
  double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < n; ++i) {
    double a0 = start + step * i, a1 = i + 1 == n ? start + sweep : start + step * (i + 1);
    double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    CGPoint cp1 = point(center.x + radius * (c0 - k * s0), center.y + radius * (s0 + k * c0));
    CGPoint cp2 = point(center.x + radius * (c1 + k * s1), center.y + radius * (s1 - k * c1));
    CGPoint end = point(center.x + radius * c1, center.y + radius * s1);
    curve_to(m, cp1, cp2, end);
  }
}

// Angles grow counter-clockwise in a y-up space; `clockwise` makes the arc run the other way.
// Against its direction the arc goes the rest of the turn; with it, a sweep of more than one
// turn draws the whole circle and goes on to the end angle's point.
void PathData::add_arc(const CGAffineTransform* m, CGPoint center, CGFloat radius,
                       CGFloat start_angle, CGFloat end_angle, bool clockwise) {
  // An angle that is not a number, or infinite, names no point: nothing is added.
  if (!std::isfinite(start_angle) || !std::isfinite(end_angle)) return;
  double sweep = double(end_angle) - double(start_angle);
  if (!clockwise && sweep < 0) {
    sweep = std::fmod(sweep, kTwoPi);
    if (sweep < 0) sweep += kTwoPi;
  } else if (clockwise && sweep > 0) {
    sweep = std::fmod(sweep, kTwoPi);
    if (sweep > 0) sweep -= kTwoPi;
  } else if (std::fabs(sweep) > kTwoPi) {
    sweep = std::copysign(kTwoPi + std::fmod(std::fabs(sweep), kTwoPi), sweep);
  }
  CGPoint start = point(center.x + radius * std::cos(double(start_angle)),
                        center.y + radius * std::sin(double(start_angle)));
  if (!has_current_)
    move_to(m, start);
  else if (!same(math::apply(m, start), current_))
    line_to(m, start);
  arc_segments(m, center, radius, start_angle, sweep);
}

// The arc of `radius` tangent to the line from the current point to p1 and to the line from p1
// to p2, preceded by a line to its first tangent point. Points in a line, or no radius, give a
// line to p1.
void PathData::add_arc_to(const CGAffineTransform* m, CGPoint p1, CGPoint p2, CGFloat radius) {
  if (!has_current_) return;
  CGPoint p0 = current_;
  if (m) {
    CGAffineTransform inverse;
    if (!math::invert(*m, &inverse)) return line_to(m, p1);
    p0 = math::apply(inverse, current_);
  }
  double d1x = double(p0.x) - p1.x, d1y = double(p0.y) - p1.y;
  double d2x = double(p2.x) - p1.x, d2y = double(p2.y) - p1.y;
  double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
  if (radius <= 0 || l1 == 0 || l2 == 0) return line_to(m, p1);
  double u1x = d1x / l1, u1y = d1y / l1, u2x = d2x / l2, u2y = d2y / l2;
  double cross = u1x * u2y - u1y * u2x;
  if (std::fabs(cross) < 1e-12) return line_to(m, p1);
  double angle = std::acos(std::clamp(u1x * u2x + u1y * u2y, -1.0, 1.0));
  double along = radius / std::tan(angle / 2);
  double bx = u1x + u2x, by = u1y + u2y, bl = std::hypot(bx, by);
  double to_center = radius / std::sin(angle / 2);
  double cx = p1.x + bx / bl * to_center, cy = p1.y + by / bl * to_center;
  CGPoint t1 = point(p1.x + u1x * along, p1.y + u1y * along);
  double tx2 = p1.x + u2x * along, ty2 = p1.y + u2y * along;
  if (!same(math::apply(m, t1), current_)) line_to(m, t1);
  double a1 = std::atan2(t1.y - cy, t1.x - cx), a2 = std::atan2(ty2 - cy, tx2 - cx);
  double sweep = a2 - a1;
  if (sweep > kPi) sweep -= kTwoPi;
  if (sweep < -kPi) sweep += kTwoPi;
  arc_segments(m, point(cx, cy), radius, a1, sweep);
}

void PathData::append(const PathData& other, const CGAffineTransform* m) {
  if (&other == this) {
    PathData copy = other;
    return append(copy, m);
  }
  for (const auto& e : other.elements_) {
    switch (e.type) {
      case kCGPathElementMoveToPoint:
        move_to(m, e.points[0]);
        break;
      case kCGPathElementAddLineToPoint:
        line_to(m, e.points[0]);
        break;
      case kCGPathElementAddQuadCurveToPoint:
        quad_to(m, e.points[0], e.points[1]);
        break;
      case kCGPathElementAddCurveToPoint:
        curve_to(m, e.points[0], e.points[1], e.points[2]);
        break;
      case kCGPathElementCloseSubpath:
        close();
        break;
    }
  }
}

CGRect PathData::bounding_box() const {
  bool any = false;
  CGFloat x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (const auto& e : elements_) {
    for (size_t i = 0; i < point_count(e.type); ++i) {
      CGPoint p = e.points[i];
      if (!any) {
        x0 = x1 = p.x, y0 = y1 = p.y, any = true;
        continue;
      }
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  }
  if (!any) return CGRect{{INFINITY, INFINITY}, {0, 0}};
  return CGRect{{x0, y0}, {x1 - x0, y1 - y0}};
}

std::vector<Polyline> PathData::flattened(double tolerance) const {
  std::vector<Polyline> lines;
  Polyline current;
  CGPoint start = {0, 0};
  auto finish = [&](bool closed) {
    if (!current.points.empty()) {
      current.closed = closed;
      lines.push_back(std::move(current));
    }
    current = Polyline{};
  };
  auto last = [&]() -> CGPoint {
    if (current.points.empty()) current.points.push_back(start);  // a subpath after a close
    return current.points.back();
  };
  for (const auto& e : elements_) {
    switch (e.type) {
      case kCGPathElementMoveToPoint:
        finish(false);
        start = e.points[0];
        current.points.push_back(start);
        break;
      case kCGPathElementAddLineToPoint:
        last();
        current.points.push_back(e.points[0]);
        break;
      case kCGPathElementAddQuadCurveToPoint:
        flatten_quad(last(), e.points[0], e.points[1], tolerance,
                     [&](CGPoint q) { current.points.push_back(q); });
        break;
      case kCGPathElementAddCurveToPoint:
        flatten_cubic(last(), e.points[0], e.points[1], e.points[2], tolerance,
                      [&](CGPoint q) { current.points.push_back(q); });
        break;
      case kCGPathElementCloseSubpath:
        finish(true);
        break;
    }
  }
  finish(false);
  return lines;
}

// Inside is what a fill paints: the winding number of the point by the rule asked, with each
// subpath closed by a straight line as filling closes it. An edge counts for the points on the
// rows it crosses, from its lower end up to (not including) its upper end, and for those on
// its right; so the outline of a shape contains its lower and left sides, not its upper and
// right ones, as its pixels do, and a subpath that encloses no area contains no point.
bool PathData::contains(CGPoint p, bool even_odd) const {
  constexpr double kTolerance = 1e-3;  // how far a flattened curve may stray from the curve
  const double px = p.x, py = p.y;
  int winding = 0;
  auto edge = [&](CGPoint a, CGPoint b) {
    double ay = a.y, by = b.y;
    if ((ay <= py) == (by <= py)) return;  // the edge does not cross the point's row
    double ax = a.x, bx = b.x;
    double side = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
    if (ay <= py) {
      if (side > 0) ++winding;
    } else if (side < 0) {
      --winding;
    }
  };
  const PathElement* e = elements_.data();
  const PathElement* const end = e + elements_.size();
  CGPoint start = {0, 0};
  while (e != end) {
    // One subpath: from a move (or from the start again after a close) to the next move or
    // close.
    if (e->type == kCGPathElementCloseSubpath) {
      ++e;
      continue;
    }
    if (e->type == kCGPathElementMoveToPoint) start = (e++)->points[0];
    const PathElement* begin = e;
    while (e != end && e->type != kCGPathElementMoveToPoint &&
           e->type != kCGPathElementCloseSubpath)
      ++e;
    CGPoint previous = start;
    each_flattened_point(start, begin, e, kTolerance, [&](CGPoint b) {
      edge(previous, b);
      previous = b;
    });
    edge(previous, start);
  }
  return even_odd ? (winding % 2) != 0 : winding != 0;
}

bool PathData::is_rect(CGRect* rect) const {
  const auto& e = elements_;
  if (e.size() != 5 && e.size() != 6) return false;
  size_t lines = e.size() - 2;  // the last may return to the start before the close
  if (e.front().type != kCGPathElementMoveToPoint || e.back().type != kCGPathElementCloseSubpath)
    return false;
  for (size_t i = 1; i <= lines; ++i)
    if (e[i].type != kCGPathElementAddLineToPoint) return false;
  CGPoint p[4] = {e[0].points[0], e[1].points[0], e[2].points[0], e[3].points[0]};
  if (lines == 4 && !same(e[4].points[0], p[0])) return false;
  bool horizontal_first =
      p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  bool vertical_first =
      p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
  if (!horizontal_first && !vertical_first) return false;
  if (rect) {
    CGFloat x0 = std::min(p[0].x, p[2].x), x1 = std::max(p[0].x, p[2].x);
    CGFloat y0 = std::min(p[0].y, p[2].y), y1 = std::max(p[0].y, p[2].y);
    *rect = CGRect{{x0, y0}, {x1 - x0, y1 - y0}};
  }
  return true;
}

bool PathData::operator==(const PathData& other) const {
  if (elements_.size() != other.elements_.size()) return false;
  for (size_t i = 0; i < elements_.size(); ++i) {
    const auto &a = elements_[i], &b = other.elements_[i];
    if (a.type != b.type) return false;
    for (size_t j = 0; j < point_count(a.type); ++j)
      if (!same(a.points[j], b.points[j])) return false;
  }
  return true;
}

PathData PathData::transformed(const CGAffineTransform& t) const {
  PathData out;
  out.append(*this, &t);
  return out;
}

}  // namespace qvr::quartz
