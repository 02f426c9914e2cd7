// Affine transforms, computed in 32-bit floats as Quartz computes them on this platform.
#include <CoreGraphics/CGAffineTransform.h>

#include <cmath>

#include "qvr/quartz/entry.h"
#include "qvr/quartz/transform_math.h"

using qvr::quartz::Entry;
using qvr::quartz::format;
namespace math = qvr::quartz::math;

// Implements the public affine transform calls as thin wrappers. Each opens an Entry with its own
// name and arguments, computes its value, mostly through the shared arithmetic in
// transform_math.h, then gives the value to the Entry before returning it. The calls share no
// mutable state here and can come in any order.
const CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

namespace {

// Reports and returns the same value, so the two cannot differ.
CGAffineTransform answer(Entry& call, CGAffineTransform t) {
  call.result(t);
  return t;
}

}  // namespace

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx,
                                        CGFloat ty) {
  Entry call("CGAffineTransformMake", a, b, c, d, tx, ty);
  return answer(call, CGAffineTransform{a, b, c, d, tx, ty});
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) {
  Entry call("CGAffineTransformMakeTranslation", tx, ty);
  return answer(call, math::translation(tx, ty));
}

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) {
  Entry call("CGAffineTransformMakeScale", sx, sy);
  return answer(call, math::scale(sx, sy));
}

// The angle is in radians. A full turn given as a float leaves a sine of about 1.7e-7, so the
// result is not the exact identity.
CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
  Entry call("CGAffineTransformMakeRotation", angle);
  return answer(call, math::rotation(angle));
}

bool CGAffineTransformIsIdentity(CGAffineTransform t) {
  Entry call("CGAffineTransformIsIdentity", t);
  bool identity = math::is_identity(t);
  call.result(identity);
  return identity;
}

CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
  Entry call("CGAffineTransformTranslate", t, tx, ty);
  // The translation is the first operand, so points are moved before t acts: with t scaling by 2,
  // a tx of 3 ends up as 6.
  return answer(call, math::concat(math::translation(tx, ty), t));
}

CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
  Entry call("CGAffineTransformScale", t, sx, sy);
  return answer(call, math::concat(math::scale(sx, sy), t));
}

CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
  Entry call("CGAffineTransformRotate", t, angle);
  return answer(call, math::concat(math::rotation(angle), t));
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
  Entry call("CGAffineTransformInvert", t);
  CGAffineTransform inverse;
  // `inverse` is written only on success; a singular t, such as a scale by (0, 1), comes back
  // unchanged.
  return answer(call, math::invert(t, &inverse) ? inverse : t);
}

CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
  Entry call("CGAffineTransformConcat", t1, t2);
  return answer(call, math::concat(t1, t2));
}

bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2) {
  Entry call("CGAffineTransformEqualToTransform", t1, t2);
  // Exact comparison without tolerance; a NaN in either transform makes them unequal.
  bool equal = t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx &&
               t1.ty == t2.ty;
  call.result(equal);
  return equal;
}

CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t) {
  Entry call("CGPointApplyAffineTransform", point, t);
  CGPoint mapped = math::apply(t, point);
  call.result(mapped);
  return mapped;
}

CGSize CGSizeApplyAffineTransform(CGSize size, CGAffineTransform t) {
  Entry call("CGSizeApplyAffineTransform", size, t);
  // A size has no position, so tx and ty play no part. Signs are kept: scaling 10 × 20 by (1, -1)
  // gives 10 × -20.
  CGSize mapped = {t.a * size.width + t.c * size.height, t.b * size.width + t.d * size.height};
  call.result(mapped);
  return mapped;
}

CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t) {
  Entry call("CGRectApplyAffineTransform", rect, t);
  // Here the same flip moves a rectangle at the origin to y = -20 and keeps its height at 20.
  CGRect mapped = math::apply(t, rect);
  call.result(mapped);
  return mapped;
}
