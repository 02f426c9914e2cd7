// The graphics state calls: save and restore, line settings, alpha, blending, shadows,
// antialiasing, rendering intent and interpolation.
#include <algorithm>
#include <cmath>

#include "qvr/quartz/color.h"
#include "qvr/quartz/entry.h"

using namespace qvr::quartz;

void CGContextSaveGState(CGContextRef c) {
  Entry call("CGContextSaveGState", c);
  // Saving goes through guarded, while the restore below calls the context directly. When
  // context_of gives no context, both only write their journal line.
  if (Context* context = context_of(c)) guarded([&] { context->save_gstate(); });
}

void CGContextRestoreGState(CGContextRef c) {
  Entry call("CGContextRestoreGState", c);
  if (Context* context = context_of(c)) context->restore_gstate();
}

void CGContextSetLineWidth(CGContextRef c, CGFloat width) {
  Entry call("CGContextSetLineWidth", c, width);
  // The width is stored as given, without a range check.
  if (Context* context = context_of(c)) context->gstate().line_width = width;
}

void CGContextSetLineCap(CGContextRef c, CGLineCap cap) {
  Entry call("CGContextSetLineCap", c, cap);
  Context* context = context_of(c);
  // A value outside the enumeration is ignored and the earlier cap stays in force, so code that
  // switches on line_cap does not meet an unknown value from here.
  if (context && cap >= kCGLineCapButt && cap <= kCGLineCapSquare) context->gstate().line_cap = cap;
}

void CGContextSetLineJoin(CGContextRef c, CGLineJoin join) {
  Entry call("CGContextSetLineJoin", c, join);
  Context* context = context_of(c);
  // The same rule as for caps: an unknown join leaves the current one.
  if (context && join >= kCGLineJoinMiter && join <= kCGLineJoinBevel)
    context->gstate().line_join = join;
}

void CGContextSetMiterLimit(CGContextRef c, CGFloat limit) {
  Entry call("CGContextSetMiterLimit", c, limit);
  if (Context* context = context_of(c)) context->gstate().miter_limit = limit;
}

// A pattern with a negative or non-finite length is refused; one whose lengths are all zero
// paints nothing dashed, so it reads as solid.
void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat lengths[], size_t count) {
  Entry call("CGContextSetLineDash", c, phase, lazy([&] { return format_floats(lengths, count); }),
             unsigned(count));
  Context* context = context_of(c);
  if (!context) return;
  guarded([&] {
    // The new dash is built aside and stored only at the end, so a refused pattern leaves the
    // earlier dash untouched. Null lengths or a zero count keep the list empty, which is how a
    // solid line is stored.
    Dash dash{phase, {}};
    double total = 0;
    if (lengths) {
      for (size_t i = 0; i < count; ++i) {
        // Written as a negated comparison so that NaN fails it too. The return leaves only the
        // lambda: lengths of 3 and -1 stop here at the second one, before the state is changed.
        if (!(lengths[i] >= 0) || !std::isfinite(lengths[i])) return;
        total += lengths[i];
      }
      // The lengths are copied, so the caller's array need not outlive the call. A phase that is
      // not finite also gives a solid line, even with good lengths.
      if (total > 0 && std::isfinite(phase)) dash.lengths.assign(lengths, lengths + count);
    }
    context->gstate().dash = std::move(dash);
  });
}

void CGContextSetFlatness(CGContextRef c, CGFloat flatness) {
  Entry call("CGContextSetFlatness", c, flatness);
  Context* context = context_of(c);
  // Zero, negative and NaN values fail this comparison and leave the earlier flatness.
  if (context && flatness > 0) context->gstate().flatness = flatness;
}

void CGContextSetAlpha(CGContextRef c, CGFloat alpha) {
  Entry call("CGContextSetAlpha", c, alpha);
  Context* context = context_of(c);
  // NaN is turned away first because std::clamp would hand it through unchanged. Other values are
  // pulled into range: 1.5 is stored as 1 and -0.2 as 0.
  if (context && !std::isnan(alpha)) context->gstate().alpha = std::clamp(alpha, 0.f, 1.f);
}

