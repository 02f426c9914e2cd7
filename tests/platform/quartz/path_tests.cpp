// Path geometry: the model CGPath objects and a context's current path share.
#include <cmath>

#include "quartz_test_support.h"

using namespace quartz_test;

namespace {

constexpr float kPi = 3.14159265f;

class PathGeometry : public QuartzTest {};

// Holds its own copy of the points, because those in a CGPathElement are valid only during the
// CGPathApply callback.
struct Element {
  CGPathElementType type;
  std::vector<CGPoint> points;
};

std::vector<Element> elements_of(CGPathRef path) {
  std::vector<Element> out;
  // The lambda has to convert to a plain C function pointer, so it captures nothing and reaches
  // the output vector through info.
  CGPathApply(path, &out, [](void* info, const CGPathElement* e) {
    // A CGPathElement carries no point count, so it is derived from the type: three for a cubic
    // curve, two for a quadratic one, none for a close, and one for a move or a line.
    size_t n = e->type == kCGPathElementAddCurveToPoint       ? 3
               : e->type == kCGPathElementAddQuadCurveToPoint ? 2
               : e->type == kCGPathElementCloseSubpath        ? 0
                                                              : 1;
    static_cast<std::vector<Element>*>(info)->push_back(
        {e->type, std::vector<CGPoint>(e->points, e->points + n)});
  });
  return out;
}

// The default tolerance absorbs float rounding in computed points. Callers pass 0 where the
// coordinates are exactly representable and must come back unchanged.
bool close_to(CGPoint p, float x, float y, float tolerance = 1e-4f) {
  return std::fabs(p.x - x) <= tolerance && std::fabs(p.y - y) <= tolerance;
}

}  // namespace

// In a y-up space, an arc from 0 to π/2 runs through the first quadrant counter-clockwise;
// clockwise, it takes the other three quadrants.
TEST_F(PathGeometry, ArcClockwiseMeansDecreasingAngle) {
  Path ccw(CGPathCreateMutable()), cw(CGPathCreateMutable());
  CGPathAddArc(ccw, nullptr, 0, 0, 10, 0, kPi / 2, false);
  CGPathAddArc(cw, nullptr, 0, 0, 10, 0, kPi / 2, true);
  // The short arc stays in the first quadrant, so its box does not go below zero. The long one
  // passes through (0, -10) and (-10, 0), so its box must reach -10 on both axes.
  CGRect a = CGPathGetBoundingBox(ccw), b = CGPathGetBoundingBox(cw);
  EXPECT_GE(a.origin.x, -1e-4f);
  EXPECT_GE(a.origin.y, -1e-4f);
  EXPECT_LE(b.origin.x, -10);
  EXPECT_LE(b.origin.y, -10);
  EXPECT_TRUE(close_to(CGPathGetCurrentPoint(ccw), 0, 10));
  EXPECT_TRUE(close_to(CGPathGetCurrentPoint(cw), 0, 10));
  // Both arcs end at the same point, so the end point alone cannot tell them apart. The number of
  // curves, one for each quarter turn, and the end of the first curve show the direction taken.
  auto quarter = elements_of(ccw), three_quarters = elements_of(cw);
  EXPECT_EQ(quarter.size(), 2u);                               // move, one curve
  EXPECT_EQ(three_quarters.size(), 4u);                        // move, three curves
  EXPECT_TRUE(close_to(three_quarters[1].points[2], 0, -10));  // through 3π/2 first
}

// An angle that is not a number, or infinite, names no point on the circle: such an arc adds
// nothing, and leaves the current point where it was.
TEST_F(PathGeometry, ArcsWithNonFiniteAnglesAddNothing) {
  const float nan = NAN, inf = INFINITY;
  const std::pair<float, float> angles[] = {{nan, 1}, {0, nan}, {inf, 1}, {0, -inf}, {nan, inf}};
  for (auto [start, end] : angles) {
    for (bool clockwise : {false, true}) {
      // Each pair of angles is tried on an empty path, which must stay empty, and on one holding a
      // single move to (3, 4), which must keep just that move. The second would reveal a stray
      // joining line to the arc.
      Path empty(CGPathCreateMutable()), started(CGPathCreateMutable());
      CGPathAddArc(empty, nullptr, 0, 0, 10, start, end, clockwise);
      EXPECT_TRUE(CGPathIsEmpty(empty)) << start << " to " << end;
      CGPathMoveToPoint(started, nullptr, 3, 4);
      CGPathAddArc(started, nullptr, 0, 0, 10, start, end, clockwise);
      EXPECT_EQ(elements_of(started).size(), 1u) << start << " to " << end;
      EXPECT_TRUE(close_to(CGPathGetCurrentPoint(started), 3, 4));
    }
  }
}

