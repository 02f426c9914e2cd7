// CGContextDrawShading: the pixels a shading paints, how often it asks its function, and that
// it paints through the graphics state like any other drawing.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "qvr/quartz/shading_pattern.h"
#include "qvr/support/journal.h"
#include "shading_fixture.h"

using namespace shading_test;

namespace {

using DrawShadingTest = QuartzTest;

// ramp() keeps blue at 64, so no colour it gives can be mistaken for this unpainted background.
constexpr Rgba kBackground = {0, 0, 255, 255};
const Rgba kWhite = {255, 255, 255, 255};

int level(double unit) {
  return int(std::lround(std::clamp(unit, 0.0, 1.0) * 255));
}

// An RGB shading function: red rises, green falls, blue stays at a quarter.
void ramp(const CGFloat* in, CGFloat* out) {
  out[0] = in[0];
  out[1] = 1 - in[0];
  out[2] = 0.25f;
}

// The expected pixel for ramp() at position s. It repeats the formula in 8-bit levels, so a change
// to ramp() must be made here as well.
Rgba ramp_color(double s) {
  return {level(s), level(1 - s), level(0.25), 255};
}

// A shading with a client of its own, made over a colour space and drawn into bitmaps.
class Drawing {
 public:
  // outputs has to match what body writes and what the colour space needs: one value for each
  // component, plus one if the function gives alpha.
  explicit Drawing(std::function<void(const CGFloat*, CGFloat*)> body = ramp, size_t outputs = 3)
      : outputs_(outputs) {
    client.body = std::move(body);
  }
  // The shading is released in the destructor's body, before client is destroyed, so the
  // callbacks' data is still there if the function goes with it. Copying is deleted because two
  // copies would release the same shading.
  ~Drawing() { CGShadingRelease(shading); }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  // The colour space comes as a creating function rather than an object, so that make() owns the
  // reference it gets and can release it.
  void axial(CGPoint start, CGPoint end, bool extend_start = false, bool extend_end = false,
             CGColorSpaceRef (*space)() = CGColorSpaceCreateDeviceRGB) {
    make(space, [&](CGColorSpaceRef cs, CGFunctionRef f) {
      return CGShadingCreateAxial(cs, start, end, f, extend_start, extend_end);
    });
  }
  void radial(CGPoint start, CGFloat r0, CGPoint end, CGFloat r1, bool extend_start = false,
              bool extend_end = false) {
    make(CGColorSpaceCreateDeviceRGB, [&](CGColorSpaceRef cs, CGFunctionRef f) {
      return CGShadingCreateRadial(cs, start, r0, end, r1, f, extend_start, extend_end);
    });
  }
  void draw(const RgbaBitmap& bitmap) const { CGContextDrawShading(bitmap.context(), shading); }

  Client client;
  // Null until axial() or radial() is called. Each of those calls replaces the shading, while
  // client and the inputs it has recorded carry on.
  CGShadingRef shading = nullptr;

 private:
  // Releases the previous shading first, so one Drawing can be given a new geometry. The function
  // and the colour space are released straight after creation because the shading holds its own
  // references to them.
  template <typename Create>
  void make(CGColorSpaceRef (*space)(), Create create) {
    CGShadingRelease(shading);
    CGColorSpaceRef cs = space();
    CGFunctionRef f = one_input_function(client, outputs_);
    shading = create(cs, f);
    CGFunctionRelease(f);
    CGColorSpaceRelease(cs);
  }
  size_t outputs_;
};

}  // namespace

TEST_F(DrawShadingTest, AnAxialRampMatchesItsFunctionAlongTheAxis) {
  RgbaBitmap bitmap(256, 3, kBackground);
  Drawing d;
  d.axial({0, 0}, {256, 0});
  d.draw(bitmap);
  // Pixels are compared at their centres, so x = 0 stands for 0.5/256 rather than 0. On a
  // 256-pixel axis the ramp moves about one level per pixel, so a shift of a few pixels would
  // exceed the tolerance of 1.
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 3; ++y)
      ASSERT_TRUE(near(bitmap.at(x, y), ramp_color((x + 0.5) / 256), 1))
          << "x " << x << ": " << bitmap.at(x, y) << " for " << ramp_color((x + 0.5) / 256);
}

