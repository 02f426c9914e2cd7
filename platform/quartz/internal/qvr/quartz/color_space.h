// Colour spaces and the device colour arithmetic every painting call shares. The device
// spaces are uncalibrated: gray g is the RGB (g, g, g); CMYK converts naively,
// r = (1 − c)(1 − k), g = (1 − m)(1 − k), b = (1 − y)(1 − k), and back with k = 1 − max(r, g, b).
#pragma once

#include <CoreGraphics/CGColorSpace.h>

#include "qvr/cf/object.h"
#include "qvr/quartz/objects.h"

namespace qvr::quartz {

enum class ColorModel { gray, rgb, cmyk };

size_t component_count(ColorModel model);

class ColorSpace final : public cf::Object {
 public:
  explicit ColorSpace(ColorModel model) : Object(type_info()), model(model) {}
  static const cf::TypeInfo& type_info();

  bool equals(const cf::Object& other) const override {
    return model == static_cast<const ColorSpace&>(other).model;
  }
  CFHashCode hash() const override { return CFHashCode(model); }

  const ColorModel model;
};

inline ColorSpace* color_space_of(CGColorSpaceRef space) {
  return object_as<ColorSpace>(space);
}
CGColorSpaceRef new_color_space(ColorModel model);  // one reference for the caller

// A colour as cairo paints it: red, green, blue and alpha, each 0 to 1, not premultiplied.
struct DeviceColor {
  double red = 0, green = 0, blue = 0, alpha = 1;
};

// components: the model's components then alpha, each clamped to 0…1.
DeviceColor device_color(ColorModel model, const CGFloat* components);
double luminance(double red, double green, double blue);  // 0.299 r + 0.587 g + 0.114 b
struct Cmyk {
  double cyan, magenta, yellow, black;
};
Cmyk cmyk_from_rgb(double red, double green, double blue);

}  // namespace qvr::quartz
