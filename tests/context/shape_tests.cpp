// The QuickDraw-style shapes of CGContextQVR: the Quartz calls each one makes (the journal) and
// the shapes they paint.
#include <cmath>
#include <limits>

#include "plugin_test.h"

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using ShapeTest = PluginTest;

std::vector<Value> numbers(std::initializer_list<double> values) {
  std::vector<Value> args;
  for (double v : values) args.push_back(number(v));
  return args;
}

// Arguments in the order the arc methods take them: four numbers for the bounds, then two integers
// in degrees. Angles start at twelve o'clock and grow clockwise; a negative extent runs the other
// way.
std::vector<Value> arc(double x, double y, double w, double h, int start, int extent) {
  std::vector<Value> args = numbers({x, y, w, h});
  args.push_back(integer(start));
  args.push_back(integer(extent));
  return args;
}

// The calls made on contexts: what draws, in order with its arguments. How a shape reads its
// rectangle (CGRectGetMinX and the like, in any order) is left out.
std::vector<std::string> context_calls() {
  return support::journal_lines_starting("CGContext");
}

// Gives x, y, width and height, so the right edge is the first value plus the third.
std::vector<double> box(PluginTest& t, const ObjectRef& context) {
  ObjectRef r = t.call(context, "GetPathBoundingBox").as_object();
  return {t.runtime.get_property(r, "X").as_double(), t.runtime.get_property(r, "Y").as_double(),
          t.runtime.get_property(r, "Width").as_double(),
          t.runtime.get_property(r, "Height").as_double()};
}

// In the order A, B, C, D, TX, TY, so an untouched matrix reads {1, 0, 0, 1, 0, 0}.
std::vector<double> matrix_of_ctm(PluginTest& t, const ObjectRef& context) {
  ObjectRef m = t.call(context, "GetCTM").as_object();
  std::vector<double> values;
  for (const char* name : {"A", "B", "C", "D", "TX", "TY"})
    values.push_back(t.runtime.get_property(m, name).as_double());
  return values;
}

void expect_near(const std::vector<double>& actual, const std::vector<double>& expected,
                 double tolerance) {
  // Checked first because the loop indexes both lists by the actual size. An ASSERT leaves only
  // this helper; the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "value " << i;
}

}  // namespace

// ---- The calls -------------------------------------------------------------------------------

TEST_F(ShapeTest, PaintArcFillsAWedgeFromTheCentre) {
  Bitmap b = bitmap(100, 50);
  journal_on();
  // The bounds give the centre (50, 25) and the radii 50 and 25, which become the matrix under
  // which a unit circle is drawn. Start 0 and extent 90 turn into the Quartz angles 90 - 90 = 0
  // and 90 - 0 = 90 degrees. The move to the centre comes first so that the arc joins it with a
  // line. The path outlives the restored graphics state, so closing and filling happen without the
  // scaling.
  call(b.context, "paintArc", arc(0, 0, 100, 50, 0, 90));
  EXPECT_THAT(
      context_calls(),
      ElementsAre("CGContextBeginPath(ctx1)", "CGContextMoveToPoint(ctx1, 50, 25)",
                  "CGContextSaveGState(ctx1)", "CGContextConcatCTM(ctx1, [50, 0, 0, 25, 50, 25])",
                  "CGContextAddArc(ctx1, 0, 0, 1, 0, 1.5707964, 0)", "CGContextRestoreGState(ctx1)",
                  "CGContextClosePath(ctx1)", "CGContextFillPath(ctx1)"));
  // Clockwise from twelve o'clock over 90 degrees: the quarter between three and twelve.
  EXPECT_EQ(b.at(75, 37).a, 255);
  // Near the top of the arc but still inside: about 0.05 of the radius across and 0.9 up.
  EXPECT_EQ(b.at(52, 47).a, 255);
  EXPECT_EQ(b.at(25, 37).a, 0);
  EXPECT_EQ(b.at(75, 12).a, 0);
  EXPECT_EQ(b.at(98, 48).a, 0) << "outside the ellipse";
}

