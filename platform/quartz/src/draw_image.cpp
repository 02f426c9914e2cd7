// Drawing images into a rectangle of user space; the image's first row is its top.
#include "qvr/quartz/entry.h"
#include "qvr/quartz/image.h"
#include "qvr/quartz/transform_math.h"

using namespace qvr::quartz;

namespace {

// Draws an image or an image mask scaled into a rectangle, through the context's own draw(). The
// image becomes a cairo surface and pattern, with a filter chosen from the context's quality and
// the image's own flag, and the callback given to draw() places and paints it.
cairo_filter_t filter_for(CGInterpolationQuality quality, bool should_interpolate) {
  // The image's flag outranks the context: even high quality gives nearest when it is off.
  if (!should_interpolate) return CAIRO_FILTER_NEAREST;
  switch (quality) {
    case kCGInterpolationNone:
      return CAIRO_FILTER_NEAREST;
    case kCGInterpolationLow:
      return CAIRO_FILTER_BILINEAR;
    case kCGInterpolationHigh:
      return CAIRO_FILTER_BEST;
    case kCGInterpolationDefault:
      break;
  }
  // Default quality ends here, as does a value the switch does not list.
  return CAIRO_FILTER_GOOD;
}

void draw_image(Context* context, CGRect rect, const Image& image) {
  // A zero side would give a scale of 0, a matrix that cairo cannot invert and treats as an error.
  if (rect.size.width == 0 || rect.size.height == 0) return;
  cairo_surface_t* surface = image.create_surface();
  if (!surface) return;
  double w = double(image.geometry.width), h = double(image.geometry.height);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  cairo_pattern_set_filter(pattern,
                           filter_for(context->gstate().interpolation, image.should_interpolate));
  // Edge pixels are repeated outward, so that filtering does not fade the image's border.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  DeviceBox reach = context->box_of_device_rect(math::apply(context->ctm(), rect)).outset(1);
  context->draw(reach, [&](cairo_t* cr, double alpha) {
    if (!context->set_user_matrix(cr)) return;
    // Moves the origin to the rectangle's top edge and flips y. For a 50 by 25 image in {10, 20,
    // 200, 100}, the origin is (10, 120) and the scale (4, -4): pixel corner (0, 0) lands on (10,
    // 120), and (50, 25) on (210, 20).
    cairo_translate(cr, rect.origin.x, double(rect.origin.y) + rect.size.height);
    cairo_scale(cr, rect.size.width / w, -rect.size.height / h);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    // The padded pattern has no end, so without this clip the edge pixels would smear over
    // everything around the rectangle.
    cairo_clip(cr);
    if (image.is_mask()) {
      // A mask paints the fill colour through its coverage.
      const DeviceColor& fill = context->gstate().fill.device;
      cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, fill.alpha * alpha);
      cairo_mask(cr, pattern);
      return;
    }
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, alpha);
  });
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(surface);
}

}  // namespace

void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image) {
  Entry call("CGContextDrawImage", c, rect, image);
  Context* context = context_of(c);
  Image* drawn = image_of(image);
  if (context && drawn) guarded([&] { draw_image(context, rect, *drawn); });
}
