// Painting paths and rectangles, and clearing.
#include "qvr/quartz/painting.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "qvr/quartz/box_coverage.h"
#include "qvr/quartz/entry.h"
#include "qvr/quartz/transform_math.h"

using namespace qvr::quartz;

namespace qvr::quartz {

namespace {

// The pixels a fill of the device-space box can touch. cairo rounds outlines to its grid of
// 1/256 pixel, which holds every pixel edge, so the box covering the outline holds them all:
// a target that converts its pixels converts just those. Others keep a pixel to spare.
DeviceBox fill_box(const Context& context, CGRect device_box) {
  return context.box_of_device_rect(device_box).outset(context.converts() ? 0 : 1);
}

}  // namespace

DeviceBox fill_reach(const Context& context, const PathData& device_path) {
  return fill_box(context, device_path.bounding_box());
}

// The joins of the path are looked at only for a target that converts the box: elsewhere the
// reach only bounds the work, and the miter limit bounds it well enough for far less.
DeviceBox stroke_reach(const Context& context, const PathData& device_path, CGFloat line_width) {
  return context.box_of_device_rect(device_path.bounding_box())
      .outset(context.stroke_reach(line_width, context.converts() ? &device_path : nullptr));
}

namespace {

void set_source(const Context& context, cairo_t* cr, const Paint& paint, double alpha) {
  const DeviceColor& c = paint.device;
  context.set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
}

void fill_onto(const Context& context, cairo_t* cr, const PathData& device_path, FillRule rule,
               double alpha) {
  context.replay(cr, device_path);
  set_source(context, cr, context.gstate().fill, alpha);
  context.set_fill_rule(
      cr, rule == FillRule::even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
}

// Filling and stroking set all they use: they need no cairo_save around them.
constexpr auto kFull = Context::Compositing::full;
constexpr auto kSetsItsState = Context::Isolation::none;

}  // namespace

namespace {

// A stroke of a path handed over by one of two replays: in_user_space puts it under the user
// matrix already set when it can (false when it cannot, having done nothing); in_device_space
// always does, under the identity.
template <typename InUserSpace, typename InDeviceSpace>
void stroke_replayed(const Context& context, cairo_t* cr, CGFloat line_width,
                     InUserSpace&& in_user_space, InDeviceSpace&& in_device_space) {
  // With the user matrix set first, a path in user space needs no matrix of its own.
  if (line_width != 0 && context.set_user_matrix(cr) && in_user_space()) {
    context.apply_stroke_style(cr, line_width);
    return cairo_stroke(cr);
  }
  in_device_space();
  if (line_width == 0) {
    context.apply_stroke_style(cr, 1);  // in device space, where one unit is one pixel
  } else {
    if (!context.set_user_matrix(cr)) return cairo_new_path(cr);
    context.apply_stroke_style(cr, line_width);
  }
  cairo_stroke(cr);
}

}  // namespace

void stroke_onto(const Context& context, cairo_t* cr, const PathData& device_path,
                 CGFloat line_width) {
  stroke_replayed(
      context, cr, line_width, [&] { return context.replay_in_user_space(cr, device_path); },
      [&] { context.replay(cr, device_path); });
}

namespace {

// A rectangle's corners in device space, as a path's add_rect places them: from the origin,
// counter-clockwise in a y-up space.
void rect_corners(const Context& context, CGRect r, CGPoint corners[4]) {
  CGFloat x0 = r.origin.x, y0 = r.origin.y;
  CGFloat x1 = x0 + r.size.width, y1 = y0 + r.size.height;
  const CGAffineTransform& m = context.ctm();
  corners[0] = math::apply(m, CGPoint{x0, y0});
  corners[1] = math::apply(m, CGPoint{x1, y0});
  corners[2] = math::apply(m, CGPoint{x1, y1});
  corners[3] = math::apply(m, CGPoint{x0, y1});
}

// Their bounding box, as the path's would be.
CGRect corner_box(const CGPoint corners[4]) {
  CGFloat x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, corners[i].x), x1 = std::max(x1, corners[i].x);
    y0 = std::min(y0, corners[i].y), y1 = std::max(y1, corners[i].y);
  }
  return CGRect{{x0, y0}, {x1 - x0, y1 - y0}};
}

// Where the clip alone bounds a drawing, a rectangle whose corners are well inside cairo's range
// needs no box of its own: what lies outside the clip cairo leaves out, as draw would.
bool clip_bounds_corners(const Context& context, const CGPoint corners[4]) {
  constexpr CGFloat kInRange = 1 << 21;
  if (!context.clip_bounds_drawing()) return false;
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(corners[i].x) <= kInRange && std::fabs(corners[i].y) <= kInRange))
      return false;  // NaN too
  return true;
}