TEST_F(DrawShadingTest, EvaluationsAreBoundedAndDoNotGrowWithTheArea) {
  // Holds the count from the one-row bitmap. The 48-row pass has the same axis length and 48 times
  // the area, and must ask exactly as often.
  std::optional<size_t> first;
  for (int height : {1, 48}) {
    RgbaBitmap bitmap(2048, height, kBackground);
    Drawing d;
    d.axial({0, 0}, {2048, 0});
    d.draw(bitmap);
    size_t count = d.client.inputs.size();
    EXPECT_LE(count, qvr::quartz::kMaxShadingSamples);
    EXPECT_GE(count, 256u);  // enough to follow a function that is not a straight line
    if (first) {
      EXPECT_EQ(count, *first) << "the painted area changed the evaluations";
    }
    first = count;
    // The ends of the axis must be sampled exactly and in rising order, or the end colours would
    // be slightly off.
    EXPECT_EQ(d.client.inputs.front()[0], 0);
    EXPECT_EQ(d.client.inputs.back()[0], 1);
    for (int x : {0, 517, 1024, 2047})
      EXPECT_TRUE(near(bitmap.at(x, height - 1), ramp_color((x + 0.5) / 2048), 1)) << x;
  }
}

// The samples are kept with the shading: drawn again at the same device length it asks its
// function nothing and paints the same; at another length it samples anew.
TEST_F(DrawShadingTest, DrawingAgainReusesTheSamples) {
  RgbaBitmap first(300, 2, kBackground), again(300, 2, kBackground), wider(600, 2, kBackground);
  Drawing d;
  d.axial({0, 0}, {300, 0});
  d.draw(first);
  size_t asked = d.client.inputs.size();
  EXPECT_GE(asked, 2u);
  d.draw(again);
  EXPECT_EQ(d.client.inputs.size(), asked);
  for (int x = 0; x < 300; ++x) ASSERT_EQ(again.at(x, 1), first.at(x, 1)) << x;
  // Scaling by 2 turns the 300-unit axis into 600 device pixels, so the kept samples no longer
  // fit. The client's inputs add up over all draws, which is why a larger count means that the
  // function was asked again.
  CGContextScaleCTM(wider.context(), 2, 1);
  d.draw(wider);
  EXPECT_GT(d.client.inputs.size(), asked);
  EXPECT_TRUE(near(wider.at(450, 1), ramp_color(451 / 600.0), 1));
}

// The samples a gradient keeps follow a function that is flat, then rises: the bend is kept
// where it is (the straight stretches on either side need only their ends).
TEST_F(DrawShadingTest, AFunctionThatBendsIsFollowedWhereItBends) {
  RgbaBitmap bitmap(2048, 1, kBackground);
  Drawing bent([](const CGFloat* in, CGFloat* out) {
    out[0] = in[0] < 0.5f ? 0 : 2 * (in[0] - 0.5f);  // flat, then rising
    out[1] = 1 - in[0];
    out[2] = 0.25f;
  });
  bent.axial({0, 0}, {2048, 0});
  bent.draw(bitmap);
  // The bend lies at x = 1024, and 1023 and 1100 sit on either side of it. At 1600, s is about
  // 0.7815, so red is 2 × 0.2815 × 255, about 144. A single straight line from end to end would
  // give about 199 there.
  for (int x : {10, 500, 1023, 1100, 1600, 2040}) {
    double s = (x + 0.5) / 2048;
    Rgba expected = {level(s < 0.5 ? 0 : 2 * (s - 0.5)), level(1 - s), level(0.25), 255};
    EXPECT_TRUE(near(bitmap.at(x, 0), expected, 1)) << x << ": " << bitmap.at(x, 0);
  }
}