TEST_F(PathGeometry, ArcFromACurrentPointStartsWithALine) {
  Path path(CGPathCreateMutable());
  CGPathMoveToPoint(path, nullptr, 50, 50);
  CGPathAddArc(path, nullptr, 0, 0, 10, 0, kPi, false);
  auto e = elements_of(path);
  // Three elements are the least possible here: the move, the joining line and a curve. The check
  // stops the test before e[1] is read from a shorter list.
  ASSERT_GE(e.size(), 3u);
  EXPECT_EQ(e[1].type, kCGPathElementAddLineToPoint);
  EXPECT_TRUE(close_to(e[1].points[0], 10, 0));
  // The tolerance is wider because the end point is computed from a float value of π, scaled by
  // the radius.
  EXPECT_TRUE(close_to(CGPathGetCurrentPoint(path), -10, 0, 1e-3f));
}

// From (0, 0) towards (10, 0) and then towards (10, 10) with radius 5: the arc touches the
// first line at (5, 0) and the second at (10, 5).
TEST_F(PathGeometry, ArcToPointMeetsBothTangentsAtTheRightPoints) {
  Path path(CGPathCreateMutable());
  CGPathMoveToPoint(path, nullptr, 0, 0);
  CGPathAddArcToPoint(path, nullptr, 10, 0, 10, 10, 5);
  auto e = elements_of(path);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[1].type, kCGPathElementAddLineToPoint);
  EXPECT_TRUE(close_to(e[1].points[0], 5, 0));
  EXPECT_EQ(e[2].type, kCGPathElementAddCurveToPoint);
  EXPECT_TRUE(close_to(e[2].points[2], 10, 5));
  // The quarter circle around (5, 5) passes through its 45° point.
  float t = 0.5f;
  // The curve starts where the line ended, so p0 comes from the line element and the other three
  // points from the curve. At t = 0.5 the cubic's weights are 1/8, 3/8, 3/8 and 1/8.
  auto p0 = e[1].points[0], p1 = e[2].points[0], p2 = e[2].points[1], p3 = e[2].points[2];
  float u = 1 - t;
  float x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
  float y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
  // A cubic only approximates a circle, so the distance from the centre is allowed to miss 5 by
  // 0.01.
  EXPECT_NEAR(std::hypot(x - 5, y - 5), 5, 0.01);
}

// The points (0, 0), (5, 0) and (10, 0) lie on one line, so no circle of radius 3 can touch both
// legs at separate points. The result is a plain line that stops at the corner (5, 0), not at the
// second point (10, 0).
TEST_F(PathGeometry, ArcToPointOnAStraightLineIsALineToTheCorner) {
  Path path(CGPathCreateMutable());
  CGPathMoveToPoint(path, nullptr, 0, 0);
  CGPathAddArcToPoint(path, nullptr, 5, 0, 10, 0, 3);
  auto e = elements_of(path);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_TRUE(close_to(e[1].points[0], 5, 0));
}

TEST_F(PathGeometry, EllipseIsFourCurvesBoundedByItsRectangle) {
  Path path(CGPathCreateMutable());
  CGRect r = CGRectMake(10, 20, 40, 30);
  CGPathAddEllipseInRect(path, nullptr, r);
  auto e = elements_of(path);
  // One move, four curves and one close make six elements.
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[0].type, kCGPathElementMoveToPoint);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(e[i].type, kCGPathElementAddCurveToPoint);
  EXPECT_EQ(e[5].type, kCGPathElementCloseSubpath);
  // The box counts control points too, yet it still equals the rectangle, because the control
  // points of each quarter lie on the rectangle's sides.
  EXPECT_TRUE(same_rect(CGPathGetBoundingBox(path), r, 1e-4f));
}

TEST_F(PathGeometry, EveryPointCountsForTheBoundingBoxAndEmptyIsNull) {
  Path path(CGPathCreateMutable());
  EXPECT_TRUE(CGPathIsEmpty(path));
  EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(path)));
  CGPathMoveToPoint(path, nullptr, 0, 0);
  // The control points at y = 100 and y = -50 lie beyond where the curve itself goes. Counting
  // them gives a box from -50 with a height of 150; a tight box around the curve would be smaller.
  CGPathAddCurveToPoint(path, nullptr, 0, 100, 10, -50, 10, 0);
  EXPECT_FALSE(CGPathIsEmpty(path));
  EXPECT_TRUE(same_rect(CGPathGetBoundingBox(path), CGRectMake(0, -50, 10, 150)));
}