// Whether a colour painted at full coverage over whole pixels may be composited by the target
// where the pixels lie, the same for each: the target composites solids; the mode is Normal;
// no shadow falls; the device map keeps cairo's pixel grid (and then the clip is asked for
// last, by the caller, being one box of whole pixels, cutting no pixel in part).
bool composites_plainly(const Context& context) {
  return context.composites_solids() && context.gstate().blend_mode == kCGBlendModeNormal &&
         !context.casts_shadow() && context.device_map_keeps_grid();
}

// Whether v is a whole number of pixels within reach of cairo's grid, so that its steps on the
// grid fit a FixedBox; false for NaN too.
bool on_whole_pixel(double v) {
  return std::fabs(v) <= kFixedReach && v == double(int(v));
}

bool antialiased(const Context& context) {
  return context.gstate().should_antialias && context.allows_antialiasing();
}

// The box on cairo's grid that the rectangle with these device-space corners is, as cairo
// gets the corners (replay_corners), where they lie square to its axes within reach of the
// grid; false otherwise. A device map that keeps the grid moves a corner exactly.
bool corners_on_grid(const Context& context, const CGPoint corners[4], FixedBox* box) {
  const cairo_matrix_t& m = context.device_to_cairo();
  double x[4], y[4];
  for (int i = 0; i < 4; ++i) {
    x[i] = m.xx * corners[i].x + m.x0, y[i] = m.yy * corners[i].y + m.y0;
    if (!(std::fabs(x[i]) <= kFixedReach && std::fabs(y[i]) <= kFixedReach)) return false;
  }
  // Corners 0 and 2 are opposite; 1 and 3 share an x with one and a y with the other.
  bool square = (x[1] == x[2] && y[1] == y[0] && x[3] == x[0] && y[3] == y[2]) ||
                (x[1] == x[0] && y[1] == y[2] && x[3] == x[2] && y[3] == y[0]);
  if (!square) return false;
  *box = {fixed_of(std::min(x[0], x[2])), fixed_of(std::min(y[0], y[2])),
          fixed_of(std::max(x[0], x[2])), fixed_of(std::max(y[0], y[2]))};
  return true;
}

bool on_whole_pixels(const FixedBox& b) {
  return ((b.x0 | b.y0 | b.x1 | b.y1) & 255) == 0;
}

// Whether filling the rectangle with these device-space corners may be composited in place,
// each pixel at the coverage cairo gives it, as composites_plainly allows: the rectangle is a
// box on cairo's grid (`box` gets it), antialiased or on whole pixels, which antialiasing does
// not change, and the clip is one box of whole pixels, cutting no pixel in part.
bool fill_is_a_box(const Context& context, const CGPoint corners[4], FixedBox* box) {
  return composites_plainly(context) && corners_on_grid(context, corners, box) &&
         (antialiased(context) || on_whole_pixels(*box)) && context.clip_is_one_pixel_box();
}

// Whether the graphics state strokes a rectangle as the ring between the rectangle grown and
// shrunk by half the line: a line of some width, mitred right angles (cairo mitres where
// 1/sin(θ/2), √2 for a right angle, is within the limit; no cap shows on the closed
// outline), undashed.
bool strokes_as_a_ring(const GState& g, CGFloat line_width) {
  return line_width > 0 && g.line_join == kCGLineJoinMiter &&
         std::max(1.0, double(g.miter_limit)) >= M_SQRT2 && g.dash.lengths.empty();
}