TEST_F(DrawShadingTest, SamplesFollowTheDeviceLengthOfTheAxis) {
  // One user-space unit scaled to 256 pixels: a curved function stays curved.
  RgbaBitmap bitmap(256, 2, kBackground);
  Drawing d([](const CGFloat* in, CGFloat* out) {
    out[0] = in[0] * in[0];
    out[1] = out[2] = 0;
  });
  d.axial({0, 0}, {1, 0});
  // Sampling by the user-space length of 1 would take too few points. With only the two ends, the
  // middle of this curve would come out as 128 instead of 0.25 × 255, about 64.
  CGContextScaleCTM(bitmap.context(), 256, 1);
  d.draw(bitmap);
  for (int x = 0; x < 256; x += 5) {
    double s = (x + 0.5) / 256;
    EXPECT_NEAR(bitmap.at(x, 0).r, 255 * s * s, 1.01) << x;
  }
}

TEST_F(DrawShadingTest, ExtendsEachEndOnlyWhenAsked) {
  for (bool extend_start : {false, true})
    for (bool extend_end : {false, true}) {
      SCOPED_TRACE(std::string("extend start ") + (extend_start ? "yes" : "no") + ", end " +
                   (extend_end ? "yes" : "no"));
      RgbaBitmap line(256, 1, kBackground);
      Drawing a;
      // The axis covers 64 to 192 of 256 pixels, so x = 10 lies before it and x = 250 after it.
      // Pixel 128 has its centre 64.5 along the 128-pixel axis and must be painted whatever the
      // extends are.
      a.axial({64, 0}, {192, 0}, extend_start, extend_end);
      a.draw(line);
      EXPECT_EQ(line.at(10, 0), extend_start ? ramp_color(0) : kBackground);
      EXPECT_EQ(line.at(250, 0), extend_end ? ramp_color(1) : kBackground);
      EXPECT_TRUE(near(line.at(128, 0), ramp_color(64.5 / 128), 1));

      RgbaBitmap disc(256, 256, kBackground);
      Drawing r;
      // With a shared centre, the start extend fills the hole inside radius 32 and the end extend
      // covers all beyond radius 96. Pixel (130, 130) is about 3.5 from the centre and (5, 5)
      // about 173. Pixel (192, 128) is about 64.5 away, which is 32.5 into the 64-pixel ring.
      r.radial({128, 128}, 32, {128, 128}, 96, extend_start, extend_end);
      r.draw(disc);
      EXPECT_EQ(disc.at(130, 130), extend_start ? ramp_color(0) : kBackground);
      EXPECT_EQ(disc.at(5, 5), extend_end ? ramp_color(1) : kBackground);
      EXPECT_TRUE(near(disc.at(128 + 64, 128), ramp_color(32.5 / 64), 2));
    }
}

