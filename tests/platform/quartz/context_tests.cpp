// Contexts: the graphics state stack, the current path in user space, clipping, blend modes,
// shadows, NULL contexts and the journal.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>

#include "qvr/support/journal.h"
#include "quartz_test_support.h"

using namespace quartz_test;

namespace {

// The fixture adds nothing to QuartzTest. It gives the tests one suite name, and JournalOn derives
// from it to add its own set-up and tear-down.
class ContextTest : public QuartzTest {};

// Rectangles and pixels are turned into text so that observations of different kinds can share one
// type, be compared as strings and be readable in a failure. Streams print six significant digits
// by default, so smaller differences do not show.
std::string text_of(CGRect r) {
  std::ostringstream out;
  out << r.origin.x << " " << r.origin.y << " " << r.size.width << " " << r.size.height;
  return out.str();
}

std::string text_of(Rgba p) {
  std::ostringstream out;
  out << p.r << " " << p.g << " " << p.b << " " << p.a;
  return out.str();
}

// The outline that stroking a fixed open corner would paint, which every line setting shapes.
std::string stroked_corner(CGContextRef c) {
  // Starting a new path drops whatever an earlier call left. The corner at (20, 20) is a right
  // angle, so at the default width of 1 a miter, a round join and a bevel reach different heights,
  // about 20.71, 20.5 and 20.35, and the bounding box tells them apart.
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, 4, 4);
  CGContextAddLineToPoint(c, 20, 20);
  CGContextAddLineToPoint(c, 36, 4);
  // The stroke's outline becomes the path itself, so its box depends on the line settings although
  // nothing is painted.
  CGContextReplacePathWithStrokedPath(c);
  std::string box = text_of(CGContextGetPathBoundingBox(c));
  // The path is not saved with the graphics state, so a restore would not remove the outline; it
  // has to be dropped here.
  CGContextBeginPath(c);
  return box;
}

// What filling a fixed square over opaque blue leaves on its left edge, half covered, and
// where a shadow would fall.
std::string painted(RgbaBitmap& bitmap) {
  // Repainting the backdrop gives each observation the same start. It must be opaque for a blend
  // mode to show: red multiplied with blue gives black, while over empty pixels the red would stay
  // as it is.
  bitmap.fill_memory({0, 0, 255, 255});
  // The left edge at 8.5 covers half of pixel 8, so antialiasing shows there as a mixed colour. A
  // shadow offset by (5, -10) spans x from 13.5 to 21.5 and y from -2 to 6, which reaches the
  // second probe at (13, 2).
  CGContextFillRect(bitmap, CGRectMake(8.5f, 8, 8, 8));
  return text_of(bitmap.at(8, 10)) + " | " + text_of(bitmap.at(13, 2));
}

// Showing text moves the text position by the width of the string, so starting from 0 the final x
// is the advance. Without the reset a second call would carry on from the first, since a restore
// does not bring the text position back.
std::string advance_of(CGContextRef c, const char* text) {
  CGContextSetTextPosition(c, 0, 0);
  CGContextShowText(c, text, strlen(text));
  std::ostringstream out;
  out << CGContextGetTextPosition(c).x;
  return out.str();
}

// One row of the table below. `observe` runs three times on the same bitmap, so it must give the
// same text whenever the state is the same, whatever it painted or added to the path before.
// Functions that take a CGContextRef fit too, because RgbaBitmap converts to one.
struct SavedItem {
  const char* name;
  std::function<void(RgbaBitmap&)> change;
  std::function<std::string(RgbaBitmap&)> observe;
};

}  // namespace