// Whether stroking the rectangle composites the colour at full coverage over exactly the ring
// between two boxes of whole pixels, each pixel once, as composites_plainly allows; if so,
// `outer` and `inner` get the two. In user space the stroke of a rectangle wider and taller
// than the line is the rectangle grown by half the line less the rectangle shrunk as much. A
// CTM that keeps the axes carries both boxes onto boxes of cairo's surface, which must lie on
// whole pixels; antialiasing changes nothing there.
bool stroke_covers_its_ring(const Context& context, CGRect rect, CGFloat line_width,
                            FixedBox* outer, FixedBox* inner) {
  const GState& g = context.gstate();
  double half = double(line_width) / 2;
  if (!composites_plainly(context) || !strokes_as_a_ring(g, line_width)) return false;
  const CGAffineTransform& t = g.ctm;
  if (!((t.b == 0 && t.c == 0) || (t.a == 0 && t.d == 0))) return false;
  CGFloat x0 = rect.origin.x, y0 = rect.origin.y;
  CGFloat x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
  double left = std::min(x0, x1), right = std::max(x0, x1);
  double bottom = std::min(y0, y1), top = std::max(y0, y1);
  if (!(right - left > 2 * half && top - bottom > 2 * half)) return false;
  const cairo_matrix_t& d = context.device_to_cairo();
  // A user-space box carried into cairo's coordinates, as whole pixels.
  auto carried = [&](double ux0, double uy0, double ux1, double uy1, DeviceBox* box) {
    double bx[2], by[2];
    int n = 0;
    for (auto [ux, uy] : {std::pair{ux0, uy0}, std::pair{ux1, uy1}}) {
      double dx = t.a * ux + t.c * uy + t.tx, dy = t.b * ux + t.d * uy + t.ty;
      bx[n] = d.xx * dx + d.x0, by[n] = d.yy * dy + d.y0;
      if (!on_whole_pixel(bx[n]) || !on_whole_pixel(by[n])) return false;
      ++n;
    }
    *box = {int(std::min(bx[0], bx[1])), int(std::min(by[0], by[1])), int(std::max(bx[0], bx[1])),
            int(std::max(by[0], by[1]))};
    return true;
  };
  DeviceBox o, i;
  if (!carried(left - half, bottom - half, right + half, top + half, &o) ||
      !carried(left + half, bottom + half, right - half, top - half, &i) || i.empty() ||
      !context.clip_is_one_pixel_box())
    return false;
  *outer = FixedBox::of_pixels(o), *inner = FixedBox::of_pixels(i);
  return true;
}

// Whether stroking the rectangle with these device-space corners may be composited in place,
// each pixel at the coverage cairo gives it, as composites_plainly allows; if so, `outer` and
// `inner` get the ring. Under a CTM that scales both axes alike (and may flip them), with butt
// caps (with any other, though no cap shows on the closed outline, cairo strokes it
// otherwise), cairo strokes the rectangle on its grid: the corners rounded to it, grown and
// shrunk by half the line's width in device space, rounded to it too; a pixel shared by boxes
// of the ring has the sum of their areas, and the inner box is empty where the rectangle is
// no wider or taller than the line. A line thinner than about half the curve tolerance cairo
// leaves out: this one is four times that wide at least. Antialiased, with a clip of one box
// of whole pixels.
bool stroke_is_a_ring(const Context& context, const CGPoint corners[4], CGFloat line_width,
                      FixedBox* outer, FixedBox* inner) {
  const GState& g = context.gstate();
  const CGAffineTransform& t = g.ctm;
  if (!composites_plainly(context) || !strokes_as_a_ring(g, line_width) ||
      g.line_cap != kCGLineCapButt || !antialiased(context) ||
      !(t.b == 0 && t.c == 0 && std::fabs(t.a) == std::fabs(t.d)))
    return false;
  double half = double(line_width) / 2 * std::fabs(double(t.a));
  FixedBox box;
  if (!(half >= context.curve_tolerance() && half <= kFixedReach) ||
      !corners_on_grid(context, corners, &box) || box.empty())
    return false;
  int32_t h = fixed_of(half);
  *outer = {box.x0 - h, box.y0 - h, box.x1 + h, box.y1 + h};
  *inner = {box.x0 + h, box.y0 + h, box.x1 - h, box.y1 - h};
  if (inner->empty()) *inner = {};
  return context.clip_is_one_pixel_box();
}

}  // namespace

