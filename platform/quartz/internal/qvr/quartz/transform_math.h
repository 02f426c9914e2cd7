// Transform arithmetic shared by the public transform calls, paths and contexts, without
// journal lines. Float arithmetic throughout, as Quartz does it on this platform.
#pragma once

#include <CoreGraphics/CGAffineTransform.h>

#include <algorithm>
#include <cmath>

namespace qvr::quartz::math {

inline CGAffineTransform translation(CGFloat tx, CGFloat ty) {
  return {1, 0, 0, 1, tx, ty};
}
inline CGAffineTransform scale(CGFloat sx, CGFloat sy) {
  return {sx, 0, 0, sy, 0, 0};
}
inline CGAffineTransform rotation(CGFloat angle) {
  CGFloat s = static_cast<CGFloat>(std::sin(static_cast<double>(angle)));
  CGFloat c = static_cast<CGFloat>(std::cos(static_cast<double>(angle)));
  return {c, s, -s, c, 0, 0};
}

inline bool is_identity(const CGAffineTransform& t) {
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

// t1 first, then t2.
inline CGAffineTransform concat(const CGAffineTransform& t1, const CGAffineTransform& t2) {
  return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
          t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
          t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// False, leaving *inverse alone, for a transform that has no inverse.
inline bool invert(const CGAffineTransform& t, CGAffineTransform* inverse) {
  double det = double(t.a) * t.d - double(t.b) * t.c;
  if (det == 0 || !std::isfinite(det)) return false;
  double a = t.d / det, b = -t.b / det, c = -t.c / det, d = t.a / det;
  double tx = -(t.tx * a + t.ty * c), ty = -(t.tx * b + t.ty * d);
  *inverse = {CGFloat(a), CGFloat(b), CGFloat(c), CGFloat(d), CGFloat(tx), CGFloat(ty)};
  return true;
}

inline CGPoint apply(const CGAffineTransform& t, CGPoint p) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

inline CGPoint apply(const CGAffineTransform* t, CGPoint p) {
  return t ? apply(*t, p) : p;
}

// The bounding box of the four transformed corners; the null rectangle stays null.
inline CGRect apply(const CGAffineTransform& t, CGRect r) {
  if (r.origin.x == INFINITY || r.origin.y == INFINITY) return r;
  CGPoint corners[4] = {apply(t, r.origin),
                        apply(t, CGPoint{r.origin.x + r.size.width, r.origin.y}),
                        apply(t, CGPoint{r.origin.x, r.origin.y + r.size.height}),
                        apply(t, CGPoint{r.origin.x + r.size.width, r.origin.y + r.size.height})};
  CGFloat x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const auto& p : corners) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

}  // namespace qvr::quartz::math