// Each item of the graphics state: changed after a save, it shows the change, and the
// restore brings back what it showed before.
TEST_F(ContextTest, RestoreGStateBringsBackEachSavedItem) {
  auto ctm = [](RgbaBitmap& b) {
    CGAffineTransform t = CGContextGetCTM(b);
    std::ostringstream out;
    out << t.a << " " << t.b << " " << t.c << " " << t.d << " " << t.tx << " " << t.ty;
    return out.str();
  };
  auto clip = [](RgbaBitmap& b) { return text_of(CGContextGetClipBoundingBox(b)); };
  auto text = [](RgbaBitmap& b) { return advance_of(b, "Hello"); };
  const SavedItem items[] = {
      {"CTM", [](RgbaBitmap& b) { CGContextTranslateCTM(b, 3, 4); }, ctm},
      {"clip", [](RgbaBitmap& b) { CGContextClipToRect(b, CGRectMake(1, 2, 3, 4)); }, clip},
      {"fill colour", [](RgbaBitmap& b) { CGContextSetRGBFillColor(b, 0, 0, 1, 1); }, painted},
      {"fill colour space",
       [](RgbaBitmap& b) {
         // No colour is set here. Quartz gives a newly chosen space its initial colour, so the
         // change of space alone must replace the red.
         Space cmyk(CGColorSpaceCreateDeviceCMYK());
         CGContextSetFillColorSpace(b, cmyk);
       },
       painted},
      {"line width", [](RgbaBitmap& b) { CGContextSetLineWidth(b, 6); }, stroked_corner},
      {"line cap", [](RgbaBitmap& b) { CGContextSetLineCap(b, kCGLineCapSquare); }, stroked_corner},
      {"line join", [](RgbaBitmap& b) { CGContextSetLineJoin(b, kCGLineJoinRound); },
       stroked_corner},
      {"miter limit", [](RgbaBitmap& b) { CGContextSetMiterLimit(b, 1); }, stroked_corner},
      {"dash",
       [](RgbaBitmap& b) {
         // The corner is about 45 units long, two legs of 16 times the root of 2. With 2 units on
         // and 100 off, a single short dash at the start is left, and the bounding box shrinks to
         // it.
         const CGFloat lengths[] = {2, 100};
         CGContextSetLineDash(b, 0, lengths, 2);
       },
       stroked_corner},
      {"alpha", [](RgbaBitmap& b) { CGContextSetAlpha(b, 0.5f); }, painted},
      {"blend mode", [](RgbaBitmap& b) { CGContextSetBlendMode(b, kCGBlendModeMultiply); },
       painted},
      {"shadow", [](RgbaBitmap& b) { CGContextSetShadow(b, CGSizeMake(5, -10), 0); }, painted},
      {"should antialias", [](RgbaBitmap& b) { CGContextSetShouldAntialias(b, false); }, painted},
      {"interpolation quality",
       [](RgbaBitmap& b) { CGContextSetInterpolationQuality(b, kCGInterpolationNone); },
       [](RgbaBitmap& b) { return std::to_string(CGContextGetInterpolationQuality(b)); }},
      {"font", [](RgbaBitmap& b) { CGContextSelectFont(b, "Courier", 12, kCGEncodingMacRoman); },
       text},
      {"font size", [](RgbaBitmap& b) { CGContextSetFontSize(b, 20); }, text},
      {"character spacing", [](RgbaBitmap& b) { CGContextSetCharacterSpacing(b, 2); }, text},
      {"text drawing mode", [](RgbaBitmap& b) { CGContextSetTextDrawingMode(b, kCGTextInvisible); },
       [](RgbaBitmap& b) {
         // Glyphs from the previous observation must go first, or the invisible text would still
         // find painted pixels. The answer is "1" when the text left a mark and "0" when it did
         // not.
         CGContextClearRect(b, CGRectMake(0, 0, 40, 40));
         CGContextShowTextAtPoint(b, 2, 10, "WW", 2);
         return std::to_string(b.count_painted() > 0);
       }},
  };
  // A new bitmap for each item keeps one item's change from reaching the next.
  for (const auto& item : items) {
    RgbaBitmap bitmap(40, 40);
    // The colour and font are set before the save, so they are what the restore has to bring back.
    // They also differ from the values the table sets, such as blue and Courier.
    CGContextSetRGBFillColor(bitmap, 1, 0, 0, 1);
    CGContextSelectFont(bitmap, "Helvetica", 12, kCGEncodingMacRoman);
    std::string before = item.observe(bitmap);
    CGContextSaveGState(bitmap);
    item.change(bitmap);
    std::string changed = item.observe(bitmap);
    CGContextRestoreGState(bitmap);
    // This guards the next check: a setter that did nothing would leave nothing to restore, and
    // the comparison after the restore would pass without proving anything.
    EXPECT_NE(changed, before) << item.name << " did not change what it should";
    EXPECT_EQ(item.observe(bitmap), before) << item.name << " was not restored";
  }
}

TEST_F(ContextTest, ThePathAndTheTextMatrixAreNotPartOfTheGState) {
  RgbaBitmap bitmap(10, 10);
  // The path is begun before the save and extended after it. Had the save included the path, the
  // restore would put the current point back at (1, 1) instead of (5, 6).
  CGContextMoveToPoint(bitmap, 1, 1);
  CGContextSaveGState(bitmap);
  CGContextAddLineToPoint(bitmap, 5, 6);
  CGContextSetTextMatrix(bitmap, CGAffineTransformMakeScale(2, 2));
  // The text position is kept in the tx and ty of the text matrix. It is set after the matrix,
  // whose own translation of 0 would otherwise overwrite it.
  CGContextSetTextPosition(bitmap, 7, 8);
  CGContextRestoreGState(bitmap);
  EXPECT_FALSE(CGContextIsPathEmpty(bitmap));
  CGPoint current = CGContextGetPathCurrentPoint(bitmap);
  EXPECT_EQ(current.x, 5);
  EXPECT_EQ(current.y, 6);
  CGAffineTransform tm = CGContextGetTextMatrix(bitmap);
  EXPECT_EQ(tm.a, 2);
  EXPECT_EQ(tm.tx, 7);
  EXPECT_EQ(tm.ty, 8);
}

// Allowing antialiasing is the context's, not the graphics state's: a restore keeps it.
TEST_F(ContextTest, AllowsAntialiasingOutlivesARestore) {
  RgbaBitmap bitmap(20, 20);
  CGContextSetRGBFillColor(bitmap, 1, 0, 0, 1);
  CGContextSaveGState(bitmap);
  // Set between save and restore, so that the restore would undo it if it belonged to the graphics
  // state.
  CGContextSetAllowsAntialiasing(bitmap, false);
  CGContextRestoreGState(bitmap);
  // The left edge at 2.5 covers half of pixel 2. With antialiasing its alpha would be near 128;
  // without it the pixel is either painted or not, and the test accepts both.
  CGContextFillRect(bitmap, CGRectMake(2.5f, 2, 4, 4));
  Rgba edge = bitmap.at(2, 3);
  EXPECT_TRUE(edge.a == 0 || edge.a == 255) << edge.a;
}

