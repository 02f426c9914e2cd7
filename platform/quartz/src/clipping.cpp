// Clipping: each call intersects cairo's clip with a new area.
#include <algorithm>
#include <cmath>

#include "qvr/quartz/entry.h"
#include "qvr/quartz/transform_math.h"

using namespace qvr::quartz;

namespace {

// Narrows cairo's clip by a path or by rectangles, and reports the extent of what is left. The
// clipping calls all end in clip_to, which replays a device-space path into the context's cairo_t
// and clips with it. context->cairo() has to come before the clip: it drops the remembered clip
// box, which would otherwise still describe the wider area. Antialiasing, tolerance and fill rule
// are set first because cairo_clip uses the values in force when it runs.
void clip_to(Context* context, const PathData& device_path, cairo_fill_rule_t rule) {
  context->ensure_cairo();
  cairo_t* cr = context->cairo();
  context->apply_rendering(cr);
  context->replay(cr, device_path);
  cairo_set_fill_rule(cr, rule);
  cairo_clip(cr);
}

bool finite(const CGRect& r) {
  return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
         std::isfinite(r.size.height);
}

// An empty path, or one with a point at no finite place, leaves the clip as it is.
void clip_to_current_path(Context* context, cairo_fill_rule_t rule) {
  const PathData& path = context->path();
  // cairo_clip with an empty path would shut out everything, so such a path must not reach it.
  if (!path.empty() && finite(path.bounding_box())) guarded([&] { clip_to(context, path, rule); });
  context->path().clear();
}

// Like every clip, it leaves the context with an empty path.
void clip_to_rects(Context* context, const CGRect* rects, size_t count) {
  guarded([&] {
    PathData path;
    path.add_rects(&context->ctm(), rects, count);
    // Winding lets rectangles that overlap in the same direction add up; even-odd would cut a hole
    // where two of them meet.
    if (finite(path.bounding_box())) clip_to(context, path, CAIRO_FILL_RULE_WINDING);
  });
  context->path().clear();
}

}  // namespace

void CGContextClip(CGContextRef c) {
  Entry call("CGContextClip", c);
  if (Context* context = context_of(c)) clip_to_current_path(context, CAIRO_FILL_RULE_WINDING);
}

void CGContextEOClip(CGContextRef c) {
  Entry call("CGContextEOClip", c);
  if (Context* context = context_of(c)) clip_to_current_path(context, CAIRO_FILL_RULE_EVEN_ODD);
}

void CGContextClipToRect(CGContextRef c, CGRect rect) {
  Entry call("CGContextClipToRect", c, rect);
  if (Context* context = context_of(c)) clip_to_rects(context, &rect, 1);
}

void CGContextClipToRects(CGContextRef c, const CGRect rects[], size_t count) {
  Entry call("CGContextClipToRects", c, lazy([&] { return format_rects(rects, count); }),
             unsigned(count));
  Context* context = context_of(c);
  // A null array counts as no rectangles, whatever count says.
  if (context) clip_to_rects(context, rects, rects ? count : 0);
}

// The clip's extent, mapped back through the device transform and the CTM.
CGRect CGContextGetClipBoundingBox(CGContextRef c) {
  Entry call("CGContextGetClipBoundingBox", c);
  Context* context = context_of(c);
  // Stays the answer for a null context, an empty clip or a CTM that has no inverse.
  CGRect box = CGRectNull;
  if (context) {
    cairo_t* cr = context->cairo();
    double x0, y0, x1, y1;
    // cairo reports extents in user space, so the identity is needed to get them in surface
    // coordinates.
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    if (x1 > x0 && y1 > y0) {
      cairo_matrix_t to_device = context->device_to_cairo();
      cairo_matrix_invert(&to_device);
      cairo_matrix_transform_point(&to_device, &x0, &y0);
      cairo_matrix_transform_point(&to_device, &x1, &y1);
      // The inverse may flip an axis. With y mapped as 100 - y, a clip from 10 to 30 comes back as
      // 90 and 70, giving origin 70 and height 20.
      CGRect device = {{CGFloat(std::min(x0, x1)), CGFloat(std::min(y0, y1))},
                       {CGFloat(std::fabs(x1 - x0)), CGFloat(std::fabs(y1 - y0))}};
      CGAffineTransform inverse;
      if (math::invert(context->ctm(), &inverse)) box = math::apply(inverse, device);
    }
  }
  call.result(box);
  return box;
}