// A rectangle is filled straight from its corners, with no path made for it: cairo gets the
// same points in the same order as from the rectangle's path. One on whole pixels fills its
// box exactly, with no pixel to spare.
void fill_rect(Context& context, CGRect rect) {
  CGPoint corners[4];
  rect_corners(context, rect, corners);
  FixedBox box;
  if (fill_is_a_box(context, corners, &box) &&
      context.fill_solid(box, FixedBox{}, context.gstate().fill))
    return;
  context.draw(
      clip_bounds_corners(context, corners) ? DeviceBox::unbounded()
                                            : fill_box(context, corner_box(corners)),
      [&](cairo_t* cr, double alpha) {
        context.replay_corners(cr, corners);
        set_source(context, cr, context.gstate().fill, alpha);
        context.set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
      },
      kFull, kSetsItsState);
}

namespace {

// The box a rectangle stroked with a width above zero can reach, and the box inside it that the
// stroke leaves alone, for a target that converts its pixels. cairo strokes in user space,
// where the stroke lies within the rectangle grown by half the width and outside the
// rectangle shrunk as much: a miter join of a right angle reaches the corner of the grown
// rectangle, a bevel or round one less, and no dash or cap reaches past it. cairo rounds the
// stroke's outline to its grid of 1/256 pixel, which holds every pixel edge: the outline
// crosses no edge the exact one does not, and the whole pixels on either side are exact. The
// inside is kept only where the CTM keeps the axes, so that it maps onto a box. False where
// the numbers do not allow it (a hairline, a width too large).
bool rect_stroke_boxes(const Context& context, CGRect rect, CGFloat line_width, DeviceBox* reach,
                       DeviceBox* inside) {
  double half = double(line_width) / 2;
  if (!(half > 0 && half < 1e6)) return false;
  // As rect_corners places them.
  CGFloat x0 = rect.origin.x, y0 = rect.origin.y;
  CGFloat x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
  double left = std::min(x0, x1), right = std::max(x0, x1);
  double bottom = std::min(y0, y1), top = std::max(y0, y1);
  const CGAffineTransform& t = context.ctm();
  const cairo_matrix_t& d = context.device_to_cairo();
  // The box around a user-space box carried into cairo's coordinates.
  auto carried = [&](double ux0, double uy0, double ux1, double uy1, double box[4]) {
    box[0] = box[1] = INFINITY, box[2] = box[3] = -INFINITY;
    for (double ux : {ux0, ux1})
      for (double uy : {uy0, uy1}) {
        double dx = t.a * ux + t.c * uy + t.tx, dy = t.b * ux + t.d * uy + t.ty;
        double cx = d.xx * dx + d.xy * dy + d.x0, cy = d.yx * dx + d.yy * dy + d.y0;
        box[0] = std::min(box[0], cx), box[1] = std::min(box[1], cy);
        box[2] = std::max(box[2], cx), box[3] = std::max(box[3], cy);
      }
    return std::isfinite(box[0] + box[1] + box[2] + box[3]);
  };
  double outer[4];
  if (!carried(left - half, bottom - half, right + half, top + half, outer)) return false;
  *reach = DeviceBox::covering(outer[0], outer[1], outer[2], outer[3]);
  *inside = {};
  bool keeps_axes = (t.b == 0 && t.c == 0) || (t.a == 0 && t.d == 0);
  double inner[4];
  if (keeps_axes && right - left > 2 * half && top - bottom > 2 * half &&
      carried(left + half, bottom + half, right - half, top - half, inner)) {
    // The whole pixels inside, rounded by conversion as covering does: libm's rounding is
    // slow on i386.
    auto bounded = [](double v) {
      return std::clamp(v, -double(DeviceBox::kLimit), double(DeviceBox::kLimit));
    };
    auto up = [&](double v) {
      int i = int(bounded(v));
      return i < v ? i + 1 : i;
    };
    auto down = [&](double v) {
      int i = int(bounded(v));
      return i > v ? i - 1 : i;
    };
    *inside = {up(inner[0]), up(inner[1]), down(inner[2]), down(inner[3])};
  }
  return true;
}

}  // namespace

