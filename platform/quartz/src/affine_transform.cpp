// Affine transforms, computed in 32-bit floats as Quartz computes them on this platform.
#include <CoreGraphics/CGAffineTransform.h>

#include <cmath>

#include "qvr/quartz/journal_format.h"
#include "qvr/quartz/transform_math.h"

using qvr::quartz::format;
using qvr::support::JournalCall;
namespace math = qvr::quartz::math;

const CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

namespace {

CGAffineTransform answer(JournalCall& call, CGAffineTransform t) {
  if (call.active()) call.result(format(t));
  return t;
}

}  // namespace

CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx,
                                        CGFloat ty) {
  JournalCall call("CGAffineTransformMake");
  call.arg(a).arg(b).arg(c).arg(d).arg(tx).arg(ty);
  return answer(call, CGAffineTransform{a, b, c, d, tx, ty});
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) {
  JournalCall call("CGAffineTransformMakeTranslation");
  call.arg(tx).arg(ty);
  return answer(call, math::translation(tx, ty));
}

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) {
  JournalCall call("CGAffineTransformMakeScale");
  call.arg(sx).arg(sy);
  return answer(call, math::scale(sx, sy));
}

CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
  JournalCall call("CGAffineTransformMakeRotation");
  call.arg(angle);
  return answer(call, math::rotation(angle));
}

bool CGAffineTransformIsIdentity(CGAffineTransform t) {
  JournalCall call("CGAffineTransformIsIdentity");
  bool identity = math::is_identity(t);
  if (call.active()) call.raw(format(t)).result(identity ? "true" : "false");
  return identity;
}

CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
  JournalCall call("CGAffineTransformTranslate");
  if (call.active()) call.raw(format(t)).arg(tx).arg(ty);
  return answer(call, math::concat(math::translation(tx, ty), t));
}

CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
  JournalCall call("CGAffineTransformScale");
  if (call.active()) call.raw(format(t)).arg(sx).arg(sy);
  return answer(call, math::concat(math::scale(sx, sy), t));
}

CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
  JournalCall call("CGAffineTransformRotate");
  if (call.active()) call.raw(format(t)).arg(angle);
  return answer(call, math::concat(math::rotation(angle), t));
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
  JournalCall call("CGAffineTransformInvert");
  if (call.active()) call.raw(format(t));
  CGAffineTransform inverse;
  return answer(call, math::invert(t, &inverse) ? inverse : t);
}

CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
  JournalCall call("CGAffineTransformConcat");
  if (call.active()) call.raw(format(t1)).raw(format(t2));
  return answer(call, math::concat(t1, t2));
}

bool CGAffineTransformEqualToTransform(CGAffineTransform t1, CGAffineTransform t2) {
  JournalCall call("CGAffineTransformEqualToTransform");
  bool equal = t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx &&
               t1.ty == t2.ty;
  if (call.active()) call.raw(format(t1)).raw(format(t2)).result(equal ? "true" : "false");
  return equal;
}

CGPoint CGPointApplyAffineTransform(CGPoint point, CGAffineTransform t) {
  JournalCall call("CGPointApplyAffineTransform");
  CGPoint mapped = math::apply(t, point);
  if (call.active()) call.raw(format(point)).raw(format(t)).result(format(mapped));
  return mapped;
}

CGSize CGSizeApplyAffineTransform(CGSize size, CGAffineTransform t) {
  JournalCall call("CGSizeApplyAffineTransform");
  CGSize mapped = {t.a * size.width + t.c * size.height, t.b * size.width + t.d * size.height};
  if (call.active()) call.raw(format(size)).raw(format(t)).result(format(mapped));
  return mapped;
}

CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t) {
  JournalCall call("CGRectApplyAffineTransform");
  CGRect mapped = math::apply(t, rect);
  if (call.active()) call.raw(format(rect)).raw(format(t)).result(format(mapped));
  return mapped;
}
