// The current transformation matrix and conversions between user and device space.
#include "qvr/quartz/entry.h"
#include "qvr/quartz/transform_math.h"

using namespace qvr::quartz;

namespace {

// Multiplies scales, translations, rotations and given matrices into the CTM of the current
// graphics state, and reads that matrix back or carries points, sizes and rectangles through it or
// its inverse. Each public function builds an Entry for the call, then resolves the context.
// Without a context the setters do nothing, the getters give the identity and the conversions
// return their input. The new matrix goes first in the product, so it acts before the CTM already
// there: after a translation by (10, 0), a scale by 2 takes user point (1, 1) to (2, 2), then to
// (12, 2).
void concat(Context* context, const CGAffineTransform& t) {
  context->gstate().ctm = math::concat(t, context->ctm());
}

// The CTM's inverse; the identity stands in for a CTM that has none.
CGAffineTransform inverse_ctm(const Context* context) {
  // Preset to the identity because the outcome of invert() is not looked at: for a CTM without an
  // inverse, this value must still be here afterwards.
  CGAffineTransform inverse = {1, 0, 0, 1, 0, 0};
  math::invert(context->ctm(), &inverse);
  return inverse;
}

CGAffineTransform answer(Entry& call, CGAffineTransform t) {
  call.result(t);
  return t;
}

template <typename Value>
Value answered(Entry& call, Value value) {
  call.result(value);
  return value;
}

// A size has no position, so tx and ty are left out. Signs are kept: a quarter turn (a 0, b 1, c
// -1, d 0) makes {10, 5} into {-5, 10}, so a caller can get a negative width or height.
CGSize apply_to_size(const CGAffineTransform& t, CGSize s) {
  return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

}  // namespace

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy) {
  Entry call("CGContextScaleCTM", c, sx, sy);
  if (Context* context = context_of(c)) concat(context, math::scale(sx, sy));
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty) {
  Entry call("CGContextTranslateCTM", c, tx, ty);
  if (Context* context = context_of(c)) concat(context, math::translation(tx, ty));
}

void CGContextRotateCTM(CGContextRef c, CGFloat angle) {
  Entry call("CGContextRotateCTM", c, angle);
  if (Context* context = context_of(c)) concat(context, math::rotation(angle));
}

void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform) {
  Entry call("CGContextConcatCTM", c, transform);
  if (Context* context = context_of(c)) concat(context, transform);
}

CGAffineTransform CGContextGetCTM(CGContextRef c) {
  Entry call("CGContextGetCTM", c);
  Context* context = context_of(c);
  return answer(call, context ? context->ctm() : CGAffineTransformIdentity);
}

// Device space is Quartz's: the CTM maps onto it directly.
CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef c) {
  Entry call("CGContextGetUserSpaceToDeviceSpaceTransform", c);
  Context* context = context_of(c);
  return answer(call, context ? context->ctm() : CGAffineTransformIdentity);
}

CGPoint CGContextConvertPointToDeviceSpace(CGContextRef c, CGPoint point) {
  Entry call("CGContextConvertPointToDeviceSpace", c, point);
  Context* context = context_of(c);
  return answered(call, context ? math::apply(context->ctm(), point) : point);
}

CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint point) {
  Entry call("CGContextConvertPointToUserSpace", c, point);
  Context* context = context_of(c);
  // The inverse is worked out anew on each call, so it follows every change of the CTM. Where the
  // identity stands in for it, the point comes back unchanged.
  return answered(call, context ? math::apply(inverse_ctm(context), point) : point);
}

CGSize CGContextConvertSizeToDeviceSpace(CGContextRef c, CGSize size) {
  Entry call("CGContextConvertSizeToDeviceSpace", c, size);
  Context* context = context_of(c);
  return answered(call, context ? apply_to_size(context->ctm(), size) : size);
}

CGSize CGContextConvertSizeToUserSpace(CGContextRef c, CGSize size) {
  Entry call("CGContextConvertSizeToUserSpace", c, size);
  Context* context = context_of(c);
  return answered(call, context ? apply_to_size(inverse_ctm(context), size) : size);
}

CGRect CGContextConvertRectToDeviceSpace(CGContextRef c, CGRect rect) {
  Entry call("CGContextConvertRectToDeviceSpace", c, rect);
  Context* context = context_of(c);
  return answered(call, context ? math::apply(context->ctm(), rect) : rect);
}

CGRect CGContextConvertRectToUserSpace(CGContextRef c, CGRect rect) {
  Entry call("CGContextConvertRectToUserSpace", c, rect);
  Context* context = context_of(c);
  return answered(call, context ? math::apply(inverse_ctm(context), rect) : rect);
}