TEST_F(ShapeTest, ArcAnglesGoFromTheSmallerToTheLargerCounterClockwise) {
  struct Case {
    int start, extent;
    const char* line;
  };
  // The Quartz angles are 90 - (start + extent) and 90 - start, the smaller one first. 0 over -90
  // gives 90 to 180 degrees, 45 over 90 gives -45 to 45, and 270 over 360 gives -540 to -180:
  // angles are not brought back into one turn. The last argument stays 0, counter-clockwise,
  // whatever the sign of the extent.
  for (Case c : {Case{0, -90, "CGContextAddArc(ctx1, 0, 0, 1, 1.5707964, 3.1415927, 0)"},
                 Case{45, 90, "CGContextAddArc(ctx1, 0, 0, 1, -0.7853982, 0.7853982, 0)"},
                 Case{0, 0, "CGContextAddArc(ctx1, 0, 0, 1, 1.5707964, 1.5707964, 0)"},
                 Case{270, 360, "CGContextAddArc(ctx1, 0, 0, 1, -9.424778, -3.1415927, 0)"}}) {
    Bitmap b = bitmap(10, 10);
    journal_on();
    call(b.context, "frameArc", arc(0, 0, 10, 10, c.start, c.extent));
    EXPECT_THAT(lines_of("CGContextAddArc"), ElementsAre(c.line))
        << c.start << " over " << c.extent;
    EXPECT_THAT(lines_of("CGContextStrokePath"), ElementsAre("CGContextStrokePath(ctx1)"));
  }
}

TEST_F(ShapeTest, AZeroArcAngleFillsNothing) {
  Bitmap b = bitmap(40, 40);
  call(b.context, "paintArc", arc(0, 0, 40, 40, 30, 0));
  // The wedge shrinks to a line from the centre and back, which has no area. An extent of 0 must
  // not be taken for a full turn.
  EXPECT_EQ(b.painted(), 0);
}

TEST_F(ShapeTest, OvalsStartANewPathOfOneFullTurn) {
  Bitmap b = bitmap(100, 60);
  // A line reaching almost across the bitmap. Were it still in the path, the bounding box at the
  // end would start at 0 rather than at 10.
  call(b.context, "MoveToPoint", numbers({0, 0}));
  call(b.context, "AddLineToPoint", numbers({99, 59}));
  journal_on();
  call(b.context, "addOvalToPath", numbers({10, 10, 80, 40}));
  EXPECT_THAT(
      context_calls(),
      ElementsAre("CGContextSaveGState(ctx1)", "CGContextConcatCTM(ctx1, [40, 0, 0, 20, 50, 30])",
                  "CGContextBeginPath(ctx1)", "CGContextAddArc(ctx1, 0, 0, 1, 0, 6.2831855, 1)",
                  "CGContextRestoreGState(ctx1)"));
  // The tolerance allows for curves and single-precision arithmetic.
  expect_near(box(*this, b.context), {10, 10, 80, 40}, 1e-3);
}

TEST_F(ShapeTest, ArcsAndRoundedRectanglesAppendToThePath) {
  for (const char* shape : {"addArcToPath", "addRoundedRectToPath"}) {
    Bitmap b = bitmap(100, 100);
    // A short line near the corner, away from the shape: the box can start at 5 only if the line
    // is still in the path, and reach 20 + 40 = 60 only if the shape was added.
    call(b.context, "MoveToPoint", numbers({5, 5}));
    call(b.context, "AddLineToPoint", numbers({6, 5}));
    // The two shapes take different last arguments: integer angles for the arc, corner radii for
    // the rectangle.
    if (std::string(shape) == "addArcToPath")
      call(b.context, shape, arc(20, 20, 40, 40, 0, 90));
    else
      call(b.context, shape, numbers({20, 20, 40, 40, 5, 5}));
    std::vector<double> bounds = box(*this, b.context);
    EXPECT_EQ(bounds[0], 5) << shape << " kept the line before it";
    EXPECT_EQ(bounds[1], 5) << shape;
    EXPECT_NEAR(bounds[0] + bounds[2], 60, 1e-3) << shape << " reaches the right of its bounds";
  }
}

TEST_F(ShapeTest, ARoundedRectangleWithoutCornersIsThePlainRectangle) {
  // Negative zero equals zero in a comparison, so it must lead to the plain rectangle as well.
  for (double zero_side : {0.0, -0.0}) {
    // One zero side is enough, whichever it is; the other stays at 4.
    for (bool width_is_zero : {true, false}) {
      Bitmap b = bitmap(40, 40);
      journal_on();
      call(b.context, "fillRoundedRect",
           numbers(
               {1, 2, 30, 20, width_is_zero ? zero_side : 4.0, width_is_zero ? 4.0 : zero_side}));
      EXPECT_THAT(context_calls(),
                  ElementsAre("CGContextBeginPath(ctx1)", "CGContextAddRect(ctx1, {1, 2, 30, 20})",
                              "CGContextFillPath(ctx1)"));
      EXPECT_EQ(b.at(1, 2).a, 255) << "square corners";
      // The last pixel of the rectangle, 1 + 30 - 1 across and 2 + 20 - 1 up, which rounding would
      // have cut away.
      EXPECT_EQ(b.at(30, 21).a, 255);
    }
  }
}

