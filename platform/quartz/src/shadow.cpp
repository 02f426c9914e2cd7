#include "qvr/quartz/shadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qvr::quartz {
namespace {

// The offset in cairo's coordinates: base space is device space, which device_to_cairo maps.
void offset_in_cairo(const Context& context, double* dx, double* dy) {
  const Shadow& s = context.gstate().shadow;
  *dx = s.offset.width, *dy = s.offset.height;
  cairo_matrix_transform_distance(&context.device_to_cairo(), dx, dy);
}

double sigma_of(const Context& context) {
  return std::max(0.0, double(context.gstate().shadow.blur)) / 2;
}

int blur_radius(const Context& context) {
  return int(std::ceil(3 * sigma_of(context)));
}

// One pass of a box blur of half-width r along rows (or columns, with the strides swapped).
void box_pass(const std::vector<float>& in, std::vector<float>* out, int length, int lines,
              int step, int line_step, int r) {
  double width = 2 * r + 1;
  for (int line = 0; line < lines; ++line) {
    const float* src = in.data() + line * line_step;
    float* dst = out->data() + line * line_step;
    double sum = 0;
    for (int i = -r; i <= r; ++i)
      if (i >= 0 && i < length) sum += src[i * step];
    for (int i = 0; i < length; ++i) {
      dst[i * step] = float(sum / width);
      int leaving = i - r, entering = i + r + 1;
      if (leaving >= 0) sum -= src[leaving * step];
      if (entering < length) sum += src[entering * step];
    }
  }
}

// Three box blurs whose combined variance is sigma², the usual stand-in for a Gaussian.
void blur(std::vector<float>* alpha, int width, int height, double sigma) {
  if (sigma <= 0) return;
  double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = int(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  int upper = lower + 2;
  double m = (12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3) / (-4 * lower - 4);
  int count_lower = int(std::lround(m));
  std::vector<float> scratch(alpha->size());
  for (int pass = 0; pass < 3; ++pass) {
    int r = ((pass < count_lower ? lower : upper) - 1) / 2;
    box_pass(*alpha, &scratch, width, height, 1, width, r);
    box_pass(scratch, alpha, height, width, width, 1, r);
  }
}

}  // namespace

DeviceBox shadow_box(const Context& context, const DeviceBox& reach) {
  double dx, dy;
  offset_in_cairo(context, &dx, &dy);
  DeviceBox shifted =
      DeviceBox::covering(reach.x0 + dx, reach.y0 + dy, reach.x1 + dx, reach.y1 + dy);
  return shifted.outset(blur_radius(context) + 1);
}

DeviceBox shadow_source_box(const Context& context, const DeviceBox& box) {
  double dx, dy;
  offset_in_cairo(context, &dx, &dy);
  DeviceBox back = DeviceBox::covering(box.x0 - dx, box.y0 - dy, box.x1 - dx, box.y1 - dy);
  return back.outset(blur_radius(context) + 1).united(box);
}

void paint_shadow(const Context& context, cairo_t* cr, cairo_surface_t* layer,
                  const DeviceBox& layer_box, double alpha) {
  int r = blur_radius(context);
  DeviceBox mask_box = layer_box.outset(r);
  int w = mask_box.width(), h = mask_box.height();
  std::vector<float> values(size_t(w) * h, 0.f);
  cairo_surface_flush(layer);
  const uint8_t* pixels = cairo_image_surface_get_data(layer);
  int stride = cairo_image_surface_get_stride(layer);
  for (int y = 0; y < layer_box.height(); ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(pixels + y * stride);
    for (int x = 0; x < layer_box.width(); ++x)
      values[size_t(y + r) * w + x + r] = float(row[x] >> 24);
  }
  blur(&values, w, h, sigma_of(context));

  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_surface_flush(mask);
  uint8_t* mask_pixels = cairo_image_surface_get_data(mask);
  int mask_stride = cairo_image_surface_get_stride(mask);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      mask_pixels[y * mask_stride + x] =
          uint8_t(std::clamp(std::lround(values[size_t(y) * w + x]), 0L, 255L));
  cairo_surface_mark_dirty(mask);

  double dx, dy;
  offset_in_cairo(context, &dx, &dy);
  const DeviceColor& c = context.gstate().shadow.color;
  cairo_identity_matrix(cr);
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
  cairo_mask_surface(cr, mask, mask_box.x0 + dx, mask_box.y0 + dy);
  cairo_surface_destroy(mask);
}

}  // namespace qvr::quartz