namespace {

// One shading to draw and to work out by reference. An axial entry gives both radii as 0, and they
// are not read.
struct Geometry {
  const char* name;
  bool radial;
  CGPoint start;
  CGFloat r0;
  CGPoint end;
  CGFloat r1;
};

// The position whose line or circle paints the point (x, y), from the definition of the
// family: the largest s the extends allow whose circle passes through the point with a radius
// of at least 0. Worked out afresh here, by solving for s at each point.
std::optional<double> reference_position(const Geometry& g, bool extend_start, bool extend_end,
                                         double x, double y) {
  // Positions inside 0..1 are allowed whatever the extends are; each extend lifts the limit at its
  // own end only.
  auto allowed = [&](double s) { return (s >= 0 || extend_start) && (s <= 1 || extend_end); };
  double dx = g.end.x - g.start.x, dy = g.end.y - g.start.y;
  double px = x - g.start.x, py = y - g.start.y;
  if (!g.radial) {
    // Projects the point onto the axis. For the axis (10, 50) to (50, 20) and the point (30, 35),
    // this is (20·40 + 15·30) / 2500 = 0.5.
    double s = (px * dx + py * dy) / (dx * dx + dy * dy);
    if (!allowed(s)) return std::nullopt;
    return s;
  }
  // |p − s·d| = r0 + s·dr, squared: a s² + b s + c = 0.
  double dr = g.r1 - g.r0;
  // a is negative when one circle lies inside the other and positive when the circles differ more
  // in place than in radius. It is 0 when they touch from inside, where the equation turns linear
  // and the general formula would divide by zero.
  double a = dx * dx + dy * dy - dr * dr;
  double b = -2 * (px * dx + py * dy + g.r0 * dr);
  double c = px * px + py * py - double(g.r0) * g.r0;
  std::vector<double> roots;
  if (std::fabs(a) < 1e-9) {
    if (b != 0) roots.push_back(-c / b);
  } else {
    double disc = b * b - 4 * a * c;
    // A negative discriminant means that no circle of the family passes through the point. It then
    // has no position and keeps the background.
    if (disc >= 0)
      for (double sign : {-1.0, 1.0}) roots.push_back((-b + sign * std::sqrt(disc)) / (2 * a));
  }
  std::optional<double> best;
  // The radius check drops roots on the mirrored side of the cone. For centre (32, 32), radii 8 to
  // 24 and a point 16 to the right, the roots are 0.5 and -1.5. The first gives radius 16 and is
  // kept; the second gives radius -16 and is dropped even with the start extended. Of the roots
  // left, the larger wins, as later circles paint over earlier ones.
  for (double s : roots)
    if (g.r0 + s * dr >= 0 && allowed(s) && (!best || s > *best)) best = s;
  return best;
}

// Positions outside 0..1 reach this point only through an extend, and clamping gives them the
// colour of the nearer end.
Rgba reference_color(const Geometry& g, bool extend_start, bool extend_end, double x, double y) {
  std::optional<double> s = reference_position(g, extend_start, extend_end, x, y);
  return s ? ramp_color(std::clamp(*s, 0.0, 1.0)) : kBackground;
}

}  // namespace

TEST_F(DrawShadingTest, PaintsTheFamilyOfLinesOrCirclesWithEachExtend) {
  // The list covers the different forms of the circle equation: nested circles, circles apart,
  // radii that grow, shrink or stay equal, and a start radius of 0. Each is drawn with all four
  // combinations of extends.
  const Geometry geometries[] = {
      {"diagonal axis", false, {10, 50}, 0, {50, 20}, 0},
      {"concentric, growing", true, {32, 32}, 8, {32, 32}, 24},
      {"nested, off centre", true, {28, 30}, 4, {34, 32}, 26},
      {"nested, shrinking", true, {32, 32}, 28, {36, 30}, 6},
      {"apart, growing", true, {16, 32}, 6, {44, 32}, 14},
      {"apart, shrinking", true, {16, 32}, 14, {46, 30}, 5},
      {"cone from a point", true, {10, 10}, 0, {40, 40}, 16},
      {"equal radii", true, {14, 32}, 8, {40, 36}, 8},
  };
  for (const Geometry& g : geometries)
    for (bool es : {false, true})
      for (bool ee : {false, true}) {
        SCOPED_TRACE(std::string(g.name) + (es ? ", extend start" : "") +
                     (ee ? ", extend end" : ""));
        RgbaBitmap bitmap(64, 64, kBackground);
        Drawing d;
        if (g.radial)
          d.radial(g.start, g.r0, g.end, g.r1, es, ee);
        else
          d.axial(g.start, g.end, es, ee);
        d.draw(bitmap);
        int compared = 0, painted = 0, wrong = 0;
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 64; ++x) {
            Rgba expected = reference_color(g, es, ee, x + 0.5, y + 0.5);
            // A pixel beside an edge of the painted area or a jump in colour may fall either
            // way; every other one must match.
            bool steady = true;
            // Looks at the eight neighbours one pixel away and keeps the pixel only if the
            // reference colour at each is within 16 of its own. Edges and jumps drop out this way
            // without a list of where they are.
            for (double ox : {-1.0, 0.0, 1.0})
              for (double oy : {-1.0, 0.0, 1.0})
                steady = steady &&
                         near(reference_color(g, es, ee, x + 0.5 + ox, y + 0.5 + oy), expected, 16);
            if (!steady) continue;
            ++compared;
            painted += !(expected == kBackground);
            // Every mismatch is counted, but only the first three are printed, so that a broken
            // geometry does not flood the log with up to 4096 lines.
            if (!near(bitmap.at(x, y), expected, 2) && ++wrong <= 3)
              ADD_FAILURE() << "(" << x << ", " << y << "): " << bitmap.at(x, y) << " for "
                            << expected;
          }
        EXPECT_EQ(wrong, 0);
        // Keeps the steadiness filter from hollowing out the test: more than 2048 of the 4096
        // pixels must really have been compared, and at least one of them must be a painted one.
        EXPECT_GT(compared, 64 * 64 / 2);
        EXPECT_GT(painted, 0);
      }
}