TEST_F(ShapeTest, ARoundedRectangleIsDrawnInItsCornerRadiiSpace) {
  Bitmap b = bitmap(60, 40);
  journal_on();
  // Scaled by the radii, the 40 by 30 rectangle measures 8 by 6 and each corner has radius 1. The
  // path starts halfway up the right edge at (8, 3); each arc names a corner and then the middle
  // of the next edge, going round by the top. The state is restored before the fill, so the
  // caller's matrix is back in force by then.
  call(b.context, "fillRoundedRect", numbers({10, 20, 40, 30, 5, 5}));
  EXPECT_THAT(
      context_calls(),
      ElementsAre("CGContextBeginPath(ctx1)", "CGContextSaveGState(ctx1)",
                  "CGContextTranslateCTM(ctx1, 10, 20)", "CGContextScaleCTM(ctx1, 5, 5)",
                  "CGContextMoveToPoint(ctx1, 8, 3)", "CGContextAddArcToPoint(ctx1, 8, 6, 4, 6, 1)",
                  "CGContextAddArcToPoint(ctx1, 0, 6, 0, 3, 1)",
                  "CGContextAddArcToPoint(ctx1, 0, 0, 4, 0, 1)",
                  "CGContextAddArcToPoint(ctx1, 8, 0, 8, 3, 1)", "CGContextClosePath(ctx1)",
                  "CGContextRestoreGState(ctx1)", "CGContextFillPath(ctx1)"));
}

TEST_F(ShapeTest, ANaNCornerTakesTheRoundedPath) {
  Bitmap b = bitmap(40, 40);
  journal_on();
  // NaN is not equal to zero, so a test for a zero side lets it through to the rounded branch.
  call(b.context, "addRoundedRectToPath",
       numbers({1, 2, 30, 20, std::numeric_limits<double>::quiet_NaN(), 4}));
  EXPECT_THAT(lines_of("CGContextAddRect"), IsEmpty());
  EXPECT_THAT(lines_of("CGContextSaveGState"), ElementsAre("CGContextSaveGState(ctx1)"));
}

TEST_F(ShapeTest, ANegativeWidthDrawsOverTheStandardizedRectangle) {
  Bitmap b = bitmap(80, 60);
  call(b.context, "SetLineWidth", {number(2)});
  journal_on();
  // x 60 with width -40 covers 20 to 60, so the translation starts at 20. Passing the width on as
  // it is would give -8 corner widths instead of 8.
  call(b.context, "strokeRoundedRect", numbers({60, 10, -40, 30, 5, 5}));
  EXPECT_THAT(lines_of("CGContextTranslateCTM"),
              ElementsAre("CGContextTranslateCTM(ctx1, 20, 10)"));
  // 40 wide in corners of 5: the path starts 8 corner widths along.
  EXPECT_THAT(lines_of("CGContextMoveToPoint"), ElementsAre("CGContextMoveToPoint(ctx1, 8, 3)"));
  // The line is 2 wide and centred on y = 10, so it covers 9 to 11 and fills this pixel row
  // completely.
  EXPECT_EQ(b.at(40, 10).a, 255) << "the bottom edge of x 20 to 60";
  EXPECT_EQ(b.at(65, 10).a, 0);
  EXPECT_EQ(b.at(40, 25).a, 0) << "only the outline is stroked";
}

TEST_F(ShapeTest, RectanglesPassTheirBoundsAsGiven) {
  Bitmap b = bitmap(8, 8);
  journal_on();
  // Plain rectangles go to Quartz in one call each, without a path of their own, so a path the
  // caller is building stays as it is.
  call(b.context, "frameRect", numbers({1, 2, 3, 4}));
  call(b.context, "paintRect", numbers({2, 2, 2, 3}));
  EXPECT_THAT(context_calls(), ElementsAre("CGContextStrokeRect(ctx1, {1, 2, 3, 4})",
                                           "CGContextFillRect(ctx1, {2, 2, 2, 3})"));
  EXPECT_EQ(b.at(2, 3), (Rgba{0, 0, 0, 255}));
}

