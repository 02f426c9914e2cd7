// The graphics state calls: save and restore, line settings, alpha, blending, shadows,
// antialiasing, rendering intent and interpolation.
#include <algorithm>
#include <cmath>

#include "qvr/quartz/color.h"
#include "qvr/quartz/entry.h"

using namespace qvr::quartz;

void CGContextSaveGState(CGContextRef c) {
  JournalCall call("CGContextSaveGState");
  if (Context* context = enter(call, c)) guarded([&] { context->save_gstate(); });
}

void CGContextRestoreGState(CGContextRef c) {
  JournalCall call("CGContextRestoreGState");
  if (Context* context = enter(call, c)) context->restore_gstate();
}

void CGContextSetLineWidth(CGContextRef c, CGFloat width) {
  JournalCall call("CGContextSetLineWidth");
  if (Context* context = enter(call, c, width)) context->gstate().line_width = width;
}

void CGContextSetLineCap(CGContextRef c, CGLineCap cap) {
  JournalCall call("CGContextSetLineCap");
  Context* context = enter(call, c, cap);
  if (context && cap >= kCGLineCapButt && cap <= kCGLineCapSquare) context->gstate().line_cap = cap;
}

void CGContextSetLineJoin(CGContextRef c, CGLineJoin join) {
  JournalCall call("CGContextSetLineJoin");
  Context* context = enter(call, c, join);
  if (context && join >= kCGLineJoinMiter && join <= kCGLineJoinBevel)
    context->gstate().line_join = join;
}

void CGContextSetMiterLimit(CGContextRef c, CGFloat limit) {
  JournalCall call("CGContextSetMiterLimit");
  if (Context* context = enter(call, c, limit)) context->gstate().miter_limit = limit;
}

// A pattern with a negative or non-finite length is refused; one whose lengths are all zero
// paints nothing dashed, so it reads as solid.
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat lengths[], size_t count) {
  JournalCall call("CGContextSetLineDash");
  Context* context = enter(call, c, phase, format_floats(lengths, count), unsigned(count));
  if (!context) return;
  guarded([&] {
    Dash dash{phase, {}};
    double total = 0;
    if (lengths) {
      for (size_t i = 0; i < count; ++i) {
        if (!(lengths[i] >= 0) || !std::isfinite(lengths[i])) return;
        total += lengths[i];
      }
      if (total > 0 && std::isfinite(phase)) dash.lengths.assign(lengths, lengths + count);
    }
    context->gstate().dash = std::move(dash);
  });
}

void CGContextSetFlatness(CGContextRef c, CGFloat flatness) {
  JournalCall call("CGContextSetFlatness");
  Context* context = enter(call, c, flatness);
  if (context && flatness > 0) context->gstate().flatness = flatness;
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
  JournalCall call("CGContextSetAlpha");
  Context* context = enter(call, c, alpha);
  if (context && !std::isnan(alpha)) context->gstate().alpha = std::clamp(alpha, 0.f, 1.f);
}

void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode) {
  JournalCall call("CGContextSetBlendMode");
  Context* context = enter(call, c, mode);
  if (context && mode >= kCGBlendModeNormal && mode <= kCGBlendModeLuminosity)
    context->gstate().blend_mode = mode;
}

void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias) {
  JournalCall call("CGContextSetShouldAntialias");
  if (Context* context = enter(call, c, shouldAntialias))
    context->gstate().should_antialias = shouldAntialias;
}

void CGContextSetAllowsAntialiasing(CGContextRef c, bool allowsAntialiasing) {
  JournalCall call("CGContextSetAllowsAntialiasing");
  if (Context* context = enter(call, c, allowsAntialiasing))
    context->set_allows_antialiasing(allowsAntialiasing);
}

// Text is drawn with grayscale antialiasing either way; the setting is kept as Quartz keeps it.
void CGContextSetShouldSmoothFonts(CGContextRef c, bool shouldSmoothFonts) {
  JournalCall call("CGContextSetShouldSmoothFonts");
  if (Context* context = enter(call, c, shouldSmoothFonts))
    context->gstate().should_smooth_fonts = shouldSmoothFonts;
}

// There is no colour management here: the intent is kept and has no effect on colours.
void CGContextSetRenderingIntent(CGContextRef c, CGColorRenderingIntent intent) {
  JournalCall call("CGContextSetRenderingIntent");
  Context* context = enter(call, c, intent);
  if (context && intent >= kCGRenderingIntentDefault && intent <= kCGRenderingIntentSaturation)
    context->gstate().rendering_intent = intent;
}

void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality) {
  JournalCall call("CGContextSetInterpolationQuality");
  Context* context = enter(call, c, quality);
  if (context && quality >= kCGInterpolationDefault && quality <= kCGInterpolationHigh)
    context->gstate().interpolation = quality;
}

CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c) {
  JournalCall call("CGContextGetInterpolationQuality");
  Context* context = enter(call, c);
  CGInterpolationQuality quality =
      context ? context->gstate().interpolation : kCGInterpolationDefault;
  if (call.active()) call.result(std::to_string(int(quality)));
  return quality;
}

namespace {

void set_shadow(Context* context, CGSize offset, CGFloat blur, const DeviceColor* color) {
  Shadow& shadow = context->gstate().shadow;
  shadow = Shadow{};
  if (!color || !std::isfinite(offset.width) || !std::isfinite(offset.height)) return;
  shadow.on = true;
  shadow.offset = offset;
  shadow.blur = std::isfinite(blur) ? std::max(0.f, blur) : 0;
  shadow.color = *color;
}

}  // namespace

void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur) {
  JournalCall call("CGContextSetShadow");
  Context* context = enter(call, c, offset, blur);
  if (!context) return;
  const DeviceColor black_third = {0, 0, 0, 1.0 / 3};
  set_shadow(context, offset, blur, &black_third);
}

void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGColorRef color) {
  JournalCall call("CGContextSetShadowWithColor");
  Context* context = enter(call, c, offset, blur, color);
  if (!context) return;
  Color* shadow_color = color_of(color);
  DeviceColor device;
  if (shadow_color) device = shadow_color->device();
  set_shadow(context, offset, blur, shadow_color ? &device : nullptr);
}