TEST_F(ContextTest, PathPointsArePlacedByTheCTMInForceWhenAdded) {
  RgbaBitmap bitmap(10, 10);
  CGContextTranslateCTM(bitmap, 10, 20);
  CGContextMoveToPoint(bitmap, 1, 2);
  CGContextTranslateCTM(bitmap, 100, 0);
  CGPoint p = CGContextGetPathCurrentPoint(bitmap);
  EXPECT_EQ(p.x, -99);  // the device point (11, 22), seen from the new user space
  EXPECT_EQ(p.y, 2);
  // User space is now scaled by 2 about the device point (110, 20), so the earlier point (11, 22)
  // reads as ((11 - 110) / 2, (22 - 20) / 2) = (-49.5, 1).
  CGContextScaleCTM(bitmap, 2, 2);
  CGContextAddRect(bitmap, CGRectMake(0, 0, 5, 5));
  CGRect box = CGContextGetPathBoundingBox(bitmap);
  // The box joins the lone moved-to point with the new rectangle: x runs from -49.5 to 5, a width
  // of 54.5, and y from 0 to 5. A point with no line from it still counts.
  EXPECT_TRUE(same_rect(box, CGRectMake(-49.5f, 0, 54.5f, 5))) << text_of(box);
}

TEST_F(ContextTest, PathQueriesAnswerInUserSpace) {
  RgbaBitmap bitmap(10, 10);
  EXPECT_TRUE(CGContextIsPathEmpty(bitmap));
  // An empty path has the null rectangle for its box, which is not the same as a rectangle of zero
  // size at the origin.
  EXPECT_TRUE(CGRectIsNull(CGContextGetPathBoundingBox(bitmap)));
  // The scale makes user and device space differ. The square reaches 20 in device space, so a
  // query that forgot to convert (11, 5) would wrongly find it inside.
  CGContextScaleCTM(bitmap, 2, 2);
  CGContextAddRect(bitmap, CGRectMake(0, 0, 10, 10));
  EXPECT_TRUE(CGContextPathContainsPoint(bitmap, CGPointMake(9.5f, 5), kCGPathFill));
  // A point exactly on the far edge counts as outside the fill.
  EXPECT_FALSE(CGContextPathContainsPoint(bitmap, CGPointMake(10, 5), kCGPathFill));
  EXPECT_FALSE(CGContextPathContainsPoint(bitmap, CGPointMake(11, 5), kCGPathFill));
  // Four units of width reach 2 to each side of the edge at x = 10, so the stroke covers 8 to 12.
  // That takes in (11, 5) but leaves out the centre.
  CGContextSetLineWidth(bitmap, 4);
  EXPECT_TRUE(CGContextPathContainsPoint(bitmap, CGPointMake(11, 5), kCGPathStroke));
  EXPECT_FALSE(CGContextPathContainsPoint(bitmap, CGPointMake(5, 5), kCGPathStroke));
  EXPECT_TRUE(CGContextPathContainsPoint(bitmap, CGPointMake(5, 5), kCGPathFillStroke));
  // Queries do not consume the path, so this square joins the first. Both wind the same way,
  // giving the centre a winding number of 2: inside by the nonzero rule, outside by the even-odd
  // rule.
  CGContextAddRect(bitmap, CGRectMake(2, 2, 6, 6));
  EXPECT_FALSE(CGContextPathContainsPoint(bitmap, CGPointMake(5, 5), kCGPathEOFill));
  EXPECT_TRUE(CGContextPathContainsPoint(bitmap, CGPointMake(5, 5), kCGPathFill));
}

TEST_F(ContextTest, PaintingAndClippingConsumeThePath) {
  using Paint = std::function<void(CGContextRef)>;
  // The clips to rectangles are listed too: they take their area as an argument rather than from
  // the path, yet must still leave the current path empty.
  const std::pair<const char*, Paint> calls[] = {
      {"fill", CGContextFillPath},
      {"eofill", CGContextEOFillPath},
      {"stroke", CGContextStrokePath},
      {"clip", CGContextClip},
      {"eoclip", CGContextEOClip},
      {"clip to rect", [](CGContextRef c) { CGContextClipToRect(c, CGRectMake(0, 0, 5, 5)); }},
      {"clip to rects",
       [](CGContextRef c) {
         const CGRect rects[] = {CGRectMake(0, 0, 2, 2), CGRectMake(5, 5, 2, 2)};
         CGContextClipToRects(c, rects, 2);
       }},
      {"draw", [](CGContextRef c) { CGContextDrawPath(c, kCGPathFillStroke); }},
  };
  for (const auto& [name, paint] : calls) {
    RgbaBitmap bitmap(10, 10);
    CGContextAddRect(bitmap, CGRectMake(1, 1, 3, 3));
    paint(bitmap);
    EXPECT_TRUE(CGContextIsPathEmpty(bitmap)) << name;
  }
}

TEST_F(ContextTest, ClipsIntersect) {
  RgbaBitmap bitmap(20, 20);
  CGContextClipToRect(bitmap, CGRectMake(2, 2, 10, 10));
  CGContextClipToRect(bitmap, CGRectMake(6, 0, 10, 8));
  // The clips span (2, 2) to (12, 12) and (6, 0) to (16, 8). Their overlap runs from (6, 2) to
  // (12, 8), a square of 6 by 6.
  EXPECT_TRUE(same_rect(CGContextGetClipBoundingBox(bitmap), CGRectMake(6, 2, 6, 6)));
  CGContextSetRGBFillColor(bitmap, 0, 1, 0, 1);
  // The fill is larger than both clips, so the 36 painted pixels measure the clip itself. The
  // probes then sit in pairs on either side of its left edge, 5 and 6, and its right edge, 11 and
  // 12.
  CGContextFillRect(bitmap, CGRectMake(0, 0, 20, 20));
  EXPECT_EQ(bitmap.count_painted(), 36);
  EXPECT_TRUE(near(bitmap.at(6, 2), {0, 255, 0, 255}));
  EXPECT_TRUE(near(bitmap.at(5, 2), {0, 0, 0, 0}));
  EXPECT_TRUE(near(bitmap.at(11, 7), {0, 255, 0, 255}));
  EXPECT_TRUE(near(bitmap.at(12, 7), {0, 0, 0, 0}));
}