// A rectangle is stroked straight from its corners too, as stroke_path strokes the rectangle's
// path: the same points in the same order, under the same matrices. Only a target that converts
// its pixels has the reach worked out closely, with the inside the stroke leaves alone.
void stroke_rect(Context& context, CGRect rect, CGFloat line_width) {
  if (!(line_width >= 0)) return;
  CGPoint corners[4];
  rect_corners(context, rect, corners);
  FixedBox outer, inner;
  if ((stroke_covers_its_ring(context, rect, line_width, &outer, &inner) ||
       stroke_is_a_ring(context, corners, line_width, &outer, &inner)) &&
      context.fill_solid(outer, inner, context.gstate().stroke))
    return;
  DeviceBox reach, inside;
  if (clip_bounds_corners(context, corners)) {
    reach = DeviceBox::unbounded();
  } else if (!context.converts()) {
    reach =
        context.box_of_device_rect(corner_box(corners)).outset(context.stroke_reach(line_width));
  } else if (!rect_stroke_boxes(context, rect, line_width, &reach, &inside)) {
    PathData path;
    path.add_rect(&context.ctm(), rect);
    reach = stroke_reach(context, path, line_width);
  }
  context.draw(
      reach,
      [&](cairo_t* cr, double alpha) {
        set_source(context, cr, context.gstate().stroke, alpha);
        stroke_replayed(
            context, cr, line_width,
            [&] { return context.replay_corners_in_user_space(cr, corners); },
            [&] { context.replay_corners(cr, corners); });
      },
      kFull, kSetsItsState, inside);
}

void fill_path(Context& context, const PathData& device_path, FillRule rule) {
  if (device_path.empty()) return;
  context.draw(
      fill_reach(context, device_path),
      [&](cairo_t* cr, double alpha) { fill_onto(context, cr, device_path, rule, alpha); }, kFull,
      kSetsItsState);
}

void stroke_path(Context& context, const PathData& device_path, CGFloat line_width) {
  if (device_path.empty() || !(line_width >= 0)) return;
  context.draw(
      stroke_reach(context, device_path, line_width),
      [&](cairo_t* cr, double alpha) {
        set_source(context, cr, context.gstate().stroke, alpha);
        stroke_onto(context, cr, device_path, line_width);
      },
      kFull, kSetsItsState);
}

void fill_and_stroke_path(Context& context, const PathData& device_path, FillRule rule) {
  if (device_path.empty()) return;
  CGFloat width = context.gstate().line_width;
  DeviceBox reach = stroke_reach(context, device_path, width);
  context.draw(
      reach,
      [&](cairo_t* cr, double alpha) {
        fill_onto(context, cr, device_path, rule, alpha);
        if (!(width >= 0)) return;
        set_source(context, cr, context.gstate().stroke, alpha);
        stroke_onto(context, cr, device_path, width);
      },
      kFull, kSetsItsState);
}

}  // namespace qvr::quartz

namespace {

// Paints the current path and consumes it.
void paint_current_path(Context* context, CGPathDrawingMode mode) {
  guarded([&] {
    PathData& path = context->path();
    switch (mode) {
      case kCGPathFill:
        fill_path(*context, path, FillRule::winding);
        break;
      case kCGPathEOFill:
        fill_path(*context, path, FillRule::even_odd);
        break;
      case kCGPathStroke:
        stroke_path(*context, path, context->gstate().line_width);
        break;
      case kCGPathFillStroke:
        fill_and_stroke_path(*context, path, FillRule::winding);
        break;
      case kCGPathEOFillStroke:
        fill_and_stroke_path(*context, path, FillRule::even_odd);
        break;
    }
  });
  context->path().clear();
}

PathData rect_path(const Context* context, CGRect rect) {
  PathData path;
  path.add_rect(&context->ctm(), rect);
  return path;
}

PathData ellipse_path(const Context* context, CGRect rect) {
  PathData path;
  path.add_ellipse(&context->ctm(), rect);
  return path;
}

}  // namespace