void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode) {
  Entry call("CGContextSetBlendMode", c, mode);
  Context* context = context_of(c);
  // A mode outside this range is ignored, and painting goes on with the mode set before.
  if (context && mode >= kCGBlendModeNormal && mode <= kCGBlendModeLuminosity)
    context->gstate().blend_mode = mode;
}

void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias) {
  Entry call("CGContextSetShouldAntialias", c, shouldAntialias);
  if (Context* context = context_of(c)) context->gstate().should_antialias = shouldAntialias;
}

void CGContextSetAllowsAntialiasing(CGContextRef c, bool allowsAntialiasing) {
  Entry call("CGContextSetAllowsAntialiasing", c, allowsAntialiasing);
  // This switch is handed to the context itself, while CGContextSetShouldAntialias writes to the
  // current graphics state.
  if (Context* context = context_of(c)) context->set_allows_antialiasing(allowsAntialiasing);
}

// Text is drawn with grayscale antialiasing either way; the setting is kept as Quartz keeps it.
void CGContextSetShouldSmoothFonts(CGContextRef c, bool shouldSmoothFonts) {
  Entry call("CGContextSetShouldSmoothFonts", c, shouldSmoothFonts);
  if (Context* context = context_of(c)) context->gstate().should_smooth_fonts = shouldSmoothFonts;
}

// There is no colour management here: the intent is kept and has no effect on colours.
void CGContextSetRenderingIntent(CGContextRef c, CGColorRenderingIntent intent) {
  Entry call("CGContextSetRenderingIntent", c, intent);
  Context* context = context_of(c);
  // An intent out of range is dropped, so the last good one is kept.
  if (context && intent >= kCGRenderingIntentDefault && intent <= kCGRenderingIntentSaturation)
    context->gstate().rendering_intent = intent;
}

void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality) {
  Entry call("CGContextSetInterpolationQuality", c, quality);
  Context* context = context_of(c);
  if (context && quality >= kCGInterpolationDefault && quality <= kCGInterpolationHigh)
    context->gstate().interpolation = quality;
}

CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c) {
  Entry call("CGContextGetInterpolationQuality", c);
  Context* context = context_of(c);
  // Without a context the answer is the default quality, and that answer is journaled like a real
  // one.
  CGInterpolationQuality quality =
      context ? context->gstate().interpolation : kCGInterpolationDefault;
  call.result(int(quality));
  return quality;
}

namespace {

// Both shadow calls end here. A null colour means no shadow, which is how a client turns one off.
// The colour is copied, so the pointer needs to be good only during the call.
void set_shadow(Context* context, CGSize offset, CGFloat blur, const DeviceColor* color) {
  Shadow& shadow = context->gstate().shadow;
  // The reset comes before the checks, so a null colour or an offset that is not finite drops the
  // earlier shadow instead of keeping it. This differs from the line settings, where bad input
  // changes nothing.
  shadow = Shadow{};
  if (!color || !std::isfinite(offset.width) || !std::isfinite(offset.height)) return;
  shadow.on = true;
  shadow.offset = offset;
  // A blur that is negative or not finite becomes 0, which keeps the shadow but gives it a hard
  // edge.
  shadow.blur = std::isfinite(blur) ? std::max(0.f, blur) : 0;
  shadow.color = *color;
}

}  // namespace

void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur) {
  Entry call("CGContextSetShadow", c, offset, blur);
  Context* context = context_of(c);
  if (!context) return;
  // A shadow set without a colour is black at one third opacity.
  const DeviceColor black_third = {0, 0, 0, 1.0 / 3};
  set_shadow(context, offset, blur, &black_third);
}

void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur, CGColorRef color) {
  Entry call("CGContextSetShadowWithColor", c, offset, blur, color);
  Context* context = context_of(c);
  if (!context) return;
  Color* shadow_color = color_of(color);
  DeviceColor device;
  // The device colour is taken now, so the shadow does not depend on the client's colour object
  // afterwards. It is filled and passed on only when there is a colour; otherwise null goes to
  // set_shadow, which switches the shadow off.
  if (shadow_color) device = shadow_color->device();
  set_shadow(context, offset, blur, shadow_color ? &device : nullptr);
}
