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

// Hands the builder the current path and the address of the CTM, which is applied as points are
// added. With a CTM that scales by 2, a point given as (3, 4) is stored as (6, 8), and later CTM
// changes do not move it. The null test here lets callers pass the result of context_of directly.
template <typename Build>
void build(Context* context, Build build_path) {
  if (context) guarded([&] { build_path(context->path(), &context->ctm()); });
}

}  // namespace

void CGContextBeginPath(CGContextRef c) {
  Entry call("CGContextBeginPath", c);
  if (Context* context = context_of(c)) context->path().clear();
}

void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  Entry call("CGContextMoveToPoint", c, x, y);
  build(context_of(c), [&](PathData& p, auto* m) { p.move_to(m, {x, y}); });
}

void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y) {
  Entry call("CGContextAddLineToPoint", c, x, y);
  build(context_of(c), [&](PathData& p, auto* m) { p.line_to(m, {x, y}); });
}

void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                              CGFloat cp2y, CGFloat x, CGFloat y) {
  Entry call("CGContextAddCurveToPoint", c, cp1x, cp1y, cp2x, cp2y, x, y);
  build(context_of(c), [&](PathData& p, auto* m) {
    p.curve_to(m, {cp1x, cp1y}, {cp2x, cp2y}, {x, y});
  });
}

void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
  Entry call("CGContextAddQuadCurveToPoint", c, cpx, cpy, x, y);
  build(context_of(c), [&](PathData& p, auto* m) { p.quad_to(m, {cpx, cpy}, {x, y}); });
}

void CGContextClosePath(CGContextRef c) {
  Entry call("CGContextClosePath", c);
  // Closing takes no coordinates from the caller, so the matrix is left unused.
  build(context_of(c), [&](PathData& p, auto*) { p.close(); });
}

void CGContextAddRect(CGContextRef c, CGRect rect) {
  Entry call("CGContextAddRect", c, rect);
  build(context_of(c), [&](PathData& p, auto* m) { p.add_rect(m, rect); });
}

void CGContextAddRects(CGContextRef c, const CGRect rects[], size_t count) {
  // The narrowing to unsigned affects only the logged count; the path is built with the full
  // size_t.
  Entry call("CGContextAddRects", c, lazy([&] { return format_rects(rects, count); }),
             unsigned(count));
  build(context_of(c), [&](PathData& p, auto* m) { p.add_rects(m, rects, count); });
}

void CGContextAddLines(CGContextRef c, const CGPoint points[], size_t count) {
  Entry call("CGContextAddLines", c, lazy([&] { return format_points(points, count); }),
             unsigned(count));
  build(context_of(c), [&](PathData& p, auto* m) { p.add_lines(m, points, count); });
}

void CGContextAddEllipseInRect(CGContextRef c, CGRect rect) {
  Entry call("CGContextAddEllipseInRect", c, rect);
  build(context_of(c), [&](PathData& p, auto* m) { p.add_ellipse(m, rect); });
}

void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise) {
  Entry call("CGContextAddArc", c, x, y, radius, startAngle, endAngle, clockwise);
  build(context_of(c), [&](PathData& p, auto* m) {
    // Any non-zero value counts as clockwise.
    p.add_arc(m, {x, y}, radius, startAngle, endAngle, clockwise != 0);
  });
}

void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius) {
  Entry call("CGContextAddArcToPoint", c, x1, y1, x2, y2, radius);
  build(context_of(c), [&](PathData& p, auto* m) { p.add_arc_to(m, {x1, y1}, {x2, y2}, radius); });
}

void CGContextAddPath(CGContextRef c, CGPathRef path) {
  Entry call("CGContextAddPath", c, path);
  Context* context = context_of(c);
  Path* added = path_of(path);
  // The added path's points go through the CTM during the append, like points added one by one.
  // When path_of finds no path, nothing is added.
  if (added) build(context, [&](PathData& p, auto* m) { p.append(added->data, m); });
}

