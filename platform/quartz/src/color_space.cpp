// Device colour spaces.
#include "qvr/quartz/color_space.h"

#include <algorithm>

#include "qvr/quartz/entry.h"
#include "qvr/support/faults.h"

using namespace qvr::quartz;

namespace qvr::quartz {

// Implements device colour spaces, which are told apart by their model alone, and the arithmetic
// that turns components into device RGB and back to CMYK. component_count sets how many values
// precede alpha, and colours and paints size their arrays by it. device_color clamps raw
// components on their way to drawing. The public calls create, count and release the space objects
// or translate the model into its CGColorSpaceModel value.
const cf::TypeInfo& ColorSpace::type_info() {
  static const auto& type = cf::register_type("CGColorSpace", kColorSpaceTag);
  return type;
}

// Alpha is left out, so code that handles a whole colour adds one. A value outside the enumeration
// gives 0.
size_t component_count(ColorModel model) {
  switch (model) {
    case ColorModel::gray:
      return 1;
    case ColorModel::rgb:
      return 3;
    case ColorModel::cmyk:
      return 4;
  }
  return 0;
}

// The allocation may throw, so callers run this inside guarded.
CGColorSpaceRef new_color_space(ColorModel model) {
  return ref_of<CGColorSpaceRef>(new ColorSpace(model));
}

namespace {
double unit(CGFloat value) {
  return value > 0 ? std::min(double(value), 1.0) : 0.0;
}  // NaN: 0
}  // namespace

// Expects alpha right after the model's components, at c[1], c[3] or c[4]. Each value is clamped
// before use, which keeps the results within 0 to 1.
DeviceColor device_color(ColorModel model, const CGFloat* c) {
  DeviceColor color;
  switch (model) {
    case ColorModel::gray:
      color.red = color.green = color.blue = unit(c[0]);
      color.alpha = unit(c[1]);
      break;
    case ColorModel::rgb:
      color.red = unit(c[0]), color.green = unit(c[1]), color.blue = unit(c[2]);
      color.alpha = unit(c[3]);
      break;
    case ColorModel::cmyk: {
      // The share of light that black lets through, which scales each channel. For {0.2, 0, 0,
      // 0.5} it is 0.5, giving red 0.8 * 0.5 = 0.4 and green and blue 0.5.
      double k = 1 - unit(c[3]);
      color.red = (1 - unit(c[0])) * k;
      color.green = (1 - unit(c[1])) * k;
      color.blue = (1 - unit(c[2])) * k;
      color.alpha = unit(c[4]);
      break;
    }
  }
  return color;
}

double luminance(double red, double green, double blue) {
  // The weights add up to 1, so a gray keeps its value and white gives 1.
  return 0.299 * red + 0.587 * green + 0.114 * blue;
}

// Expects channels from 0 to 1. Black takes all it can: for (0.4, 0.5, 0.5) k is 0.5, cyan is (1 -
// 0.4 - 0.5) / 0.5 = 0.2, and magenta and yellow are 0.
Cmyk cmyk_from_rgb(double red, double green, double blue) {
  double k = 1 - std::max({red, green, blue});
  // Pure black would divide by zero below.
  if (k >= 1) return {0, 0, 0, 1};
  return {(1 - red - k) / (1 - k), (1 - green - k) / (1 - k), (1 - blue - k) / (1 - k), k};
}

}  // namespace qvr::quartz

namespace {

CGColorSpaceRef create(const char* name, ColorModel model) {
  Entry call(name);
  if (call.faulted()) return call.returns<CGColorSpaceRef>(nullptr);
  return call.returns(guarded(nullptr, [&] { return new_color_space(model); }));
}

}  // namespace

CFTypeID CGColorSpaceGetTypeID(void) {
  return ColorSpace::type_info().id;
}

CGColorSpaceRef CGColorSpaceCreateDeviceGray(void) {
  return create("CGColorSpaceCreateDeviceGray", ColorModel::gray);
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void) {
  return create("CGColorSpaceCreateDeviceRGB", ColorModel::rgb);
}

CGColorSpaceRef CGColorSpaceCreateDeviceCMYK(void) {
  return create("CGColorSpaceCreateDeviceCMYK", ColorModel::cmyk);
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space) {
  Entry call("CGColorSpaceRetain", space);
  if (ColorSpace* s = color_space_of(space)) s->retain();
  return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space) {
  Entry call("CGColorSpaceRelease", space);
  if (ColorSpace* s = color_space_of(space)) s->release();
}

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) {
  Entry call("CGColorSpaceGetNumberOfComponents", space);
  ColorSpace* s = color_space_of(space);
  // Alpha is not counted: 1, 3 or 4, and 0 for a null space.
  size_t count = s ? component_count(s->model) : 0;
  call.result(count);
  return count;
}

CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space) {
  Entry call("CGColorSpaceGetModel", space);
  // Remains the result for a null space.
  CGColorSpaceModel model = kCGColorSpaceModelUnknown;
  if (ColorSpace* s = color_space_of(space)) {
    switch (s->model) {
      case ColorModel::gray:
        model = kCGColorSpaceModelMonochrome;
        break;
      case ColorModel::rgb:
        model = kCGColorSpaceModelRGB;
        break;
      case ColorModel::cmyk:
        model = kCGColorSpaceModelCMYK;
        break;
    }
  }
  call.result(int(model));
  return model;
}