TEST_F(PathGeometry, TransformsApplyToEachPointAsAdded) {
  Path path(CGPathCreateMutable());
  CGAffineTransform shift = CGAffineTransformMakeTranslation(5, 5);
  CGPathMoveToPoint(path, nullptr, 10.5f, 20);
  EXPECT_TRUE(close_to(CGPathGetCurrentPoint(path), 10.5f, 20, 0));
  // The transform is applied once, as the point is stored: (10.5, 20) becomes (15.5, 25). The
  // point added earlier without a transform is not affected.
  CGPathMoveToPoint(path, &shift, 10.5f, 20);
  EXPECT_TRUE(close_to(CGPathGetCurrentPoint(path), 15.5f, 25, 0));
  Path added(CGPathCreateMutable());
  CGAffineTransform twice = CGAffineTransformMakeScale(2, 2);
  // The points of the source are already shifted, so the scale acts on (15.5, 25) and gives (31,
  // 50).
  CGPathAddPath(added, &twice, path);
  EXPECT_TRUE(close_to(CGPathGetCurrentPoint(added), 31, 50, 0));
}

TEST_F(PathGeometry, IsRectExactlyForOneClosedRectangle) {
  Path rect(CGPathCreateMutable());
  CGPathAddRect(rect, nullptr, CGRectMake(1, 2, 3, 4));
  CGRect found = CGRectZero;
  EXPECT_TRUE(CGPathIsRect(rect, &found));
  EXPECT_TRUE(same_rect(found, CGRectMake(1, 2, 3, 4)));

  Path by_lines(CGPathCreateMutable());
  // These corners go up the left side first, the other way round from CGPathAddRect, so the check
  // must not depend on the drawing direction. CGPathAddLines begins with a move, so no current
  // point is needed.
  CGPoint corners[] = {{0, 0}, {0, 5}, {7, 5}, {7, 0}};
  CGPathAddLines(by_lines, nullptr, corners, 4);
  EXPECT_FALSE(CGPathIsRect(by_lines, nullptr));  // not closed
  CGPathCloseSubpath(by_lines);
  EXPECT_TRUE(CGPathIsRect(by_lines, &found));
  EXPECT_TRUE(same_rect(found, CGRectMake(0, 0, 7, 5)));

  // Still a closed square in shape, but turned by 45° its sides no longer follow the axes, and no
  // CGRect could describe it.
  Path rotated(CGPathCreateMutable());
  CGAffineTransform turn = CGAffineTransformMakeRotation(kPi / 4);
  CGPathAddRect(rotated, &turn, CGRectMake(0, 0, 3, 3));
  EXPECT_FALSE(CGPathIsRect(rotated, nullptr));

  // Each of the two subpaths would pass alone; together they are not one rectangle.
  Path two(CGPathCreateMutable());
  CGRect rects[] = {CGRectMake(0, 0, 1, 1), CGRectMake(5, 5, 1, 1)};
  CGPathAddRects(two, nullptr, rects, 2);
  EXPECT_FALSE(CGPathIsRect(two, nullptr));

  Path curved(CGPathCreateMutable());
  CGPathAddEllipseInRect(curved, nullptr, CGRectMake(0, 0, 3, 3));
  EXPECT_FALSE(CGPathIsRect(curved, nullptr));
}

TEST_F(PathGeometry, EqualPathsHaveTheSameElementsAndPoints) {
  // Returns a new path whose reference belongs to the caller. Only the y of the final point
  // varies, so a and b are separate objects with equal content, and c differs from them in one
  // coordinate.
  auto make = [](float last) {
    CGMutablePathRef p = CGPathCreateMutable();
    CGPathMoveToPoint(p, nullptr, 0, 0);
    CGPathAddQuadCurveToPoint(p, nullptr, 5, 5, 10, last);
    return p;
  };
  Path a(make(0)), b(make(0)), c(make(1));
  EXPECT_TRUE(CGPathEqualToPath(a, b));
  EXPECT_TRUE(CFEqual(a, b));
  EXPECT_FALSE(CGPathEqualToPath(a, c));
  EXPECT_FALSE(CGPathEqualToPath(a, nullptr));
  // This path has the same start and end as a, but joins them with a line where a has a quadratic
  // curve, so comparing end points would not be enough.
  Path line(CGPathCreateMutable());
  CGPathMoveToPoint(line, nullptr, 0, 0);
  CGPathAddLineToPoint(line, nullptr, 10, 0);
  EXPECT_FALSE(CGPathEqualToPath(a, line));
}