TEST_F(ContextTest, EvenOddClipLeavesAHole) {
  RgbaBitmap bitmap(30, 30);
  // Both rectangles wind the same way, so a nonzero clip would keep everything. The hole appears
  // because the even-odd rule counts the inner area twice.
  CGContextAddRect(bitmap, CGRectMake(0, 0, 30, 30));
  CGContextAddRect(bitmap, CGRectMake(10, 10, 10, 10));
  CGContextEOClip(bitmap);
  CGContextSetRGBFillColor(bitmap, 0, 0, 1, 1);
  CGContextFillRect(bitmap, CGRectMake(0, 0, 30, 30));
  EXPECT_EQ(bitmap.at(15, 15).a, 0);
  EXPECT_EQ(bitmap.at(5, 5).a, 255);
}

namespace {

using Colour = std::array<double, 3>;

// The separable blend function `f` applied channel by channel.
std::function<Colour(const Colour&, const Colour&)> each_channel(double (*f)(double, double)) {
  // The function pointer is captured by value because the result outlives this call. Taking a
  // plain pointer means that only lambdas without captures can be passed.
  return [f](const Colour& s, const Colour& d) {
    return Colour{f(s[0], d[0]), f(s[1], d[1]), f(s[2], d[2])};
  };
}

// The source decides: its darker half multiplies and its lighter half screens, and at 0.5 both
// give d. For s = 0.6 and d = 0.2 the result is 1 - 2 * 0.4 * 0.8 = 0.36. Overlay uses the same
// function with the arguments swapped, so there the destination decides.
double hard_light(double s, double d) {
  return s <= 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d);
}

// The non-separable modes' helpers: luminosity, and a colour moved to a luminosity or a
// saturation, kept inside the unit cube.
double lum(const Colour& c) {
  // The weights add up to 1, so adding the same amount to all channels moves the luminosity by
  // exactly that amount. with_lum relies on this.
  return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}
Colour with_lum(Colour c, double l) {
  const double shift = l - lum(c);
  for (double& v : c) v += shift;
  // The extremes are taken once, after the shift and before the loop, because the loop changes the
  // channels they are read from.
  const double mid = lum(c), low = *std::min_element(c.begin(), c.end()),
               high = *std::max_element(c.begin(), c.end());
  // A channel out of range pulls all three towards the luminosity, which keeps it unchanged. In
  // the Hue case the shifted colour is (0.45, 0.45, -0.15) at luminosity 0.384. Scaling the
  // distances by 0.384 / 0.534 gives about (0.431, 0.431, 0).
  for (double& v : c) {
    if (low < 0) v = mid + (v - mid) * mid / (mid - low);
    if (high > 1) v = mid + (v - mid) * (1 - mid) / (high - mid);
  }
  return c;
}
double sat(const Colour& c) {
  return *std::max_element(c.begin(), c.end()) - *std::min_element(c.begin(), c.end());
}
Colour with_sat(Colour c, double s) {
  const double low = *std::min_element(c.begin(), c.end()),
               high = *std::max_element(c.begin(), c.end());
  // The lowest channel goes to 0 and the highest to `s`, with the middle one in proportion. A grey
  // has no spread to stretch and becomes black, which also avoids dividing by zero. Luminosity is
  // not kept, so callers apply with_lum afterwards.
  for (double& v : c) v = high > low ? (v - low) * s / (high - low) : 0;
  return c;
}

}  // namespace

