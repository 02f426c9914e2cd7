// The drawing methods of CGContextQVR through the host: what reaches Quartz for nil and odd
// arguments (the journal), and what the calls paint (the pixels of bitmap contexts).
#include <algorithm>
#include <cmath>
#include <functional>

#include "files.h"

#include "plugin_test.h"

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using DrawingMethodTest = PluginTest;

constexpr double kPi = 3.141592653589793;

// Reads the named properties in the order given, which is then the order of the returned list.
// Callers mostly compare the result with exact equality, which works because their expected values
// are small whole numbers that a float holds exactly. The const_cast lets get_property be called
// through the const reference.
std::vector<double> doubles(const Runtime& runtime, const ObjectRef& object,
                            std::initializer_list<const char*> names) {
  std::vector<double> values;
  for (const char* name : names)
    values.push_back(const_cast<Runtime&>(runtime).get_property(object, name).as_double());
  return values;
}

// The order is that of a CGAffineTransform: x' = A*x + C*y + TX and y' = B*x + D*y + TY. The
// six-number lists in the tests rely on it, so {2, 0, 0, 3, 10, 21} scales by 2 and 3 and then
// moves by 10 and 21.
std::vector<double> matrix(const Runtime& runtime, const ObjectRef& transform) {
  return doubles(runtime, transform, {"A", "B", "C", "D", "TX", "TY"});
}

// Takes a point object and gives {x, y}. Callers pass it the result of as_object(), so a getter
// that answered nil would show up here rather than in the comparison.
std::vector<double> xy(const Runtime& runtime, const ObjectRef& point) {
  return doubles(runtime, point, {"X", "Y"});
}

}  // namespace

// ---- What reaches Quartz -----------------------------------------------------------------------

TEST_F(DrawingMethodTest, NilArgumentsReachQuartzAsNeutralValues) {
  Bitmap b = bitmap(4, 4);
  // Here `line` is the start of the expected journal line and not the whole of it: a call with a
  // result is journalled with " -> " and the result after the closing bracket, as for
  // PathContainsPoint, so the comparison uses StartsWith.
  struct Case {
    const char* method;
    std::vector<Value> args;
    const char* line;
  };
  // What nil turns into depends on the kind of argument: a rectangle becomes {0, 0, 0, 0}, a point
  // {0, 0}, a path, colour or colour space NULL, and a string the empty text with length 0. In all
  // these cases the Quartz call is still made, unlike ShowTextAtPoint, AddLines and AddRects
  // further down.
  const std::vector<Case> cases = {
      {"FillRect", {Value()}, "CGContextFillRect(ctx1, {0, 0, 0, 0})"},
      {"ClipToRect", {Value()}, "CGContextClipToRect(ctx1, {0, 0, 0, 0})"},
      {"BeginPage", {Value()}, "CGContextBeginPage(ctx1, {0, 0, 0, 0})"},
      {"AddPath", {Value()}, "CGContextAddPath(ctx1, NULL)"},
      {"SetShadowWithColor",
       {number(2), number(-3), number(4), Value()},
       "CGContextSetShadowWithColor(ctx1, {2, -3}, 4, NULL)"},
      {"SetFillColorSpace", {Value()}, "CGContextSetFillColorSpace(ctx1, NULL)"},
      {"SetStrokeColorSpace", {Value()}, "CGContextSetStrokeColorSpace(ctx1, NULL)"},
      {"ShowText", {Value()}, "CGContextShowText(ctx1, \"\", 0)"},
      {"PathContainsPoint", {Value(), integer(0)}, "CGContextPathContainsPoint(ctx1, {0, 0}, 0)"},
  };
  for (const Case& c : cases) {
    // Switched on anew for each case, because the check below wants exactly one line for the
    // function: the expectations count on the record starting afresh here.
    journal_on();
    std::vector<Value> args = c.args;
    runtime.call_method(b.context, c.method, args);
    // The function name is cut from the expected line at its first bracket, so
    // "CGContextFillRect(ctx1, ..." asks lines_of for "CGContextFillRect". ElementsAre with a
    // single matcher also fails when the call is missing or made twice.
    EXPECT_THAT(lines_of(std::string(c.line).substr(0, std::string(c.line).find('('))),
                ElementsAre(::testing::StartsWith(c.line)))
        << c.method;
  }
}

TEST_F(DrawingMethodTest, DoublesAreNarrowedToTheNearestFloat) {
  Bitmap b = bitmap(4, 4);
  journal_on();
  // 0.1 is not a float: the nearest one prints as 0.1 again; 16777217 rounds to 16777216.
  call(b.context, "AddArc",
       {number(0.1), number(16777217), number(1e-50), number(1.0 / 3), number(kPi), boolean(true)});
  EXPECT_THAT(lines_of("CGContextAddArc"),
              ElementsAre("CGContextAddArc(ctx1, 0.1, 16777216, 0, 0.33333334, 3.1415927, 1)"));
}

TEST_F(DrawingMethodTest, ABooleanCountsByTheLowestByteOfItsSlot) {
  Bitmap b = bitmap(4, 4);
  const Method* method = runtime.get_class("CGContextQVR").methods_named("SetShouldAntialias")[0];
  // The registered function is called directly, with an int where the boolean goes, because a
  // boolean Value could not carry bits above the lowest byte. 0x100 has a lowest byte of 0 and
  // must count as false though the whole int is not zero; 0x201 has a lowest byte of 1 and counts
  // as true.
  auto set = reinterpret_cast<void (*)(Object*, int)>(method->function);
  journal_on();
  set(b.context.get(), 0x100);
  set(b.context.get(), 0x201);
  EXPECT_THAT(lines_of("CGContextSetShouldAntialias"),
              ElementsAre("CGContextSetShouldAntialias(ctx1, false)",
                          "CGContextSetShouldAntialias(ctx1, true)"));
}

TEST_F(DrawingMethodTest, SetLineDashReadsNoMoreLengthsThanTheBlockHolds) {
  Bitmap b = bitmap(4, 4);
  // A length is a 4-byte float, so 8 bytes hold two. That is the limit the first case runs into: a
  // count of 5 is cut down to 2, and Quartz is told 2 as well.
  ObjectRef two = make_memory_block(8);  // room for two lengths
  auto* lengths = static_cast<float*>(memory_block_data(two));
  lengths[0] = 4, lengths[1] = 2;
  // Four floats behind a block made from a bare address, which carries no size. With no size to
  // check against, the count is taken as it is, so the case below must ask for no more than four;
  // it asks for 3. The vector has to outlive the block that points into it.
  std::vector<float> outside = {4, 2, 1, 3};
  ObjectRef unknown = wrap_memory(outside.data());
  struct Case {
    Value block;
    int count;
    const char* line;
  };
  // The count that reaches Quartz is held between 0 and what the block has room for: 5 becomes 2,
  // 1 stays 1 and -1 becomes 0 with an empty list. A block of unknown size keeps its 3. A nil
  // block gives NULL, and there the count of 2 is passed on unchanged.
  for (const Case& c : {Case{Value(two), 5, "CGContextSetLineDash(ctx1, 0.5, [4, 2], 2)"},
                        Case{Value(two), 1, "CGContextSetLineDash(ctx1, 0.5, [4], 1)"},
                        Case{Value(two), -1, "CGContextSetLineDash(ctx1, 0.5, [], 0)"},
                        Case{Value(unknown), 3, "CGContextSetLineDash(ctx1, 0.5, [4, 2, 1], 3)"},
                        Case{Value(), 2, "CGContextSetLineDash(ctx1, 0.5, NULL, 2)"}}) {
    journal_on();
    call(b.context, "SetLineDash", {number(0.5), c.block, integer(c.count)});
    EXPECT_THAT(lines_of("CGContextSetLineDash"), ElementsAre(c.line));
  }
}

TEST_F(DrawingMethodTest, AddLinesSkipsNilElementsAndGivesEachElementBack) {
  Bitmap b = bitmap(8, 8);
  // Nil elements sit between the points, so a loop that stopped at the first nil or passed it on
  // as {0, 0} would give a different list from the one expected.
  std::vector<ObjectRef> points = {point(0, 0), nullptr, point(2, 2), nullptr, point(4, 0)};
  ObjectRef array = array_of("CGPointQVR", points);
  // Taken after the array was built, so the array's own reference is already in the number. If
  // AddLines took a reference to an element and kept it, the count afterwards would be higher; if
  // it gave back one too many, lower.
  long before = reference_count(points[0].get());
  journal_on();
  call(b.context, "AddLines", {Value(array)});
  // The count is 3, the number of points left after the nils are dropped, and not 5, the length of
  // the array.
  EXPECT_THAT(lines_of("CGContextAddLines"),
              ElementsAre("CGContextAddLines(ctx1, [{0, 0}, {2, 2}, {4, 0}], 3)"));
  EXPECT_EQ(reference_count(points[0].get()), before);
  EXPECT_EQ(reference_count(points[4].get()), before);
}

TEST_F(DrawingMethodTest, AddRectsAddsEveryRectangleInOrder) {
  Bitmap b = bitmap(8, 8);
  // The nil in the middle is skipped here as well: three elements go in and Quartz gets two
  // rectangles, in array order and with a count of 2.
  ObjectRef array = array_of("CGRectQVR", {rect(0, 0, 1, 2), nullptr, rect(3, 4, 5, 6)});
  journal_on();
  call(b.context, "AddRects", {Value(array)});
  EXPECT_THAT(lines_of("CGContextAddRects"),
              ElementsAre("CGContextAddRects(ctx1, [{0, 0, 1, 2}, {3, 4, 5, 6}], 2)"));
}

TEST_F(DrawingMethodTest, AddPathAddsThePathObjectsQuartzPath) {
  Bitmap b = bitmap(8, 8);
  ObjectRef path = runtime.construct(runtime.get_class("CGMutablePathQVR"));
  runtime.set_property(path, "Release", boolean(true));
  // The first argument is nil and the rectangle is the second. The box read back from the context
  // below still has the size 3 by 4, so nil there leaves the rectangle as it is.
  call(path, "AddRect", {Value(), Value(rect(1, 2, 3, 4))});
  journal_on();
  call(b.context, "AddPath", {Value(path)});
  EXPECT_THAT(lines_of("CGContextAddPath"), ElementsAre("CGContextAddPath(ctx1, path1)"));
  // The journal shows that a path was passed; the bounding box shows that its contents arrived,
  // since the context had no path of its own before the call.
  ObjectRef box = call(b.context, "GetPathBoundingBox").as_object();
  EXPECT_EQ(runtime.get_property(box, "Width").as_double(), 3);
  EXPECT_EQ(runtime.get_property(box, "Height").as_double(), 4);
}

// An empty array, an array of nothing but nils and a nil array all come to zero elements, and then
// Quartz is not called at all, not even with a count of 0. The arrays are built before the journal
// is switched on, and one check afterwards covers all six calls.
TEST_F(DrawingMethodTest, AddRectsAndAddLinesWithNothingToAddMakeNoQuartzCall) {
  Bitmap b = bitmap(8, 8);
  ObjectRef no_rects = array_of("CGRectQVR", {});
  ObjectRef nil_rects = array_of("CGRectQVR", {nullptr, nullptr});
  ObjectRef no_points = array_of("CGPointQVR", {});
  ObjectRef nil_points = array_of("CGPointQVR", {nullptr});
  journal_on();
  call(b.context, "AddRects", {Value(no_rects)});
  call(b.context, "AddRects", {Value(nil_rects)});
  call(b.context, "AddRects", {Value()});
  call(b.context, "AddLines", {Value(no_points)});
  call(b.context, "AddLines", {Value(nil_points)});
  call(b.context, "AddLines", {Value()});
  EXPECT_THAT(quartz_calls(), IsEmpty());
}