TEST_F(DrawShadingTest, PaintsThroughTheClipWithTheAlphaAndTheCtm) {
  RgbaBitmap bitmap(64, 8, kWhite);
  // Gray from black at the start to half white at the end.
  auto gray = [](double s) { return 0.5 * s; };
  Drawing d([&](const CGFloat* in, CGFloat* out) { out[0] = out[1] = out[2] = gray(in[0]); });
  d.axial({0, 0}, {32, 0});
  CGContextRef c = bitmap.context();
  // The clip is set before the translation, so it stays at 0 to 48 in device pixels while the axis
  // moves to 8 to 40. That leaves 40 to 48 inside the clip but past the end of the axis.
  CGContextClipToRect(c, CGRectMake(0, 0, 48, 8));
  CGContextSetAlpha(c, 0.5);
  CGContextTranslateCTM(c, 8, 0);  // the axis runs from 8 to 40
  d.draw(bitmap);
  EXPECT_EQ(bitmap.at(7, 3), kWhite);  // before the axis: not extended
  for (int x : {8, 24, 39}) {
    // Half alpha over white gives 0.5 × gray + 0.5. At x = 24 the position is 16.5/32, gray is
    // about 0.258 and the result about 0.629, which is level 160.
    int half = level(0.5 * gray((x - 8 + 0.5) / 32) + 0.5);
    EXPECT_TRUE(near(bitmap.at(x, 3), {half, half, half, 255}, 1)) << x << ": " << bitmap.at(x, 3);
  }
  EXPECT_EQ(bitmap.at(44, 3), kWhite);  // after the axis

  // The clip and the translation still hold here; only the extends and the alpha change. Pixel 0
  // was white after the first draw and now takes the black of the start. The end gray of 0.5 gives
  // 127.5, rounded to 128.
  d.axial({0, 0}, {32, 0}, true, true);
  CGContextSetAlpha(c, 1);
  d.draw(bitmap);
  EXPECT_EQ(bitmap.at(0, 3), (Rgba{0, 0, 0, 255}));
  EXPECT_TRUE(near(bitmap.at(47, 3), {128, 128, 128, 255}, 1)) << "extended up to the clip";
  EXPECT_EQ(bitmap.at(48, 3), kWhite);  // beyond it, untouched
}

TEST_F(DrawShadingTest, UsesTheBlendMode) {
  RgbaBitmap bitmap(8, 8, {200, 100, 50, 255});
  Drawing d([](const CGFloat*, CGFloat* out) {
    out[0] = 0.5f;
    out[1] = 1;
    out[2] = 0;
  });
  d.axial({0, 0}, {8, 0}, true, true);
  CGContextSetBlendMode(bitmap.context(), kCGBlendModeMultiply);
  d.draw(bitmap);
  // Multiply scales each channel of the backdrop by the source: 200 × 0.5 = 100, 100 × 1 = 100 and
  // 50 × 0 = 0. Normal blending would leave 128, 255, 0.
  EXPECT_TRUE(near(bitmap.at(4, 4), {100, 100, 0, 255}, 1)) << bitmap.at(4, 4);
}

