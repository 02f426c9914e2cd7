// CGPathQVR and CGMutablePathQVR through the host: paths built, queried, compared, copied and
// given back, as host code sees them and as Quartz receives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "plugin_test.h"

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// Builds paths through host method calls and checks them by their boxes, current points, answers,
// journal lines and live counts, set against values worked out on the test's side. Fixture helpers
// turn host results back into plain numbers, and a few tests call the registered C function
// directly to pass slots such as 0x100. The parameterised tests run the same operations through a
// table of transforms and predict the outcome with the affine formula. A constructed path does not
// own its Quartz object, so tests that are not about ownership set Release straight after
// construction; without that the Quartz path would outlive its host object.
class PathTest : public PluginTest {
 protected:
  Box bounding_box(const ObjectRef& path) { return box_of(call(path, "BoundingBox")); }
  CGPoint current_point(const ObjectRef& path) { return point_of(call(path, "CurrentPoint")); }
  // The C function registered for a member, to call with host slots the runtime never makes.
  template <typename Function>
  Function registered(const char* class_name, const char* method) {
    // The cast is unchecked: the Function type named by the caller has to agree with the
    // registered C function in its parameters, their order and the return type. The first method
    // registered under the name is taken.
    return reinterpret_cast<Function>(
        runtime.get_class(class_name).methods_named(method).at(0)->function);
  }
};

TEST_F(PathTest, ANewMutablePathHoldsAnEmptyPathItDoesNotOwn) {
  // The count is compared with a baseline, not with a fixed number, so paths that already exist in
  // the process do not matter.
  long paths = support::live_count("CGPath");
  ObjectRef path = new_mutable_path();
  EXPECT_FALSE(release_of(path));
  EXPECT_NE(handle_of(path), nullptr);
  EXPECT_EQ(support::live_count("CGPath"), paths + 1);
  EXPECT_EQ(call(path, "IsEmpty"), Value::boolean(true));
  // The Handle keeps the old address after this call. That does no harm because Release is false,
  // so destroying the object leaves the address alone.
  CGPathRelease(handle_of(path));  // nobody else would
}

// ---- Transforms: each piece goes through its transform, nil being the identity -------------

struct TransformCase {
  // Also the source of the test's name, once the characters that are neither letters nor digits
  // have become underscores. Two cases must stay different after that change, since GoogleTest
  // refuses duplicate names.
  const char* name;
  // Coefficients of x' = a x + c y + tx and y' = b x + d y + ty. They stay zero in the nil case,
  // where neither carried nor transform_value reads them.
  double a, b, c, d, tx, ty;
  bool nil;  // pass nil instead of the transform
};