TEST_F(DrawingMethodTest, ShowTextAtPointWithNilMakesNoCallAndLeavesThePosition) {
  Bitmap b = bitmap(8, 8);
  // Set before the journal is switched on, so that the assignment does not appear among the Quartz
  // calls. The position is not {0, 0}, so a text call that moved or reset it would be noticed.
  runtime.set_property(b.context, "TextPosition", Value(point(3, 4)));
  journal_on();
  call(b.context, "ShowTextAtPoint", {Value(), number(1), number(1)});
  // Checked before GetTextPosition is called, because that getter makes a Quartz call of its own.
  // ShowText with nil differs: it passes an empty text on to Quartz.
  EXPECT_THAT(quartz_calls(), IsEmpty());
  EXPECT_EQ(xy(runtime, call(b.context, "GetTextPosition").as_object()),
            (std::vector<double>{3, 4}));
}

TEST_F(DrawingMethodTest, DrawPictureWithNilImageDrawsNothing) {
  Bitmap b = bitmap(4, 4);
  journal_on();
  // A rectangle is given, so the missing image is the reason that nothing is drawn.
  call(b.context, "DrawPicture", {Value(), Value(rect(0, 0, 4, 4))});
  EXPECT_THAT(lines_of("CGContextDrawImage"), IsEmpty());
}

TEST_F(DrawingMethodTest, AnInstanceWithoutAContextHandsQuartzANullContextForEveryMethod) {
  // Made with new_instance, without a maker filling in its fields, so it holds no context.
  ObjectRef empty = runtime.new_instance("CGContextQVR");
  const Class& cls = runtime.get_class("CGContextQVR");
  journal_on();
  size_t called = 0;
  for (const Method& method : cls.methods()) {
    std::vector<Value> args;
    // Builds an argument list from the declaration alone, so a newly registered method is covered
    // without a change here: 1 for numbers, true for booleans and nil for the rest, which takes in
    // strings, objects and arrays.
    for (const Parameter& p : method.declaration.parameters)
      args.push_back(p.type.kind == TypeKind::Double    ? number(1)
                     : p.type.kind == TypeKind::Integer ? integer(1)
                     : p.type.kind == TypeKind::Boolean ? boolean(true)
                                                        : Value());
    runtime.call(method, empty, args);
    ++called;
  }
  // Keeps the loop from passing with little or nothing to do: if the class listed few methods or
  // none, no line below would contain a context and the main check would hold for the wrong
  // reason.
  EXPECT_GE(called, 85u);
  // The list must not be empty, since the plain methods pass their null context on to Quartz and
  // are journalled doing so. A real context would appear as "(ctx" and a number in the first
  // argument, which is what the loop looks for.
  std::vector<std::string> calls = quartz_calls();
  EXPECT_FALSE(calls.empty());
  for (const std::string& line : calls)
    if (line.find("(ctx") != std::string::npos)
      ADD_FAILURE() << "a context reached Quartz: " << line;
  // The shapes test the context first and make no call at all.
  for (const char* shape : {"CGContextSaveGState(", "CGContextRestoreGState("})
    EXPECT_EQ(support::journal_lines_starting(shape).size(), 1u) << shape;
}

// ---- Getters -----------------------------------------------------------------------------------

TEST_F(DrawingMethodTest, GetCTMFollowsScaleTranslateRotateAndConcat) {
  // A new bitmap context starts with the identity, so each matrix below can be worked out from the
  // calls alone.
  Bitmap b = bitmap(4, 4);
  EXPECT_EQ(matrix(runtime, call(b.context, "GetCTM").as_object()),
            (std::vector<double>{1, 0, 0, 1, 0, 0}));
  // Each change acts before the matrix already there. After scaling by 2 and 3, a move by (5, 7)
  // is itself scaled and adds 2 * 5 = 10 and 3 * 7 = 21. The other order would have left 5 and 7
  // in TX and TY.
  call(b.context, "ScaleCTM", {number(2), number(3)});
  call(b.context, "TranslateCTM", {number(5), number(7)});
  EXPECT_EQ(matrix(runtime, call(b.context, "GetCTM").as_object()),
            (std::vector<double>{2, 0, 0, 3, 10, 21}));
  call(b.context, "ConcatCTM", {Value()});
  EXPECT_EQ(matrix(runtime, call(b.context, "GetCTM").as_object()),
            (std::vector<double>{2, 0, 0, 3, 10, 21}))
      << "nil concatenates the identity";
  // A move by (1, 1) passes through the scale as well: TX goes from 10 to 12 and TY from 21 to 24.
  call(b.context, "ConcatCTM", {Value(transform(1, 0, 0, 1, 1, 1))});
  EXPECT_EQ(matrix(runtime, call(b.context, "GetCTM").as_object()),
            (std::vector<double>{2, 0, 0, 3, 12, 24}));
  // A quarter turn puts the y scale into B and the negated x scale into C: {2, 0, 0, 3} becomes
  // {0, 3, -2, 0}, and the translation stays. The comparison has a tolerance because the cosine of
  // a quarter turn given as a float is not exactly 0.
  call(b.context, "RotateCTM", {number(kPi / 2)});
  std::vector<double> m = matrix(runtime, call(b.context, "GetCTM").as_object());
  const double expected[] = {0, 3, -2, 0, 12, 24};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6) << i;
}

TEST_F(DrawingMethodTest, TextMatrixAndTextPositionAreReadAndAssigned) {
  Bitmap b = bitmap(4, 4);
  runtime.set_property(b.context, "TextMatrix", Value(transform(2, 0, 0, 2, 5, 6)));
  EXPECT_EQ(matrix(runtime, runtime.get_property(b.context, "TextMatrix").as_object()),
            (std::vector<double>{2, 0, 0, 2, 5, 6}));
  // The matrix set above is not the identity, so reading the identity afterwards shows that nil
  // was really assigned and not ignored.
  runtime.set_property(b.context, "TextMatrix", Value());
  EXPECT_EQ(matrix(runtime, runtime.get_property(b.context, "TextMatrix").as_object()),
            (std::vector<double>{1, 0, 0, 1, 0, 0}))
      << "nil assigns the identity";

  runtime.set_property(b.context, "TextPosition", Value(point(7, 8)));
  ObjectRef read = runtime.get_property(b.context, "TextPosition").as_object();
  ObjectRef got = call(b.context, "GetTextPosition").as_object();
  EXPECT_NE(read, got) << "each read makes a new point";
  EXPECT_EQ(xy(runtime, read), (std::vector<double>{7, 8}));
  EXPECT_EQ(xy(runtime, got), (std::vector<double>{7, 8}));
  // Nil acts as the point {0, 0}. The position was {7, 8} before, so an assignment that did
  // nothing would be caught.
  runtime.set_property(b.context, "TextPosition", Value());
  EXPECT_EQ(xy(runtime, call(b.context, "GetTextPosition").as_object()),
            (std::vector<double>{0, 0}));
}

TEST_F(DrawingMethodTest, PathQueriesAnswerInUserSpace) {
  Bitmap b = bitmap(16, 16);
  EXPECT_TRUE(call(b.context, "IsPathEmpty").as_boolean());
  // Moves user space away from device space before the path is built. The answers below are the
  // coordinates as they were passed in: the current point is (4, 7), where device space would have
  // (6, 9).
  call(b.context, "TranslateCTM", {number(2), number(2)});
  call(b.context, "MoveToPoint", {number(1), number(2)});
  call(b.context, "AddLineToPoint", {number(5), number(3)});
  call(b.context, "AddQuadCurveToPoint", {number(6), number(8), number(4), number(7)});
  EXPECT_FALSE(call(b.context, "IsPathEmpty").as_boolean());
  EXPECT_EQ(xy(runtime, call(b.context, "GetPathCurrentPoint").as_object()),
            (std::vector<double>{4, 7}));
  // The box takes in the control point of the curve, not just the curve. The points are (1, 2),
  // (5, 3), (6, 8) and (4, 7), so x runs from 1 to 6 and y from 2 to 8, which gives a width of 5
  // and a height of 6.
  EXPECT_EQ(doubles(runtime, call(b.context, "GetPathBoundingBox").as_object(),
                    {"X", "Y", "Width", "Height"}),
            (std::vector<double>{1, 2, 5, 6}));
  call(b.context, "BeginPath");
  EXPECT_TRUE(call(b.context, "IsPathEmpty").as_boolean());
}

TEST_F(DrawingMethodTest, PathContainsPointFollowsEachMode) {
  // The squares cover 2 to 28 and 10 to 20. The point (15, 15) lies in both: its winding number is
  // 2, inside for a plain fill, but two is even, so outside for even-odd. (4, 15) is in the outer
  // one alone. (10, 15) is on the inner square's left edge, which a stroke 2 wide covers from 9 to
  // 11.
  Bitmap b = bitmap(32, 32);
  struct Case {
    double x, y;
    int mode;
    bool inside;
  };
  // Two nested squares drawn the same way round: the inner one is a hole only for even-odd.
  for (Case c : {Case{15, 15, kCGPathFill, true}, Case{15, 15, kCGPathEOFill, false},
                 Case{4, 15, kCGPathEOFill, true}, Case{15, 15, kCGPathStroke, false},
                 Case{10, 15, kCGPathStroke, true}, Case{15, 15, kCGPathFillStroke, true},
                 Case{15, 15, kCGPathEOFillStroke, false}, Case{31, 31, kCGPathFill, false}}) {
    // The bitmap is shared by all the cases and asking about a point leaves the path in place.
    // Without this the squares would pile up: two copies of the outer square would put (4, 15)
    // outside by even-odd.
    call(b.context, "BeginPath");
    call(b.context, "SetLineWidth", {number(2)});
    call(b.context, "AddRects",
         {Value(array_of("CGRectQVR", {rect(2, 2, 26, 26), rect(10, 10, 10, 10)}))});
    EXPECT_EQ(call(b.context, "PathContainsPoint", {Value(point(c.x, c.y)), integer(c.mode)})
                  .as_boolean(),
              c.inside)
        << "(" << c.x << ", " << c.y << ") mode " << c.mode;
  }
}

// ---- Pixels ------------------------------------------------------------------------------------

TEST_F(DrawingMethodTest, APixelAlignedFillPaintsExactlyItsPixels) {
  Bitmap b = bitmap(6, 6);
  call(b.context, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
  call(b.context, "FillRect", {Value(rect(1, 2, 3, 2))});
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // A rectangle covers the pixels from its origin up to, but not including, origin plus size:
      // x = 1 with width 3 gives columns 1 to 3, and y = 2 with height 2 gives rows 2 and 3. The
      // edges lie on pixel boundaries, so no pixel is partly covered.
      bool inside = x >= 1 && x < 4 && y >= 2 && y < 4;
      EXPECT_EQ(b.at(x, y), inside ? (Rgba{255, 0, 0, 255}) : (Rgba{0, 0, 0, 0})) << x << ", " << y;
    }
}

TEST_F(DrawingMethodTest, FillColoursInEachColourModel) {
  struct Case {
    const char* method;
    std::vector<Value> args;
    Rgba pixel;
  };
  // A component times 255 gives the byte: 0.2 is 51, 0.4 is 102 and 0.6 is 153. Full magenta and
  // yellow without cyan or black is red. In the last case the bitmap holds premultiplied colour,
  // so white at alpha 0.2 reads as 51 in all four bytes and not as 255 with an alpha of 51.
  for (const Case& c :
       {Case{"SetGrayFillColor", {number(0.2), number(1)}, {51, 51, 51, 255}},
        Case{"SetRGBFillColor",
             {number(0.2), number(0.4), number(0.6), number(1)},
             {51, 102, 153, 255}},
        Case{"SetCMYKFillColor",
             {number(0), number(1), number(1), number(0), number(1)},
             {255, 0, 0, 255}},
        Case{
            "SetRGBFillColor", {number(1), number(1), number(1), number(0.2)}, {51, 51, 51, 51}}}) {
    // A new bitmap for each case. The translucent white has to land on transparent pixels, as it
    // would mix with the colour of an earlier case.
    Bitmap b = bitmap(2, 2);
    std::vector<Value> args = c.args;
    runtime.call_method(b.context, c.method, args);
    call(b.context, "FillRect", {Value(rect(0, 0, 2, 2))});
    EXPECT_EQ(b.at(1, 1), c.pixel) << c.method;
  }
}

