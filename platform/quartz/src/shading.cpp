// CGShading: axial and radial shadings.
#include "qvr/quartz/shading.h"

#include <cmath>

#include "qvr/support/entry.h"
#include "qvr/quartz/entry.h"
#include "qvr/support/faults.h"

using namespace qvr::quartz;

namespace qvr::quartz {

// Takes a reference to both the colour space and the function, so the shading stays usable after
// the caller releases its own.
Shading::Shading(CGColorSpaceRef space, CGFunctionRef function, const ShadingGeometry& geometry)
    : Object(type_info()),
      space(cf::Owned<CGColorSpaceRef>::retain(space)),
      geometry(geometry),
      function_(cf::Owned<CGFunctionRef>::retain(function)) {}

const cf::TypeInfo& Shading::type_info() {
  // The static registers the type on the first call; later calls return the same entry.
  static const auto& type = cf::register_type("CGShading", kShadingTag);
  return type;
}

}  // namespace qvr::quartz

namespace {

// The position between start and end is the function's one input; its outputs are the
// colour space's components, optionally followed by alpha.
bool fits(CGColorSpaceRef space, CGFunctionRef function) {
  ColorSpace* color_space = color_space_of(space);
  Function* f = function_of(function);
  // An RGB space has three components, so a function of one input with three or four outputs fits
  // and one with two does not.
  return color_space && f && f->domain_dimension() == 1 &&
         f->range_dimension() >= component_count(color_space->model);
}

// Records the result on the entry before returning it; refusals come through here too, with null.
CGShadingRef made(Entry& call, CGShadingRef shading) {
  call.result(shading);
  return shading;
}

CGShadingRef create(Entry& call, CGColorSpaceRef space, CGFunctionRef function,
                    const ShadingGeometry& geometry) {
  return made(call, guarded(nullptr, [&]() -> CGShadingRef {
                // sample() in the pattern code reads one output per component without checking
                // that so many exist, so a function with too few is turned away here.
                if (!fits(space, function) || call.faulted()) return nullptr;
                return ref_of<CGShadingRef>(new Shading(space, function, geometry));
              }));
}

}  // namespace

CFTypeID CGShadingGetTypeID(void) {
  return Shading::type_info().id;
}

CGShadingRef CGShadingCreateAxial(CGColorSpaceRef space, CGPoint start, CGPoint end,
                                  CGFunctionRef function, bool extendStart, bool extendEnd) {
  Entry call("CGShadingCreateAxial", space, start, end, function, extendStart, extendEnd);
  ShadingGeometry geometry;
  geometry.kind = ShadingKind::axial;
  // Equal points are accepted: the shading is made, but it paints nothing when its pattern is
  // asked for.
  geometry.start = start, geometry.end = end;
  geometry.extend_start = extendStart, geometry.extend_end = extendEnd;
  return create(call, space, function, geometry);
}

CGShadingRef CGShadingCreateRadial(CGColorSpaceRef space, CGPoint start, CGFloat startRadius,
                                   CGPoint end, CGFloat endRadius, CGFunctionRef function,
                                   bool extendStart, bool extendEnd) {
  Entry call("CGShadingCreateRadial", space, start, startRadius, end, endRadius, function,
             extendStart, extendEnd);
  // Written as a negated test so that a NaN radius, for which >= is false, is refused along with a
  // negative one. Zero is allowed.
  if (!(startRadius >= 0 && endRadius >= 0)) return made(call, nullptr);
  ShadingGeometry geometry;
  geometry.kind = ShadingKind::radial;
  geometry.start = start, geometry.end = end;
  geometry.start_radius = startRadius, geometry.end_radius = endRadius;
  geometry.extend_start = extendStart, geometry.extend_end = extendEnd;
  return create(call, space, function, geometry);
}

CGShadingRef CGShadingRetain(CGShadingRef shading) {
  Entry call("CGShadingRetain", shading);
  // The argument comes back unchanged even when it yields no Shading to retain.
  if (Shading* s = shading_of(shading)) s->retain();
  return shading;
}

void CGShadingRelease(CGShadingRef shading) {
  Entry call("CGShadingRelease", shading);
  if (Shading* s = shading_of(shading)) s->release();
}
