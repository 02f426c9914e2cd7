// The geometry of a path, shared by CGPath objects and a context's current path: a list of
// elements whose points are stored as they were added, each already passed through the
// transform given with it.
#pragma once

#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGPath.h>

#include <vector>

namespace qvr::quartz {

struct PathElement {
  CGPathElementType type;
  CGPoint points[3];  // as many as point_count(type)
};

size_t point_count(CGPathElementType type);

// One subpath with its curves flattened into straight segments.
struct Polyline {
  std::vector<CGPoint> points;
  bool closed = false;
};

class PathData {
 public:
  bool empty() const { return elements_.empty(); }
  const std::vector<PathElement>& elements() const { return elements_; }
  bool has_current_point() const { return has_current_; }
  CGPoint current_point() const { return has_current_ ? current_ : CGPoint{0, 0}; }

  void clear();
  void move_to(const CGAffineTransform* m, CGPoint p);
  // The calls that extend a subpath do nothing when there is no current point.
  void line_to(const CGAffineTransform* m, CGPoint p);
  void quad_to(const CGAffineTransform* m, CGPoint cp, CGPoint p);
  void curve_to(const CGAffineTransform* m, CGPoint cp1, CGPoint cp2, CGPoint p);
  void close();
  void add_rect(const CGAffineTransform* m, CGRect rect);
  void add_rects(const CGAffineTransform* m, const CGRect* rects, size_t count);
  void add_lines(const CGAffineTransform* m, const CGPoint* points, size_t count);
  void add_ellipse(const CGAffineTransform* m, CGRect rect);
  void add_arc(const CGAffineTransform* m, CGPoint center, CGFloat radius, CGFloat start_angle,
               CGFloat end_angle, bool clockwise);
  void add_arc_to(const CGAffineTransform* m, CGPoint p1, CGPoint p2, CGFloat radius);
  void append(const PathData& other, const CGAffineTransform* m);

  // Every point, control points included; CGRectNull when the path has no points.
  CGRect bounding_box() const;
  // Non-zero or even-odd rule; a point on the outline counts as inside. Open subpaths are
  // closed by a straight line, as filling closes them.
  bool contains(CGPoint point, bool even_odd) const;
  bool is_rect(CGRect* rect) const;
  // How far a mitred join of this path reaches, in half line widths: the largest miter length
  // ratio (1 / sin of half the angle between the segments) among its joins that `miter_limit`
  // leaves unbevelled, or 1 when every join is bevelled or there is none. Closed subpaths join
  // at their start too.
  double longest_miter(double miter_limit) const;
  bool operator==(const PathData& other) const;
  PathData transformed(const CGAffineTransform& t) const;
  // The subpaths with curves flattened so that no point strays further than `tolerance`.
  std::vector<Polyline> flattened(double tolerance) const;

 private:
  void push(CGPathElementType type, std::initializer_list<CGPoint> points);
  void arc_segments(const CGAffineTransform* m, CGPoint center, double radius, double start,
                    double sweep);

  std::vector<PathElement> elements_;
  CGPoint subpath_start_ = {0, 0};
  CGPoint current_ = {0, 0};
  bool has_current_ = false;
};

}  // namespace qvr::quartz
