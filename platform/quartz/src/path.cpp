// CGPath and CGMutablePath.
#include "qvr/quartz/path.h"

#include "qvr/quartz/entry.h"
#include "qvr/quartz/transform_math.h"

using namespace qvr::quartz;

// Implements the C path API as a thin layer over PathData. An edit or query opens a journal Entry
// with its arguments, turns the opaque reference into a Path through path_of, and hands the
// geometry to the Path's data. A reference that yields no Path makes edits do nothing and queries
// return a fallback value. Functions that create paths pass their outcome through made, so a null
// result is recorded like a real one. Apart from a move, edits that extend a subpath depend on a
// current point left by an earlier call.
const qvr::cf::TypeInfo& Path::type_info() {
  static const auto& type = cf::register_type("CGPath", kPathTag);
  return type;
}

namespace {

// An optional transform as its six numbers, or NULL.
auto transform_arg(const CGAffineTransform* m) {
  // The pointer is captured by value because the callable outlives this helper's parameter; a
  // reference capture would dangle.
  return lazy([m] { return format_optional_transform(m); });
}

CGMutablePathRef made(Entry& call, Path* path) {
  CGMutablePathRef ref = ref_of<CGMutablePathRef>(path);
  call.result(ref);
  return ref;
}

}  // namespace

CFTypeID CGPathGetTypeID(void) {
  return Path::type_info().id;
}

CGMutablePathRef CGPathCreateMutable(void) {
  Entry call("CGPathCreateMutable");
  if (call.faulted()) return made(call, nullptr);
  return made(call, guarded(nullptr, [] { return new Path; }));
}

CGPathRef CGPathCreateCopy(CGPathRef path) {
  Entry call("CGPathCreateCopy", path);
  Path* source = path_of(path);
  if (!source || call.faulted()) return made(call, nullptr);
  // A new Path is built from the data each time, rather than retaining the source and returning
  // it.
  return made(call, guarded(nullptr, [&] { return new Path(source->data); }));
}

CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path) {
  Entry call("CGPathCreateMutableCopy", path);
  Path* source = path_of(path);
  if (!source || call.faulted()) return made(call, nullptr);
  return made(call, guarded(nullptr, [&] { return new Path(source->data); }));
}

CGPathRef CGPathRetain(CGPathRef path) {
  Entry call("CGPathRetain", path);
  if (Path* p = path_of(path)) p->retain();
  return path;
}

void CGPathRelease(CGPathRef path) {
  Entry call("CGPathRelease", path);
  if (Path* p = path_of(path)) p->release();
}

bool CGPathEqualToPath(CGPathRef path1, CGPathRef path2) {
  Entry call("CGPathEqualToPath", path1, path2);
  Path *a = path_of(path1), *b = path_of(path2);
  // Two null paths are not equal. The identity test also decides a case: a path holding a NaN
  // coordinate equals itself here, though comparing its data would say no.
  bool equal = a && b && (a == b || a->data == b->data);
  call.result(equal);
  return equal;
}

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
  Entry call("CGPathMoveToPoint", path, transform_arg(m), x, y);
  if (Path* p = path_of(path)) p->data.move_to(m, {x, y});
}

void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
  Entry call("CGPathAddLineToPoint", path, transform_arg(m), x, y);
  // Without a current point the line is dropped, so a new path stays empty until something starts
  // a subpath.
  if (Path* p = path_of(path)) p->data.line_to(m, {x, y});
}

void CGPathAddQuadCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cpx,
                               CGFloat cpy, CGFloat x, CGFloat y) {
  Entry call("CGPathAddQuadCurveToPoint", path, transform_arg(m), cpx, cpy, x, y);
  if (Path* p = path_of(path)) p->data.quad_to(m, {cpx, cpy}, {x, y});
}

void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cp1x,
                           CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y) {
  Entry call("CGPathAddCurveToPoint", path, transform_arg(m), cp1x, cp1y, cp2x, cp2y, x, y);
  if (Path* p = path_of(path)) p->data.curve_to(m, {cp1x, cp1y}, {cp2x, cp2y}, {x, y});
}

void CGPathCloseSubpath(CGMutablePathRef path) {
  Entry call("CGPathCloseSubpath", path);
  // A second close in a row adds nothing. After a close the current point is the subpath's start,
  // so a following line begins there.
  if (Path* p = path_of(path)) p->data.close();
}

void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect) {
  Entry call("CGPathAddRect", path, transform_arg(m), rect);
  if (Path* p = path_of(path)) p->data.add_rect(m, rect);
}

void CGPathAddRects(CGMutablePathRef path, const CGAffineTransform* m, const CGRect rects[],
                    size_t count) {
  Entry call("CGPathAddRects", path, transform_arg(m),
             lazy([&] { return format_rects(rects, count); }), count);
  if (Path* p = path_of(path)) p->data.add_rects(m, rects, count);
}

