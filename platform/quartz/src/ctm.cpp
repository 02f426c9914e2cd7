// The current transformation matrix and conversions between user and device space.
#include "qvr/quartz/entry.h"
#include "qvr/quartz/transform_math.h"

using namespace qvr::quartz;

namespace {

void concat(Context* context, const CGAffineTransform& t) {
  context->gstate().ctm = math::concat(t, context->ctm());
}

// The CTM's inverse; the identity stands in for a CTM that has none.
CGAffineTransform inverse_ctm(const Context* context) {
  CGAffineTransform inverse = {1, 0, 0, 1, 0, 0};
  math::invert(context->ctm(), &inverse);
  return inverse;
}

CGAffineTransform answer(JournalCall& call, CGAffineTransform t) {
  if (call.active()) call.result(format(t));
  return t;
}

template <typename Value>
Value answered(JournalCall& call, Value value) {
  if (call.active()) call.result(format(value));
  return value;
}

CGSize apply_to_size(const CGAffineTransform& t, CGSize s) {
  return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

}  // namespace

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  JournalCall call("CGContextScaleCTM");
  if (Context* context = enter(call, c, sx, sy)) concat(context, math::scale(sx, sy));
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  JournalCall call("CGContextTranslateCTM");
  if (Context* context = enter(call, c, tx, ty)) concat(context, math::translation(tx, ty));
}

void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
  JournalCall call("CGContextRotateCTM");
  if (Context* context = enter(call, c, angle)) concat(context, math::rotation(angle));
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform) {
  JournalCall call("CGContextConcatCTM");
  if (Context* context = enter(call, c, transform)) concat(context, transform);
}

CGAffineTransform CGContextGetCTM(CGContextRef c) {
  JournalCall call("CGContextGetCTM");
  Context* context = enter(call, c);
  return answer(call, context ? context->ctm() : CGAffineTransformIdentity);
}

// Device space is Quartz's: the CTM maps onto it directly.
CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef c) {
  JournalCall call("CGContextGetUserSpaceToDeviceSpaceTransform");
  Context* context = enter(call, c);
  return answer(call, context ? context->ctm() : CGAffineTransformIdentity);
}

CGPoint CGContextConvertPointToDeviceSpace(CGContextRef c, CGPoint point) {
  JournalCall call("CGContextConvertPointToDeviceSpace");
  Context* context = enter(call, c, point);
  return answered(call, context ? math::apply(context->ctm(), point) : point);
}

CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint point) {
  JournalCall call("CGContextConvertPointToUserSpace");
  Context* context = enter(call, c, point);
  return answered(call, context ? math::apply(inverse_ctm(context), point) : point);
}

CGSize CGContextConvertSizeToDeviceSpace(CGContextRef c, CGSize size) {
  JournalCall call("CGContextConvertSizeToDeviceSpace");
  Context* context = enter(call, c, size);
  return answered(call, context ? apply_to_size(context->ctm(), size) : size);
}

CGSize CGContextConvertSizeToUserSpace(CGContextRef c, CGSize size) {
  JournalCall call("CGContextConvertSizeToUserSpace");
  Context* context = enter(call, c, size);
  return answered(call, context ? apply_to_size(inverse_ctm(context), size) : size);
}

CGRect CGContextConvertRectToDeviceSpace(CGContextRef c, CGRect rect) {
  JournalCall call("CGContextConvertRectToDeviceSpace");
  Context* context = enter(call, c, rect);
  return answered(call, context ? math::apply(context->ctm(), rect) : rect);
}

CGRect CGContextConvertRectToUserSpace(CGContextRef c, CGRect rect) {
  JournalCall call("CGContextConvertRectToUserSpace");
  Context* context = enter(call, c, rect);
  return answered(call, context ? math::apply(inverse_ctm(context), rect) : rect);
}