TEST_F(DrawingMethodTest, StrokesHonourWidthCapsAndDashes) {
  struct Case {
    int cap;
    bool dashed;
    std::vector<int> painted_columns;  // along the line, row 10
  };
  // The line runs from x = 4 to x = 12. A butt cap ends there, giving columns 4 to 11. A square
  // cap adds half the width of 4 at both ends, giving 2 to 13. Dashes of 2 on and 2 off, starting
  // at the line's start, paint 4 and 5, skip 6 and 7, paint 8 and 9 and skip 10 and 11.
  for (const Case& c : {Case{kCGLineCapButt, false, {4, 5, 6, 7, 8, 9, 10, 11}},
                        Case{kCGLineCapSquare, false, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
                        Case{kCGLineCapButt, true, {4, 5, 8, 9}}}) {
    Bitmap b = bitmap(16, 20);
    ObjectRef dash = make_memory_block(8);
    static_cast<float*>(memory_block_data(dash))[0] = 2;
    static_cast<float*>(memory_block_data(dash))[1] = 2;
    call(b.context, "SetRGBStrokeColor", {number(0), number(0), number(0), number(1)});
    call(b.context, "SetLineWidth", {number(4)});
    call(b.context, "SetLineCap", {integer(c.cap)});
    if (c.dashed) call(b.context, "SetLineDash", {number(0), Value(dash), integer(2)});
    call(b.context, "MoveToPoint", {number(4), number(10)});
    call(b.context, "AddLineToPoint", {number(12), number(10)});
    call(b.context, "StrokePath");
    std::vector<int> painted;
    // A column counts when its pixel is fully opaque, so one that the stroke covered in part would
    // be missing from the list.
    for (int x = 0; x < 16; ++x)
      if (b.at(x, 10).a == 255) painted.push_back(x);
    EXPECT_EQ(painted, c.painted_columns) << "cap " << c.cap << (c.dashed ? ", dashed" : "");
    // A width of 4 around y = 10 reaches from 8 to 12, which is rows 8 to 11. Column 5 is used
    // because all three cases paint it, the dashed one included.
    for (int y : {8, 11}) EXPECT_EQ(b.at(5, y).a, 255) << "4 wide: row " << y;
    for (int y : {7, 12}) EXPECT_EQ(b.at(5, y).a, 0) << "4 wide: row " << y;
  }
}

TEST_F(DrawingMethodTest, AntialiasingIsSwitchedByBothMethods) {
  // A line of width 1 on a pixel boundary covers half of two rows.
  for (const char* method : {"", "SetShouldAntialias", "SetAllowsAntialiasing"}) {
    Bitmap b = bitmap(8, 8);
    if (*method) call(b.context, method, {boolean(false)});
    call(b.context, "SetGrayStrokeColor", {number(0), number(1)});
    call(b.context, "MoveToPoint", {number(0), number(4)});
    call(b.context, "AddLineToPoint", {number(8), number(4)});
    call(b.context, "StrokePath");
    // The line is centred on y = 4 and covers 3.5 to 4.5. With antialiasing, rows 3 and 4 both get
    // about half of 255. Without it one row is painted in full and the other not at all, and the
    // test accepts either choice.
    int a3 = b.at(4, 3).a, a4 = b.at(4, 4).a;
    if (*method) {
      EXPECT_TRUE((a3 == 255 && a4 == 0) || (a3 == 0 && a4 == 255))
          << method << ": " << a3 << ", " << a4;
    } else {
      EXPECT_NEAR(a3, 128, 2);
      EXPECT_NEAR(a4, 128, 2);
    }
  }
}

TEST_F(DrawingMethodTest, FillRulesAndDrawPathModes) {
  struct Case {
    const char* method;
    int mode;
    bool hole_painted, outside_stroke_painted;
  };
  // A mode of -1 marks the methods that take no argument. The squares cover 4 to 28 and 12 to 20,
  // so the middle is a hole by even-odd and filled by winding. The stroke is 4 wide and reaches
  // from 2 to 6 around the outer edge, so column 3 is painted just in the modes that stroke.
  for (const Case& c :
       {Case{"FillPath", -1, true, false}, Case{"EOFillPath", -1, false, false},
        Case{"DrawPath", kCGPathFill, true, false}, Case{"DrawPath", kCGPathEOFill, false, false},
        Case{"DrawPath", kCGPathFillStroke, true, true},
        Case{"DrawPath", kCGPathEOFillStroke, false, true}}) {
    Bitmap b = bitmap(32, 32);
    call(b.context, "SetLineWidth", {number(4)});
    call(b.context, "AddRects",
         {Value(array_of("CGRectQVR", {rect(4, 4, 24, 24), rect(12, 12, 8, 8)}))});
    if (c.mode < 0)
      call(b.context, c.method);
    else
      call(b.context, c.method, {integer(c.mode)});
    // The three pixels are chosen to keep fill and stroke apart. (16, 16) is in the inner square,
    // out of reach of its stroke, which ends at 14. (8, 8) lies between the two strokes and shows
    // the fill alone. (3, 16) is outside the fill and shows the stroke alone.
    EXPECT_EQ(b.at(16, 16).a == 255, c.hole_painted) << c.method << " " << c.mode;
    EXPECT_EQ(b.at(8, 8).a, 255) << c.method << " " << c.mode;
    EXPECT_EQ(b.at(3, 16).a == 255, c.outside_stroke_painted) << c.method << " " << c.mode;
    // Each painting method must leave the path empty, or the next shape added to the context would
    // be painted together with this one.
    EXPECT_TRUE(call(b.context, "IsPathEmpty").as_boolean()) << "painting consumes the path";
  }
}

TEST_F(DrawingMethodTest, ClippingIntersects) {
  Bitmap b = bitmap(16, 16);
  // The second clip is wider than this one, so what limits the painting to 2 to 12 on both axes
  // can be nothing but the first.
  call(b.context, "ClipToRect", {Value(rect(2, 2, 10, 10))});
  call(b.context, "AddRects",
       {Value(array_of("CGRectQVR", {rect(0, 0, 16, 16), rect(4, 4, 4, 4)}))});
  call(b.context, "EOClip");
  call(b.context, "SetGrayFillColor", {number(0), number(1)});
  call(b.context, "FillRect", {Value(rect(0, 0, 16, 16))});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Inside means within the first clip and outside the small square from 4 to 8, which
      // even-odd turns into a hole of the second clip. Had EOClip replaced the first clip, pixels
      // such as (0, 0) would be painted too.
      bool inside = x >= 2 && x < 12 && y >= 2 && y < 12 && !(x >= 4 && x < 8 && y >= 4 && y < 8);
      EXPECT_EQ(b.at(x, y).a, inside ? 255 : 0) << x << ", " << y;
    }
}

TEST_F(DrawingMethodTest, ClipWithTheCurrentPathAndRestoreGStateUndoesIt) {
  Bitmap b = bitmap(16, 16);
  // The state must be saved before the clip is set. A further clip can only narrow the area, so
  // going back to a saved state is what makes the corner paintable again.
  call(b.context, "SaveGState");
  // The ellipse is a circle of radius 8 around (8, 8). The corner pixel is more than 10 away from
  // the centre, so the clip leaves it out completely.
  call(b.context, "AddEllipseInRect", {Value(rect(0, 0, 16, 16))});
  call(b.context, "Clip");
  call(b.context, "SetGrayFillColor", {number(0), number(1)});
  call(b.context, "FillRect", {Value(rect(0, 0, 16, 16))});
  EXPECT_EQ(b.at(0, 0).a, 0) << "a corner lies outside the ellipse";
  EXPECT_EQ(b.at(8, 8).a, 255);
  call(b.context, "RestoreGState");
  call(b.context, "SetGrayFillColor", {number(1), number(1)});
  call(b.context, "FillRect", {Value(rect(0, 0, 2, 2))});
  EXPECT_EQ(b.at(0, 0), (Rgba{255, 255, 255, 255})) << "the clip went with the restored state";
  EXPECT_EQ(b.at(8, 8), (Rgba{0, 0, 0, 255})) << "and so did the fill colour";
}

