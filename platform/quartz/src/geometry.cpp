// Points, sizes and rectangles.
#include <CoreGraphics/CGGeometry.h>

#include <algorithm>
#include <cmath>

#include "qvr/quartz/entry.h"

using qvr::quartz::Entry;
using qvr::quartz::format;

// The zero rectangle counts as empty but not as null: it still has a place, so a union with it
// reaches to the origin.
const CGPoint CGPointZero = {0, 0};
const CGSize CGSizeZero = {0, 0};
const CGRect CGRectZero = {{0, 0}, {0, 0}};
// The infinite origin is the whole mark of a null rectangle, since is_null never looks at the
// size.
const CGRect CGRectNull = {{INFINITY, INFINITY}, {0, 0}};
// The origin is half of -FLT_MAX so that origin plus size stays finite: -FLT_MAX / 2 + FLT_MAX is
// FLT_MAX / 2. An origin of negative infinity would leave the far edge without a usable value.
const CGRect CGRectInfinite = {{-FLT_MAX / 2, -FLT_MAX / 2}, {FLT_MAX, FLT_MAX}};

namespace {

// One infinite coordinate is enough, whatever the other one or the size holds. Negative infinity
// does not count.
bool is_null(const CGRect& r) {
  return r.origin.x == INFINITY || r.origin.y == INFINITY;
}

// Gives the same area with sizes that are not negative: x 10 with width -4 becomes x 6 with width
// 4. Any form of null comes back as CGRectNull itself, so callers can compare or return it
// directly.
CGRect standardized(CGRect r) {
  if (is_null(r)) return CGRectNull;
  // The origin has to move while the width is still negative; flipping the sign first would shift
  // the rectangle the wrong way.
  if (r.size.width < 0) r.origin.x += r.size.width, r.size.width = -r.size.width;
  if (r.size.height < 0) r.origin.y += r.size.height, r.size.height = -r.size.height;
  return r;
}

// Taking the smaller of the two ends makes the edge helpers right for negative sizes too, so their
// callers need not standardize first.
CGFloat min_x(CGRect r) {
  return std::min(r.origin.x, r.origin.x + r.size.width);
}
CGFloat max_x(CGRect r) {
  return std::max(r.origin.x, r.origin.x + r.size.width);
}
CGFloat min_y(CGRect r) {
  return std::min(r.origin.y, r.origin.y + r.size.height);
}
CGFloat max_y(CGRect r) {
  return std::max(r.origin.y, r.origin.y + r.size.height);
}

CGRect intersection(CGRect a, CGRect b) {
  if (is_null(a) || is_null(b)) return CGRectNull;
  CGFloat x0 = std::max(min_x(a), min_x(b)), x1 = std::min(max_x(a), max_x(b));
  CGFloat y0 = std::max(min_y(a), min_y(b)), y1 = std::min(max_y(a), max_y(b));
  // The test is strict, so rectangles that only touch give a rectangle of zero width or height at
  // the shared edge, not null. CGRectIntersectsRect relies on is_empty to rule that case out.
  if (x1 < x0 || y1 < y0) return CGRectNull;
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// Null is the identity here: the other rectangle comes back, standardized. An empty rectangle that
// is not null still counts, and its position stretches the result.
CGRect rect_union(CGRect a, CGRect b) {
  if (is_null(a)) return standardized(b);
  if (is_null(b)) return standardized(a);
  CGFloat x0 = std::min(min_x(a), min_x(b)), x1 = std::max(max_x(a), max_x(b));
  CGFloat y0 = std::min(min_y(a), min_y(b)), y1 = std::max(max_y(a), max_y(b));
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// A negative size is not empty, because it still covers an area once standardized.
bool is_empty(CGRect r) {
  return is_null(r) || r.size.width == 0 || r.size.height == 0;
}

// One journal line for a query of one or two values, with its answer.
template <typename Answer>
Answer journaled(const char* name, CGRect rect, Answer answer) {
  // The answer was worked out before this entry is made, because it arrives as an argument. The
  // exported calls compute with the private helpers above and not through one another, which keeps
  // one client call to one line.
  Entry call(name, rect);
  return call.returns(answer);
}

template <typename Answer, typename First, typename Second>
Answer journaled2(const char* name, const First& first, const Second& second, Answer answer) {
  Entry call(name, first, second);
  return call.returns(answer);
}

}  // namespace

CGFloat CGRectGetMinX(CGRect r) {
  return journaled("CGRectGetMinX", r, min_x(r));
}
CGFloat CGRectGetMaxX(CGRect r) {
  return journaled("CGRectGetMaxX", r, max_x(r));
}
CGFloat CGRectGetMinY(CGRect r) {
  return journaled("CGRectGetMinY", r, min_y(r));
}
CGFloat CGRectGetMaxY(CGRect r) {
  return journaled("CGRectGetMaxY", r, max_y(r));
}
CGFloat CGRectGetMidX(CGRect r) {
  // Half of a signed width leads to the centre either way: x 10 with width -4 gives 8, the middle
  // of 6 to 10.
  return journaled("CGRectGetMidX", r, r.origin.x + r.size.width / 2);
}
CGFloat CGRectGetMidY(CGRect r) {
  return journaled("CGRectGetMidY", r, r.origin.y + r.size.height / 2);
}
CGFloat CGRectGetWidth(CGRect r) {
  return journaled("CGRectGetWidth", r, std::fabs(r.size.width));
}
CGFloat CGRectGetHeight(CGRect r) {
  return journaled("CGRectGetHeight", r, std::fabs(r.size.height));
}

// The comparison is exact, without tolerance, and a NaN coordinate makes a point unequal even to
// itself.
bool CGPointEqualToPoint(CGPoint p1, CGPoint p2) {
  return journaled2("CGPointEqualToPoint", p1, p2, p1.x == p2.x && p1.y == p2.y);
}

bool CGSizeEqualToSize(CGSize s1, CGSize s2) {
  return journaled2("CGSizeEqualToSize", s1, s2, s1.width == s2.width && s1.height == s2.height);
}

bool CGRectEqualToRect(CGRect r1, CGRect r2) {
  // Standardizing both sides makes two descriptions of one area equal, such as x 10 with width -4
  // and x 6 with width 4. The journal still gets the rectangles as the caller passed them.
  CGRect a = standardized(r1), b = standardized(r2);
  bool equal = (is_null(a) && is_null(b)) ||
               (a.origin.x == b.origin.x && a.origin.y == b.origin.y &&
                a.size.width == b.size.width && a.size.height == b.size.height);
  return journaled2("CGRectEqualToRect", r1, r2, equal);
}

CGRect CGRectStandardize(CGRect r) {
  return journaled("CGRectStandardize", r, standardized(r));
}
bool CGRectIsEmpty(CGRect r) {
  return journaled("CGRectIsEmpty", r, is_empty(r));
}
bool CGRectIsNull(CGRect r) {
  return journaled("CGRectIsNull", r, is_null(r));
}
// Only the exact four values of CGRectInfinite count; a rectangle that is merely huge does not.
bool CGRectIsInfinite(CGRect r) {
  return journaled("CGRectIsInfinite", r,
                   r.origin.x == CGRectInfinite.origin.x && r.origin.y == CGRectInfinite.origin.y &&
                       r.size.width == CGRectInfinite.size.width &&
                       r.size.height == CGRectInfinite.size.height);
}

CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) {
  CGRect s = standardized(r), inset = CGRectNull;
  if (!is_null(s)) {
    inset =
        CGRectMake(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
    // An inset that eats more than the whole size gives null: width 10 with dx 6 would leave -2.
    // With dx 5 the width is 0, and the result is kept as an empty rectangle. Negative insets grow
    // the rectangle.
    if (inset.size.width < 0 || inset.size.height < 0) inset = CGRectNull;
  }
  Entry call("CGRectInset", r, dx, dy);
  call.result(inset);
  return inset;
}

CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) {
  CGRect moved = r;
  // The size is left as it is, negative or not, and a null rectangle comes back unmoved.
  if (!is_null(r)) moved.origin.x += dx, moved.origin.y += dy;
  Entry call("CGRectOffset", r, dx, dy);
  call.result(moved);
  return moved;
}

CGRect CGRectIntegral(CGRect r) {
  CGRect s = standardized(r), integral = CGRectNull;
  if (!is_null(s)) {
    // Both edges are rounded outwards and the size is taken from them, so the result covers the
    // source: x 0.5 with width 1 spans 0.5 to 1.5 and becomes 0 to 2. Rounding the width by itself
    // would give 1 and miss part of it.
    CGFloat x0 = std::floor(s.origin.x), y0 = std::floor(s.origin.y);
    CGFloat x1 = std::ceil(s.origin.x + s.size.width), y1 = std::ceil(s.origin.y + s.size.height);
    integral = CGRectMake(x0, y0, x1 - x0, y1 - y0);
  }
  return journaled("CGRectIntegral", r, integral);
}

CGRect CGRectUnion(CGRect r1, CGRect r2) {
  return journaled2("CGRectUnion", r1, r2, rect_union(r1, r2));
}

CGRect CGRectIntersection(CGRect r1, CGRect r2) {
  return journaled2("CGRectIntersection", r1, r2, intersection(r1, r2));
}

void CGRectDivide(CGRect rect, CGRect* slice, CGRect* remainder, CGFloat amount, CGRectEdge edge) {
  Entry call("CGRectDivide", rect, amount, static_cast<int>(edge));
  CGRect r = standardized(rect), cut = CGRectNull, rest = CGRectNull;
  if (!is_null(r)) {
    bool horizontal = edge == CGRectMinXEdge || edge == CGRectMaxXEdge;
    CGFloat extent = horizontal ? r.size.width : r.size.height;
    // The extent is not negative after standardizing, which std::clamp needs for its bounds to be
    // in order. An amount past the extent gives the slice everything and the remainder a zero
    // size.
    CGFloat a = std::clamp(amount, CGFloat(0), extent);
    cut = rest = r;
    if (horizontal) {
      // The piece away from the chosen edge is the one that moves. With x 0, width 10 and amount
      // 3, the minimum edge gives a slice 0 to 3 and a remainder 3 to 10; the maximum edge gives a
      // slice 7 to 10 and a remainder 0 to 7.
      cut.size.width = a, rest.size.width = extent - a;
      if (edge == CGRectMinXEdge)
        rest.origin.x += a;
      else
        cut.origin.x += extent - a;
    } else {
      cut.size.height = a, rest.size.height = extent - a;
      if (edge == CGRectMinYEdge)
        rest.origin.y += a;
      else
        cut.origin.y += extent - a;
    }
  }
  // Either result pointer may be null when the caller wants only the other piece; a null source
  // stores CGRectNull in both.
  if (slice) *slice = cut;
  if (remainder) *remainder = rest;
}

// The minimum edges are inside and the maximum edges outside, so a point on the border between two
// adjoining rectangles belongs to just one, and an empty rectangle contains no point.
bool CGRectContainsPoint(CGRect r, CGPoint p) {
  bool inside =
      !is_null(r) && p.x >= min_x(r) && p.x < max_x(r) && p.y >= min_y(r) && p.y < max_y(r);
  return journaled2("CGRectContainsPoint", r, p, inside);
}

// Unlike the point test, all edges are inclusive here, so a rectangle contains itself.
bool CGRectContainsRect(CGRect r1, CGRect r2) {
  bool contains = !is_null(r1) && !is_null(r2) && min_x(r2) >= min_x(r1) &&
                  max_x(r2) <= max_x(r1) && min_y(r2) >= min_y(r1) && max_y(r2) <= max_y(r1);
  return journaled2("CGRectContainsRect", r1, r2, contains);
}

bool CGRectIntersectsRect(CGRect r1, CGRect r2) {
  return journaled2("CGRectIntersectsRect", r1, r2, !is_empty(intersection(r1, r2)));
}