void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode) {
  Entry call("CGContextDrawPath", c, mode);
  if (Context* context = context_of(c)) paint_current_path(context, mode);
}

void CGContextFillPath(CGContextRef c) {
  Entry call("CGContextFillPath", c);
  if (Context* context = context_of(c)) paint_current_path(context, kCGPathFill);
}

void CGContextEOFillPath(CGContextRef c) {
  Entry call("CGContextEOFillPath", c);
  if (Context* context = context_of(c)) paint_current_path(context, kCGPathEOFill);
}

void CGContextStrokePath(CGContextRef c) {
  Entry call("CGContextStrokePath", c);
  if (Context* context = context_of(c)) paint_current_path(context, kCGPathStroke);
}

void CGContextFillRect(CGContextRef c, CGRect rect) {
  Entry call("CGContextFillRect", c, rect);
  if (Context* context = context_of(c)) guarded([&] { fill_rect(*context, rect); });
}

void CGContextFillRects(CGContextRef c, const CGRect rects[], size_t count) {
  Entry call("CGContextFillRects", c, lazy([&] { return format_rects(rects, count); }),
             unsigned(count));
  Context* context = context_of(c);
  if (!context || !rects) return;
  guarded([&] {
    PathData path;
    path.add_rects(&context->ctm(), rects, count);
    fill_path(*context, path, FillRule::winding);
  });
}

// The stroking conveniences start a new path: the current one is gone after them.
void CGContextStrokeRect(CGContextRef c, CGRect rect) {
  Entry call("CGContextStrokeRect", c, rect);
  Context* context = context_of(c);
  if (!context) return;
  guarded([&] { stroke_rect(*context, rect, context->gstate().line_width); });
  context->path().clear();
}

void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width) {
  Entry call("CGContextStrokeRectWithWidth", c, rect, width);
  Context* context = context_of(c);
  if (!context) return;
  guarded([&] { stroke_rect(*context, rect, width); });
  context->path().clear();
}

void CGContextClearRect(CGContextRef c, CGRect rect) {
  Entry call("CGContextClearRect", c, rect);
  Context* context = context_of(c);
  if (!context) return;
  guarded([&] {
    PathData path = rect_path(context, rect);
    context->draw(
        fill_reach(*context, path),
        [&](cairo_t* cr, double) {
          context->replay(cr, path);
          cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
          cairo_fill(cr);
        },
        Context::Compositing::plain);
  });
}

void CGContextFillEllipseInRect(CGContextRef c, CGRect rect) {
  Entry call("CGContextFillEllipseInRect", c, rect);
  Context* context = context_of(c);
  if (!context) return;
  guarded([&] { fill_path(*context, ellipse_path(context, rect), FillRule::winding); });
  context->path().clear();
}

void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect) {
  Entry call("CGContextStrokeEllipseInRect", c, rect);
  Context* context = context_of(c);
  if (!context) return;
  guarded(
      [&] { stroke_path(*context, ellipse_path(context, rect), context->gstate().line_width); });
  context->path().clear();
}

void CGContextStrokeLineSegments(CGContextRef c, const CGPoint points[], size_t count) {
  Entry call("CGContextStrokeLineSegments", c, lazy([&] { return format_points(points, count); }),
             unsigned(count));
  Context* context = context_of(c);
  if (!context) return;
  guarded([&] {
    if (!points) return;
    PathData path;
    for (size_t i = 0; i + 1 < count; i += 2) {
      path.move_to(&context->ctm(), points[i]);
      path.line_to(&context->ctm(), points[i + 1]);
    }
    stroke_path(*context, path, context->gstate().line_width);
  });
  context->path().clear();
}