TEST_F(DrawShadingTest, ReadsTheFunctionInItsColourSpaceWithOptionalAlpha) {
  struct Case {
    const char* name;
    CGColorSpaceRef (*space)();
    std::vector<CGFloat> outputs;
    Rgba expected;  // over white
  };
  // An output beyond the components of the space is read as alpha. Black at alpha 0.5 over white
  // gives 128, and RGB at alpha 0 leaves the white as it was. The last CMYK row gets its 128 from
  // half black ink at full alpha.
  const Case cases[] = {
      {"gray", CGColorSpaceCreateDeviceGray, {0.4f}, {102, 102, 102, 255}},
      {"gray and alpha", CGColorSpaceCreateDeviceGray, {0, 0.5f}, {128, 128, 128, 255}},
      {"rgb", CGColorSpaceCreateDeviceRGB, {1, 0.2f, 0}, {255, 51, 0, 255}},
      {"rgb, transparent", CGColorSpaceCreateDeviceRGB, {0, 0, 0, 0}, kWhite},
      {"cmyk", CGColorSpaceCreateDeviceCMYK, {0, 1, 1, 0}, {255, 0, 0, 255}},
      {"cmyk, half black", CGColorSpaceCreateDeviceCMYK, {0, 0, 0, 0.5f, 1}, {128, 128, 128, 255}},
  };
  for (const Case& c : cases) {
    RgbaBitmap bitmap(4, 4, kWhite);
    std::vector<CGFloat> outputs = c.outputs;
    Drawing d([&](const CGFloat*, CGFloat* out) { std::copy(outputs.begin(), outputs.end(), out); },
              outputs.size());
    d.axial({0, 0}, {4, 0}, true, true, c.space);
    ASSERT_NE(d.shading, nullptr) << c.name;
    d.draw(bitmap);
    EXPECT_TRUE(near(bitmap.at(2, 2), c.expected, 1)) << c.name << ": " << bitmap.at(2, 2);
  }
}

TEST_F(DrawShadingTest, TheDomainOfTheFunctionHoldsItsInput) {
  RgbaBitmap bitmap(256, 1, kBackground);
  Client client;
  client.body = ramp;
  // The shading runs from 0 to 1 but the function accepts 0 to 0.5. Inputs past the middle are
  // held at 0.5, so the right half of the bitmap shows one flat colour: x = 200 lies at about 0.78
  // and paints the same as 0.5.
  const CGFloat domain[2] = {0, 0.5f};
  CGFunctionRef f = CGFunctionCreate(&client, 1, domain, 3, nullptr, &Client::callbacks);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGShadingRef shading = CGShadingCreateAxial(rgb, {0, 0}, {256, 0}, f, false, false);
  CGContextDrawShading(bitmap.context(), shading);
  EXPECT_TRUE(near(bitmap.at(64, 0), ramp_color(64.5 / 256), 1));
  EXPECT_TRUE(near(bitmap.at(200, 0), ramp_color(0.5), 1));
  EXPECT_TRUE(near(bitmap.at(255, 0), ramp_color(0.5), 1));
  ASSERT_FALSE(client.inputs.empty());
  // The client must see the held values too; clamping only the painted colour would not be enough.
  for (const auto& in : client.inputs) EXPECT_LE(in[0], 0.5f);
  CGShadingRelease(shading);
  CGFunctionRelease(f);
  CGColorSpaceRelease(rgb);
}

