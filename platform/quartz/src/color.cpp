// CGColor.
#include "qvr/quartz/color.h"

#include "qvr/quartz/entry.h"
#include "qvr/support/faults.h"

using namespace qvr::quartz;

namespace qvr::quartz {

// Implements colour objects: a colour space held by reference and a vector of components with
// alpha last. The create and copy calls check their arguments, build a Color inside guarded and
// return through made, which hands the result to the Entry, null included. The getters read the
// same vector and answer a null colour with zero or null. The components are copied from the
// caller, so the caller's array may go once the constructor returns.
Color::Color(CGColorSpaceRef space_ref, const CGFloat* values)
    : Object(type_info()), space(cf::Owned<CGColorSpaceRef>::retain(space_ref)) {
  // Reads one value more than the model has components, for alpha: an RGB space needs four values
  // behind the pointer.
  components.assign(values, values + component_count(model()) + 1);
}

const cf::TypeInfo& Color::type_info() {
  static const auto& type = cf::register_type("CGColor", kColorTag);
  return type;
}

// The cast is unchecked, so other must be a Color. Spaces are compared by model alone, so colours
// from two separate RGB spaces can be equal. Components must match exactly, and a NaN makes a
// colour unequal even to itself.
bool Color::equals(const cf::Object& other) const {
  const auto& that = static_cast<const Color&>(other);
  return model() == that.model() && components == that.components;
}

}  // namespace qvr::quartz

namespace {

CGColorRef made(Entry& call, Color* color) {
  CGColorRef ref = ref_of<CGColorRef>(color);
  call.result(ref);
  return ref;
}

// A colour in a device space of its own, as the generic colour calls make them.
CGColorRef create_in(Entry& call, ColorModel model, std::initializer_list<CGFloat> values) {
  if (call.faulted()) return made(call, nullptr);
  return made(call, guarded(nullptr, [&] {
                // The Color retains the space for itself, so it keeps it after this local owner is
                // gone.
                cf::Owned<CGColorSpaceRef> space(new_color_space(model));
                return new Color(space.get(), values.begin());
              }));
}

}  // namespace

CFTypeID CGColorGetTypeID(void) {
  return Color::type_info().id;
}

CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat components[]) {
  Entry call("CGColorCreate", space);
  ColorSpace* s = color_space_of(space);
  call.args(lazy([&] {
    // Without a space the length of the array is unknown, so its values cannot be listed.
    return components && s ? format_floats(components, component_count(s->model) + 1)
                           : std::string(components ? "[...]" : "NULL");
  }));
  if (!s || !components || call.faulted()) return made(call, nullptr);
  return made(call, guarded(nullptr, [&] { return new Color(space, components); }));
}

CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha) {
  Entry call("CGColorCreateGenericGray", gray, alpha);
  return create_in(call, ColorModel::gray, {gray, alpha});
}

CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  Entry call("CGColorCreateGenericRGB", red, green, blue, alpha);
  return create_in(call, ColorModel::rgb, {red, green, blue, alpha});
}

CGColorRef CGColorCreateGenericCMYK(CGFloat cyan, CGFloat magenta, CGFloat yellow, CGFloat black,
                                    CGFloat alpha) {
  Entry call("CGColorCreateGenericCMYK", cyan, magenta, yellow, black, alpha);
  return create_in(call, ColorModel::cmyk, {cyan, magenta, yellow, black, alpha});
}

CGColorRef CGColorCreateCopy(CGColorRef color) {
  Entry call("CGColorCreateCopy", color);
  Color* c = color_of(color);
  if (!c || call.faulted()) return made(call, nullptr);
  // Makes a separate object with its own components; only the space is shared with the original.
  return made(call,
              guarded(nullptr, [&] { return new Color(c->space.get(), c->components.data()); }));
}

CGColorRef CGColorCreateCopyWithAlpha(CGColorRef color, CGFloat alpha) {
  Entry call("CGColorCreateCopyWithAlpha", color, alpha);
  Color* c = color_of(color);
  if (!c || call.faulted()) return made(call, nullptr);
  std::vector<CGFloat> values = c->components;
  // Alpha is the last component in every model: {1, 0, 0, 1} with alpha 0.5 becomes {1, 0, 0,
  // 0.5}. The value is stored as given, without clamping.
  values.back() = alpha;
  return made(call, guarded(nullptr, [&] { return new Color(c->space.get(), values.data()); }));
}

CGColorRef CGColorRetain(CGColorRef color) {
  Entry call("CGColorRetain", color);
  if (Color* c = color_of(color)) c->retain();
  return color;
}

void CGColorRelease(CGColorRef color) {
  Entry call("CGColorRelease", color);
  if (Color* c = color_of(color)) c->release();
}

bool CGColorEqualToColor(CGColorRef color1, CGColorRef color2) {
  Entry call("CGColorEqualToColor", color1, color2);
  Color *a = color_of(color1), *b = color_of(color2);
  // A null colour equals nothing, not even another null.
  bool equal = a && b && a->equals(*b);
  call.result(equal);
  return equal;
}

size_t CGColorGetNumberOfComponents(CGColorRef color) {
  Entry call("CGColorGetNumberOfComponents", color);
  Color* c = color_of(color);
  // Alpha is counted, so an RGB colour gives 4 where its space gives 3.
  size_t count = c ? c->components.size() : 0;
  call.result(count);
  return count;
}

const CGFloat* CGColorGetComponents(CGColorRef color) {
  Entry call("CGColorGetComponents", color);
  Color* c = color_of(color);
  if (c)
    call.result(lazy([&] { return format_floats(c->components.data(), c->components.size()); }));
  // Points into the colour's own vector: the caller must not free it or use it after the colour is
  // gone.
  return c ? c->components.data() : nullptr;
}

CGFloat CGColorGetAlpha(CGColorRef color) {
  Entry call("CGColorGetAlpha", color);
  Color* c = color_of(color);
  CGFloat alpha = c ? c->components.back() : 0;
  call.result(alpha);
  return alpha;
}

CGColorSpaceRef CGColorGetColorSpace(CGColorRef color) {
  Entry call("CGColorGetColorSpace", color);
  Color* c = color_of(color);
  // No reference is added for the caller, who must retain the space to keep it beyond the colour's
  // life.
  CGColorSpaceRef space = c ? c->space.get() : nullptr;
  call.result(space);
  return space;
}
