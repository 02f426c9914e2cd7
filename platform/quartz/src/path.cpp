// CGPath and CGMutablePath.
#include "qvr/quartz/path.h"

#include "qvr/quartz/journal_format.h"
#include "qvr/quartz/transform_math.h"
#include "qvr/support/faults.h"

using namespace qvr::quartz;
using qvr::support::JournalCall;

const qvr::cf::TypeInfo& Path::type_info() {
  static const auto& type = cf::register_type("CGPath", kPathTag);
  return type;
}

namespace {

JournalCall& path_arg(JournalCall& call, CGPathRef path) {
  return call.arg(path, kPathTag);
}

JournalCall& transform_arg(JournalCall& call, const CGAffineTransform* m) {
  if (call.active()) call.raw(format_optional_transform(m));
  return call;
}

CGMutablePathRef made(JournalCall& call, Path* path) {
  CGMutablePathRef ref = ref_of<CGMutablePathRef>(path);
  if (call.active()) call.result(support::tag(ref, kPathTag));
  return ref;
}

}  // namespace

CFTypeID CGPathGetTypeID(void) {
  return Path::type_info().id;
}

CGMutablePathRef CGPathCreateMutable(void) {
  JournalCall call("CGPathCreateMutable");
  if (support::fault_hit("CGPathCreateMutable")) return made(call, nullptr);
  return made(call, new Path);
}

CGPathRef CGPathCreateCopy(CGPathRef path) {
  JournalCall call("CGPathCreateCopy");
  path_arg(call, path);
  Path* source = path_of(path);
  if (!source || support::fault_hit("CGPathCreateCopy")) return made(call, nullptr);
  return made(call, new Path(source->data));
}

CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path) {
  JournalCall call("CGPathCreateMutableCopy");
  path_arg(call, path);
  Path* source = path_of(path);
  if (!source || support::fault_hit("CGPathCreateMutableCopy")) return made(call, nullptr);
  return made(call, new Path(source->data));
}

CGPathRef CGPathRetain(CGPathRef path) {
  JournalCall call("CGPathRetain");
  path_arg(call, path);
  if (Path* p = path_of(path)) p->retain();
  return path;
}

void CGPathRelease(CGPathRef path) {
  JournalCall call("CGPathRelease");
  path_arg(call, path);
  if (Path* p = path_of(path)) p->release();
}

bool CGPathEqualToPath(CGPathRef path1, CGPathRef path2) {
  JournalCall call("CGPathEqualToPath");
  path_arg(path_arg(call, path1), path2);
  Path *a = path_of(path1), *b = path_of(path2);
  bool equal = a && b && (a == b || a->data == b->data);
  call.result(equal ? "true" : "false");
  return equal;
}

void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
  JournalCall call("CGPathMoveToPoint");
  transform_arg(path_arg(call, path), m).arg(x).arg(y);
  if (Path* p = path_of(path)) p->data.move_to(m, {x, y});
}

void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
  JournalCall call("CGPathAddLineToPoint");
  transform_arg(path_arg(call, path), m).arg(x).arg(y);
  if (Path* p = path_of(path)) p->data.line_to(m, {x, y});
}

void CGPathAddQuadCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cpx,
                               CGFloat cpy, CGFloat x, CGFloat y) {
  JournalCall call("CGPathAddQuadCurveToPoint");
  transform_arg(path_arg(call, path), m).arg(cpx).arg(cpy).arg(x).arg(y);
  if (Path* p = path_of(path)) p->data.quad_to(m, {cpx, cpy}, {x, y});
}

void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat cp1x,
                           CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y) {
  JournalCall call("CGPathAddCurveToPoint");
  transform_arg(path_arg(call, path), m).arg(cp1x).arg(cp1y).arg(cp2x).arg(cp2y).arg(x).arg(y);
  if (Path* p = path_of(path)) p->data.curve_to(m, {cp1x, cp1y}, {cp2x, cp2y}, {x, y});
}

void CGPathCloseSubpath(CGMutablePathRef path) {
  JournalCall call("CGPathCloseSubpath");
  path_arg(call, path);
  if (Path* p = path_of(path)) p->data.close();
}

void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect) {
  JournalCall call("CGPathAddRect");
  transform_arg(path_arg(call, path), m);
  if (call.active()) call.raw(format(rect));
  if (Path* p = path_of(path)) p->data.add_rect(m, rect);
}