TEST_F(DrawingMethodTest, ClearRectMakesPixelsTransparentWhateverTheState) {
  Bitmap b = bitmap(8, 8);
  call(b.context, "SetRGBFillColor", {number(0), number(1), number(0), number(1)});
  call(b.context, "FillRect", {Value(rect(0, 0, 8, 8))});
  // Alpha and blend mode are set after the green fill and would both change an ordinary fill.
  // ClearRect must pay no attention to them: the pixels inside 2 to 6 end up fully transparent,
  // and those around them keep their green.
  call(b.context, "SetAlpha", {number(0.5)});
  call(b.context, "SetBlendMode", {integer(kCGBlendModeMultiply)});
  call(b.context, "ClearRect", {Value(rect(2, 2, 4, 4))});
  EXPECT_EQ(b.at(3, 3), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(b.at(1, 1), (Rgba{0, 255, 0, 255}));
}

TEST_F(DrawingMethodTest, AlphaAndBlendModeApplyToFills) {
  Bitmap b = bitmap(4, 4);
  call(b.context, "SetRGBFillColor", {number(1), number(0.5), number(0), number(1)});
  call(b.context, "FillRect", {Value(rect(0, 0, 4, 4))});
  // Multiplying with a gray of 0.5 halves each component: red 1 becomes 0.5, about 128, green 0.5
  // becomes 0.25, about 64, and blue stays 0. The tolerance of 1 allows for rounding, as 0.5 * 255
  // is not a whole number.
  call(b.context, "SetBlendMode", {integer(kCGBlendModeMultiply)});
  call(b.context, "SetGrayFillColor", {number(0.5), number(1)});
  call(b.context, "FillRect", {Value(rect(0, 0, 2, 4))});
  Rgba multiplied = b.at(0, 0);
  EXPECT_NEAR(multiplied.r, 128, 1);
  EXPECT_NEAR(multiplied.g, 64, 1);
  EXPECT_EQ(multiplied.b, 0);
  // The blend mode has to go back to normal first, or the blue would be multiplied with the orange
  // below it. Half-transparent blue over opaque orange then gives half of each, and the result
  // stays opaque. The right half of the bitmap is used, which the multiply did not touch.
  call(b.context, "SetBlendMode", {integer(kCGBlendModeNormal)});
  call(b.context, "SetAlpha", {number(0.5)});
  call(b.context, "SetRGBFillColor", {number(0), number(0), number(1), number(1)});
  call(b.context, "FillRect", {Value(rect(2, 0, 2, 4))});
  Rgba half = b.at(3, 0);
  EXPECT_NEAR(half.r, 128, 1);
  EXPECT_NEAR(half.b, 128, 1);
  EXPECT_EQ(half.a, 255);
}

TEST_F(DrawingMethodTest, ShadowsFallAtTheirOffsetInTheirColour) {
  struct Case {
    bool with_color;
    Rgba shadow;
  };
  // The default shadow colour is black at one third alpha.
  for (Case c : {Case{false, {0, 0, 0, 85}}, Case{true, {0, 0, 255, 255}}}) {
    // The filled square covers x 4 to 8 and y 8 to 12. An offset of (4, -4) puts its shadow at x 8
    // to 12 and y 4 to 8, so the two touch in a corner without overlapping. With a blur of 0 the
    // shadow has sharp edges: (10, 5) is well inside it and (13, 5) is clear.
    Bitmap b = bitmap(16, 16);
    if (c.with_color) {
      ObjectRef blue =
          global("CGColorCreateGenericRGBQVR", {number(0), number(0), number(1), number(1)});
      call(b.context, "SetShadowWithColor", {number(4), number(-4), number(0), Value(blue)});
    } else {
      call(b.context, "SetShadow", {number(4), number(-4), number(0)});
    }
    call(b.context, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
    call(b.context, "FillRect", {Value(rect(4, 8, 4, 4))});
    EXPECT_EQ(b.at(5, 9), (Rgba{255, 0, 0, 255})) << "the fill itself";
    // The expected default of 85 is 255 / 3. The shadow falls on transparent pixels, so its own
    // colour and alpha are read back without a background mixed in.
    Rgba shadow = b.at(10, 5);
    EXPECT_NEAR(shadow.r, c.shadow.r, 1);
    EXPECT_NEAR(shadow.g, c.shadow.g, 1);
    EXPECT_NEAR(shadow.b, c.shadow.b, 1);
    EXPECT_NEAR(shadow.a, c.shadow.a, 1);
    EXPECT_EQ(b.at(13, 5).a, 0) << "beyond the shadow";
  }
}

TEST_F(DrawingMethodTest, ReplacePathWithStrokedPathGivesTheOutlineToFill) {
  Bitmap b = bitmap(16, 16);
  call(b.context, "SetLineWidth", {number(4)});
  call(b.context, "MoveToPoint", {number(2), number(8)});
  call(b.context, "AddLineToPoint", {number(14), number(8)});
  // Turns the line into the outline that stroking it would paint. The line runs from (2, 8) to
  // (14, 8) with a width of 4 and butt caps, so the outline is the rectangle from (2, 6) to (14,
  // 10). Filling the bare line instead would have painted nothing, as it has no area.
  call(b.context, "ReplacePathWithStrokedPath");
  EXPECT_EQ(doubles(runtime, call(b.context, "GetPathBoundingBox").as_object(),
                    {"X", "Y", "Width", "Height"}),
            (std::vector<double>{2, 6, 12, 4}));
  call(b.context, "SetGrayFillColor", {number(0), number(1)});
  call(b.context, "FillPath");
  // Rows 6 and 9 are the first and last of the outline, and row 10 lies just past it.
  EXPECT_EQ(b.at(8, 6).a, 255);
  EXPECT_EQ(b.at(8, 9).a, 255);
  EXPECT_EQ(b.at(8, 10).a, 0);
}

TEST_F(DrawingMethodTest, EllipsesAndRectangleOutlines) {
  Bitmap b = bitmap(20, 20);
  call(b.context, "SetGrayFillColor", {number(0), number(1)});
  call(b.context, "FillEllipseInRect", {Value(rect(0, 0, 20, 10))});
  EXPECT_EQ(b.at(10, 5).a, 255);
  EXPECT_EQ(b.at(0, 0).a, 0);
  EXPECT_EQ(b.at(10, 12).a, 0);
  call(b.context, "SetGrayStrokeColor", {number(0), number(1)});
  // The lower edge is at y = 12, and a width of 2 covers rows 11 and 12. The ellipse filled before
  // ends at y = 10, so paint in row 11 comes from this outline.
  call(b.context, "StrokeRectWithWidth", {Value(rect(4, 12, 10, 6)), number(2)});
  EXPECT_EQ(b.at(8, 12).a, 255) << "on the edge";
  EXPECT_EQ(b.at(8, 11).a, 255) << "half the width outside";
  EXPECT_EQ(b.at(8, 15).a, 0) << "inside the outline";
  call(b.context, "StrokeEllipseInRect", {Value(rect(0, 0, 20, 10))});
  EXPECT_EQ(b.at(10, 5).a, 255) << "the filled ellipse stays";
}

TEST_F(DrawingMethodTest, TextIsDrawnAdvancedAndSpaced) {
  struct Case {
    int mode;
    double spacing;
    bool paints;
  };
  std::vector<double> advances;
  // The order matters, since `advances` is read by index below: 0 is plain text, 1 invisible text
  // and 2 spaced text.
  for (Case c : {Case{kCGTextFill, 0, true}, Case{kCGTextInvisible, 0, false},
                 Case{kCGTextFill, 10, true}}) {
    Bitmap b = bitmap(120, 40);
    call(b.context, "SelectFont",
         {Value::text("Helvetica"), number(24), integer(kCGEncodingMacRoman)});
    call(b.context, "SetTextDrawingMode", {integer(c.mode)});
    call(b.context, "SetCharacterSpacing", {number(c.spacing)});
    call(b.context, "SetGrayFillColor", {number(0), number(1)});
    call(b.context, "ShowTextAtPoint", {Value::text("HH"), number(4), number(10)});
    // The threshold of 40 pixels tells letters from no letters without depending on how the glyphs
    // are rasterised.
    EXPECT_EQ(b.painted() > 40, c.paints) << "mode " << c.mode << ": " << b.painted();
    double x = xy(runtime, call(b.context, "GetTextPosition").as_object())[0];
    // The text started at x = 4, so the difference is the width of both letters with their
    // spacing.
    advances.push_back(x - 4);
    call(b.context, "ShowText", {Value::text("H")});
    double after = xy(runtime, call(b.context, "GetTextPosition").as_object())[0];
    // One more H moves the position by half of what two took. That holds with spacing as well,
    // since the spacing is added after each glyph: (2w + 20) / 2 = w + 10.
    EXPECT_NEAR(after - x, advances.back() / 2, 0.01) << "ShowText goes on from there";
  }
  EXPECT_GT(advances[0], 24) << "two capital letters of 24 points";
  EXPECT_NEAR(advances[1], advances[0], 1e-4) << "invisible text advances as well";
  EXPECT_NEAR(advances[2], advances[0] + 20, 1e-3) << "10 points after each of two glyphs";
}

TEST_F(DrawingMethodTest, TextBytesReachQuartzUnconverted) {
  Bitmap b = bitmap(8, 8);
  // "é" in UTF-8 is two bytes; Quartz gets both as they are, with their count.
  journal_on();
  // Two bytes for the accented letter and one for the exclamation mark make a count of 3, though
  // the text has two characters. A conversion on the way to Quartz would change the bytes or the
  // count.
  call(b.context, "ShowText", {Value::text("\xC3\xA9!")});
  call(b.context, "SelectFont", {Value::text("Times-Roman"), number(9.5), integer(0)});
  EXPECT_THAT(lines_of("CGContextShowText"),
              ElementsAre("CGContextShowText(ctx1, \"\\xc3\\xa9!\", 3)"));
  EXPECT_THAT(lines_of("CGContextSelectFont"),
              ElementsAre("CGContextSelectFont(ctx1, \"Times-Roman\", 9.5, 0)"));
}

TEST_F(DrawingMethodTest, PagesAndOutputCallsReachABitmapContext) {
  Bitmap b = bitmap(4, 4);
  journal_on();
  call(b.context, "BeginPage", {Value(rect(0, 0, 4, 4))});
  call(b.context, "EndPage");
  call(b.context, "Flush");
  call(b.context, "Synchronize");
  // The whole list of Quartz calls is compared, so each of the four methods makes one call, in
  // this order, and adds none of its own.
  EXPECT_THAT(quartz_calls(),
              ElementsAre("CGContextBeginPage(ctx1, {0, 0, 4, 4})", "CGContextEndPage(ctx1)",
                          "CGContextFlush(ctx1)", "CGContextSynchronize(ctx1)"));
}

// ---- Every method on a real context ----------------------------------------------------------

namespace {

// What one registered method does to a bitmap context: the Quartz calls it makes (among which
// these appear in this order, exactly so) and what it leaves (the pixels, or its result).
struct MethodCase {
  // Used as a key twice: it finds the method in the class, and at the end the sorted list of all
  // keys must equal the list of registered declarations. Spacing and parameter names therefore
  // have to match to the letter.
  const char* declaration;              // exactly as registered
  // Runs before the journal is switched on, so its calls cannot be mistaken for those of the
  // method under test. Null when a new context will do.
  std::function<void(Bitmap&)> before;  // what the case needs done first, unrecorded
  std::vector<Value> args;
  // Complete journal lines, with the " -> " result where there is one. Other lines may come
  // before, between or after them, so a method that makes many calls can be pinned down by a few.
  std::vector<std::string> quartz;
  // Gets the method's result, or for an assignable method the value read back. It runs after the
  // journal has been read, so it is free to draw and to call getters.
  std::function<void(Bitmap&, const Value&)> after;  // the effect; null where the journal is it
  // Assignable methods are assigned, then read: `args` holds the value assigned.
};

}  // namespace

TEST_F(DrawingMethodTest, EveryRegisteredMethodDoesItsWorkOnARealContext) {
  // Declared first and so destroyed last, after the file item and the document that refer to a
  // file in it.
  test_support::TemporaryFolder folder;
  // The short way to call a method on a case's bitmap; it returns the method's result. The helpers
  // below and the cases hold it by reference, which works because they are all used before this
  // test ends.
  auto c = [this](Bitmap& b, const char* method, std::vector<Value> args = {}) {
    return runtime.call_method(b.context, method, args);
  };
  // Covers the whole 16 by 16 bitmap that each case gets. It uses the fill colour in force, so
  // cases can set the state first and then look at any pixel.
  auto fill_all = [&](Bitmap& b) { c(b, "FillRect", {Value(rect(0, 0, 16, 16))}); };
  // Sets no colour: the fill is black because that is the fill colour of a new context. Calling it
  // after a colour has been set would paint in that colour.
  auto fill_rect_black = [&](Bitmap& b, double x, double y, double w, double h) {
    c(b, "FillRect", {Value(rect(x, y, w, h))});
  };
  auto box = [&](const Value& r) {
    return doubles(runtime, r.as_object(), {"X", "Y", "Width", "Height"});
  };
  auto path_box = [&](Bitmap& b) { return box(c(b, "GetPathBoundingBox")); };
  // Compares with a small tolerance, since the bounds of arcs and ellipses come from float
  // arithmetic. The ASSERT on the size leaves this lambda, not the test, and keeps the loop from
  // reading past a short list.
  auto expect_box = [&](Bitmap& b, std::vector<double> wanted) {
    std::vector<double> got = path_box(b);
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], wanted[i], 1e-3) << "box value " << i;
  };
  // Leaves a path and paints nothing. The squares cover 2 to 14 and 6 to 10 and run the same way
  // round, so (3, 3) is inside by both rules, while (8, 8) is inside by winding and outside by
  // even-odd.
  auto nested_squares = [&](Bitmap& b) {
    c(b, "AddRects", {Value(array_of("CGRectQVR", {rect(2, 2, 12, 12), rect(6, 6, 4, 4)}))});
  };
  // Leaves the line as the current path, for the case to stroke. It lies on the pixel boundary y =
  // 8: a width of 2 fills rows 7 and 8 exactly, and a width of 1 covers half of both.
  auto line_across = [&](Bitmap& b, double width) {
    c(b, "SetLineWidth", {number(width)});
    c(b, "MoveToPoint", {number(0), number(8)});
    c(b, "AddLineToPoint", {number(16), number(8)});
  };
  auto helvetica = [&](Bitmap& b, double size) {
    c(b, "SelectFont", {Value::text("Helvetica"), number(size), integer(kCGEncodingMacRoman)});
  };
  auto text_x = [&](Bitmap& b) { return xy(runtime, c(b, "GetTextPosition").as_object())[0]; };
  // `clear` is also what an untouched pixel of a new bitmap reads as, so it serves as "nothing was
  // painted here".
  const Rgba black = {0, 0, 0, 255}, clear = {0, 0, 0, 0}, red = {255, 0, 0, 255};

  // The objects the cases pass.
  ObjectRef blue =
      global("CGColorCreateGenericRGBQVR", {number(0), number(0), number(1), number(1)});
  ObjectRef gray_space = global("CGColorSpaceCreateDeviceGrayQVR");
  ObjectRef dash = make_memory_block(8);
  static_cast<float*>(memory_block_data(dash))[0] = 2;
  static_cast<float*>(memory_block_data(dash))[1] = 2;
  ObjectRef path = new_mutable_path();
  runtime.set_property(path, "Release", boolean(true));
  call(path, "AddRect", {Value(), Value(rect(1, 2, 3, 4))});
  // A gray shading whose function host code answers with 0.5 everywhere.
  const Class& half = runtime.define_class("HalfGray", "CGFunctionQVR");
  runtime.set_event_implementation(half, "Evaluate", [](const ObjectRef&, std::vector<Value>& a) {
    // The second argument is the block for the results. One float is enough, because the function
    // is created below with a single output, the gray component.
    static_cast<float*>(memory_block_data(a[1].as_object()))[0] = 0.5f;
    return Value();
  });
  ObjectRef function = runtime.new_instance(half);
  // A pair of lower and upper bound, with 1 as the upper one. Create uses it twice, for the range
  // of the one input and for that of the one output, so a result of 0.5 lies within the bounds.
  ObjectRef unit = make_memory_block(8);
  static_cast<float*>(memory_block_data(unit))[1] = 1;
  call(function, "Create", {integer(1), Value(unit), integer(1), Value(unit)});
  // The function must have been created before it is handed over here. The axis runs across the
  // bitmap from x = 0 to x = 16, and both ends are extended, so the shading covers every pixel.
  ObjectRef shading = runtime
                          .call_global("CGShadingCreateAxialQVR",
                                       {Value(gray_space), Value(point(0, 0)), Value(point(16, 0)),
                                        Value(function), boolean(true), boolean(true)})
                          .as_object();
  ASSERT_TRUE(shading);
  // A red image, and a document whose one page is red.
  Bitmap red_bitmap = bitmap(4, 4);
  c(red_bitmap, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
  c(red_bitmap, "FillRect", {Value(rect(0, 0, 4, 4))});
  ObjectRef image = c(red_bitmap, "CGImage", {boolean(false), integer(0)}).as_object();
  ASSERT_TRUE(image);
  ObjectRef pdf_file = make_folder_item(folder.file("red.pdf"));
  {
    // Lives in a block of its own: a PDF file is complete once its context has been given back,
    // and leaving the block drops the writer before the file is opened for reading.
    ObjectRef writer =
        runtime
            .call_global("CGNewPDFDocumentQVR",
                         {Value(pdf_file), Value(rect(0, 0, 16, 16)), Value(), Value(), Value()})
            .as_object();
    ASSERT_TRUE(writer);
    call(writer, "BeginPage", {Value(rect(0, 0, 16, 16))});
    call(writer, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
    call(writer, "FillRect", {Value(rect(0, 0, 16, 16))});
    call(writer, "EndPage");
  }
  ObjectRef document =
      call(declared_global("CGPDFDocumentCreateWithURLQVR(f as folderitem) as CGPDFDocumentQVR"),
           {Value(pdf_file)})
          .as_object();
  ASSERT_TRUE(document);

  // The order of the cases is free, as both lists are sorted before they are compared at the end.
  // Tags such as color1, shading1 or pdf1 carry the number 1 because each is the first object of
  // its kind to appear in the case's journal.
  const std::vector<MethodCase> cases = {
      {"SetShadowWithColor(x as double, y as double, blur as double, colorvalue as CGColorQVR)",
       nullptr,
       {number(3), number(-3), number(0), Value(blue)},
       {"CGContextSetShadowWithColor(ctx1, {3, -3}, 0, color1)"},
       [&](Bitmap& b, const Value&) {
         // The square covers x 2 to 6 and y 8 to 12, so an offset of (3, -3) puts the shadow at x
         // 5 to 9 and y 5 to 9. Pixel (8, 6) is in the shadow and outside the square.
         c(b, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
         c(b, "FillRect", {Value(rect(2, 8, 4, 4))});
         EXPECT_EQ(b.at(3, 9), red);
         EXPECT_TRUE(near(b.at(8, 6), {0, 0, 255, 255}, 1)) << "the shadow in blue";
       }},
      {"SetShadow(x as double, y as double, blur as double)",
       nullptr,
       {number(3), number(-3), number(0)},
       {"CGContextSetShadow(ctx1, {3, -3}, 0)"},
       [&](Bitmap& b, const Value&) {
         fill_rect_black(b, 2, 8, 4, 4);
         EXPECT_TRUE(near(b.at(8, 6), {0, 0, 0, 85}, 1)) << "the shadow, black at a third";
       }},
      {"addArcToPath(x as double, y as double, w as double, h as double, startAngle as integer, "
       "arcAngle as integer)",
       nullptr,
       {number(2), number(2), number(12), number(12), integer(0), integer(90)},
       {"CGContextAddArc(ctx1, 0, 0, 1, 0, 1.5707964, 0)"},
       [&](Bitmap& b, const Value&) {
         // The box from 2 to 14 has its centre at (8, 8) and a radius of 6, and the quarter from 0
         // to 90 degrees fills its upper right part: {8, 8, 6, 6}. The arc itself is added as part
         // of a unit circle around the origin, so the position and size come from the
         // transformation in force at that moment.
         expect_box(b, {8, 8, 6, 6});
       }},
      {"addOvalToPath(x as double, y as double, w as double, h as double)",
       nullptr,
       {number(2), number(4), number(12), number(8)},
       {"CGContextAddArc(ctx1, 0, 0, 1, 0, 6.2831855, 1)"},
       [&](Bitmap& b, const Value&) {
         // The same unit circle, this time all the way round to 2 pi, stretched to 12 by 8. The
         // box comes back in the caller's coordinates, which also shows that the transformation
         // was undone afterwards.
         expect_box(b, {2, 4, 12, 8});
       }},
      {"addRoundedRectToPath(x as double, y as double, w as double, h as double, arcWidth as "
       "double, arcHeight as double)",
       nullptr,
       {number(2), number(4), number(12), number(8), number(4), number(4)},
       {"CGContextTranslateCTM(ctx1, 2, 4)", "CGContextScaleCTM(ctx1, 4, 4)",
        "CGContextMoveToPoint(ctx1, 3, 1)", "CGContextClosePath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         // The corner size becomes the unit: after moving to (2, 4) and scaling by 4, the
         // rectangle is 12 / 4 = 3 wide and 8 / 4 = 2 high. The path starts in the middle of its
         // right edge, at (3, 1), as the expected calls show.
         expect_box(b, {2, 4, 12, 8});
       }},
      {"paintArc(x as double, y as double, w as double, h as double, startAngle as integer, "
       "arcAngle as integer)",
       nullptr,
       {number(0), number(0), number(16), number(16), integer(0), integer(90)},
       {"CGContextFillPath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         // Pixel (11, 11) lies on the centre's side of the straight line between the arc's ends,
         // (16, 8) and (8, 16). It is painted because the shape runs through the centre; an arc
         // closed by that line would leave it clear.
         EXPECT_EQ(b.at(11, 11), black) << "the wedge between twelve and three o'clock";
         EXPECT_EQ(b.at(4, 11), clear);
         EXPECT_EQ(b.at(11, 4), clear);
       }},
      {"frameArc(x as double, y as double, w as double, h as double, startAngle as integer, "
       "arcAngle as integer)",
       nullptr,
       {number(0), number(0), number(16), number(16), integer(0), integer(90)},
       {"CGContextStrokePath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         // At 45 degrees a circle of radius 8 around (8, 8) passes through about (13.7, 13.7),
         // hence this pixel. Its mirror image at (2, 13) belongs to the part of the circle that
         // was not asked for.
         EXPECT_GT(b.at(13, 13).a, 0) << "on the arc";
         EXPECT_EQ(b.at(2, 13).a, 0) << "on the circle, past the arc";
         EXPECT_EQ(b.at(11, 11).a, 0) << "inside";
       }},
      {"frameOval(x as double, y as double, w as double, h as double)",
       nullptr,
       {number(2), number(2), number(12), number(12)},
       {"CGContextStrokePath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         // The edge is at x = 2 and the line has its default width of 1, so it covers this pixel
         // in part. For that reason the check is for some alpha and not for full black; the other
         // outlines drawn with the default width are checked in the same way.
         EXPECT_GT(b.at(2, 8).a, 0);
         EXPECT_EQ(b.at(8, 8).a, 0);
       }},
      {"paintOval(x as double, y as double, w as double, h as double)",
       nullptr,
       {number(2), number(2), number(12), number(12)},
       {"CGContextFillPath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         EXPECT_EQ(b.at(8, 8), black);
         EXPECT_EQ(b.at(2, 2), clear);
       }},
      {"frameRect(x as double, y as double, w as double, h as double)",
       nullptr,
       {number(2), number(2), number(12), number(12)},
       {"CGContextStrokeRect(ctx1, {2, 2, 12, 12})"},
       [&](Bitmap& b, const Value&) {
         EXPECT_GT(b.at(2, 8).a, 0);
         EXPECT_EQ(b.at(8, 8).a, 0);
       }},
      {"paintRect(x as double, y as double, w as double, h as double)",
       nullptr,
       {number(2), number(2), number(12), number(12)},
       {"CGContextFillRect(ctx1, {2, 2, 12, 12})"},
       [&](Bitmap& b, const Value&) {
         // From 2 with a size of 12, the last painted row and column is 13. The pixels just
         // outside both corners are checked as well, so a rectangle one too large would fail.
         EXPECT_EQ(b.at(2, 2), black);
         EXPECT_EQ(b.at(13, 13), black);
         EXPECT_EQ(b.at(1, 1), clear);
         EXPECT_EQ(b.at(14, 14), clear);
       }},
      {"fillRoundedRect(x as double, y as double, w as double, h as double, arcWidth as double, "
       "arcHeight as double)",
       nullptr,
       {number(2), number(2), number(12), number(12), number(6), number(6)},
       {"CGContextFillPath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         EXPECT_EQ(b.at(8, 8), black);
         EXPECT_EQ(b.at(3, 8), black);
         EXPECT_EQ(b.at(2, 2), clear) << "the corner is rounded off";
       }},
      {"strokeRoundedRect(x as double, y as double, w as double, h as double, arcWidth as double, "
       "arcHeight as double)",
       nullptr,
       {number(2), number(2), number(12), number(12), number(6), number(6)},
       {"CGContextStrokePath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         EXPECT_GT(b.at(2, 8).a, 0);
         EXPECT_EQ(b.at(8, 8).a, 0);
         EXPECT_EQ(b.at(2, 2).a, 0);
       }},
      {"DrawShading(shading as CGShadingQVR)",
       nullptr,
       {Value(shading)},
       {"CGContextDrawShading(ctx1, shading1)"},
       [&](Bitmap& b, const Value&) {
         // 0.5 * 255 rounds to 128. The second pixel is in a corner: with no clip set, a shading
         // fills the whole bitmap.
         EXPECT_TRUE(near(b.at(8, 8), {128, 128, 128, 255}, 1));
         EXPECT_TRUE(near(b.at(0, 15), {128, 128, 128, 255}, 1));
       }},
      {"TextMatrix as CGAffineTransformQVR",
       nullptr,
       {Value(transform(2, 0, 0, 2, 5, 6))},
       {"CGContextSetTextMatrix(ctx1, [2, 0, 0, 2, 5, 6])",
        "CGContextGetTextMatrix(ctx1) -> [2, 0, 0, 2, 5, 6]"},
       [&](Bitmap&, const Value& read) {
         EXPECT_EQ(matrix(runtime, read.as_object()), (std::vector<double>{2, 0, 0, 2, 5, 6}));
       }},
      {"SetLineDash(phase as double, lengths as memoryblock, count as integer)",
       nullptr,
       {number(0), Value(dash), integer(2)},
       {"CGContextSetLineDash(ctx1, 0, [2, 2], 2)"},
       [&](Bitmap& b, const Value&) {
         // Dashes of 2 on and 2 off from x = 0 paint columns 0 and 1, skip 2 and 3 and paint 4 and
         // 5. The checks take one column from each of these pairs.
         line_across(b, 2);
         c(b, "StrokePath");
         EXPECT_EQ(b.at(1, 8), black);
         EXPECT_EQ(b.at(3, 8), clear);
         EXPECT_EQ(b.at(5, 8), black);
       }},
      {"TextPosition as CGPointQVR",
       nullptr,
       {Value(point(7, 8))},
       {"CGContextSetTextPosition(ctx1, 7, 8)", "CGContextGetTextPosition(ctx1) -> {7, 8}"},
       [&](Bitmap&, const Value& read) {
         EXPECT_EQ(xy(runtime, read.as_object()), (std::vector<double>{7, 8}));
       }},
      {"GetCTM as CGAffineTransformQVR",
       [&](Bitmap& b) {
         c(b, "ScaleCTM", {number(2), number(3)});
       },
       {},
       {"CGContextGetCTM(ctx1) -> [2, 0, 0, 3, 0, 0]"},
       [&](Bitmap&, const Value& got) {
         EXPECT_EQ(matrix(runtime, got.as_object()), (std::vector<double>{2, 0, 0, 3, 0, 0}));
       }},
      {"ConcatCTM(transform as CGAffineTransformQVR)",
       nullptr,
       {Value(transform(1, 0, 0, 1, 4, 4))},
       {"CGContextConcatCTM(ctx1, [1, 0, 0, 1, 4, 4])"},
       [&](Bitmap& b, const Value&) {
         // The square from 0 to 2 is drawn after the matrix was changed, so it lands on 4 to 6 and
         // leaves its untransformed place clear.
         fill_rect_black(b, 0, 0, 2, 2);
         EXPECT_EQ(b.at(4, 4), black);
         EXPECT_EQ(b.at(0, 0), clear);
       }},
      {"SetFillColorSpace(colorspace as CGColorSpaceQVR)",
       [&](Bitmap& b) {
         // The colour is red before the colour space is set. Without that the check could not tell
         // a reset colour from the black a context starts with.
         c(b, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
       },
       {Value(gray_space)},
       {"CGContextSetFillColorSpace(ctx1, cs1)"},
       [&](Bitmap& b, const Value&) {
         fill_all(b);
         EXPECT_EQ(b.at(8, 8), black) << "a new colour space starts at its black";
       }},
      {"SetStrokeColorSpace(colorspace as CGColorSpaceQVR)",
       [&](Bitmap& b) {
         c(b, "SetRGBStrokeColor", {number(1), number(0), number(0), number(1)});
       },
       {Value(gray_space)},
       {"CGContextSetStrokeColorSpace(ctx1, cs1)"},
       [&](Bitmap& b, const Value&) {
         line_across(b, 2);
         c(b, "StrokePath");
         EXPECT_EQ(b.at(8, 8), black) << "a new colour space starts at its black";
       }},
      {"GetTextPosition as CGPointQVR",
       [&](Bitmap& b) { runtime.set_property(b.context, "TextPosition", Value(point(3, 4))); },
       {},
       {"CGContextGetTextPosition(ctx1) -> {3, 4}"},
       [&](Bitmap&, const Value& got) {
         EXPECT_EQ(xy(runtime, got.as_object()), (std::vector<double>{3, 4}));
       }},
      {"SetBlendMode(BlendMode as integer)",
       [&](Bitmap& b) {
         // Lays down an opaque orange for the multiply to act on. With a gray of 0.5 on top it
         // gives (128, 64, 0).
         c(b, "SetRGBFillColor", {number(1), number(0.5), number(0), number(1)});
         fill_all(b);
       },
       {integer(kCGBlendModeMultiply)},
       {"CGContextSetBlendMode(ctx1, 1)"},
       [&](Bitmap& b, const Value&) {
         c(b, "SetGrayFillColor", {number(0.5), number(1)});
         fill_all(b);
         EXPECT_TRUE(near(b.at(8, 8), {128, 64, 0, 255}, 1));
       }},
      {"SetShouldAntialias(shouldAntialias as boolean)",
       nullptr,
       {boolean(false)},
       {"CGContextSetShouldAntialias(ctx1, false)"},
       [&](Bitmap& b, const Value&) {
         line_across(b, 1);  // half of two rows, drawn without antialiasing: one of them
         c(b, "StrokePath");
         EXPECT_EQ(b.at(8, 7).a + b.at(8, 8).a, 255);
       }},
      {"SetShouldSmoothFonts(shouldSmoothFonts as boolean)",
       nullptr,
       {boolean(false)},
       {"CGContextSetShouldSmoothFonts(ctx1, false)"},
       nullptr},
      {"SetAllowsAntialiasing(allowsAntialiasing as boolean)",
       nullptr,
       {boolean(false)},
       {"CGContextSetAllowsAntialiasing(ctx1, false)"},
       [&](Bitmap& b, const Value&) {
         line_across(b, 1);
         c(b, "StrokePath");
         EXPECT_EQ(b.at(8, 7).a + b.at(8, 8).a, 255);
       }},
      {"DrawCGPDFDocument(pdf as CGPDFDocumentQVR, rect as CGRectQVR, page as integer)",
       nullptr,
       {Value(document), Value(rect(4, 4, 8, 8)), integer(1)},
       {"CGContextDrawPDFDocument(ctx1, {4, 4, 8, 8}, pdf1, 1)"},
       [&](Bitmap& b, const Value&) {
         // The page is 16 by 16 and fills its media box with red, so drawn into an 8 by 8
         // rectangle at (4, 4) it covers 4 to 12 and nothing outside.
         EXPECT_EQ(b.at(8, 8), red);
         EXPECT_EQ(b.at(2, 2), clear);
       }},
      {"BeginPage(mediabox as CGRectQVR)",
       nullptr,
       {Value(rect(0, 0, 16, 16))},
       {"CGContextBeginPage(ctx1, {0, 0, 16, 16})"},
       nullptr},
      {"EndPage", nullptr, {}, {"CGContextEndPage(ctx1)"}, nullptr},
      {"ShowTextAtPoint(text as string, x as double, y as double)",
       [&](Bitmap& b) { helvetica(b, 12); },
       {Value::text("H"), number(2), number(4)},
       {"CGContextShowTextAtPoint(ctx1, 2, 4, \"H\", 1)"},
       [&](Bitmap& b, const Value&) {
         EXPECT_GT(b.painted(), 10);
         // Starting at x = 2, the letter moves the position to 2 + 8.664 = 10.664 at 12 points.
         // The other text cases expect the same number, with 5 added where the spacing is set.
         EXPECT_NEAR(text_x(b), 2 + 0.722 * 12, 0.05) << "H is 0.722 em wide";
       }},
      {"ShowText(text as string)",
       [&](Bitmap& b) {
         helvetica(b, 12);
         // SelectFont chooses the font and sets no position, so the starting point is set
         // separately to match the one that ShowTextAtPoint is given in its case.
         runtime.set_property(b.context, "TextPosition", Value(point(2, 4)));
       },
       {Value::text("H")},
       {"CGContextShowText(ctx1, \"H\", 1)"},
       [&](Bitmap& b, const Value&) {
         EXPECT_GT(b.painted(), 10);
         EXPECT_NEAR(text_x(b), 2 + 0.722 * 12, 0.05);
       }},
      {"SelectFont(name as string, size as double, fontencoding as integer)",
       nullptr,
       {Value::text("Helvetica"), number(12), integer(kCGEncodingMacRoman)},
       {"CGContextSelectFont(ctx1, \"Helvetica\", 12, 1)"},
       [&](Bitmap& b, const Value&) {
         c(b, "ShowTextAtPoint", {Value::text("H"), number(2), number(4)});
         EXPECT_GT(b.painted(), 10);
         EXPECT_NEAR(text_x(b), 2 + 0.722 * 12, 0.05);
       }},
      {"SetFontSize(size as double)",
       [&](Bitmap& b) { helvetica(b, 6); },
       {number(12)},
       {"CGContextSetFontSize(ctx1, 12)"},
       [&](Bitmap& b, const Value&) {
         c(b, "ShowTextAtPoint", {Value::text("H"), number(2), number(4)});
         // The font was selected at 6 points before the call. Had the new size not taken effect,
         // the letter would have ended at 2 + 4.332 and not at 10.664.
         EXPECT_NEAR(text_x(b), 2 + 0.722 * 12, 0.05);
       }},
      {"SetTextDrawingMode(mode as integer)",
       [&](Bitmap& b) { helvetica(b, 12); },
       {integer(kCGTextInvisible)},
       {"CGContextSetTextDrawingMode(ctx1, 3)"},
       [&](Bitmap& b, const Value&) {
         c(b, "ShowTextAtPoint", {Value::text("H"), number(2), number(4)});
         EXPECT_EQ(b.painted(), 0);
         EXPECT_NEAR(text_x(b), 2 + 0.722 * 12, 0.05) << "invisible text advances all the same";
       }},
      {"SetCharacterSpacing(spacing as double)",
       [&](Bitmap& b) { helvetica(b, 12); },
       {number(5)},
       {"CGContextSetCharacterSpacing(ctx1, 5)"},
       [&](Bitmap& b, const Value&) {
         c(b, "ShowTextAtPoint", {Value::text("H"), number(2), number(4)});
         EXPECT_NEAR(text_x(b), 2 + 0.722 * 12 + 5, 0.05);
       }},
      {"DrawPicture(pic as CGImageQVR, rect as CGRectQVR)",
       nullptr,
       {Value(image), Value(rect(4, 4, 8, 8))},
       {"CGContextDrawImage(ctx1, {4, 4, 8, 8}, img1)"},
       [&](Bitmap& b, const Value&) {
         EXPECT_EQ(b.at(8, 8), red);
         EXPECT_EQ(b.at(2, 2), clear);
       }},
      {"SetRenderingIntent(intent as integer)",
       nullptr,
       {integer(kCGRenderingIntentPerceptual)},
       {"CGContextSetRenderingIntent(ctx1, 3)"},
       nullptr},
      {"SetCMYKStrokeColor(cyan as double, magenta as double, yellow as double, black as double, "
       "alpha as double)",
       nullptr,
       {number(0), number(1), number(1), number(0), number(1)},
       {"CGContextSetCMYKStrokeColor(ctx1, 0, 1, 1, 0, 1)"},
       [&](Bitmap& b, const Value&) {
         line_across(b, 2);
         c(b, "StrokePath");
         EXPECT_EQ(b.at(8, 8), red);
       }},
      {"SetCMYKFillColor(cyan as double, magenta as double, yellow as double, black as double, "
       "alpha as double)",
       nullptr,
       {number(0), number(1), number(1), number(0), number(1)},
       {"CGContextSetCMYKFillColor(ctx1, 0, 1, 1, 0, 1)"},
       [&](Bitmap& b, const Value&) {
         fill_all(b);
         EXPECT_EQ(b.at(8, 8), red);
       }},
      {"SetGrayFillColor(gray as double, alpha as double)",
       nullptr,
       {number(0.2), number(1)},
       {"CGContextSetGrayFillColor(ctx1, 0.2, 1)"},
       [&](Bitmap& b, const Value&) {
         fill_all(b);
         EXPECT_EQ(b.at(8, 8), (Rgba{51, 51, 51, 255}));
       }},
      {"SetRGBFillColor(red as double, green as double, blue as double, alpha as double)",
       nullptr,
       {number(0.2), number(0.4), number(0.6), number(1)},
       {"CGContextSetRGBFillColor(ctx1, 0.2, 0.4, 0.6, 1)"},
       [&](Bitmap& b, const Value&) {
         fill_all(b);
         EXPECT_EQ(b.at(8, 8), (Rgba{51, 102, 153, 255}));
       }},
      {"SetGrayStrokeColor(gray as double, alpha as double)",
       nullptr,
       {number(0.2), number(1)},
       {"CGContextSetGrayStrokeColor(ctx1, 0.2, 1)"},
       [&](Bitmap& b, const Value&) {
         line_across(b, 2);
         c(b, "StrokePath");
         EXPECT_EQ(b.at(8, 8), (Rgba{51, 51, 51, 255}));
       }},
      {"SetRGBStrokeColor(red as double, green as double, blue as double, alpha as double)",
       nullptr,
       {number(0.2), number(0.4), number(0.6), number(1)},
       {"CGContextSetRGBStrokeColor(ctx1, 0.2, 0.4, 0.6, 1)"},
       [&](Bitmap& b, const Value&) {
         line_across(b, 2);
         c(b, "StrokePath");
         EXPECT_EQ(b.at(8, 8), (Rgba{51, 102, 153, 255}));
       }},
      {"ClipToRect(rect as CGRectQVR)",
       nullptr,
       {Value(rect(4, 4, 8, 8))},
       {"CGContextClipToRect(ctx1, {4, 4, 8, 8})"},
       [&](Bitmap& b, const Value&) {
         fill_all(b);
         EXPECT_EQ(b.at(4, 4), black);
         EXPECT_EQ(b.at(3, 3), clear);
         EXPECT_EQ(b.at(12, 12), clear);
       }},
      {"EOClip",
       nested_squares,
       {},
       {"CGContextEOClip(ctx1)"},
       [&](Bitmap& b, const Value&) {
         fill_all(b);
         EXPECT_EQ(b.at(3, 3), black);
         EXPECT_EQ(b.at(8, 8), clear) << "the inner square is outside by even-odd";
         EXPECT_EQ(b.at(1, 1), clear);
       }},
      {"Clip",
       nested_squares,
       {},
       {"CGContextClip(ctx1)"},
       [&](Bitmap& b, const Value&) {
         fill_all(b);
         EXPECT_EQ(b.at(3, 3), black);
         EXPECT_EQ(b.at(8, 8), black) << "the inner square is inside by winding";
         EXPECT_EQ(b.at(1, 1), clear);
       }},
      {"StrokeRectWithWidth(rect as CGRectQVR, width as double)",
       nullptr,
       {Value(rect(2, 2, 12, 12)), number(2)},
       {"CGContextStrokeRectWithWidth(ctx1, {2, 2, 12, 12}, 2)"},
       [&](Bitmap& b, const Value&) {
         // The left edge is at x = 2 and a width of 2 reaches from 1 to 3: columns 1 and 2 are
         // painted in full, and column 3 is already clear.
         EXPECT_EQ(b.at(1, 8), black);
         EXPECT_EQ(b.at(2, 8), black);
         EXPECT_EQ(b.at(3, 8), clear);
         EXPECT_EQ(b.at(8, 8), clear);
       }},
      {"ClearRect(rect as CGRectQVR)",
       fill_all,
       {Value(rect(4, 4, 8, 8))},
       {"CGContextClearRect(ctx1, {4, 4, 8, 8})"},
       [&](Bitmap& b, const Value&) {
         EXPECT_EQ(b.at(8, 8), clear);
         EXPECT_EQ(b.at(2, 2), black);
       }},
      {"StrokeRect(rect as CGRectQVR)",
       [&](Bitmap& b) { c(b, "SetLineWidth", {number(2)}); },
       {Value(rect(2, 2, 12, 12))},
       {"CGContextStrokeRect(ctx1, {2, 2, 12, 12})"},
       [&](Bitmap& b, const Value&) {
         EXPECT_EQ(b.at(1, 8), black);
         EXPECT_EQ(b.at(2, 8), black);
         EXPECT_EQ(b.at(3, 8), clear);
         EXPECT_EQ(b.at(8, 8), clear);
       }},
      {"FillRect(rect as CGRectQVR)",
       nullptr,
       {Value(rect(2, 3, 4, 5))},
       {"CGContextFillRect(ctx1, {2, 3, 4, 5})"},
       [&](Bitmap& b, const Value&) {
         // Width and height differ, so mixing them up would show. The rectangle covers columns 2
         // to 5 and rows 3 to 7; the first two pixels are its opposite corners and the other two
         // lie one step beyond the far one.
         EXPECT_EQ(b.at(2, 3), black);
         EXPECT_EQ(b.at(5, 7), black);
         EXPECT_EQ(b.at(6, 7), clear);
         EXPECT_EQ(b.at(5, 8), clear);
       }},
      {"FillEllipseInRect(rect as CGRectQVR)",
       nullptr,
       {Value(rect(0, 0, 16, 16))},
       {"CGContextFillEllipseInRect(ctx1, {0, 0, 16, 16})"},
       [&](Bitmap& b, const Value&) {
         EXPECT_EQ(b.at(8, 8), black);
         EXPECT_EQ(b.at(0, 0), clear);
       }},
      {"StrokeEllipseInRect(rect as CGRectQVR)",
       nullptr,
       {Value(rect(2, 2, 12, 12))},
       {"CGContextStrokeEllipseInRect(ctx1, {2, 2, 12, 12})"},
       [&](Bitmap& b, const Value&) {
         EXPECT_GT(b.at(2, 8).a, 0);
         EXPECT_EQ(b.at(8, 8).a, 0);
       }},
      {"StrokePath",
       [&](Bitmap& b) { line_across(b, 2); },
       {},
       {"CGContextStrokePath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         EXPECT_EQ(b.at(8, 7), black);
         EXPECT_EQ(b.at(8, 8), black);
         EXPECT_EQ(b.at(8, 9), clear);
       }},
      {"EOFillPath",
       nested_squares,
       {},
       {"CGContextEOFillPath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         EXPECT_EQ(b.at(3, 3), black);
         EXPECT_EQ(b.at(8, 8), clear);
       }},
      {"FillPath",
       nested_squares,
       {},
       {"CGContextFillPath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         EXPECT_EQ(b.at(3, 3), black);
         EXPECT_EQ(b.at(8, 8), black);
       }},
      {"DrawPath(mode as integer)",
       [&](Bitmap& b) {
         // A stroke 2 wide around the edge at x = 4 covers columns 3 and 4. Column 3 is outside
         // the rectangle, so it shows that the stroke was painted as well as the fill.
         c(b, "SetLineWidth", {number(2)});
         c(b, "AddRect", {Value(rect(4, 4, 8, 8))});
       },
       {integer(kCGPathFillStroke)},
       {"CGContextDrawPath(ctx1, 3)"},
       [&](Bitmap& b, const Value&) {
         EXPECT_EQ(b.at(3, 8), black) << "the stroke, outside the fill";
         EXPECT_EQ(b.at(8, 8), black) << "the fill";
         EXPECT_EQ(b.at(2, 8), clear);
       }},
      {"GetPathCurrentPoint as CGPointQVR",
       [&](Bitmap& b) {
         c(b, "MoveToPoint", {number(3), number(5)});
       },
       {},
       {"CGContextGetPathCurrentPoint(ctx1) -> {3, 5}"},
       [&](Bitmap&, const Value& got) {
         EXPECT_EQ(xy(runtime, got.as_object()), (std::vector<double>{3, 5}));
       }},
      {"GetPathBoundingBox as CGRectQVR",
       [&](Bitmap& b) { c(b, "AddRect", {Value(rect(1, 2, 3, 4))}); },
       {},
       {"CGContextGetPathBoundingBox(ctx1) -> {1, 2, 3, 4}"},
       [&](Bitmap&, const Value& got) {
         EXPECT_EQ(box(got), (std::vector<double>{1, 2, 3, 4}));
       }},
      {"IsPathEmpty as boolean",
       [&](Bitmap& b) {
         // A single move already counts as a path, so the answer is false although there is
         // nothing to paint yet.
         c(b, "MoveToPoint", {number(3), number(5)});
       },
       {},
       {"CGContextIsPathEmpty(ctx1) -> false"},
       [&](Bitmap&, const Value& got) { EXPECT_EQ(got, boolean(false)); }},
      {"AddArcToPoint(x1 as double, y1 as double, x2 as double, y2 as double, radius as double)",
       [&](Bitmap& b) {
         c(b, "MoveToPoint", {number(2), number(2)});
       },
       {number(14), number(2), number(14), number(14), number(4)},
       {"CGContextAddArcToPoint(ctx1, 14, 2, 14, 14, 4)"},
       [&](Bitmap& b, const Value&) {
         // The path heads from (2, 2) for the corner at (14, 2) and turns up towards (14, 14). A
         // radius of 4 makes the arc begin at (10, 2) and end at (14, 6). The second line is not
         // drawn to its end, so the box stops at y = 6 and is {2, 2, 12, 4}.
         expect_box(b, {2, 2, 12, 4});
       }},
      {"AddArc(x as double, y as double, radius as double, startangle as double, endangle as "
       "double, clockwise as boolean)",
       nullptr,
       {number(8), number(8), number(4), number(0), number(kPi), boolean(false)},
       {"CGContextAddArc(ctx1, 8, 8, 4, 0, 3.1415927, 0)"},
       [&](Bitmap& b, const Value&) {
         // Going anticlockwise from 0 to pi draws the upper half of the circle: x from 4 to 12 and
         // y from 8 to 12. With the direction turned round the box would have been below the
         // centre, starting at y = 4.
         expect_box(b, {4, 8, 8, 4});
       }},
      {"AddRect(r as CGRectQVR)",
       nullptr,
       {Value(rect(1, 2, 3, 4))},
       {"CGContextAddRect(ctx1, {1, 2, 3, 4})"},
       [&](Bitmap& b, const Value&) {
         expect_box(b, {1, 2, 3, 4});
       }},
      {"AddEllipseInRect(r as CGRectQVR)",
       nullptr,
       {Value(rect(2, 4, 12, 8))},
       {"CGContextAddEllipseInRect(ctx1, {2, 4, 12, 8})"},
       [&](Bitmap& b, const Value&) {
         expect_box(b, {2, 4, 12, 8});
       }},
      {"AddPath(path as CGPathQVR)",
       nullptr,
       {Value(path)},
       {"CGContextAddPath(ctx1, path1)"},
       [&](Bitmap& b, const Value&) {
         expect_box(b, {1, 2, 3, 4});
       }},
      {"ReplacePathWithStrokedPath",
       [&](Bitmap& b) {
         c(b, "SetLineWidth", {number(4)});
         c(b, "MoveToPoint", {number(2), number(8)});
         c(b, "AddLineToPoint", {number(14), number(8)});
       },
       {},
       {"CGContextReplacePathWithStrokedPath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         expect_box(b, {2, 6, 12, 4});
       }},
      {"PathContainsPoint(point as CGPointQVR, mode as integer) as boolean",
       [&](Bitmap& b) { c(b, "AddRect", {Value(rect(4, 4, 8, 8))}); },
       {Value(point(8, 8)), integer(kCGPathFill)},
       {"CGContextPathContainsPoint(ctx1, {8, 8}, 0) -> true"},
       [&](Bitmap&, const Value& got) { EXPECT_EQ(got, boolean(true)); }},
      {"ClosePath",
       [&](Bitmap& b) {
         c(b, "SetLineWidth", {number(2)});
         c(b, "MoveToPoint", {number(2), number(2)});
         // Two sides of a triangle; the missing one runs from (14, 14) back to (2, 2), straight
         // through the pixel checked below. At a width of 2 the stroke covers that pixel entirely,
         // so its alpha is the full 255.
         c(b, "AddLineToPoint", {number(14), number(2)});
         c(b, "AddLineToPoint", {number(14), number(14)});
       },
       {},
       {"CGContextClosePath(ctx1)"},
       [&](Bitmap& b, const Value&) {
         c(b, "StrokePath");
         EXPECT_EQ(b.at(8, 8).a, 255) << "on the closing diagonal";
       }},
      {"AddQuadCurveToPoint(cpx as double, cpy as double, x as double, y as double)",
       [&](Bitmap& b) {
         c(b, "MoveToPoint", {number(2), number(2)});
       },
       {number(8), number(14), number(14), number(2)},
       {"CGContextAddQuadCurveToPoint(ctx1, 8, 14, 14, 2)"},
       [&](Bitmap& b, const Value&) {
         // The height of 12 comes from the control point at y = 14. The curve itself rises no
         // higher than y = 8, so this is the box of the points and not of the drawn line.
         expect_box(b, {2, 2, 12, 12});
         EXPECT_EQ(xy(runtime, c(b, "GetPathCurrentPoint").as_object()),
                   (std::vector<double>{14, 2}));
       }},
      {"AddCurveToPoint(cp1x as double, cp1y as double, cp2x as double, cp2y as double, x as "
       "double, y as double)",
       [&](Bitmap& b) {
         c(b, "MoveToPoint", {number(2), number(2)});
       },
       {number(4), number(14), number(12), number(14), number(14), number(2)},
       {"CGContextAddCurveToPoint(ctx1, 4, 14, 12, 14, 14, 2)"},
       [&](Bitmap& b, const Value&) {
         // Here too the control points set the height: the curve's highest point is y = 11, while
         // the box reaches 14.
         expect_box(b, {2, 2, 12, 12});
         EXPECT_EQ(xy(runtime, c(b, "GetPathCurrentPoint").as_object()),
                   (std::vector<double>{14, 2}));
       }},
      {"MoveToPoint(x as double, y as double)",
       nullptr,
       {number(3), number(5)},
       {"CGContextMoveToPoint(ctx1, 3, 5)"},
       [&](Bitmap& b, const Value&) {
         EXPECT_EQ(xy(runtime, c(b, "GetPathCurrentPoint").as_object()),
                   (std::vector<double>{3, 5}));
       }},
      {"AddLineToPoint(x as double, y as double)",
       [&](Bitmap& b) {
         c(b, "MoveToPoint", {number(2), number(2)});
       },
       {number(10), number(12)},
       {"CGContextAddLineToPoint(ctx1, 10, 12)"},
       [&](Bitmap& b, const Value&) {
         expect_box(b, {2, 2, 8, 10});
       }},
      {"BeginPath",
       [&](Bitmap& b) { c(b, "AddRect", {Value(rect(1, 2, 3, 4))}); },
       {},
       {"CGContextBeginPath(ctx1)"},
       [&](Bitmap& b, const Value&) { EXPECT_EQ(c(b, "IsPathEmpty"), boolean(true)); }},
      {"SetFlatness(flatness as double)",
       nullptr,
       {number(0.5)},
       {"CGContextSetFlatness(ctx1, 0.5)"},
       nullptr},
      {"SetAlpha(alpha as double)",
       nullptr,
       {number(0.5)},
       {"CGContextSetAlpha(ctx1, 0.5)"},
       [&](Bitmap& b, const Value&) {
         fill_all(b);
         EXPECT_NEAR(b.at(8, 8).a, 128, 1);
       }},
      {"SetMiterLimit(limit as double)",
       nullptr,
       {number(5)},
       {"CGContextSetMiterLimit(ctx1, 5)"},
       nullptr},
      {"SetLineJoin(join as integer)",
       nullptr,
       {integer(kCGLineJoinRound)},
       {"CGContextSetLineJoin(ctx1, 1)"},
       nullptr},
      {"SetLineCap(cap as integer)",
       [&](Bitmap& b) {
         // At a width of 4 the square cap adds 2 at both ends of the line from 4 to 12, so the
         // paint runs from 2 to 14. The checks take the last painted and the first clear column at
         // either end.
         c(b, "SetLineWidth", {number(4)});
         c(b, "MoveToPoint", {number(4), number(8)});
         c(b, "AddLineToPoint", {number(12), number(8)});
       },
       {integer(kCGLineCapSquare)},
       {"CGContextSetLineCap(ctx1, 2)"},
       [&](Bitmap& b, const Value&) {
         c(b, "StrokePath");
         EXPECT_EQ(b.at(2, 8), black) << "the square cap, half the width past the end";
         EXPECT_EQ(b.at(1, 8), clear);
         EXPECT_EQ(b.at(13, 8), black);
         EXPECT_EQ(b.at(14, 8), clear);
       }},
      {"SetLineWidth(width as double)",
       nullptr,
       {number(4)},
       {"CGContextSetLineWidth(ctx1, 4)"},
       [&](Bitmap& b, const Value&) {
         c(b, "MoveToPoint", {number(0), number(8)});
         c(b, "AddLineToPoint", {number(16), number(8)});
         c(b, "StrokePath");
         // A width of 4 around y = 8 covers rows 6 to 9. All four checks sit at the limits, so a
         // line even one pixel too wide or too narrow would fail.
         EXPECT_EQ(b.at(8, 6), black);
         EXPECT_EQ(b.at(8, 9), black);
         EXPECT_EQ(b.at(8, 5), clear);
         EXPECT_EQ(b.at(8, 10), clear);
       }},
      {"RotateCTM(angle as double)",
       nullptr,
       {number(kPi / 2)},
       {"CGContextRotateCTM(ctx1, 1.5707964)"},
       [&](Bitmap& b, const Value&) {
         std::vector<double> m = matrix(runtime, c(b, "GetCTM").as_object());
         const double expected[] = {0, 1, -1, 0, 0, 0};
         for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6) << i;
       }},
      {"TranslateCTM(tx as double, ty as double)",
       nullptr,
       {number(4), number(6)},
       {"CGContextTranslateCTM(ctx1, 4, 6)"},
       [&](Bitmap& b, const Value&) {
         // The 2 by 2 square drawn at the origin lands on columns 4 and 5 and rows 6 and 7. The
         // two distances differ, so swapping them would be noticed.
         fill_rect_black(b, 0, 0, 2, 2);
         EXPECT_EQ(b.at(4, 6), black);
         EXPECT_EQ(b.at(5, 7), black);
         EXPECT_EQ(b.at(3, 6), clear);
         EXPECT_EQ(b.at(6, 6), clear);
       }},
      {"ScaleCTM(sx as double, sy as double)",
       nullptr,
       {number(2), number(3)},
       {"CGContextScaleCTM(ctx1, 2, 3)"},
       [&](Bitmap& b, const Value&) {
         // The 2 by 2 square grows to 4 wide and 6 high, so its last pixel is (3, 5). The two
         // neighbours just past it must be clear.
         fill_rect_black(b, 0, 0, 2, 2);
         EXPECT_EQ(b.at(3, 5), black);
         EXPECT_EQ(b.at(4, 5), clear);
         EXPECT_EQ(b.at(3, 6), clear);
       }},
      {"SaveGState",
       [&](Bitmap& b) {
         c(b, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
       },
       {},
       {"CGContextSaveGState(ctx1)"},
       [&](Bitmap& b, const Value&) {
         // White is set after the state was saved and dropped again by the restore, so the fill
         // has to come out in the red that was in force when the method under test ran.
         c(b, "SetGrayFillColor", {number(1), number(1)});
         c(b, "RestoreGState");
         fill_all(b);
         EXPECT_EQ(b.at(8, 8), red) << "the saved fill colour";
       }},
      {"RestoreGState",
       [&](Bitmap& b) {
         c(b, "SaveGState");
         c(b, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
         // Both the colour and the clip are changed after the save. Pixel (8, 8) lies outside this
         // clip, so painting it black takes the return of both.
         c(b, "ClipToRect", {Value(rect(0, 0, 2, 2))});
       },
       {},
       {"CGContextRestoreGState(ctx1)"},
       [&](Bitmap& b, const Value&) {
         fill_all(b);
         EXPECT_EQ(b.at(8, 8), black) << "the clip and the colour went with the restored state";
       }},
      {"Flush", nullptr, {}, {"CGContextFlush(ctx1)"}, nullptr},
      {"Synchronize", nullptr, {}, {"CGContextSynchronize(ctx1)"}, nullptr},
      {"AddRects(r() as CGRectQVR)",
       nullptr,
       {Value(array_of("CGRectQVR", {rect(1, 2, 3, 4), rect(8, 8, 2, 2)}))},
       {"CGContextAddRects(ctx1, [{1, 2, 3, 4}, {8, 8, 2, 2}], 2)"},
       [&](Bitmap& b, const Value&) {
         // The box encloses both rectangles: x from 1 to 10 and y from 2 to 10. Pixel (6, 6) is
         // inside that box but in neither rectangle, so it must stay clear.
         expect_box(b, {1, 2, 9, 8});
         c(b, "FillPath");
         EXPECT_EQ(b.at(2, 3), black);
         EXPECT_EQ(b.at(9, 9), black);
         EXPECT_EQ(b.at(6, 6), clear);
       }},
      {"AddLines(p() as CGPointQVR)",
       nullptr,
       {Value(array_of("CGPointQVR", {point(2, 2), point(14, 2), point(14, 10)}))},
       {"CGContextAddLines(ctx1, [{2, 2}, {14, 2}, {14, 10}], 3)"},
       [&](Bitmap& b, const Value&) {
         expect_box(b, {2, 2, 12, 8});
         EXPECT_EQ(xy(runtime, c(b, "GetPathCurrentPoint").as_object()),
                   (std::vector<double>{14, 10}));
       }},
  };
  // Each case, once, in a bitmap of its own.
  std::vector<std::string> covered;
  const Class& cls = runtime.get_class("CGContextQVR");
  for (const MethodCase& m : cases) {
    SCOPED_TRACE(m.declaration);
    covered.push_back(m.declaration);
    // Looked up by the full declaration text, so a method whose parameters or result type were
    // changed is reported as not registered, and the ASSERT ends the whole test there.
    const Method* method = cls.find_declaration(m.declaration);
    ASSERT_NE(method, nullptr) << "not registered";
    // A new context for each case, so that no clip, colour, matrix or path from an earlier case
    // can reach this one.
    Bitmap b = bitmap(16, 16);
    if (m.before) m.before(b);
    journal_on();
    std::vector<Value> args = m.args;
    Value result;
    // An assignable method is used as a property: the value is set and then read back, so the
    // journal holds the setter's Quartz call followed by the getter's, and `result` is what was
    // read.
    if (method->assignable()) {
      runtime.set_property(b.context, method->name(), args.at(0));
      result = runtime.get_property(b.context, method->name());
    } else {
      result = runtime.call(*method, b.context, args);
    }
    // Ends the recording before `after` runs, so the calls made to check the effect do not get
    // into the list being compared.
    std::vector<std::string> made = journal_off("CG");
    auto next = made.begin();
    for (const std::string& line : m.quartz) {
      // The search goes on from the line after the last match. The expected lines must therefore
      // appear in order, and one journal line cannot stand for two of them.
      next = std::find(next, made.end(), line);
      if (next == made.end()) {
        ADD_FAILURE() << "no " << line << " (in order) among:\n" << ::testing::PrintToString(made);
        // Needed as well as the failure: `next` is at the end here, and the increment below must
        // not move it any further.
        break;
      }
      ++next;
    }
    // The function is null where the journal is the whole check, and calling an empty
    // std::function would throw.
    if (m.after) m.after(b, result);
  }
  // Closes the gap in both directions: a method registered without a case makes this list longer
  // than `covered`, and a case entered twice makes it shorter. Comparing sorted lists rather than
  // sets is what lets duplicates count.
  std::vector<std::string> registered;
  for (const Method& method : cls.methods()) registered.push_back(method.declaration.text);
  std::sort(registered.begin(), registered.end());
  std::sort(covered.begin(), covered.end());
  EXPECT_EQ(covered, registered);
}
