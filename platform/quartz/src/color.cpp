// CGColor.
#include "qvr/quartz/color.h"

#include "qvr/quartz/journal_format.h"
#include "qvr/support/faults.h"

using namespace qvr::quartz;
using qvr::support::JournalCall;

namespace qvr::quartz {

Color::Color(CGColorSpaceRef space_ref, const CGFloat* values)
    : Object(type_info()), space(cf::Owned<CGColorSpaceRef>::retain(space_ref)) {
  components.assign(values, values + component_count(model()) + 1);
}

const cf::TypeInfo& Color::type_info() {
  static const auto& type = cf::register_type("CGColor", kColorTag);
  return type;
}

bool Color::equals(const cf::Object& other) const {
  const auto& that = static_cast<const Color&>(other);
  return model() == that.model() && components == that.components;
}

}  // namespace qvr::quartz

namespace {

CGColorRef made(JournalCall& call, Color* color) {
  CGColorRef ref = ref_of<CGColorRef>(color);
  if (call.active()) call.result(qvr::support::tag(ref, kColorTag));
  return ref;
}

// A colour in a device space of its own, as the generic colour calls make them.
CGColorRef create_in(JournalCall& call, const char* name, ColorModel model,
                     std::initializer_list<CGFloat> values) {
  if (qvr::support::fault_hit(name)) return made(call, nullptr);
  cf::Owned<CGColorSpaceRef> space(new_color_space(model));
  return made(call, new Color(space.get(), values.begin()));
}

}  // namespace

CFTypeID CGColorGetTypeID(void) {
  return Color::type_info().id;
}

CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat components[]) {
  JournalCall call("CGColorCreate");
  call.arg(space, kColorSpaceTag);
  ColorSpace* s = color_space_of(space);
  if (call.active())
    call.raw(components && s ? format_floats(components, component_count(s->model) + 1)
                             : std::string(components ? "[...]" : "NULL"));
  if (!s || !components || qvr::support::fault_hit("CGColorCreate")) return made(call, nullptr);
  return made(call, new Color(space, components));
}

CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha) {
  JournalCall call("CGColorCreateGenericGray");
  call.arg(gray).arg(alpha);
  return create_in(call, "CGColorCreateGenericGray", ColorModel::gray, {gray, alpha});
}

CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
  JournalCall call("CGColorCreateGenericRGB");
  call.arg(red).arg(green).arg(blue).arg(alpha);
  return create_in(call, "CGColorCreateGenericRGB", ColorModel::rgb, {red, green, blue, alpha});
}

CGColorRef CGColorCreateGenericCMYK(CGFloat cyan, CGFloat magenta, CGFloat yellow, CGFloat black,
                                    CGFloat alpha) {
  JournalCall call("CGColorCreateGenericCMYK");
  call.arg(cyan).arg(magenta).arg(yellow).arg(black).arg(alpha);
  return create_in(call, "CGColorCreateGenericCMYK", ColorModel::cmyk,
                   {cyan, magenta, yellow, black, alpha});
}

CGColorRef CGColorCreateCopy(CGColorRef color) {
  JournalCall call("CGColorCreateCopy");
  call.arg(color, kColorTag);
  Color* c = color_of(color);
  if (!c || qvr::support::fault_hit("CGColorCreateCopy")) return made(call, nullptr);
  return made(call, new Color(c->space.get(), c->components.data()));
}

CGColorRef CGColorCreateCopyWithAlpha(CGColorRef color, CGFloat alpha) {
  JournalCall call("CGColorCreateCopyWithAlpha");
  call.arg(color, kColorTag).arg(alpha);
  Color* c = color_of(color);
  if (!c || qvr::support::fault_hit("CGColorCreateCopyWithAlpha")) return made(call, nullptr);
  std::vector<CGFloat> values = c->components;
  values.back() = alpha;
  return made(call, new Color(c->space.get(), values.data()));
}

CGColorRef CGColorRetain(CGColorRef color) {
  JournalCall call("CGColorRetain");
  call.arg(color, kColorTag);
  if (Color* c = color_of(color)) c->retain();
  return color;
}

void CGColorRelease(CGColorRef color) {
  JournalCall call("CGColorRelease");
  call.arg(color, kColorTag);
  if (Color* c = color_of(color)) c->release();
}

bool CGColorEqualToColor(CGColorRef color1, CGColorRef color2) {
  JournalCall call("CGColorEqualToColor");
  call.arg(color1, kColorTag).arg(color2, kColorTag);
  Color *a = color_of(color1), *b = color_of(color2);
  bool equal = a && b && a->equals(*b);
  call.result(equal ? "true" : "false");
  return equal;
}

size_t CGColorGetNumberOfComponents(CGColorRef color) {
  JournalCall call("CGColorGetNumberOfComponents");
  call.arg(color, kColorTag);
  Color* c = color_of(color);
  size_t count = c ? c->components.size() : 0;
  if (call.active()) call.result(std::to_string(count));
  return count;
}

const CGFloat* CGColorGetComponents(CGColorRef color) {
  JournalCall call("CGColorGetComponents");
  call.arg(color, kColorTag);
  Color* c = color_of(color);
  if (call.active() && c) call.result(format_floats(c->components.data(), c->components.size()));
  return c ? c->components.data() : nullptr;
}

CGFloat CGColorGetAlpha(CGColorRef color) {
  JournalCall call("CGColorGetAlpha");
  call.arg(color, kColorTag);
  Color* c = color_of(color);
  CGFloat alpha = c ? c->components.back() : 0;
  if (call.active()) call.result(qvr::support::format_number(alpha));
  return alpha;
}

CGColorSpaceRef CGColorGetColorSpace(CGColorRef color) {
  JournalCall call("CGColorGetColorSpace");
  call.arg(color, kColorTag);
  Color* c = color_of(color);
  CGColorSpaceRef space = c ? c->space.get() : nullptr;
  if (call.active()) call.result(qvr::support::tag(space, kColorSpaceTag));
  return space;
}