// (10.5, 20) through each transform; b and c apart, so that a swap shows.
const TransformCase kTransforms[] = {
    {"nil is the identity", 0, 0, 0, 0, 0, 0, true},
    {"translation", 1, 0, 0, 1, 5, 5, false},
    {"scale and translation", 2, 0, 0, 3, 1, -1, false},
    {"quarter turn", 0, 1, -1, 0, 0, 0, false},
    {"shear", 1, 0.5, 0, 1, 0, 0, false},
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of the raw bytes of the struct.
void PrintTo(const TransformCase& t, std::ostream* os) {
  *os << t.name;
}

CGPoint carried(const TransformCase& t, double x, double y) {
  if (t.nil) return {CGFloat(x), CGFloat(y)};
  // The sums are made in double and narrowed once at the end. For (10.5, 20) the shear gives x =
  // 10.5 and y = 0.5 * 10.5 + 20 = 25.25; with b and c exchanged it would give (20.5, 20).
  return {CGFloat(t.a * x + t.c * y + t.tx), CGFloat(t.b * x + t.d * y + t.ty)};
}

// Both helpers read the same parameter, so the transform handed to the plug-in and the geometry
// expected of it cannot drift apart.
class PathTransformTest : public PathTest, public ::testing::WithParamInterface<TransformCase> {
 protected:
  Value transform_value() {
    const TransformCase& t = GetParam();
    // An empty Value is the host's nil, so the first case tests the fallback for a missing
    // transform and not an explicit identity matrix.
    return t.nil ? Value() : Value(transform(t.a, t.b, t.c, t.d, t.tx, t.ty));
  }
  // The box of a set of points once carried.
  Box carried_box(std::initializer_list<std::pair<double, double>> points) {
    // The limits start inverted, so the first point sets all four; the list must not be empty. The
    // points are carried before they are compared because a turn changes which corner is extreme.
    // For corners (1, 2) to (4, 6) the quarter turn gives x' = -y and y' = x, hence the box {-6,
    // 1, 4, 3}.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (auto [x, y] : points) {
      CGPoint p = carried(GetParam(), x, y);
      x0 = std::min(x0, double(p.x)), y0 = std::min(y0, double(p.y));
      x1 = std::max(x1, double(p.x)), y1 = std::max(y1, double(p.y));
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

TEST_P(PathTransformTest, MoveToPointCarriesThePoint) {
  ObjectRef path = new_mutable_path();
  runtime.set_property(path, "Release", Value::boolean(true));
  call(path, "MoveToPoint", {transform_value(), number(10.5), number(20)});
  // Exact comparison is possible because these results have no rounding: scale and translation,
  // for instance, gives 2 * 10.5 + 1 = 22 and 3 * 20 - 1 = 59.
  CGPoint expected = carried(GetParam(), 10.5, 20);
  CGPoint moved = current_point(path);
  EXPECT_EQ(moved.x, expected.x);
  EXPECT_EQ(moved.y, expected.y);
}

TEST_P(PathTransformTest, LinesAndCurvesCarryEveryPointControlPointsIncluded) {
  ObjectRef path = new_mutable_path();
  runtime.set_property(path, "Release", Value::boolean(true));
  call(path, "MoveToPoint", {transform_value(), number(0), number(0)});
  call(path, "AddLineToPoint", {transform_value(), number(4), number(1)});
  // Control points come before the end point: (6, 9) bends the curve and (8, 2) ends it. The cubic
  // below has two control points, (-3, 5) and (12, -4), and ends at (10, 3).
  call(path, "AddQuadCurveToPoint",
       {transform_value(), number(6), number(9), number(8), number(2)});
  call(path, "AddCurveToPoint",
       {transform_value(), number(-3), number(5), number(12), number(-4), number(10), number(3)});
  // The box counts control points, not just the curve itself. The last end point (10, 3) is
  // missing from the list because none of the transforms in the table makes it an extreme. It does
  // lie outside the hull of the listed points, so a transform added to the table may need it here.
  EXPECT_EQ(bounding_box(path), carried_box({{0, 0}, {4, 1}, {6, 9}, {8, 2}, {-3, 5}, {12, -4}}));
  // The current point depends on the last pair of arguments alone, so it shows a mix-up of end and
  // control points that would leave the box unchanged.
  CGPoint end = carried(GetParam(), 10, 3);
  EXPECT_EQ(current_point(path).x, end.x);
  EXPECT_EQ(current_point(path).y, end.y);
}

TEST_P(PathTransformTest, RectanglesAndEllipsesAreCarriedCornerByCorner) {
  ObjectRef path = new_mutable_path();
  runtime.set_property(path, "Release", Value::boolean(true));
  call(path, "AddRect", {transform_value(), Value(rect(1, 2, 3, 4))});
  // Under the shear the rectangle becomes a parallelogram whose y runs from 0.5 * 1 + 2 = 2.5 to
  // 0.5 * 4 + 6 = 8. Carrying just two opposite corners would not be enough for every transform.
  EXPECT_EQ(bounding_box(path), carried_box({{1, 2}, {4, 2}, {4, 6}, {1, 6}}));

  ObjectRef ellipse = new_mutable_path();
  runtime.set_property(ellipse, "Release", Value::boolean(true));
  call(ellipse, "AddEllipseInRect", {transform_value(), Value(rect(-2, 0, 4, 6))});
  // Four cubic curves through the midpoints of the rectangle's edges, with their control
  // points on those edges: the box holds the carried midpoints and lies within the box of the
  // carried corners.
  Box box = bounding_box(ellipse);
  Box inner = carried_box({{0, 0}, {2, 3}, {0, 6}, {-2, 3}});
  Box outer = carried_box({{-2, 0}, {2, 0}, {2, 6}, {-2, 6}});
  // Under the shear the midpoints span y from 0 to 6 and the corners from -1 to 7, so the control
  // points may put the box's edges anywhere between. The slack absorbs float rounding in those
  // comparisons.
  const double slack = 1e-5;
  EXPECT_LE(box.x, inner.x + slack);
  EXPECT_LE(box.y, inner.y + slack);
  EXPECT_GE(box.x + box.width, inner.x + inner.width - slack);
  EXPECT_GE(box.y + box.height, inner.y + inner.height - slack);
  EXPECT_GE(box.x, outer.x - slack);
  EXPECT_GE(box.y, outer.y - slack);
  EXPECT_LE(box.x + box.width, outer.x + outer.width + slack);
  EXPECT_LE(box.y + box.height, outer.y + outer.height + slack);
}

TEST_P(PathTransformTest, AddPathCarriesTheOtherPathAndLeavesItAlone) {
  ObjectRef source = new_mutable_path();
  runtime.set_property(source, "Release", Value::boolean(true));
  call(source, "AddRect", {Value(), Value(rect(1, 2, 3, 4))});
  ObjectRef path = new_mutable_path();
  runtime.set_property(path, "Release", Value::boolean(true));
  // The transform applies to the path being added. The receiver is empty, so its box afterwards is
  // that of the carried rectangle alone.
  call(path, "AddPath", {transform_value(), Value(source)});
  EXPECT_EQ(bounding_box(path), carried_box({{1, 2}, {4, 2}, {4, 6}, {1, 6}}));
  EXPECT_EQ(bounding_box(source), (Box{1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(Transforms, PathTransformTest, ::testing::ValuesIn(kTransforms),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           // GoogleTest allows only letters, digits and underscores in such names,
                           // so "quarter turn" becomes quarter_turn. The cast in the loop matters
                           // because isalnum is undefined for negative char values.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(PathTest, QuartzAlwaysGetsATransformAndTheNarrowedDoubles) {
  ObjectRef path = new_mutable_path();
  runtime.set_property(path, "Release", Value::boolean(true));
  // The journal starts after the set-up, so the lines compared below come from the calls under
  // test.
  journal_on();
  call(path, "MoveToPoint", {Value(), number(0.1), number(20)});
  // 0.1 reaches Quartz as the nearest float, and comes back widened exactly.
  EXPECT_EQ(runtime.get_property(call(path, "CurrentPoint").as_object(), "X").as_double(),
            double(0.1f));
  call(path, "AddLineToPoint", {Value(translation(5, 5)), number(1), number(2)});
  // The nil argument arrives as a written-out identity matrix, not as a null pointer. The
  // translation in the next check shows that a given transform is passed on unchanged, with tx and
  // ty in the last two places.
  EXPECT_THAT(lines_of("CGPathMoveToPoint"),
              ElementsAre("CGPathMoveToPoint(path1, [1, 0, 0, 1, 0, 0], 0.1, 20)"));
  EXPECT_THAT(lines_of("CGPathAddLineToPoint"),
              ElementsAre("CGPathAddLineToPoint(path1, [1, 0, 0, 1, 5, 5], 1, 2)"));
}

// ---- Arcs ---------------------------------------------------------------------------------

TEST_F(PathTest, ClockwiseChoosesWhichWayTheArcGoesRoundAndCountsByItsLowestByte) {
  struct Case {
    int clockwise_slot;
    Box box;
  };
  // From 0 to a quarter turn around (0, 0) with radius 10: anticlockwise is the short way,
  // clockwise the three quarters through (0, -10) and (-10, 0). A slot of 0x100 has a zero
  // lowest byte: false.
  const Case cases[] = {{0, {0, 0, 10, 10}}, {1, {-10, -10, 20, 20}}, {0x100, {0, 0, 10, 10}}};
  using AddArc = void (*)(void*, void*, double, double, double, double, double, int);
  // The direct call lets the int parameter hold 0x100. A plug-in testing the whole int would take
  // that for true and go clockwise.
  auto add_arc = registered<AddArc>("CGMutablePathQVR", "AddArc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clockwise_slot);
    ObjectRef path = new_mutable_path();
    runtime.set_property(path, "Release", Value::boolean(true));
    add_arc(path.get(), nullptr, 0, 0, 10, 0, M_PI / 2, c.clockwise_slot);
    Box box = bounding_box(path);
    EXPECT_NEAR(box.x, c.box.x, 1e-4);
    EXPECT_NEAR(box.y, c.box.y, 1e-4);
    EXPECT_NEAR(box.width, c.box.width, 1e-4);
    EXPECT_NEAR(box.height, c.box.height, 1e-4);
    // Both ways round end at (10 cos(pi / 2), 10 sin(pi / 2)) = (0, 10), so the end point cannot
    // tell the directions apart; the box above does that.
    EXPECT_NEAR(current_point(path).x, 0, 1e-5);
    EXPECT_NEAR(current_point(path).y, 10, 1e-5);
  }
}

TEST_F(PathTest, AddArcAndAddArcToPointTakeTheirArgumentsInDeclaredOrder) {
  ObjectRef path = new_mutable_path();
  runtime.set_property(path, "Release", Value::boolean(true));
  // Centre (20, 30), radius 5, from angle 0 to pi: ends at (15, 30).
  call(path, "AddArc",
       {Value(translation(100, 0)), number(20), number(30), number(5), number(0), number(M_PI),
        Value::boolean(false)});
  // Centre 20 less radius 5 gives x = 15, and the translation adds 100. The centre, radius and
  // angles differ enough that exchanging two of them would move this point.
  EXPECT_NEAR(current_point(path).x, 115, 1e-4);
  EXPECT_NEAR(current_point(path).y, 30, 1e-4);

  // From (0, 0) towards (10, 0), turning towards (10, 10) with radius 4: the arc ends at the
  // second tangent point (10, 4).
  ObjectRef corner = new_mutable_path();
  runtime.set_property(corner, "Release", Value::boolean(true));
  // Both calls pass the same translation, so the whole corner moves together: start (100, 0),
  // corner (110, 0), direction point (110, 10). At a right angle each tangent point lies one
  // radius from the corner, at (106, 0) and (110, 4).
  call(corner, "MoveToPoint", {Value(translation(100, 0)), number(0), number(0)});
  call(corner, "AddArcToPoint",
       {Value(translation(100, 0)), number(10), number(0), number(10), number(10), number(4)});
  EXPECT_NEAR(current_point(corner).x, 110, 1e-4);
  EXPECT_NEAR(current_point(corner).y, 4, 1e-4);
}

// A sweep of more than a full turn in the arc's own direction draws the whole circle and ends
// at the end angle's point.
TEST_F(PathTest, AnArcOfMoreThanATurnDrawsTheCircleAndEndsAtTheEndAngle) {
  struct Case {
    const char* label;
    double start, end;
    bool clockwise;
    double end_x, end_y;
  };
  // The end points follow from removing whole turns: 7 pi is three turns and pi, so (-10, 0), and
  // -3.5 pi plus two turns is pi / 2, so (0, 10).
  const Case cases[] = {
      {"0 to 7 pi anticlockwise", 0, 7 * M_PI, false, -10, 0},
      {"0 to -7 pi clockwise", 0, -7 * M_PI, true, -10, 0},
      {"0 to 4 pi anticlockwise", 0, 4 * M_PI, false, 10, 0},
      {"pi / 2 to 3 pi anticlockwise", M_PI / 2, 3 * M_PI, false, -10, 0},
      {"pi to -3.5 pi clockwise", M_PI, -3.5 * M_PI, true, 0, 10},
      {"one turn exactly", 0, 2 * M_PI, false, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ObjectRef path = new_mutable_path();
    runtime.set_property(path, "Release", Value::boolean(true));
    call(path, "AddArc",
         {Value(), number(0), number(0), number(10), number(c.start), number(c.end),
          Value::boolean(c.clockwise)});
    EXPECT_NEAR(current_point(path).x, c.end_x, 1e-4);
    EXPECT_NEAR(current_point(path).y, c.end_y, 1e-4);
    // The full box shows that the sweep was not cut down to its remainder. Treating 7 pi as pi
    // would draw just the upper half, with a box of height 10, and still end at the right point.
    Box box = bounding_box(path);
    EXPECT_NEAR(box.x, -10, 1e-4);
    EXPECT_NEAR(box.y, -10, 1e-4);
    EXPECT_NEAR(box.width, 20, 1e-4);
    EXPECT_NEAR(box.height, 20, 1e-4);
  }
}

// ---- IsRect and its byref variable --------------------------------------------------------

TEST_F(PathTest, IsRectAnswersForOneRectangleAndLeavesItInTheVariable) {
  ObjectRef path = new_mutable_path();
  runtime.set_property(path, "Release", Value::boolean(true));
  call(path, "AddRect", {Value(), Value(rect(1.5, 2, 30, 40))});
  // The vector itself is handed to call_method, so what the method leaves in the byref variable
  // can be read from args[0] after the call.
  std::vector<Value> args = {Value()};
  EXPECT_EQ(runtime.call_method(path, "IsRect", args), Value::boolean(true));
  EXPECT_EQ(box_of(args[0]), (Box{1.5, 2, 30, 40}));
}

TEST_F(PathTest, IsRectOnACurveAnswersFalseAndStillGivesANewRectangle) {
  ObjectRef path = new_mutable_path();
  runtime.set_property(path, "Release", Value::boolean(true));
  call(path, "MoveToPoint", {Value(), number(0), number(0)});
  call(path, "AddQuadCurveToPoint", {Value(), number(5), number(5), number(10), number(0)});
  ObjectRef old = rect(7, 7, 7, 7);
  rt::Object* old_address = old.get();
  std::vector<Value> args = {Value(old)};
  // Dropping the test's own reference leaves the variable's as the last one. The live count at the
  // end can then come down to 1 only if the method gives the old rectangle back.
  old.reset();
  EXPECT_EQ(runtime.call_method(path, "IsRect", args), Value::boolean(false));
  ASSERT_FALSE(args[0].is_nil());
  // The old address is compared and not followed, as the object it belonged to is gone by now.
  EXPECT_NE(args[0].as_object().get(), old_address);
  // A false answer still overwrites the variable, with a zero rectangle, so nothing of {7, 7, 7,
  // 7} is left to read.
  EXPECT_EQ(box_of(args[0]), (Box{0, 0, 0, 0}));
  // The old rectangle was given back; only the new one is alive.
  EXPECT_EQ(support::live_count("host:CGRectQVR"), 1);
}

TEST_F(PathTest, IsRectWithoutAPathGivesBackTheVariablesObjectAndLeavesItNil) {
  ObjectRef empty = runtime.new_instance("CGPathQVR");
  std::vector<Value> args = {Value(rect(1, 2, 3, 4))};
  journal_on();
  EXPECT_EQ(runtime.call_method(empty, "IsRect", args), Value::boolean(false));
  EXPECT_TRUE(args[0].is_nil());
  // The variable held the only reference, so a count of zero shows that the rectangle was given
  // back and not merely replaced by nil.
  EXPECT_EQ(support::live_count("host:CGRectQVR"), 0);
  EXPECT_THAT(lines_of("CGPathIsRect"), IsEmpty());
}

// ---- EqualToPath and AddPath with nothing to take -----------------------------------------

TEST_F(PathTest, EqualToPathComparesElementsAndAnswersFalseWithoutTwoPaths) {
  auto built = [&](double width) {
    ObjectRef path = new_mutable_path();
    runtime.set_property(path, "Release", Value::boolean(true));
    call(path, "AddRect", {Value(), Value(rect(0, 0, width, 5))});
    return path;
  };
  // The three are separate Quartz objects, so the true answer for `same` cannot come from
  // comparing handles.
  ObjectRef a = built(5), same = built(5), other = built(6);
  ObjectRef none = runtime.new_instance("CGPathQVR");
  EXPECT_EQ(call(a, "EqualToPath", {Value(same)}), Value::boolean(true));
  EXPECT_EQ(call(a, "EqualToPath", {Value(other)}), Value::boolean(false));
  EXPECT_EQ(call(a, "EqualToPath", {Value()}), Value::boolean(false));
  EXPECT_EQ(call(a, "EqualToPath", {Value(none)}), Value::boolean(false));
  EXPECT_EQ(call(none, "EqualToPath", {Value(a)}), Value::boolean(false));
  // An instance without a path does not even equal itself. Comparing the two handles before
  // testing them for null would answer true here.
  EXPECT_EQ(call(none, "EqualToPath", {Value(none)}), Value::boolean(false));
}

TEST_F(PathTest, AddPathOfNilOrOfAnEmptyInstanceAddsNothing) {
  ObjectRef path = new_mutable_path();
  runtime.set_property(path, "Release", Value::boolean(true));
  ObjectRef none = runtime.new_instance("CGPathQVR");
  journal_on();
  call(path, "AddPath", {Value(), Value()});
  call(path, "AddPath", {Value(translation(1, 1)), Value(none)});
  // Nil and an instance with a null Handle are both caught before Quartz is called; a transform
  // given along with the empty instance changes nothing.
  EXPECT_THAT(lines_of("CGPathAddPath"), IsEmpty());
  EXPECT_EQ(call(path, "IsEmpty"), Value::boolean(true));
}

TEST_F(PathTest, AnInstanceWithoutAPathCallsNothingAndAnswersFalseOrNil) {
  ObjectRef none = runtime.new_instance("CGMutablePathQVR");  // no constructor ran
  journal_on();
  call(none, "MoveToPoint", {Value(), number(1), number(1)});
  call(none, "AddRect", {Value(), Value(rect(0, 0, 1, 1))});
  call(none, "CloseSubpath");
  // False here means that there is no path to ask. A constructed path without elements answers
  // true.
  EXPECT_EQ(call(none, "IsEmpty"), Value::boolean(false));
  EXPECT_TRUE(call(none, "BoundingBox").is_nil());
  EXPECT_TRUE(call(none, "CurrentPoint").is_nil());
  EXPECT_TRUE(call(none, "Copy").is_nil());
  EXPECT_TRUE(call(none, "MutableCopy").is_nil());
  EXPECT_EQ(call(none, "ContainsPoint", {Value(), Value(), Value::boolean(false)}),
            Value::boolean(false));
  // Lines are judged by their first six characters, so Quartz calls of other kinds may appear, for
  // instance while the rectangle argument is handled.
  for (const std::string& line : support::journal_lines())
    EXPECT_NE(line.substr(0, 6), "CGPath") << line;
}

// ---- ContainsPoint ------------------------------------------------------------------------

TEST_F(PathTest, ContainsPointTestsTheOriginForNilAndAppliesTheTransformToThePoint) {
  ObjectRef around = new_mutable_path(), away = new_mutable_path();
  runtime.set_property(around, "Release", Value::boolean(true));
  runtime.set_property(away, "Release", Value::boolean(true));
  // This rectangle spans -1 to 1 and holds the origin, the other spans 10 to 12 and does not. The
  // two nil-point answers therefore differ only if nil stands for (0, 0).
  call(around, "AddRect", {Value(), Value(rect(-1, -1, 2, 2))});
  call(away, "AddRect", {Value(), Value(rect(10, 10, 2, 2))});
  EXPECT_EQ(call(around, "ContainsPoint", {Value(), Value(), Value::boolean(false)}),
            Value::boolean(true));
  EXPECT_EQ(call(away, "ContainsPoint", {Value(), Value(), Value::boolean(false)}),
            Value::boolean(false));
  // The point is carried to (11, 11), the middle of the rectangle. Moving the path instead would
  // put it at 21 to 23, away from the point, and the answer would be false.
  EXPECT_EQ(call(away, "ContainsPoint",
                 {Value(translation(11, 11)), Value(point(0, 0)), Value::boolean(false)}),
            Value::boolean(true));
  EXPECT_EQ(call(away, "ContainsPoint", {Value(), Value(point(11, 11)), Value::boolean(false)}),
            Value::boolean(true));
}

TEST_F(PathTest, ContainsPointChoosesTheFillRuleByTheLowestByteOfEoFill) {
  // Two nested rectangles drawn the same way round: the inner one is inside by the non-zero
  // rule and outside by the even-odd rule.
  ObjectRef nested = new_mutable_path();
  runtime.set_property(nested, "Release", Value::boolean(true));
  call(nested, "AddRect", {Value(), Value(rect(0, 0, 10, 10))});
  call(nested, "AddRect", {Value(), Value(rect(2, 2, 6, 6))});
  using ContainsPoint = bool (*)(void*, void*, void*, int);
  auto contains = registered<ContainsPoint>("CGMutablePathQVR", "ContainsPoint");
  // The centre lies in both rectangles, so its winding number is 2: inside by the non-zero rule,
  // outside by even-odd. The rim point lies in the outer one alone and is inside by either rule,
  // which makes it the control.
  ObjectRef centre = point(5, 5), rim = point(1, 1);
  struct Case {
    int eo_slot;
    bool centre_inside;
  };
  // 0x100 has the lowest byte 0x00 and chooses the non-zero rule. 0x1FF has 0xFF there, which
  // counts as true without being equal to 1.
  for (Case c : {Case{0, true}, Case{1, false}, Case{0x100, true}, Case{0x1FF, false}}) {
    SCOPED_TRACE(c.eo_slot);
    EXPECT_EQ(contains(nested.get(), nullptr, centre.get(), c.eo_slot), c.centre_inside);
    EXPECT_TRUE(contains(nested.get(), nullptr, rim.get(), c.eo_slot));
  }
}

// A point is inside when filling the path paints it: a path that encloses no area contains no
// point, not even its own points; a shape contains its lower and left sides, not its upper
// and right ones, and no point beside its outline.
TEST_F(PathTest, ContainsPointIsWhatAFillPaints) {
  struct Case {
    const char* label;
    std::vector<std::pair<double, double>> points;  // a move to the first, lines to the rest
    double x, y;
    bool inside;
  };
  // On the triangle, (5, 5) lies exactly on the side x + y = 10. The last case lies 0.0005 past
  // the square's edge, close enough to show a hit test that allows some distance from the outline.
  const Case cases[] = {
      {"only a move, at its point", {{5, 5}}, 5, 5, false},
      {"a line, on it", {{0, 0}, {10, 0}}, 5, 0, false},
      {"a line there and back, on it", {{0, 0}, {10, 10}, {0, 0}}, 5, 5, false},
      {"a triangle, on its lower side", {{0, 0}, {10, 0}, {0, 10}}, 5, 0, true},
      {"a triangle, on its upper right side", {{0, 0}, {10, 0}, {0, 10}}, 5, 5, false},
      {"a triangle, inside", {{0, 0}, {10, 0}, {0, 10}}, 2, 2, true},
      {"a square, on its left side", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 5, true},
      {"a square, on its right side", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 10, 5, false},
      {"a square, just past its right side",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
       10.0005,
       5,
       false},
  };
  using ContainsPoint = bool (*)(void*, void*, void*, int);
  auto contains = registered<ContainsPoint>("CGMutablePathQVR", "ContainsPoint");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ObjectRef path = new_mutable_path();
    runtime.set_property(path, "Release", Value::boolean(true));
    call(path, "MoveToPoint", {Value(), number(c.points[0].first), number(c.points[0].second)});
    // The outline is left open: the square gets no line from (0, 10) back to (0, 0). Its left side
    // still counts because filling closes open subpaths by itself.
    for (size_t i = 1; i < c.points.size(); ++i)
      call(path, "AddLineToPoint",
           {Value(), number(c.points[i].first), number(c.points[i].second)});
    ObjectRef asked = point(c.x, c.y);
    // None of these outlines covers an area twice, so both fill rules must agree. Each rule is
    // asked through the C function and through the host call.
    for (int eo_fill : {0, 1}) {
      EXPECT_EQ(contains(path.get(), nullptr, asked.get(), eo_fill), c.inside) << eo_fill;
      EXPECT_EQ(call(path, "ContainsPoint", {Value(), Value(asked), Value::boolean(eo_fill)}),
                Value::boolean(c.inside));
    }
  }
}

// ---- Copies -------------------------------------------------------------------------------

TEST_F(PathTest, CopiesOwnTheirPathsAndAreIndependentOfTheSource) {
  ObjectRef source = new_mutable_path();
  runtime.set_property(source, "Release", Value::boolean(true));
  call(source, "AddRect", {Value(), Value(rect(0, 0, 2, 2))});
  ObjectRef copy = call(source, "Copy").as_object();
  ObjectRef mutable_copy = call(source, "MutableCopy").as_object();
  ASSERT_TRUE(copy && mutable_copy);
  EXPECT_EQ(copy.object_class().name(), "CGPathQVR");
  EXPECT_EQ(mutable_copy.object_class().name(), "CGMutablePathQVR");
  // Copies come back with Release true, unlike constructed paths, so the test has nothing to
  // release for them.
  EXPECT_TRUE(release_of(copy));
  EXPECT_TRUE(release_of(mutable_copy));
  EXPECT_EQ(call(copy, "EqualToPath", {Value(source)}), Value::boolean(true));

  // Both changes come after the copies were made and go to different objects. Any sharing between
  // the three would show in one of the boxes below; the source, for example, now spans -5 to 2
  // each way, hence a size of 7.
  call(mutable_copy, "AddLineToPoint", {Value(), number(8), number(9)});
  call(source, "AddRect", {Value(), Value(rect(-5, -5, 1, 1))});
  EXPECT_EQ(bounding_box(mutable_copy), (Box{0, 0, 8, 9}));
  EXPECT_EQ(bounding_box(copy), (Box{0, 0, 2, 2}));
  EXPECT_EQ(bounding_box(source), (Box{-5, -5, 7, 7}));
}

TEST_F(PathTest, ACopyQuartzDoesNotMakeGivesNilAndNoInstance) {
  ObjectRef source = new_mutable_path();
  runtime.set_property(source, "Release", Value::boolean(true));
  support::ScopedFault no_copy("CGPathCreateCopy");
  support::ScopedFault no_mutable_copy("CGPathCreateMutableCopy");
  EXPECT_TRUE(call(source, "Copy").is_nil());
  EXPECT_TRUE(call(source, "MutableCopy").is_nil());
  // Copy would make a CGPathQVR and MutableCopy a CGMutablePathQVR, so the classes are counted
  // apart. The one mutable instance is the source.
  EXPECT_EQ(support::live_count("host:CGPathQVR"), 0);
  EXPECT_EQ(support::live_count("host:CGMutablePathQVR"), 1);
}

TEST(PathCopies, ACopyTheHostCannotWrapIsReleased) {
  rt::Runtime runtime;
  // Without this host function the plug-in can still have Quartz copy a path, but it cannot make
  // the object that would hold the copy.
  runtime.withhold("PluginNewInstance");
  runtime.load_standard_plugins();
  long paths = support::live_count("CGPath");
  {
    // The host constructs this instance itself, so withholding the plug-in's function does not
    // stop it.
    ObjectRef source = runtime.construct(runtime.get_class("CGMutablePathQVR"));
    runtime.set_property(source, "Release", Value::boolean(true));
    EXPECT_TRUE(runtime.call_method(source, "Copy").is_nil());
    EXPECT_TRUE(runtime.call_method(source, "MutableCopy").is_nil());
    EXPECT_TRUE(runtime.call_method(source, "BoundingBox").is_nil());
    // A copy that Quartz made before the wrapping failed must be gone by now, since no object
    // holds it to release it later.
    EXPECT_EQ(support::live_count("CGPath"), paths + 1);  // the source's path alone
  }
  EXPECT_EQ(support::live_count("CGPath"), paths);
}

// ---- The Release rule at destruction ------------------------------------------------------

TEST_F(PathTest, DestructionReleasesThePathOnlyWhenReleaseIsSet) {
  long paths = support::live_count("CGPath");
  ObjectRef kept = new_mutable_path();
  // The pointer has to be read before the reset, as the instance is the only place that holds it.
  CGPathRef kept_path = handle_of(kept);
  kept.reset();
  EXPECT_EQ(support::live_count("CGPath"), paths + 1);
  // A count of one means that the instance neither added a reference nor dropped the one the path
  // was made with.
  EXPECT_EQ(CFGetRetainCount(kept_path), 1);
  CGPathRelease(kept_path);

  ObjectRef owned = new_mutable_path();
  runtime.set_property(owned, "Release", Value::boolean(true));
  journal_on();
  owned.reset();
  EXPECT_THAT(lines_of("CGPathRelease"), SizeIs(1));
  EXPECT_EQ(support::live_count("CGPath"), paths);
  journal_off();

  // The flag is a host Boolean: its slot counts by its lowest byte alone.
  struct Case {
    int32_t slot;
    bool released;
  };
  for (Case c : {Case{0x100, false}, Case{0x1FF, true}, Case{0x7FFFFF00, false}, Case{-1, true}}) {
    SCOPED_TRACE(c.slot);
    // The flag is the first 32-bit field of the CGPathQVR part of the instance data, even in a
    // mutable path. Writing it there directly allows slots such as 0x7FFFFF00, a large number with
    // a zero lowest byte, and -1, whose lowest byte is 0xFF.
    ObjectRef path = new_mutable_path();
    CGPathRef quartz_path = handle_of(path);
    *static_cast<int32_t*>(instance_data(path.get(), runtime.get_class("CGPathQVR"))) = c.slot;
    journal_on();
    path.reset();
    EXPECT_THAT(lines_of("CGPathRelease"), SizeIs(c.released ? 1 : 0));
    journal_off();
    EXPECT_EQ(support::live_count("CGPath"), paths + (c.released ? 0 : 1));
    // The clean-up asks the live count and not c.released, so a path that was released against
    // expectation is not released a second time.
    if (support::live_count("CGPath") > paths) CGPathRelease(quartz_path);
  }
}

TEST_F(PathTest, WritingHandleNeitherRetainsNorReleasesAndTheRuleAppliesToWhatItHolds) {
  long paths = support::live_count("CGPath");
  CGMutablePathRef mine = CGPathCreateMutable();
  ObjectRef holder = runtime.new_instance("CGPathQVR");
  runtime.set_property(holder, "Handle",
                       Value::integer(int32_t(reinterpret_cast<uintptr_t>(mine))));
  EXPECT_EQ(CFGetRetainCount(mine), 1);
  // The rectangle is added through the test's own pointer after the Handle was written. IsRect
  // sees it, so the instance refers to this very path and not to a copy.
  CGPathAddRect(mine, nullptr, CGRectMake(0, 0, 3, 3));
  std::vector<Value> args = {Value()};
  EXPECT_EQ(runtime.call_method(holder, "IsRect", args), Value::boolean(true));

  // A copy owns its path; writing 0 into its Handle leaves that path to host code.
  ObjectRef copy = runtime.call_method(holder, "Copy").as_object();
  CGPathRef copied = handle_of(copy);
  // With a zero Handle the destructor has nothing to release although Release is true. The count
  // of one afterwards is the reference the copy was made with, now the test's to drop.
  runtime.set_property(copy, "Handle", Value::integer(0));
  copy.reset();
  EXPECT_EQ(CFGetRetainCount(copied), 1);
  CGPathRelease(copied);

  // This hands the reference from CGPathCreateMutable to the instance, so `mine` must not be used
  // or released once the instance is gone.
  runtime.set_property(holder, "Release", Value::boolean(true));
  holder.reset();  // releases `mine`
  EXPECT_EQ(support::live_count("CGPath"), paths);
}

// ---- Drawn through a context --------------------------------------------------------------

TEST_F(PathTest, APathAddedToAContextFillsItsPixels) {
  Bitmap bitmap(runtime, rgb_space(), 16, 16);
  ASSERT_TRUE(bitmap.context);
  ObjectRef path = new_mutable_path();
  runtime.set_property(path, "Release", Value::boolean(true));
  // A 6 x 4 rectangle moved by (2, 3) with its transform, with a 2 x 2 hole cut out by the
  // even-odd rule.
  call(path, "AddRect", {Value(translation(2, 3)), Value(rect(0, 0, 6, 4))});
  // Columns and rows 4 and 5 lie inside both rectangles. Two crossings make an even count, which
  // leaves them unpainted.
  call(path, "AddRect", {Value(), Value(rect(4, 4, 2, 2))});
  const ObjectRef& ctx = bitmap.context;
  runtime.call_method(ctx, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
  runtime.call_method(ctx, "AddPath", {Value(path)});
  runtime.call_method(ctx, "EOFillPath");
  const Rgba red{255, 0, 0, 255}, none{0, 0, 0, 0};
  // The moved rectangle fills columns 2 to 7 and rows 3 to 6, so these two pixels are its opposite
  // corners. Pixels (1, 3), (8, 3) and (2, 7) below lie one step outside it.
  EXPECT_EQ(bitmap.at(2, 3), red);
  EXPECT_EQ(bitmap.at(7, 6), red);
  EXPECT_EQ(bitmap.at(4, 4), none);  // the hole
  EXPECT_EQ(bitmap.at(5, 5), none);
  EXPECT_EQ(bitmap.at(1, 3), none);
  EXPECT_EQ(bitmap.at(8, 3), none);
  EXPECT_EQ(bitmap.at(2, 7), none);
  // The path object is left as it was.
  EXPECT_EQ(bounding_box(path), (Box{2, 3, 6, 4}));
}

}  // namespace
