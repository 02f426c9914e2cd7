// Fill and stroke colours and their colour spaces.
#include "qvr/quartz/color.h"
#include "qvr/quartz/entry.h"

using namespace qvr::quartz;

namespace {

// Selects which of the current graphics state's two paints a helper changes, so the fill and
// stroke entry points can share set_space, set_components and set_color.
enum class Which { fill, stroke };

// Returns a reference into the graphics state, so calling set() on the result changes the state in
// place. Whatever is not fill is taken as stroke.
Paint& paint_of(Context* context, Which which) {
  return which == Which::fill ? context->gstate().fill : context->gstate().stroke;
}

// A new colour space starts with its initial colour: black (or no ink), opaque.
void set_space(Context* context, Which which, CGColorSpaceRef space) {
  ColorSpace* s = color_space_of(space);
  // When no colour space comes back for the handle, the paint keeps its old model and components.
  if (!s) return;
  // Alpha comes last in each array, after the colour components. CMYK black is the fourth ink
  // alone, so {0, 0, 0, 1, 1} is full black ink at full opacity.
  const CGFloat initial_gray[] = {0, 1}, initial_rgb[] = {0, 0, 0, 1};
  const CGFloat initial_cmyk[] = {0, 0, 0, 1, 1};
  // Each model other than gray and rgb falls through to the five-value CMYK array. A model with a
  // different number of components needs its own array and its own case here.
  const CGFloat* initial = s->model == ColorModel::gray  ? initial_gray
                           : s->model == ColorModel::rgb ? initial_rgb
                                                         : initial_cmyk;
  paint_of(context, which).set(s->model, initial);
}

// The caller's array carries no length, so the paint's current model decides how many values it
// must hold. The space or colour set last therefore matters: after a gray one the array is gray
// and alpha, after an RGB one it is red, green, blue and alpha.
void set_components(Entry& call, CGContextRef c, Which which, const CGFloat* components) {
  Context* context = context_of(c);
  // The array can be printed only when a context supplies the model. Without one its length is
  // unknown, so a non-null array is shown as [...].
  call.args(c, lazy([&] {
              // The extra one is for alpha, which follows the colour components: three for RGB
              // plus one gives 4.
              size_t count = context ? component_count(paint_of(context, which).model) + 1 : 0;
              return components && context ? format_floats(components, count)
                                           : std::string(components ? "[...]" : "NULL");
            }));
  if (!context || !components) return;
  Paint& paint = paint_of(context, which);
  // Passing the paint's own model back keeps the colour space and replaces only the components.
  paint.set(paint.model, components);
}

// Takes both model and components from the colour, so it also replaces the space set earlier. A
// later set_components call then reads its array by this colour's model. If color_of finds no
// colour, the paint stays as it was.
void set_color(Context* context, Which which, CGColorRef color) {
  if (Color* c = color_of(color)) paint_of(context, which).set(c->model(), c->components.data());
}

}  // namespace

void CGContextSetFillColorSpace(CGContextRef c, CGColorSpaceRef space) {
  Entry call("CGContextSetFillColorSpace", c, space);
  if (Context* context = context_of(c)) set_space(context, Which::fill, space);
}

void CGContextSetStrokeColorSpace(CGContextRef c, CGColorSpaceRef space) {
  Entry call("CGContextSetStrokeColorSpace", c, space);
  if (Context* context = context_of(c)) set_space(context, Which::stroke, space);
}

void CGContextSetFillColor(CGContextRef c, const CGFloat components[]) {
  // Only the name is given here. set_components adds the arguments, since printing the array needs
  // the paint's model.
  Entry call("CGContextSetFillColor");
  set_components(call, c, Which::fill, components);
}

void CGContextSetStrokeColor(CGContextRef c, const CGFloat components[]) {
  Entry call("CGContextSetStrokeColor");
  set_components(call, c, Which::stroke, components);
}

void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat alpha) {
  Entry call("CGContextSetGrayFillColor", c, gray, alpha);
  // Same layout as the initial colours above, with alpha last. Model and values are set together,
  // so no separate call to choose a colour space is needed first.
  const CGFloat values[] = {gray, alpha};
  if (Context* context = context_of(c)) context->gstate().fill.set(ColorModel::gray, values);
}

void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat alpha) {
  Entry call("CGContextSetGrayStrokeColor", c, gray, alpha);
  const CGFloat values[] = {gray, alpha};
  if (Context* context = context_of(c)) context->gstate().stroke.set(ColorModel::gray, values);
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                              CGFloat alpha) {
  Entry call("CGContextSetRGBFillColor", c, red, green, blue, alpha);
  const CGFloat values[] = {red, green, blue, alpha};
  if (Context* context = context_of(c)) context->gstate().fill.set(ColorModel::rgb, values);
}

void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                                CGFloat alpha) {
  Entry call("CGContextSetRGBStrokeColor", c, red, green, blue, alpha);
  const CGFloat values[] = {red, green, blue, alpha};
  if (Context* context = context_of(c)) context->gstate().stroke.set(ColorModel::rgb, values);
}

void CGContextSetCMYKFillColor(CGContextRef c, CGFloat cyan, CGFloat magenta, CGFloat yellow,
                               CGFloat black, CGFloat alpha) {
  Entry call("CGContextSetCMYKFillColor", c, cyan, magenta, yellow, black, alpha);
  const CGFloat values[] = {cyan, magenta, yellow, black, alpha};
  if (Context* context = context_of(c)) context->gstate().fill.set(ColorModel::cmyk, values);
}

void CGContextSetCMYKStrokeColor(CGContextRef c, CGFloat cyan, CGFloat magenta, CGFloat yellow,
                                 CGFloat black, CGFloat alpha) {
  Entry call("CGContextSetCMYKStrokeColor", c, cyan, magenta, yellow, black, alpha);
  const CGFloat values[] = {cyan, magenta, yellow, black, alpha};
  if (Context* context = context_of(c)) context->gstate().stroke.set(ColorModel::cmyk, values);
}

void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color) {
  Entry call("CGContextSetFillColorWithColor", c, color);
  if (Context* context = context_of(c)) set_color(context, Which::fill, color);
}

void CGContextSetStrokeColorWithColor(CGContextRef c, CGColorRef color) {
  Entry call("CGContextSetStrokeColorWithColor", c, color);
  if (Context* context = context_of(c)) set_color(context, Which::stroke, color);
}