// Source (0.6, 0.6, 0.2) over destination (0.2, 0.4, 0.8), both opaque: all sixteen modes.
TEST_F(ContextTest, BlendModesCombineSourceAndDestinationAsQuartzDefines) {
  // The values reach both halves of the piecewise modes. Source channels lie above and below 0.5,
  // as do the destination's, and soft light meets destinations on both sides of 0.25.
  const Colour s = {0.6, 0.6, 0.2}, d = {0.2, 0.4, 0.8};
  struct Mode {
    CGBlendMode mode;
    std::function<Colour(const Colour&, const Colour&)> blend;
  } modes[] = {
      {kCGBlendModeNormal, each_channel([](double s, double) { return s; })},
      {kCGBlendModeMultiply, each_channel([](double s, double d) { return s * d; })},
      {kCGBlendModeScreen, each_channel([](double s, double d) { return s + d - s * d; })},
      {kCGBlendModeOverlay, each_channel([](double s, double d) { return hard_light(d, s); })},
      {kCGBlendModeDarken, each_channel([](double s, double d) { return std::min(s, d); })},
      {kCGBlendModeLighten, each_channel([](double s, double d) { return std::max(s, d); })},
      {kCGBlendModeColorDodge,
       each_channel([](double s, double d) { return s >= 1 ? 1 : std::min(1.0, d / (1 - s)); })},
      {kCGBlendModeColorBurn, each_channel([](double s, double d) {
         // A source of 0 would divide by zero, so it is answered first. The quotient can exceed 1,
         // as 0.8 / 0.6 does in the red channel, and the limit then gives 0 rather than a negative
         // colour.
         return s <= 0 ? 0 : 1 - std::min(1.0, (1 - d) / s);
       })},
      {kCGBlendModeSoftLight, each_channel([](double s, double d) {
         if (s <= 0.5) return d - (1 - 2 * s) * d * (1 - d);
         // The polynomial and the root meet at d = 0.25, where both give 0.5. In the red channel d
         // = 0.2 is lifted to 0.448, so the result is 0.2 + 0.2 * 0.248, about 0.25.
         double lifted = d <= 0.25 ? ((16 * d - 12) * d + 4) * d : std::sqrt(d);
         return d + (2 * s - 1) * (lifted - d);
       })},
      {kCGBlendModeHardLight, each_channel(hard_light)},
      {kCGBlendModeDifference, each_channel([](double s, double d) { return std::fabs(s - d); })},
      {kCGBlendModeExclusion, each_channel([](double s, double d) { return s + d - 2 * s * d; })},
      {kCGBlendModeHue,
       [](const Colour& s, const Colour& d) { return with_lum(with_sat(s, sat(d)), lum(d)); }},
      {kCGBlendModeSaturation,
       [](const Colour& s, const Colour& d) { return with_lum(with_sat(d, sat(s)), lum(d)); }},
      {kCGBlendModeColor, [](const Colour& s, const Colour& d) { return with_lum(s, lum(d)); }},
      {kCGBlendModeLuminosity,
       [](const Colour& s, const Colour& d) { return with_lum(d, lum(s)); }},
  };
  for (const auto& m : modes) {
    RgbaBitmap bitmap(4, 4);
    // The destination is laid down in the new context's normal mode, before the mode under test is
    // set.
    CGContextSetRGBFillColor(bitmap, d[0], d[1], d[2], 1);
    CGContextFillRect(bitmap, CGRectMake(0, 0, 4, 4));
    CGContextSetBlendMode(bitmap, m.mode);
    CGContextSetRGBFillColor(bitmap, s[0], s[1], s[2], 1);
    CGContextFillRect(bitmap, CGRectMake(0, 0, 4, 4));
    // With both colours opaque, compositing reduces to the blend function alone, so its result can
    // be compared with the pixel directly. The tolerance of 2 allows for rounding to 8 bits.
    const Colour blended = m.blend(s, d);
    Rgba expected = {int(std::lround(255 * blended[0])), int(std::lround(255 * blended[1])),
                     int(std::lround(255 * blended[2])), 255};
    EXPECT_TRUE(near(bitmap.at(1, 1), expected, 2)) << "blend mode " << m.mode;
  }
}

// SetShadow uses black at one third alpha; the offset is in base space, up and to the right.
TEST_F(ContextTest, ShadowDefaultColourAndOffset) {
  RgbaBitmap bitmap(30, 30);
  CGContextSetShadow(bitmap, CGSizeMake(10, -10), 0);
  CGContextSetRGBFillColor(bitmap, 1, 1, 1, 1);
  CGContextScaleCTM(bitmap, 2, 2);  // the CTM does not move the shadow
  // Scaled by 2, the square covers (2, 12) to (10, 20), and its shadow, moved by the unscaled
  // offset, (12, 2) to (20, 10). An offset scaled as well would carry the shadow off the bitmap.
  // One third of 255 gives the alpha of 85.
  CGContextFillRect(bitmap, CGRectMake(1, 6, 4, 4));
  EXPECT_TRUE(near(bitmap.at(4, 14), {255, 255, 255, 255}));
  EXPECT_TRUE(near(bitmap.at(14, 4), {0, 0, 0, 85}, 1));  // only the shadow
  EXPECT_EQ(bitmap.at(20, 20).a, 0);
}

TEST_F(ContextTest, ShadowWithColourBlursAndNullTurnsItOff) {
  RgbaBitmap bitmap(40, 40);
  Color blue(CGColorCreateGenericRGB(0, 0, 1, 1));
  CGContextSetShadowWithColor(bitmap, CGSizeMake(0, -20), 4, blue);
  // The shadow's unblurred square is (10, 5) to (20, 15). The probes go outwards from its middle:
  // the centre, one pixel past the edge, and the bitmap's border, with alpha falling at each step.
  CGContextFillRect(bitmap, CGRectMake(10, 25, 10, 10));
  Rgba centre = bitmap.at(15, 10), rim = bitmap.at(15, 4), outside = bitmap.at(15, 0);
  // Pixels are premultiplied, so pure blue has a blue value equal to its alpha at any strength.
  EXPECT_EQ(centre.b, centre.a);
  EXPECT_GT(centre.a, 200);
  EXPECT_GT(rim.a, 0);  // blurred past the edge at y = 5
  EXPECT_LT(rim.a, centre.a);
  EXPECT_LT(outside.a, rim.a);
  CGContextSetShadowWithColor(bitmap, CGSizeMake(0, -20), 4, nullptr);
  // The earlier shadow has to be removed, or its pixels would still be there for the last check.
  CGContextClearRect(bitmap, CGRectMake(0, 0, 40, 40));
  CGContextFillRect(bitmap, CGRectMake(10, 25, 10, 10));
  EXPECT_EQ(bitmap.at(15, 10).a, 0);
}