TEST_F(ShapeTest, WithoutAContextNoShapeCallsQuartz) {
  // An instance made this way holds no context. The loops below group the methods by the arguments
  // they take, so a new shape belongs in the loop that matches its signature.
  ObjectRef empty = runtime.new_instance("CGContextQVR");
  journal_on();
  for (const char* shape : {"addArcToPath", "frameArc", "paintArc"})
    call(empty, shape, arc(0, 0, 10, 10, 0, 90));
  for (const char* shape : {"addOvalToPath", "frameOval", "paintOval", "frameRect", "paintRect"})
    call(empty, shape, numbers({0, 0, 10, 10}));
  for (const char* shape : {"addRoundedRectToPath", "fillRoundedRect", "strokeRoundedRect"})
    call(empty, shape, numbers({0, 0, 10, 10, 2, 2}));
  EXPECT_THAT(quartz_calls(), IsEmpty());
}

// ---- The pixels ------------------------------------------------------------------------------

TEST_F(ShapeTest, AStrokedOvalHasTheCallersLineWidth) {
  Bitmap b = bitmap(100, 60);
  call(b.context, "SetLineWidth", {number(2)});
  call(b.context, "frameOval", numbers({10, 10, 80, 40}));
  EXPECT_EQ(b.at(50, 49).a, 255) << "the top of the ellipse";
  EXPECT_EQ(b.at(50, 10).a, 255) << "its bottom";
  EXPECT_EQ(b.at(10, 30).a, 255) << "its left end";
  // The outline's top band covers y 49 to 51. Stroked under the ellipse's matrix, which scales by
  // 40 and 20, the line would be far thicker and cover this pixel too.
  EXPECT_EQ(b.at(50, 46).a, 0) << "a line 2 wide, not one scaled by the ellipse";
  EXPECT_EQ(b.at(50, 30).a, 0) << "only the outline";
  // The identity shows that the scaling used for the ellipse was undone.
  EXPECT_EQ(matrix_of_ctm(*this, b.context), (std::vector<double>{1, 0, 0, 1, 0, 0}));
}

TEST_F(ShapeTest, APaintedOvalFillsTheInscribedEllipse) {
  Bitmap b = bitmap(100, 60);
  call(b.context, "paintOval", numbers({10, 10, 80, 40}));
  EXPECT_EQ(b.at(50, 30).a, 255);
  // Close to the left end but inside: 37.5 of the 40 units from the centre.
  EXPECT_EQ(b.at(12, 30).a, 255);
  EXPECT_EQ(b.at(50, 48).a, 255);
  EXPECT_EQ(b.at(12, 12).a, 0) << "a corner of the bounds";
  EXPECT_EQ(b.at(50, 52).a, 0);
  // Filling uses the path up, so nothing of the oval leaks into what the caller draws next.
  EXPECT_TRUE(call(b.context, "IsPathEmpty").as_boolean());
}

TEST_F(ShapeTest, CornerSizesAreRadiiNotDiameters) {
  // Corners of radius 20 across and 10 up: the point (10.5, 5.5) lies inside the corner ellipse
  // about (20, 10), (2.5, 2.5) outside it; a corner oval of those diameters would cover both.
  Bitmap b = bitmap(100, 60);
  call(b.context, "fillRoundedRect", numbers({0, 0, 100, 60, 20, 10}));
  EXPECT_EQ(b.at(10, 5).a, 255);
  // From (20, 10) the pixel's centre is 17.5 of 20 across and 7.5 of 10 down; the squares add up
  // to about 1.33, which is outside. With radii of 10 and 5 about (10, 5) the sum would be about
  // 0.81 and the pixel painted.
  EXPECT_EQ(b.at(2, 2).a, 0);
  EXPECT_EQ(b.at(97, 57).a, 0) << "the opposite corner";
  EXPECT_EQ(b.at(50, 0).a, 255) << "straight edges between the corners";
  EXPECT_EQ(b.at(0, 30).a, 255);
  EXPECT_EQ(matrix_of_ctm(*this, b.context), (std::vector<double>{1, 0, 0, 1, 0, 0}))
      << "the graphics state is left as it was";
}