// Swaps the path for the outline of its stroke. The outline is computed in user space so that the
// CTM shapes the pen too: with x scaled by 2 and y by 1, a vertical line of width 10 becomes 20
// wide once mapped back.
void CGContextReplacePathWithStrokedPath(CGContextRef c) {
  Entry call("CGContextReplacePathWithStrokedPath", c);
  Context* context = context_of(c);
  if (!context || context->path().empty()) return;
  guarded([&] {
    CGAffineTransform inverse;
    // Leaves only the lambda. With a CTM that cannot be inverted, the path stays as it was.
    if (!math::invert(context->ctm(), &inverse)) return;
    const GState& gs = context->gstate();
    StrokeStyle style{gs.line_width, gs.line_cap, gs.line_join, gs.miter_limit, gs.dash};
    PathData user_path = context->path().transformed(inverse);
    // The right-hand side is complete before the assignment, and the result is mapped back through
    // the CTM because the context keeps its path in device space.
    context->path() = stroke_outline(user_path, style).transformed(context->ctm());
  });
}

bool CGContextIsPathEmpty(CGContextRef c) {
  Entry call("CGContextIsPathEmpty", c);
  Context* context = context_of(c);
  // A missing context counts as an empty path.
  bool empty = !context || context->path().empty();
  call.result(empty);
  return empty;
}

CGPoint CGContextGetPathCurrentPoint(CGContextRef c) {
  Entry call("CGContextGetPathCurrentPoint", c);
  Context* context = context_of(c);
  // This is the answer when there is no context or no current point.
  CGPoint point = {0, 0};
  if (context && context->path().has_current_point()) {
    CGAffineTransform inverse;
    point = context->path().current_point();
    // The stored point is in device space, so (6, 8) under a scale of 2 is reported as (3, 4). If
    // the CTM has no inverse, the device point is returned unchanged.
    if (math::invert(context->ctm(), &inverse)) point = math::apply(inverse, point);
  }
  call.result(point);
  return point;
}

CGRect CGContextGetPathBoundingBox(CGContextRef c) {
  Entry call("CGContextGetPathBoundingBox", c);
  Context* context = context_of(c);
  // Also the result for an empty path or a CTM that cannot be inverted.
  CGRect box = CGRectNull;
  if (context && !context->path().empty()) {
    box = guarded([&] {
      CGAffineTransform inverse;
      if (!math::invert(context->ctm(), &inverse)) return CGRectNull;
      // The path is mapped back before it is measured, because mapping a device box back would
      // enlarge it under rotation. A unit square turned by 45 degrees has a device box about 1.41
      // wide, which turned back would measure 2 instead of 1.
      return context->path().transformed(inverse).bounding_box();
    });
  }
  call.result(box);
  return box;
}

bool CGContextPathContainsPoint(CGContextRef c, CGPoint point, CGPathDrawingMode mode) {
  Entry call("CGContextPathContainsPoint", c, point, mode);
  Context* context = context_of(c);
  bool inside = false;
  if (context && !context->path().empty()) {
    inside = guarded([&] {
      const PathData& path = context->path();
      // The path is stored in device space, so the fill test needs the point mapped there. The
      // stroke test below uses the user-space point instead.
      CGPoint device = math::apply(context->ctm(), point);
      // The combined modes set two flags: kCGPathEOFillStroke gives eo_fill and stroke, and a hit
      // on either one is enough.
      bool fill = mode == kCGPathFill || mode == kCGPathFillStroke;
      bool eo_fill = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
      bool stroke =
          mode == kCGPathStroke || mode == kCGPathFillStroke || mode == kCGPathEOFillStroke;
      // The second argument picks the rule: even-odd when eo_fill is set, non-zero winding
      // otherwise. A hit here skips the stroke test.
      if ((fill || eo_fill) && path.contains(device, eo_fill)) return true;
      if (!stroke) return false;
      cairo_t* cr = context->cairo();
      cairo_save(cr);
      // The device-space path is replayed before the user matrix is set. Cairo applies its matrix
      // as points are added, so the later change affects the pen and the tested point but not the
      // path.
      context->replay(cr, path);
      bool hit = false;
      if (context->set_user_matrix(cr)) {
        context->apply_stroke_style(cr, context->gstate().line_width);
        // cairo_in_stroke takes user-space coordinates, so the original point is passed. If the
        // user matrix could not be set, hit stays false.
        hit = cairo_in_stroke(cr, point.x, point.y);
      }
      // Cairo's current path is not part of what cairo_save keeps, so it has to be dropped
      // explicitly or it would remain after the restore.
      cairo_new_path(cr);
      cairo_restore(cr);
      return hit;
    });
  }
  call.result(inside);
  return inside;
}