// Near cairo's 32767-pixel limit a shadow's layer or blurred mask may be larger than any
// surface cairo makes. Only the part of the shadow that lands on the bitmap is made; a shadow
// that still cannot be made is left out, and the object is drawn all the same.
TEST_F(ContextTest, ShadowsOfWideDrawingsAreMadeWhereTheyLandOrLeftOut) {
  // A width of 32762 leaves only 5 pixels below the limit, so the bitmap itself can be made while
  // the margins of a blur push the mask over it.
  struct Case {
    const char* name;
    int width;
    CGSize offset;
    CGFloat blur;
    CGRect fill;
    // When true, the shadow must also match the one on the narrow bitmap; when false, none of it
    // may appear.
    bool shadow_shows;
  } cases[] = {
      {"blurred mask wider than cairo's limit",
       32762,
       {3, -3},
       4,
       CGRectMake(0, 8, 32762, 8),
       true},
      {"layer wider than cairo's limit", 32767, {3, -3}, 4, CGRectMake(-100, 8, 40000, 8), false},
      {"blur far wider than any surface", 32762, {3, -3}, 1e30f, CGRectMake(0, 8, 32762, 8), false},
      {"offset far off the bitmap", 32762, {3e38f, -3}, 4, CGRectMake(0, 8, 32762, 8), false},
  };
  auto draw = [](RgbaBitmap& bitmap, const Case& c, CGRect fill) {
    CGContextSetShadow(bitmap, c.offset, c.blur);
    CGContextSetRGBFillColor(bitmap, 1, 1, 1, 1);
    CGContextFillRect(bitmap, fill);
  };
  for (const Case& c : cases) {
    RgbaBitmap bitmap(c.width, 16);
    draw(bitmap, c, c.fill);
    // The same drawing on a narrow bitmap, where every surface is small, shows the shadow.
    RgbaBitmap narrow(200, 16);
    // Column 100 is far from both ends of the narrow fill compared with the offset and blur of the
    // first case, so the length of the rectangle makes no difference there and the two bitmaps can
    // be compared.
    draw(narrow, c, CGRectMake(0, 8, 200, 8));
    // The object must be painted in every case, whether or not its shadow is, and as far as the
    // last column.
    EXPECT_TRUE(near(bitmap.at(100, 12), {255, 255, 255, 255})) << c.name;
    EXPECT_TRUE(near(bitmap.at(c.width - 1, 12), {255, 255, 255, 255})) << c.name;
    // The fill starts at y = 8, so paint in rows 0 to 7 can come only from the shadow, which the
    // offset of -3 moves up into them.
    int shadowed = 0;
    for (int y = 0; y < 8; ++y) {
      Rgba wide = bitmap.at(100, y), expected = narrow.at(100, y);
      if (c.shadow_shows) {
        EXPECT_TRUE(near(wide, expected)) << c.name << " at y = " << y;
      }
      shadowed += wide.a > 0;
    }
    EXPECT_EQ(shadowed > 0, c.shadow_shows) << c.name;
  }
}

TEST_F(ContextTest, ClearRectMakesPixelsTransparentWhateverTheState) {
  RgbaBitmap bitmap(8, 8);
  CGContextSetRGBFillColor(bitmap, 1, 1, 0, 1);
  CGContextFillRect(bitmap, CGRectMake(0, 0, 8, 8));
  // Alpha, blend mode and shadow would each alter an ordinary fill. Clearing must ignore them and
  // leave exactly the 16 pixels of the rectangle empty.
  CGContextSetAlpha(bitmap, 0.3f);
  CGContextSetBlendMode(bitmap, kCGBlendModeScreen);
  CGContextSetShadow(bitmap, CGSizeMake(2, 2), 1);
  CGContextClearRect(bitmap, CGRectMake(2, 2, 4, 4));
  EXPECT_TRUE(near(bitmap.at(3, 3), {0, 0, 0, 0}));
  EXPECT_TRUE(near(bitmap.at(1, 1), {255, 255, 0, 255}));
  EXPECT_EQ(bitmap.count_painted(), 64 - 16);
}

TEST_F(ContextTest, ColourSpacesAndColours) {
  RgbaBitmap bitmap(4, 4);
  Space cmyk(CGColorSpaceCreateDeviceCMYK());
  CGContextSetFillColorSpace(bitmap, cmyk);
  // Four CMYK components and then alpha. The array carries no length, so the fill space set just
  // before decides how many values are read.
  const CGFloat magenta[] = {0, 1, 0, 0, 1};
  CGContextSetFillColor(bitmap, magenta);
  CGContextFillRect(bitmap, CGRectMake(0, 0, 1, 1));
  EXPECT_TRUE(near(bitmap.at(0, 0), {255, 0, 255, 255}));
  CGContextSetGrayFillColor(bitmap, 0.2f, 1);
  CGContextFillRect(bitmap, CGRectMake(1, 0, 1, 1));
  EXPECT_TRUE(near(bitmap.at(1, 0), {51, 51, 51, 255}));
  Space gray(CGColorSpaceCreateDeviceGray());
  const CGFloat values[] = {0.6f, 0.5f};
  Color translucent(CGColorCreate(gray, values));
  EXPECT_EQ(CGColorGetNumberOfComponents(translucent), 2u);
  EXPECT_EQ(CGColorGetAlpha(translucent), 0.5f);
  EXPECT_EQ(CGColorGetColorSpace(translucent), gray.ref);
  CGContextSetFillColorWithColor(bitmap, translucent);
  CGContextFillRect(bitmap, CGRectMake(2, 0, 1, 1));
  // Premultiplied values: 0.6 * 0.5 * 255 is 76.5 and 0.5 * 255 is 127.5, hence 77 and 128.
  EXPECT_TRUE(near(bitmap.at(2, 0), {77, 77, 77, 128}, 1));
  CGContextSetStrokeColorWithColor(bitmap, translucent);
  CGContextSetLineWidth(bitmap, 1);
  // A line of width 1 along x = 3 covers 2.5 to 3.5, half of column 3, so alpha is 0.5 * 0.5 *
  // 255, about 64. It also touches column 2, whose pixel has already been checked.
  const CGPoint segment[] = {{3, 0}, {3, 4}};
  CGContextStrokeLineSegments(bitmap, segment, 2);
  EXPECT_TRUE(near(bitmap.at(3, 2), {39, 39, 39, 64}, 2));  // half a pixel each side
}

