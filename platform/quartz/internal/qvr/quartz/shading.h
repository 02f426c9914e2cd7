// The CGShading object: the geometry of an axial or radial blend, its colour space and the
// function that gives the colour at each position between start (0) and end (1).
#pragma once

#include <CoreGraphics/CGShading.h>

#include <vector>

#include "qvr/cf/object.h"
#include "qvr/quartz/color_space.h"
#include "qvr/quartz/function.h"
#include "qvr/quartz/objects.h"

namespace qvr::quartz {

inline constexpr const char kShadingTag[] = "shading";

enum class ShadingKind { axial, radial };

// An axial shading is the radial geometry with both radii zero and no circles: only the kind
// tells how the points are read.
struct ShadingGeometry {
  ShadingKind kind = ShadingKind::axial;
  CGPoint start = {0, 0}, end = {0, 0};
  CGFloat start_radius = 0, end_radius = 0;
  bool extend_start = false, extend_end = false;
};

class Shading final : public cf::Object {
 public:
  // Takes references of its own on the space and the function.
  Shading(CGColorSpaceRef space, CGFunctionRef function, const ShadingGeometry& geometry);
  static const cf::TypeInfo& type_info();

  ColorModel model() const { return color_space_of(space.get())->model; }
  const Function& function() const { return *function_of(function_.get()); }

  const cf::Owned<CGColorSpaceRef> space;
  const ShadingGeometry geometry;

  // The function sampled at `colors.size()` even steps, and the samples a gradient needs of
  // them: kept for the next drawing that asks for as many (the function is not asked again).
  struct Samples {
    std::vector<DeviceColor> colors;
    std::vector<size_t> needed;
  };
  mutable Samples samples;

 private:
  cf::Owned<CGFunctionRef> function_;
};

inline Shading* shading_of(CGShadingRef shading) {
  return object_as<Shading>(shading);
}

}  // namespace qvr::quartz
