#include "qvr/quartz/shadow.h"

#include <algorithm>
#include <cmath>
#include <new>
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

// Far beyond any surface cairo can make, and small enough that boxes outset by it stay ints.
constexpr double kMaxBlurRadius = 1 << 20;
// The blur's working values, at most 256 MB of floats.
constexpr size_t kMaxShadowValues = size_t(1) << 26;

int blur_radius(const Context& context) {
  return int(std::ceil(std::min(3 * sigma_of(context), kMaxBlurRadius)));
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
                  const DeviceBox& layer_box, const DeviceBox& box, double alpha) {
  int r = blur_radius(context);
  double dx, dy;
  offset_in_cairo(context, &dx, &dy);
  // Only the part of the shadow that lands in `box` is made, with around it what its blur
  // reads: so the mask is never much larger than the box, whatever the layer's size.
  DeviceBox shadowed = layer_box.outset(r);
  DeviceBox visible =
      DeviceBox::covering(box.x0 - dx, box.y0 - dy, box.x1 - dx, box.y1 - dy).intersected(shadowed);
  if (visible.empty()) return;
  DeviceBox work = visible.outset(r).intersected(shadowed);
  int w = work.width(), h = work.height();
  if (uint64_t(w) * uint64_t(h) > kMaxShadowValues) return;
  std::vector<float> values;
  try {
    values.assign(size_t(w) * h, 0.f);
  } catch (const std::bad_alloc&) {
    return;
  }
  cairo_surface_flush(layer);
  const uint8_t* pixels = cairo_image_surface_get_data(layer);
  int stride = cairo_image_surface_get_stride(layer);
  if (!pixels) return;
  DeviceBox read = layer_box.intersected(work);
  for (int y = read.y0; y < read.y1; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(pixels + size_t(y - layer_box.y0) * stride);
    float* out = values.data() + size_t(y - work.y0) * w;
    for (int x = read.x0; x < read.x1; ++x) out[x - work.x0] = float(row[x - layer_box.x0] >> 24);
  }
  blur(&values, w, h, sigma_of(context));

  cairo_surface_t* mask =
      cairo_image_surface_create(CAIRO_FORMAT_A8, visible.width(), visible.height());
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return;
  }
  cairo_surface_flush(mask);
  uint8_t* mask_pixels = cairo_image_surface_get_data(mask);
  int mask_stride = cairo_image_surface_get_stride(mask);
  for (int y = visible.y0; y < visible.y1; ++y) {
    const float* in = values.data() + size_t(y - work.y0) * w;
    uint8_t* out = mask_pixels + size_t(y - visible.y0) * mask_stride;
    for (int x = visible.x0; x < visible.x1; ++x)
      out[x - visible.x0] = uint8_t(std::clamp(std::lround(in[x - work.x0]), 0L, 255L));
  }
  cairo_surface_mark_dirty(mask);

  const DeviceColor& c = context.gstate().shadow.color;
  cairo_identity_matrix(cr);
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
  cairo_mask_surface(cr, mask, visible.x0 + dx, visible.y0 + dy);
  cairo_surface_destroy(mask);
}

}  // namespace qvr::quartz