// Every call ignores a NULL context; the getters answer Quartz's neutral values.
TEST_F(ContextTest, NullContextIsIgnored) {
  CGContextRef none = nullptr;
  // The calls down to the release return nothing to check; getting through them without a crash is
  // the test.
  CGContextSaveGState(none);
  CGContextRestoreGState(none);
  CGContextSetRGBFillColor(none, 1, 0, 0, 1);
  CGContextTranslateCTM(none, 1, 1);
  CGContextMoveToPoint(none, 1, 1);
  CGContextAddLineToPoint(none, 2, 2);
  CGContextFillRect(none, CGRectMake(0, 0, 1, 1));
  CGContextStrokePath(none);
  CGContextClip(none);
  CGContextClipToRect(none, CGRectMake(0, 0, 1, 1));
  CGContextSetShadow(none, CGSizeMake(1, 1), 1);
  CGContextSelectFont(none, "Helvetica", 12, kCGEncodingMacRoman);
  CGContextShowText(none, "x", 1);
  CGContextDrawImage(none, CGRectMake(0, 0, 1, 1), nullptr);
  CGContextReplacePathWithStrokedPath(none);
  CGContextBeginPage(none, nullptr);
  CGContextEndPage(none);
  CGContextRelease(none);
  EXPECT_EQ(CGContextRetain(none), nullptr);
  EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetCTM(none)));
  EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetTextMatrix(none)));
  EXPECT_TRUE(CGRectIsNull(CGContextGetPathBoundingBox(none)));
  EXPECT_TRUE(CGRectIsNull(CGContextGetClipBoundingBox(none)));
  EXPECT_TRUE(CGContextIsPathEmpty(none));
  EXPECT_FALSE(CGContextPathContainsPoint(none, CGPointZero, kCGPathFill));
  EXPECT_EQ(CGContextGetInterpolationQuality(none), kCGInterpolationDefault);
  EXPECT_EQ(CGContextGetTextPosition(none).x, 0);
  EXPECT_EQ(CGBitmapContextGetData(none), nullptr);
  EXPECT_EQ(CGBitmapContextGetWidth(none), 0u);
  EXPECT_EQ(CGBitmapContextCreateImage(none), nullptr);
}

TEST_F(ContextTest, RefusedValuesLeaveTheStateAsItWas) {
  RgbaBitmap bitmap(20, 20);
  const CGFloat negative[] = {2, -1};
  const CGFloat zeros[] = {0, 0};
  CGContextSetLineDash(bitmap, 0, negative, 2);  // refused: the line stays solid
  CGContextSetLineDash(bitmap, 0, zeros, 2);     // nothing to dash with: solid
  // Numbers that no blend mode or interpolation quality has. The getter shows directly that the
  // second was refused.
  CGContextSetBlendMode(bitmap, CGBlendMode(99));
  CGContextSetInterpolationQuality(bitmap, CGInterpolationQuality(7));
  EXPECT_EQ(CGContextGetInterpolationQuality(bitmap), kCGInterpolationDefault);
  CGContextSetRGBStrokeColor(bitmap, 0, 0, 0, 1);
  CGContextSetLineWidth(bitmap, 2);
  const CGPoint across[] = {{0, 10}, {20, 10}};
  CGContextStrokeLineSegments(bitmap, across, 2);
  // A dash that had been accepted would leave gaps along this row.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(bitmap.at(x, 10).a, 255) << x;
  CGContextScaleCTM(bitmap, 0, 0);  // nothing can be painted in a collapsed space
  CGContextStrokeRect(bitmap, CGRectMake(0, 0, 5, 5));
  CGContextFillRect(bitmap, CGRectMake(0, 0, 5, 5));
  // The line of width 2 centred on y = 10 fills two rows of 20 pixels. The total also shows that
  // the two calls in the collapsed space added nothing.
  EXPECT_EQ(bitmap.count_painted(), 20 * 2);
}

// The journal is shared by the whole program. It is emptied before recording starts, so that a
// test sees its own calls alone, and switched off and emptied before the base class tears down, so
// that nothing is left for the next test.
struct JournalOn : ContextTest {
  void SetUp() override { qvr::support::journal_clear(), qvr::support::journal_enable(true); }
  void TearDown() override {
    qvr::support::journal_enable(false), qvr::support::journal_clear();
    ContextTest::TearDown();
  }
};

