// CGContextDrawShading: a shading painted through the context's clip like any other drawing.
#include <CoreGraphics/CGShading.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "qvr/quartz/entry.h"
#include "qvr/quartz/shading_pattern.h"

using namespace qvr::quartz;

namespace {

// Paints a shading over the part of the clip it can reach. The CTM and the context's device matrix
// are joined into one user-to-cairo matrix; the shading's bounds go forward through it to be cut
// by the clip, and what remains goes back through the inverse to tell which user area to sample.
// The resulting pattern is then painted inside the context's draw().
CGAffineTransform user_to_cairo(const Context& context) {
  const CGAffineTransform& t = context.ctm();
  const cairo_matrix_t& d = context.device_to_cairo();
  return {CGFloat(t.a * d.xx + t.b * d.xy),          CGFloat(t.a * d.yx + t.b * d.yy),
          CGFloat(t.c * d.xx + t.d * d.xy),          CGFloat(t.c * d.yx + t.d * d.yy),
          CGFloat(t.tx * d.xx + t.ty * d.xy + d.x0), CGFloat(t.tx * d.yx + t.ty * d.yy + d.y0)};
}

// The box around the corners of the box x0…x1 × y0…y1 once `m` has carried them.
void carried_box(const cairo_matrix_t& m, double x0, double y0, double x1, double y1,
                 double box[4]) {
  // The box starts inside out, so the first corner sets all four sides. All corners are needed
  // because a rotation can make any of them the extreme.
  box[0] = box[1] = INFINITY, box[2] = box[3] = -INFINITY;
  for (double x : {x0, x1})
    for (double y : {y0, y1}) {
      double px = x, py = y;
      cairo_matrix_transform_point(&m, &px, &py);
      box[0] = std::min(box[0], px), box[1] = std::min(box[1], py);
      box[2] = std::max(box[2], px), box[3] = std::max(box[3], py);
    }
}

void draw_shading(Context& context, const Shading& shading) {
  CGAffineTransform to_cairo = user_to_cairo(context);
  cairo_matrix_t forward, backward;
  cairo_matrix_init(&forward, to_cairo.a, to_cairo.b, to_cairo.c, to_cairo.d, to_cairo.tx,
                    to_cairo.ty);
  // cairo inverts in place, so the inverse is made from a copy; forward is still needed for the
  // bounds.
  backward = forward;
  if (cairo_matrix_invert(&backward) != CAIRO_STATUS_SUCCESS) return;  // a space of no area

  // A shading with infinite bounds keeps this, leaving the clip as its sole limit.
  DeviceBox reach = DeviceBox::unbounded();
  CGRect bounds = shading_bounds(shading.geometry);
  if (!CGRectIsInfinite(bounds)) {
    double box[4];
    carried_box(forward, bounds.origin.x, bounds.origin.y, bounds.origin.x + bounds.size.width,
                bounds.origin.y + bounds.size.height, box);
    reach = DeviceBox::covering(box[0], box[1], box[2], box[3]).outset(1);
  }
  // Limits the sampling alone; draw() is still given the whole reach.
  DeviceBox visible = reach.intersected(context.clip_box());
  if (visible.empty()) return;  // nothing would show: the function is not asked

  double area[4];
  // With a plain scale of 2, a visible box of 0 to 100 becomes 0 to 50 in user space. Under a
  // rotation the result is larger than the visible part, but still covers it.
  carried_box(backward, visible.x0, visible.y0, visible.x1, visible.y1, area);
  CGRect user_area = {{CGFloat(area[0]), CGFloat(area[1])},
                      {CGFloat(area[2] - area[0]), CGFloat(area[3] - area[1])}};
  // Sampled once, before drawing: the drawing may paint twice (a shadow, then the shading).
  std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)> pattern(
      create_shading_pattern(shading, to_cairo, user_area), cairo_pattern_destroy);
  if (!pattern) return;
  context.draw(reach, [&](cairo_t* cr, double alpha) {
    if (!context.set_user_matrix(cr)) return;
    // Must follow set_user_matrix: cairo ties a source pattern to the matrix in force when it is
    // set.
    cairo_set_source(cr, pattern.get());
    cairo_paint_with_alpha(cr, alpha);
  });
}

}  // namespace

void CGContextDrawShading(CGContextRef c, CGShadingRef shading) {
  Entry call("CGContextDrawShading", c, shading);
  Context* context = context_of(c);
  Shading* s = shading_of(shading);
  if (!context || !s) return;
  guarded([&] { draw_shading(*context, *s); });
}