TEST_F(DrawShadingTest, ShadingsWithoutExtentPaintAndEvaluateNothing) {
  RgbaBitmap bitmap(16, 16, kBackground);
  // An axis of no length, two identical circles and two points of radius 0. Creating them
  // succeeds, and drawing must paint nothing even though both ends are extended. The position
  // along such an axis would mean dividing by zero.
  Drawing axis, same_circle, points;
  axis.axial({4, 4}, {4, 4}, true, true);
  same_circle.radial({8, 8}, 3, {8, 8}, 3, true, true);
  points.radial({2, 2}, 0, {12, 12}, 0, true, true);
  for (Drawing* d : {&axis, &same_circle, &points}) {
    ASSERT_NE(d->shading, nullptr);
    d->draw(bitmap);
    EXPECT_TRUE(d->client.inputs.empty());
  }
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(bitmap.at(x, y), kBackground);
}

TEST_F(DrawShadingTest, NothingToShowAsksNothing) {
  RgbaBitmap bitmap(16, 16, kBackground);
  Drawing d;
  d.radial({8, 8}, 0, {8, 8}, 4);
  // The circles reach no further than 12 from the origin along each axis and the clip starts at
  // 13, so no pixel can show. The function must then not be called at all, as client code may be
  // slow or have side effects.
  CGContextClipToRect(bitmap.context(), CGRectMake(13, 13, 3, 3));
  d.draw(bitmap);
  EXPECT_TRUE(d.client.inputs.empty());
  // A null shading and a null context are both accepted and do nothing.
  CGContextDrawShading(bitmap.context(), nullptr);
  CGContextDrawShading(nullptr, d.shading);
  EXPECT_TRUE(d.client.inputs.empty());
}

TEST_F(DrawShadingTest, TheFunctionRunsDuringTheCallAndItsCallsAreJournaled) {
  RgbaBitmap bitmap(4, 1, kBackground);
  CGContextRef c = bitmap.context();
  // CGContextGetCTM serves as a probe here: each evaluation leaves one journal line, which shows
  // when the function ran.
  Drawing d([c](const CGFloat* in, CGFloat* out) {
    CGContextGetCTM(c);  // client code may ask Quartz things while it computes
    out[0] = in[0];
    out[1] = out[2] = 0;
  });
  d.axial({0, 0}, {2, 0});
  // The journal is cleared and enabled only after the shading exists, so the draw is the first
  // line recorded.
  qvr::support::journal_clear();
  qvr::support::journal_enable(true);
  d.draw(bitmap);
  std::vector<std::string> lines = qvr::support::journal_lines();
  qvr::support::journal_enable(false);
  qvr::support::journal_clear();
  ASSERT_FALSE(d.client.inputs.empty());
  // One line for the draw and one for each evaluation. The draw's line comes first although the
  // function runs inside that call, so it is recorded before any sampling begins.
  ASSERT_EQ(lines.size(), 1 + d.client.inputs.size());
  EXPECT_EQ(lines[0], "CGContextDrawShading(ctx1, shading1)");
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], "CGContextGetCTM(ctx1) -> [1, 0, 0, 1, 0, 0]");
}

TEST_F(DrawShadingTest, PaintsIntoAGrayBitmap) {
  std::vector<uint8_t> pixels(128 * 2, 7);
  CGColorSpaceRef gray = CGColorSpaceCreateDeviceGray();
  CGContextRef c = CGBitmapContextCreate(pixels.data(), 128, 2, 8, 128, gray, kCGImageAlphaNone);
  ASSERT_NE(c, nullptr);
  Drawing d([](const CGFloat* in, CGFloat* out) { out[0] = in[0]; }, 1);
  d.axial({0, 0}, {128, 0}, false, false, CGColorSpaceCreateDeviceGray);
  // User space has its origin at the bottom left, while the bitmap's memory starts with the top
  // row. The row from y = 0 to 1 is therefore the second one in memory, at pixels[128 + x], and
  // the first must keep its fill of 7.
  CGContextClipToRect(c, CGRectMake(0, 0, 128, 1));  // the bottom row only
  CGContextDrawShading(c, d.shading);
  for (int x = 0; x < 128; x += 9) {
    EXPECT_NEAR(pixels[128 + x], 255 * (x + 0.5) / 128, 1.01) << x;
    EXPECT_EQ(pixels[x], 7) << x;  // the top row, outside the clip
  }
  CGContextRelease(c);
  CGColorSpaceRelease(gray);
}