void CGPathAddLines(CGMutablePathRef path, const CGAffineTransform* m, const CGPoint points[],
                    size_t count) {
  Entry call("CGPathAddLines", path, transform_arg(m),
             lazy([&] { return format_points(points, count); }), count);
  // The first point is a move, so this works on an empty path: three points give one move and two
  // lines.
  if (Path* p = path_of(path)) p->data.add_lines(m, points, count);
}

void CGPathAddEllipseInRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect) {
  Entry call("CGPathAddEllipseInRect", path, transform_arg(m), rect);
  if (Path* p = path_of(path)) p->data.add_ellipse(m, rect);
}

void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y,
                  CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
  Entry call("CGPathAddArc", path, transform_arg(m), x, y, radius, startAngle, endAngle, clockwise);
  // With angles 0 to π/2, counter-clockwise gives one quarter curve; clockwise the sweep becomes
  // π/2 - 2π = -3π/2, drawn as three. A line first joins an existing current point to the arc's
  // start.
  if (Path* p = path_of(path)) p->data.add_arc(m, {x, y}, radius, startAngle, endAngle, clockwise);
}

void CGPathAddArcToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x1, CGFloat y1,
                         CGFloat x2, CGFloat y2, CGFloat radius) {
  Entry call("CGPathAddArcToPoint", path, transform_arg(m), x1, y1, x2, y2, radius);
  // From (0,0) with corner (10,0), end (10,10) and radius 2, this adds a line to (8,0), then an
  // arc to (10,2).
  if (Path* p = path_of(path)) p->data.add_arc_to(m, {x1, y1}, {x2, y2}, radius);
}

void CGPathAddPath(CGMutablePathRef path1, const CGAffineTransform* m, CGPathRef path2) {
  Entry call("CGPathAddPath", path1, transform_arg(m), path2);
  Path *to = path_of(path1), *from = path_of(path2);
  // Both references may name the same path: append then works from a copy, since growing the list
  // while walking it would invalidate the iteration.
  if (to && from) to->data.append(from->data, m);
}

bool CGPathIsEmpty(CGPathRef path) {
  Entry call("CGPathIsEmpty", path);
  Path* p = path_of(path);
  bool empty = !p || p->data.empty();
  call.result(empty);
  return empty;
}

bool CGPathIsRect(CGPathRef path, CGRect* rect) {
  Entry call("CGPathIsRect", path);
  Path* p = path_of(path);
  CGRect found;
  bool is_rect = p && p->data.is_rect(&found);
  // found is set only on success, so the caller's rectangle stays untouched when the answer is
  // false.
  if (is_rect && rect) *rect = found;
  call.result(lazy([&] { return is_rect ? "true " + format(found) : std::string("false"); }));
  return is_rect;
}

CGPoint CGPathGetCurrentPoint(CGPathRef path) {
  Entry call("CGPathGetCurrentPoint", path);
  Path* p = path_of(path);
  CGPoint current = p ? p->data.current_point() : CGPoint{0, 0};
  call.result(current);
  return current;
}

CGRect CGPathGetBoundingBox(CGPathRef path) {
  Entry call("CGPathGetBoundingBox", path);
  Path* p = path_of(path);
  // Control points count too: a curve from (0,0) to (10,0) with controls (0,10) and (10,10) gives
  // a box 10 high, though it rises only to 7.5.
  CGRect box = p ? p->data.bounding_box() : CGRectNull;
  call.result(box);
  return box;
}

bool CGPathContainsPoint(CGPathRef path, const CGAffineTransform* m, CGPoint point, bool eoFill) {
  Entry call("CGPathContainsPoint", path, transform_arg(m), point, eoFill);
  Path* p = path_of(path);
  // The transform moves the point, not the path: with a translation of (5,0), (1,1) is tested as
  // (6,1).
  bool inside = p && p->data.contains(math::apply(m, point), eoFill);
  call.result(inside);
  return inside;
}

void CGPathApply(CGPathRef path, void* info, CGPathApplierFunction function) {
  Entry call("CGPathApply", path, tagged(info, kDataTag),
             tagged(reinterpret_cast<const void*>(function), kDataTag));
  Path* p = path_of(path);
  if (!p || !function) return;
  const std::vector<PathElement> elements = p->data.elements();  // the applier may change the path
  support::JournalCallout callout;
  // Each element is taken by value because the applier receives a writable points pointer; writes
  // reach only this copy, and the pointer is good only during that call.
  for (auto element : elements) {
    CGPathElement shown{element.type, element.points};
    function(info, &shown);
  }
}