TEST_F(PathGeometry, CopiesAreIndependentOfTheirSource) {
  Path source(CGPathCreateMutable());
  CGPathAddRect(source, nullptr, CGRectMake(0, 0, 1, 1));
  Ref_<CGPathRef> copy(CGPathCreateCopy(source));
  Path mutable_copy(CGPathCreateMutableCopy(source));
  CGPathAddRect(source, nullptr, CGRectMake(10, 10, 1, 1));
  // No move is needed first: after the rectangle's close, the current point is its starting
  // corner.
  CGPathAddLineToPoint(mutable_copy, nullptr, 3, 3);
  EXPECT_TRUE(CGPathIsRect(copy, nullptr));
  EXPECT_FALSE(CGPathEqualToPath(copy, source));
  // A rectangle is five elements: a move, three lines and a close. The mutable copy has one line
  // more, and the source has two rectangles, so neither change reached the other path.
  EXPECT_EQ(elements_of(mutable_copy).size(), 6u);
  EXPECT_EQ(elements_of(source).size(), 10u);
}

// A point is inside when filling the path paints it: a square contains its lower and left
// sides, not its upper and right ones (as its pixels do), however it is drawn round, and for
// both rules alike; nothing near the outline counts beyond that.
TEST_F(PathGeometry, ContainsPointIsWhatAFillPaints) {
  Path square(CGPathCreateMutable()), reversed(CGPathCreateMutable());
  CGPathAddRect(square, nullptr, CGRectMake(0, 0, 10, 10));
  // Going up the left side first runs clockwise in y-up space, while CGPathAddRect runs
  // counter-clockwise. The winding number changes sign between the two, and the answers must not.
  const CGPoint corners[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  CGPathAddLines(reversed, nullptr, corners, 4);
  CGPathCloseSubpath(reversed);
  struct Case {
    CGPoint p;
    bool inside;
  } cases[] = {
      {{5, 5}, true},      {{0, 0}, true},         {{5, 0}, true},       {{0, 5}, true},
      {{10, 5}, false},    {{5, 10}, false},       {{10, 10}, false},    {{10, 0}, false},
      {{9.999f, 5}, true}, {{10.0005f, 5}, false}, {{-0.01f, 5}, false}, {{5, 10.01f}, false},
  };
  // Twelve points, two directions and two fill rules give 48 checks, all against the same expected
  // value for a point.
  for (const auto& c : cases)
    for (CGPathRef path : {CGPathRef(square), CGPathRef(reversed)})
      for (bool eo_fill : {false, true})
        EXPECT_EQ(CGPathContainsPoint(path, nullptr, c.p, eo_fill), c.inside)
            << c.p.x << "," << c.p.y << (path == square ? " square" : " reversed")
            << (eo_fill ? " even-odd" : " non-zero");
  // The transform moves the point, not the path. Here (5, 5) becomes (25, 5) and falls outside,
  // while (-15, 5) becomes (5, 5) and falls inside.
  CGAffineTransform shift = CGAffineTransformMakeTranslation(20, 0);
  EXPECT_FALSE(CGPathContainsPoint(square, &shift, CGPointMake(5, 5), false));
  EXPECT_TRUE(CGPathContainsPoint(square, &shift, CGPointMake(-15, 5), false));
}

TEST_F(PathGeometry, EvenOddLeavesTheInnerOfTwoNestedSquaresOut) {
  Path nested(CGPathCreateMutable());
  CGPathAddRect(nested, nullptr, CGRectMake(0, 0, 30, 30));
  // Both squares run the same way, so the winding number at (15, 15) is 2: non-zero, hence filled
  // by the first rule, but even, hence left out by the second. At (5, 5) it is 1, which both rules
  // fill.
  CGPathAddRect(nested, nullptr, CGRectMake(10, 10, 10, 10));
  EXPECT_TRUE(CGPathContainsPoint(nested, nullptr, CGPointMake(15, 15), false));
  EXPECT_FALSE(CGPathContainsPoint(nested, nullptr, CGPointMake(15, 15), true));
  EXPECT_TRUE(CGPathContainsPoint(nested, nullptr, CGPointMake(5, 5), true));
}

TEST_F(PathGeometry, ContainsPointFollowsCurves) {
  Path circle(CGPathCreateMutable());
  CGPathAddEllipseInRect(circle, nullptr, CGRectMake(-10, -10, 20, 20));
  // The circle crosses the diagonal at about 7.07. The point (6.9, 6.9) is about 9.76 from the
  // centre, and (7.2, 7.2) about 10.18. Straight lines between the four quarter points would
  // wrongly leave the first one out.
  EXPECT_TRUE(CGPathContainsPoint(circle, nullptr, CGPointMake(6.9f, 6.9f), false));
  EXPECT_FALSE(CGPathContainsPoint(circle, nullptr, CGPointMake(7.2f, 7.2f), false));
}

// A subpath that encloses no area (a line drawn there and back, a lone point) contains no
// point, not even its own; one that goes on after a close starts again at the close's point;
// an open subpath is closed by a straight line, on which its left side lies.
TEST_F(PathGeometry, ContainsPointLeavesOutSubpathsWithoutArea) {
  Path path(CGPathCreateMutable());
  CGPathMoveToPoint(path, nullptr, 0, 5);  // there and back along y = 5
  CGPathAddLineToPoint(path, nullptr, 40, 5);
  CGPathAddLineToPoint(path, nullptr, 0, 5);
  CGPathMoveToPoint(path, nullptr, 20, 20);  // a lone point
  CGPathMoveToPoint(path, nullptr, 50, 0);   // a triangle left open
  CGPathAddLineToPoint(path, nullptr, 60, 0);
  // The path goes on without a close, so the left side from (50, 10) down to (50, 0) exists only
  // as the implied closing line. That makes (50, 5) inside, while (55, 5), on the sloping right
  // side, is outside.
  CGPathAddLineToPoint(path, nullptr, 50, 10);
  CGPathMoveToPoint(path, nullptr, 70, 0);  // a square, then a second one from its corner
  CGPathAddLineToPoint(path, nullptr, 80, 0);
  CGPathAddLineToPoint(path, nullptr, 80, 10);
  CGPathAddLineToPoint(path, nullptr, 70, 10);
  CGPathCloseSubpath(path);
  // The close put the current point back at (70, 0), so this line opens a second square spanning x
  // from 60 to 70 and y from -10 to 0. It contains (65, -5), but not (65, 5) or (75, -5).
  CGPathAddLineToPoint(path, nullptr, 60, 0);
  CGPathAddLineToPoint(path, nullptr, 60, -10);
  CGPathAddLineToPoint(path, nullptr, 70, -10);
  struct Case {
    CGPoint p;
    bool inside;
  } cases[] = {{{20, 5}, false}, {{20, 5.5f}, false}, {{20, 20}, false}, {{52, 2}, true},
               {{50, 5}, true},  {{55, 5}, false},    {{58, 8}, false},  {{75, 5}, true},
               {{65, -5}, true}, {{65, 5}, false},    {{75, -5}, false}};
  for (const auto& c : cases)
    EXPECT_EQ(CGPathContainsPoint(path, nullptr, c.p, false), c.inside) << c.p.x << "," << c.p.y;
}

TEST_F(PathGeometry, LinesNeedACurrentPoint) {
  Path path(CGPathCreateMutable());
  // With no current point there is nowhere to draw from, so the line is dropped and does not turn
  // into a move.
  CGPathAddLineToPoint(path, nullptr, 5, 5);
  EXPECT_TRUE(CGPathIsEmpty(path));
  CGPathMoveToPoint(path, nullptr, 1, 1);
  CGPathAddLineToPoint(path, nullptr, 5, 1);
  CGPathCloseSubpath(path);
  // Closing returns the current point to the start of the subpath, (1, 1), not to the end of the
  // last line.
  EXPECT_TRUE(close_to(CGPathGetCurrentPoint(path), 1, 1, 0));
}

TEST_F(PathGeometry, ReferenceCountsAndNullArguments) {
  CGMutablePathRef path = CGPathCreateMutable();
  EXPECT_EQ(CFGetTypeID(path), CGPathGetTypeID());
  CGPathRetain(path);
  // Creation gives one reference and the retain adds a second, so two releases are needed before
  // the live count drops to zero.
  EXPECT_EQ(CFGetRetainCount(path), 2);
  CGPathRelease(path);
  CGPathRelease(path);
  EXPECT_EQ(qvr::support::live_count("CGPath"), 0);
  // From here on null stands in for a path. Changes and releases do nothing, and queries answer as
  // for an empty path.
  CGPathMoveToPoint(nullptr, nullptr, 1, 1);
  CGPathRelease(nullptr);
  EXPECT_TRUE(CGPathIsEmpty(nullptr));
  EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(nullptr)));
  EXPECT_EQ(CGPathCreateCopy(nullptr), nullptr);
  EXPECT_FALSE(CGPathContainsPoint(nullptr, nullptr, CGPointZero, false));
}