void CGPathAddRects(CGMutablePathRef path, const CGAffineTransform* m, const CGRect rects[],
                    size_t count) {
  JournalCall call("CGPathAddRects");
  transform_arg(path_arg(call, path), m);
  if (call.active()) call.raw(format_rects(rects, count)).arg(count);
  if (Path* p = path_of(path)) p->data.add_rects(m, rects, count);
}

void CGPathAddLines(CGMutablePathRef path, const CGAffineTransform* m, const CGPoint points[],
                    size_t count) {
  JournalCall call("CGPathAddLines");
  transform_arg(path_arg(call, path), m);
  if (call.active()) call.raw(format_points(points, count)).arg(count);
  if (Path* p = path_of(path)) p->data.add_lines(m, points, count);
}

void CGPathAddEllipseInRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect) {
  JournalCall call("CGPathAddEllipseInRect");
  transform_arg(path_arg(call, path), m);
  if (call.active()) call.raw(format(rect));
  if (Path* p = path_of(path)) p->data.add_ellipse(m, rect);
}

void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y,
                  CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
  JournalCall call("CGPathAddArc");
  transform_arg(path_arg(call, path), m).arg(x).arg(y).arg(radius).arg(startAngle).arg(endAngle);
  call.arg(clockwise);
  if (Path* p = path_of(path)) p->data.add_arc(m, {x, y}, radius, startAngle, endAngle, clockwise);
}

void CGPathAddArcToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x1, CGFloat y1,
                         CGFloat x2, CGFloat y2, CGFloat radius) {
  JournalCall call("CGPathAddArcToPoint");
  transform_arg(path_arg(call, path), m).arg(x1).arg(y1).arg(x2).arg(y2).arg(radius);
  if (Path* p = path_of(path)) p->data.add_arc_to(m, {x1, y1}, {x2, y2}, radius);
}

void CGPathAddPath(CGMutablePathRef path1, const CGAffineTransform* m, CGPathRef path2) {
  JournalCall call("CGPathAddPath");
  path_arg(transform_arg(path_arg(call, path1), m), path2);
  Path *to = path_of(path1), *from = path_of(path2);
  if (to && from) to->data.append(from->data, m);
}

bool CGPathIsEmpty(CGPathRef path) {
  JournalCall call("CGPathIsEmpty");
  path_arg(call, path);
  Path* p = path_of(path);
  bool empty = !p || p->data.empty();
  call.result(empty ? "true" : "false");
  return empty;
}

bool CGPathIsRect(CGPathRef path, CGRect* rect) {
  JournalCall call("CGPathIsRect");
  path_arg(call, path);
  Path* p = path_of(path);
  CGRect found;
  bool is_rect = p && p->data.is_rect(&found);
  if (is_rect && rect) *rect = found;
  if (call.active()) call.result(is_rect ? "true " + format(found) : std::string("false"));
  return is_rect;
}

CGPoint CGPathGetCurrentPoint(CGPathRef path) {
  JournalCall call("CGPathGetCurrentPoint");
  path_arg(call, path);
  Path* p = path_of(path);
  CGPoint current = p ? p->data.current_point() : CGPoint{0, 0};
  if (call.active()) call.result(format(current));
  return current;
}

CGRect CGPathGetBoundingBox(CGPathRef path) {
  JournalCall call("CGPathGetBoundingBox");
  path_arg(call, path);
  Path* p = path_of(path);
  CGRect box = p ? p->data.bounding_box() : CGRectNull;
  if (call.active()) call.result(format(box));
  return box;
}

bool CGPathContainsPoint(CGPathRef path, const CGAffineTransform* m, CGPoint point, bool eoFill) {
  JournalCall call("CGPathContainsPoint");
  transform_arg(path_arg(call, path), m);
  if (call.active()) call.raw(format(point)).arg(eoFill);
  Path* p = path_of(path);
  bool inside = p && p->data.contains(math::apply(m, point), eoFill);
  call.result(inside ? "true" : "false");
  return inside;
}

void CGPathApply(CGPathRef path, void* info, CGPathApplierFunction function) {
  JournalCall call("CGPathApply");
  path_arg(call, path).arg(info, kDataTag).arg(reinterpret_cast<const void*>(function), kDataTag);
  Path* p = path_of(path);
  if (!p || !function) return;
  const std::vector<PathElement> elements = p->data.elements();  // the applier may change the path
  support::JournalCallout callout;
  for (auto element : elements) {
    CGPathElement shown{element.type, element.points};
    function(info, &shown);
  }
}
