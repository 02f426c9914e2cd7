// Building the current path and asking about it. Points are placed by the CTM in force when
// each is added; the answers are in the user space of the moment they are asked.
#include <algorithm>
#include <cmath>

#include "qvr/quartz/entry.h"
#include "qvr/quartz/painting.h"
#include "qvr/quartz/path.h"
#include "qvr/quartz/stroke_outline.h"
#include "qvr/quartz/transform_math.h"

using namespace qvr::quartz;

namespace {

template <typename Build>
void build(Context* context, Build build_path) {
  if (context) guarded([&] { build_path(context->path(), &context->ctm()); });
}

std::string answer(bool value) {
  return value ? "true" : "false";
}

}  // namespace

void CGContextBeginPath(CGContextRef c) {
  JournalCall call("CGContextBeginPath");
  if (Context* context = enter(call, c)) context->path().clear();
}

void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  JournalCall call("CGContextMoveToPoint");
  build(enter(call, c, x, y), [&](PathData& p, auto* m) { p.move_to(m, {x, y}); });
}

void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  JournalCall call("CGContextAddLineToPoint");
  build(enter(call, c, x, y), [&](PathData& p, auto* m) { p.line_to(m, {x, y}); });
}

void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                              CGFloat cp2y, CGFloat x, CGFloat y) {
  JournalCall call("CGContextAddCurveToPoint");
  build(enter(call, c, cp1x, cp1y, cp2x, cp2y, x, y), [&](PathData& p, auto* m) {
    p.curve_to(m, {cp1x, cp1y}, {cp2x, cp2y}, {x, y});
  });
}

void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
  JournalCall call("CGContextAddQuadCurveToPoint");
  build(enter(call, c, cpx, cpy, x, y), [&](PathData& p, auto* m) {
    p.quad_to(m, {cpx, cpy}, {x, y});
  });
}

void CGContextClosePath(CGContextRef c) {
  JournalCall call("CGContextClosePath");
  build(enter(call, c), [&](PathData& p, auto*) { p.close(); });
}

void CGContextAddRect(CGContextRef c, CGRect rect) {
  JournalCall call("CGContextAddRect");
  build(enter(call, c, rect), [&](PathData& p, auto* m) { p.add_rect(m, rect); });
}

void CGContextAddRects(CGContextRef c, const CGRect rects[], size_t count) {
  JournalCall call("CGContextAddRects");
  build(enter(call, c, format_rects(rects, count), unsigned(count)),
        [&](PathData& p, auto* m) { p.add_rects(m, rects, count); });
}

void CGContextAddLines(CGContextRef c, const CGPoint points[], size_t count) {
  JournalCall call("CGContextAddLines");
  build(enter(call, c, format_points(points, count), unsigned(count)),
        [&](PathData& p, auto* m) { p.add_lines(m, points, count); });
}

void CGContextAddEllipseInRect(CGContextRef c, CGRect rect) {
  JournalCall call("CGContextAddEllipseInRect");
  build(enter(call, c, rect), [&](PathData& p, auto* m) { p.add_ellipse(m, rect); });
}

void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise) {
  JournalCall call("CGContextAddArc");
  build(enter(call, c, x, y, radius, startAngle, endAngle, clockwise), [&](PathData& p, auto* m) {
    p.add_arc(m, {x, y}, radius, startAngle, endAngle, clockwise != 0);
  });
}

void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius) {
  JournalCall call("CGContextAddArcToPoint");
  build(enter(call, c, x1, y1, x2, y2, radius), [&](PathData& p, auto* m) {
    p.add_arc_to(m, {x1, y1}, {x2, y2}, radius);
  });
}

void CGContextAddPath(CGContextRef c, CGPathRef path) {
  JournalCall call("CGContextAddPath");
  Context* context = enter(call, c, path);
  Path* added = path_of(path);
  if (added) build(context, [&](PathData& p, auto* m) { p.append(added->data, m); });
}

void CGContextReplacePathWithStrokedPath(CGContextRef c) {
  JournalCall call("CGContextReplacePathWithStrokedPath");
  Context* context = enter(call, c);
  if (!context || context->path().empty()) return;
  guarded([&] {
    CGAffineTransform inverse;
    if (!math::invert(context->ctm(), &inverse)) return;
    const GState& gs = context->gstate();
    StrokeStyle style{gs.line_width, gs.line_cap, gs.line_join, gs.miter_limit, gs.dash};
    PathData user_path = context->path().transformed(inverse);
    context->path() = stroke_outline(user_path, style).transformed(context->ctm());
  });
}

bool CGContextIsPathEmpty(CGContextRef c) {
  JournalCall call("CGContextIsPathEmpty");
  Context* context = enter(call, c);
  bool empty = !context || context->path().empty();
  if (call.active()) call.result(answer(empty));
  return empty;
}

CGPoint CGContextGetPathCurrentPoint(CGContextRef c) {
  JournalCall call("CGContextGetPathCurrentPoint");
  Context* context = enter(call, c);
  CGPoint point = {0, 0};
  if (context && context->path().has_current_point()) {
    CGAffineTransform inverse;
    point = context->path().current_point();
    if (math::invert(context->ctm(), &inverse)) point = math::apply(inverse, point);
  }
  if (call.active()) call.result(format(point));
  return point;
}

CGRect CGContextGetPathBoundingBox(CGContextRef c) {
  JournalCall call("CGContextGetPathBoundingBox");
  Context* context = enter(call, c);
  CGRect box = CGRectNull;
  if (context && !context->path().empty()) {
    box = guarded([&] {
      CGAffineTransform inverse;
      if (!math::invert(context->ctm(), &inverse)) return CGRectNull;
      return context->path().transformed(inverse).bounding_box();
    });
  }
  if (call.active()) call.result(format(box));
  return box;
}

bool CGContextPathContainsPoint(CGContextRef c, CGPoint point, CGPathDrawingMode mode) {
  JournalCall call("CGContextPathContainsPoint");
  Context* context = enter(call, c, point, mode);
  bool inside = false;
  if (context && !context->path().empty()) {
    inside = guarded([&] {
      const PathData& path = context->path();
      CGPoint device = math::apply(context->ctm(), point);
      bool fill = mode == kCGPathFill || mode == kCGPathFillStroke;
      bool eo_fill = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
      bool stroke =
          mode == kCGPathStroke || mode == kCGPathFillStroke || mode == kCGPathEOFillStroke;
      if ((fill || eo_fill) && path.contains(device, eo_fill)) return true;
      if (!stroke) return false;
      cairo_t* cr = context->cairo();
      cairo_save(cr);
      context->replay(cr, path);
      bool hit = false;
      if (context->set_user_matrix(cr)) {
        context->apply_stroke_style(cr, context->gstate().line_width);
        hit = cairo_in_stroke(cr, point.x, point.y);
      }
      cairo_new_path(cr);
      cairo_restore(cr);
      return hit;
    });
  }
  if (call.active()) call.result(answer(inside));
  return inside;
}