TEST_F(JournalOn, CallsAreRecordedWithTheirArguments) {
  // The objects are made and released by direct calls, so that the list of recorded calls is fully
  // known. Ten pixels of 4 bytes make the 40 bytes of each row.
  std::vector<uint8_t> memory(40 * 10);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGContextRef c =
      CGBitmapContextCreate(memory.data(), 10, 10, 8, 40, rgb,
                            kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
  CGContextSetRGBFillColor(c, 1, 0, 0.5f, 1);
  CGContextFillRect(c, CGRectMake(0, 0, 2.5f, 3));
  // The transform is built as an argument, before the call that uses it, so its line comes first
  // in the journal.
  CGContextConcatCTM(c, CGAffineTransformMake(1, 0, 0, 1, 5, -6));
  CGContextShowText(c, "a\x8e", 2);
  CGContextRelease(c);
  CGColorSpaceRelease(rgb);
  // The whole list is compared, so an extra, missing or reordered line fails. Objects appear under
  // a name and number for their kind, kept until their release, instead of addresses that would
  // change between runs. The byte outside ASCII is written as an escape.
  EXPECT_EQ(qvr::support::journal_lines(),
            (std::vector<std::string>{
                "CGColorSpaceCreateDeviceRGB() -> cs1",
                "CGBitmapContextCreate(data1, 10, 10, 8, 40, cs1, 0x2002) -> ctx1",
                "CGContextSetRGBFillColor(ctx1, 1, 0, 0.5, 1)",
                "CGContextFillRect(ctx1, {0, 0, 2.5, 3})",
                "CGAffineTransformMake(1, 0, 0, 1, 5, -6) -> [1, 0, 0, 1, 5, -6]",
                "CGContextConcatCTM(ctx1, [1, 0, 0, 1, 5, -6])",
                "CGContextShowText(ctx1, \"a\\x8e\", 2)",
                "CGContextRelease(ctx1)",
                "CGColorSpaceRelease(cs1)",
            }));
}

// Non-finite numbers draw nothing; they never put the context out of action.
// A transform with NaN or infinite entries maps everything to no place: fills, strokes, text,
// images and arcs through it paint nothing, and the context draws on once it is restored.
TEST_F(ContextTest, NonFiniteTransformsPaintNothing) {
  const float nan = NAN, inf = INFINITY;
  const CGAffineTransform transforms[] = {
      {nan, 0, 0, 1, 0, 0}, {1, 0, 0, 1, inf, 0}, {inf, 0, 0, inf, 0, 0}, {1, nan, nan, 1, 0, 0}};
  Space rgb(CGColorSpaceCreateDeviceRGB());
  // The pixel is opaque, so an image that did get drawn would be counted. The provider is given no
  // release callback: the memory stays the test's own, and `pixel`, declared first, outlives both
  // provider and image.
  uint32_t pixel = 0xff0000ff;
  Provider provider(CGDataProviderCreateWithData(nullptr, &pixel, 4, nullptr));
  Image image(CGImageCreate(1, 1, 8, 32, 4, rgb, kCGImageAlphaPremultipliedLast, provider, nullptr,
                            false, kCGRenderingIntentDefault));
  for (const CGAffineTransform& t : transforms) {
    RgbaBitmap bitmap(8, 8);
    // The save is the way back: a transform with such entries has no usable inverse, so no further
    // concatenation could undo it.
    CGContextSaveGState(bitmap);
    CGContextConcatCTM(bitmap, t);
    CGContextSetShadow(bitmap, CGSizeMake(1, 1), 3);
    CGContextSetRGBFillColor(bitmap, 1, 0, 0, 1);
    CGContextFillRect(bitmap, CGRectMake(0, 0, 8, 8));
    CGContextSetLineWidth(bitmap, 3);
    CGContextStrokeRect(bitmap, CGRectMake(1, 1, 4, 4));
    // One arc has a bad angle of its own and the other is sound, so the second depends on the
    // transform alone to paint nothing.
    CGContextAddArc(bitmap, 4, 4, 3, 0, nan, false);
    CGContextAddArc(bitmap, 4, 4, 3, 0, 6, false);
    CGContextFillPath(bitmap);
    CGContextSelectFont(bitmap, "Helvetica", 12, kCGEncodingMacRoman);
    CGContextShowTextAtPoint(bitmap, 0, 0, "W", 1);
    CGContextDrawImage(bitmap, CGRectMake(0, 0, 8, 8), image);
    EXPECT_EQ(bitmap.count_painted(), 0);
    CGContextRestoreGState(bitmap);
    // The restore also brings back the default opaque black and removes the shadow, so a plain
    // fill must reach all 64 pixels.
    CGContextFillRect(bitmap, CGRectMake(0, 0, 8, 8));
    EXPECT_EQ(bitmap.count_painted(), 64);
  }
}

TEST_F(ContextTest, NonFiniteNumbersNeverStopTheContext) {
  const float nan = NAN, inf = INFINITY;
  RgbaBitmap bitmap(8, 8);
  // None of these settings is undone before the painting calls that follow, so each call must cope
  // with its own bad numbers and with those left in the state.
  CGContextSetShadow(bitmap, CGSizeMake(nan, 1), 2);
  CGContextFillRect(bitmap, CGRectMake(nan, 0, 4, 4));
  CGContextFillRect(bitmap, CGRectMake(0, 0, inf, 4));
  CGContextDrawImage(bitmap, CGRectMake(0, 0, inf, 1), nullptr);
  CGContextSetLineWidth(bitmap, nan);
  CGContextStrokeRect(bitmap, CGRectMake(1, 1, 2, 2));
  CGContextSetLineWidth(bitmap, 1);
  CGContextSelectFont(bitmap, "Helvetica", nan, kCGEncodingMacRoman);
  CGContextShowText(bitmap, "x", 1);
  CGContextSetRGBFillColor(bitmap, nan, 1, 0, 1);
  CGContextMoveToPoint(bitmap, nan, nan);
  CGContextAddLineToPoint(bitmap, 3, 3);
  // Clipping with this broken path must not close the context: no restore undoes the clip before
  // the last fill, which still has to reach both corners.
  CGContextEOClip(bitmap);
  EXPECT_EQ(bitmap.count_painted(), 0);
  CGContextSaveGState(bitmap);  // drawing and saving go on as before
  CGContextSetRGBFillColor(bitmap, 0, 1, 0, 1);
  CGContextFillRect(bitmap, CGRectMake(0, 0, 8, 8));
  CGContextRestoreGState(bitmap);
  // Opposite corners are probed, so a clip or fill that covered only part of the bitmap would be
  // noticed.
  EXPECT_TRUE(near(bitmap.at(7, 7), {0, 255, 0, 255}));
  EXPECT_TRUE(near(bitmap.at(0, 0), {0, 255, 0, 255}));
}
