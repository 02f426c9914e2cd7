// The CGColor object: a colour space and its components followed by alpha.
#pragma once

#include <CoreGraphics/CGColor.h>

#include <vector>

#include "qvr/cf/object.h"
#include "qvr/quartz/color_space.h"
#include "qvr/quartz/objects.h"

namespace qvr::quartz {

class Color final : public cf::Object {
 public:
  // Takes a reference of its own on the space.
  Color(CGColorSpaceRef space, const CGFloat* components);
  static const cf::TypeInfo& type_info();

  bool equals(const cf::Object& other) const override;
  CFHashCode hash() const override { return CFHashCode(model()) * 31 + components.size(); }

  ColorModel model() const { return color_space_of(space.get())->model; }
  DeviceColor device() const { return device_color(model(), components.data()); }

  cf::Owned<CGColorSpaceRef> space;
  std::vector<CGFloat> components;  // the space's components, then alpha
};

inline Color* color_of(CGColorRef color) {
  return object_as<Color>(color);
}

}  // namespace qvr::quartz