namespace {

// Draws the shading on a one-page PDF document, reads the document back and draws its page
// into the bitmap.
void draw_through_pdf(const Drawing& d, const RgbaBitmap& bitmap, CGRect box) {
  char path[] = "/tmp/qvr-shading-XXXXXX";
  // mkstemp fills in the X's and creates the file, which reserves the name. The descriptor is
  // closed at once because the PDF context opens the path by itself.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path), CFIndex(strlen(path)), false);
  CGContextRef pdf = CGPDFContextCreateWithURL(url, &box, nullptr);
  // A failed ASSERT returns from this helper only. The calling test carries on and compares
  // whatever is in the bitmap.
  ASSERT_NE(pdf, nullptr);
  CGContextBeginPage(pdf, &box);
  CGContextDrawShading(pdf, d.shading);
  CGContextEndPage(pdf);
  // The document is finished when its context is released, so this has to come before the file is
  // opened for reading.
  CGContextRelease(pdf);
  CGPDFDocumentRef document = CGPDFDocumentCreateWithURL(url);
  ASSERT_NE(document, nullptr);
  // The box has the same size as the page, so the page is drawn at a scale of 1 and its pixels can
  // be compared with the same reference as a direct draw.
  CGContextDrawPDFDocument(bitmap.context(), box, document, 1);
  CGPDFDocumentRelease(document);
  CFRelease(url);
  unlink(path);
}

}  // namespace

TEST_F(DrawShadingTest, APdfPageCarriesTheShadingWithItsExtends) {
  const Geometry geometries[] = {
      {"axis", false, {10, 20}, 0, {50, 40}, 0},
      {"nested circles", true, {28, 30}, 4, {34, 32}, 26},
      {"circles apart", true, {16, 32}, 6, {44, 32}, 14},
  };
  for (const Geometry& g : geometries)
    for (auto [es, ee] : {std::pair{true, false}, std::pair{false, true}}) {
      SCOPED_TRACE(std::string(g.name) + (es ? ", extend start" : ", extend end"));
      Drawing d;
      if (g.radial)
        d.radial(g.start, g.r0, g.end, g.r1, es, ee);
      else
        d.axial(g.start, g.end, es, ee);
      RgbaBitmap bitmap(64, 64, kBackground);
      draw_through_pdf(d, bitmap, CGRectMake(0, 0, 64, 64));
      int compared = 0, painted = 0, wrong = 0;
      // Takes every second pixel and leaves out a border of two, which makes 30 × 30 = 900
      // candidates.
      for (int y = 2; y < 62; y += 2)
        for (int x = 2; x < 62; x += 2) {
          Rgba expected = reference_color(g, es, ee, x + 0.5, y + 0.5);
          bool steady = true;
          // The neighbours are two pixels away here and the tolerances are wider than for a direct
          // draw, which leaves room for small shifts and rounding from writing and reading the
          // PDF.
          for (double ox : {-2.0, 0.0, 2.0})
            for (double oy : {-2.0, 0.0, 2.0})
              steady = steady &&
                       near(reference_color(g, es, ee, x + 0.5 + ox, y + 0.5 + oy), expected, 24);
          if (!steady) continue;
          ++compared;
          painted += !(expected == kBackground);
          if (!near(bitmap.at(x, y), expected, 3) && ++wrong <= 3)
            ADD_FAILURE() << "(" << x << ", " << y << "): " << bitmap.at(x, y) << " for "
                          << expected;
        }
      EXPECT_EQ(wrong, 0);
      // As above, these floors make sure that enough pixels passed the filter and that a good part
      // of them lie in the shading, so a blank page cannot succeed.
      EXPECT_GT(compared, 100);
      EXPECT_GT(painted, 50);
    }
}
