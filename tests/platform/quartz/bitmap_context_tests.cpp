// Bitmap contexts: every pixel format's bytes in memory, drawing over the caller's pixels,
// orientation, refused parameters and the getters.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "qvr/support/faults.h"
#include "quartz_test_support.h"
#include "qvr/support/console.h"
#include "qvr/quartz/pixel_format.h"

using namespace quartz_test;
using qvr::quartz::PixelInstructions;
using qvr::quartz::use_pixel_instructions;

namespace {

enum class Space_ { none, gray, rgb, cmyk };

CGColorSpaceRef make_space(Space_ s) {
  switch (s) {
    case Space_::gray:
      return CGColorSpaceCreateDeviceGray();
    case Space_::rgb:
      return CGColorSpaceCreateDeviceRGB();
    case Space_::cmyk:
      return CGColorSpaceCreateDeviceCMYK();
    case Space_::none:
      break;
  }
  return nullptr;
}

struct Format {
  const char* name;
  Space_ space;
  size_t bits_per_component;
  CGBitmapInfo info;
  size_t bytes_per_pixel;
  std::vector<uint8_t> filled;  // one pixel after the fill, in memory order
  // A pixel that converting to cairo and back would change; empty when every value survives.
  std::vector<uint8_t> poison;
};

constexpr CGBitmapInfo k32Little = kCGBitmapByteOrder32Little;
constexpr CGBitmapInfo k32Big = kCGBitmapByteOrder32Big;
constexpr CGBitmapInfo k16Little = kCGBitmapByteOrder16Little;
constexpr CGBitmapInfo k16Big = kCGBitmapByteOrder16Big;

// The fill: RGB (1, 0.2, 0), opaque, except for CMYK (0.2, 0.4, 0, 0) and alpha only (alpha 0.2).
// 0.2 is 51 of 255 exactly. Gray takes the luminance 0.299·255 + 0.587·51 = 106.
// RGB 5-5-5: red 31, green 51·31/255 = 6; the skipped top bit is written as 1.
const std::vector<Format>& formats() {
  static const std::vector<Format> all = {
      {"ARGB premultiplied, little (cairo's own)",
       Space_::rgb,
       8,
       kCGImageAlphaPremultipliedFirst | k32Little,
       4,
       {0x00, 0x33, 0xFF, 0xFF},
       {}},
      {"ARGB premultiplied, default order",
       Space_::rgb,
       8,
       kCGImageAlphaPremultipliedFirst,
       4,
       {0xFF, 0xFF, 0x33, 0x00},
       {}},
      {"ARGB premultiplied, big",
       Space_::rgb,
       8,
       kCGImageAlphaPremultipliedFirst | k32Big,
       4,
       {0xFF, 0xFF, 0x33, 0x00},
       {}},
      {"RGBA premultiplied, default order",
       Space_::rgb,
       8,
       kCGImageAlphaPremultipliedLast,
       4,
       {0xFF, 0x33, 0x00, 0xFF},
       {}},
      {"RGBA premultiplied, little",
       Space_::rgb,
       8,
       kCGImageAlphaPremultipliedLast | k32Little,
       4,
       {0xFF, 0x00, 0x33, 0xFF},
       {}},
      {"XRGB, default order",
       Space_::rgb,
       8,
       kCGImageAlphaNoneSkipFirst,
       4,
       {0xFF, 0xFF, 0x33, 0x00},
       {0x12, 0x10, 0x20, 0x30}},
      {"XRGB, little (cairo's own)",
       Space_::rgb,
       8,
       kCGImageAlphaNoneSkipFirst | k32Little,
       4,
       {0x00, 0x33, 0xFF, 0xFF},
       {}},
      {"RGBX, default order",
       Space_::rgb,
       8,
       kCGImageAlphaNoneSkipLast,
       4,
       {0xFF, 0x33, 0x00, 0xFF},
       {0x10, 0x20, 0x30, 0x12}},
      {"RGBX, little",
       Space_::rgb,
       8,
       kCGImageAlphaNoneSkipLast | k32Little,
       4,
       {0xFF, 0x00, 0x33, 0xFF},
       {0x12, 0x30, 0x20, 0x10}},
      {"RGB 5-5-5, default order",
       Space_::rgb,
       5,
       kCGImageAlphaNoneSkipFirst,
       2,
       {0xFC, 0xC0},
       {0x7C, 0x00}},
      {"RGB 5-5-5, big",
       Space_::rgb,
       5,
       kCGImageAlphaNoneSkipFirst | k16Big,
       2,
       {0xFC, 0xC0},
       {0x7C, 0x00}},
      {"RGB 5-5-5, little",
       Space_::rgb,
       5,
       kCGImageAlphaNoneSkipFirst | k16Little,
       2,
       {0xC0, 0xFC},
       {0x00, 0x7C}},
      {"gray", Space_::gray, 8, kCGImageAlphaNone, 1, {106}, {}},
      {"alpha only", Space_::none, 8, kCGImageAlphaOnly, 1, {0x33}, {}},
      {"CMYK, default order",
       Space_::cmyk,
       8,
       kCGImageAlphaNone,
       4,
       {0x33, 0x66, 0x00, 0x00},
       {0xFF, 0x00, 0x00, 0xFF}},
      {"CMYK, big",
       Space_::cmyk,
       8,
       kCGImageAlphaNone | k32Big,
       4,
       {0x33, 0x66, 0x00, 0x00},
       {0xFF, 0x00, 0x00, 0xFF}},
      {"CMYK, little",
       Space_::cmyk,
       8,
       kCGImageAlphaNone | k32Little,
       4,
       {0x00, 0x00, 0x66, 0x33},
       {0xFF, 0x00, 0x00, 0xFF}},
  };
  return all;
}

void set_fill(CGContextRef c, const Format& f) {
  if (f.space == Space_::cmyk)
    CGContextSetCMYKFillColor(c, 0.2f, 0.4f, 0, 0, 1);
  else if (f.space == Space_::none)
    CGContextSetRGBFillColor(c, 1, 1, 1, 0.2f);
  else
    CGContextSetRGBFillColor(c, 1, 0.2f, 0, 1);
}

// A width × height bitmap of the format over caller memory, rows padded by `pad` bytes.
struct FormatBitmap {
  FormatBitmap(const Format& f, int width, int height, size_t pad = 0)
      : format(f), width(width), row(width * f.bytes_per_pixel + pad), memory(row * height, 0) {
    Space space(make_space(f.space));
    context.ref = CGBitmapContextCreate(memory.data(), width, height, f.bits_per_component, row,
                                        space, f.info);
  }
  std::vector<uint8_t> pixel(int x, int memory_row) const {
    auto at = memory.begin() + memory_row * row + x * format.bytes_per_pixel;
    return std::vector<uint8_t>(at, at + format.bytes_per_pixel);
  }
  void write(int x, int memory_row, const std::vector<uint8_t>& bytes) {
    std::memcpy(&memory[memory_row * row + x * format.bytes_per_pixel], bytes.data(), bytes.size());
  }
  const Format& format;
  int width;
  size_t row;
  std::vector<uint8_t> memory;
  Context context;
};

class EveryFormat : public QuartzTest, public ::testing::WithParamInterface<Format> {};

std::string format_name(const ::testing::TestParamInfo<Format>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += isalnum(*c) ? *c : '_';
  return name;
}

}  // namespace

TEST_P(EveryFormat, PixelAlignedFillWritesTheFormatsBytes) {
  const Format& f = GetParam();
  FormatBitmap bitmap(f, 3, 2);
  ASSERT_NE(bitmap.context.ref, nullptr);
  set_fill(bitmap.context, f);
  CGContextFillRect(bitmap.context, CGRectMake(0, 0, 3, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap.pixel(x, y), f.filled) << x << ", " << y;
}

// The caller's pixels are what a call draws over, and what a call does not touch stays
// exactly as the caller left it, even where converting it would change it.
TEST_P(EveryFormat, DrawsOverTheCallersPixelsAndLeavesTheRestAlone) {
  const Format& f = GetParam();
  // Rows padded by three pixels (a row holds whole pixels): bytes past a row's pixels are the
  // caller's too.
  FormatBitmap bitmap(f, 4, 2, 3 * f.bytes_per_pixel);
  ASSERT_NE(bitmap.context.ref, nullptr);
  std::vector<uint8_t> left_before(f.bytes_per_pixel, 0x5A);
  std::vector<uint8_t> right =
      f.poison.empty() ? std::vector<uint8_t>(f.bytes_per_pixel, 0xA5) : f.poison;
  for (int y = 0; y < 2; ++y) {
    bitmap.write(0, y, left_before), bitmap.write(1, y, left_before);
    bitmap.write(2, y, right), bitmap.write(3, y, right);
  }
  std::vector<uint8_t> padding(bitmap.memory.begin() + 4 * f.bytes_per_pixel,
                               bitmap.memory.begin() + bitmap.row);
  set_fill(bitmap.context, f);
  CGContextFillRect(bitmap.context, CGRectMake(0, 0, 2, 2));
  // Every fill is opaque but alpha only's, whose 0.2 goes over the 0x5A there: 51 + 0.8 · 90.
  std::vector<uint8_t> drawn = f.space == Space_::none ? std::vector<uint8_t>{123} : f.filled;
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(bitmap.pixel(0, y), drawn);
    EXPECT_EQ(bitmap.pixel(1, y), drawn);
    EXPECT_EQ(bitmap.pixel(2, y), right);
    EXPECT_EQ(bitmap.pixel(3, y), right);
  }
  EXPECT_EQ(std::vector<uint8_t>(bitmap.memory.begin() + 4 * f.bytes_per_pixel,
                                 bitmap.memory.begin() + bitmap.row),
            padding);
}

// What the caller wrote is read as the colours it stands for: an image of the bitmap, copied
// into a bitmap of the same format, gives back the same bytes.
TEST_P(EveryFormat, ReadingTheCallersPixelsKeepsTheirColours) {
  const Format& f = GetParam();
  FormatBitmap source(f, 3, 2), copy(f, 3, 2);
  ASSERT_NE(source.context.ref, nullptr);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) source.write(x, y, f.filled);
  Image image(CGBitmapContextCreateImage(source.context));
  ASSERT_NE(image.ref, nullptr);
  CGContextSetInterpolationQuality(copy.context, kCGInterpolationNone);
  CGContextDrawImage(copy.context, CGRectMake(0, 0, 3, 2), image);
  EXPECT_EQ(copy.memory, source.memory);
}

TEST_P(EveryFormat, UserSpaceYZeroIsTheLastRowInMemory) {
  const Format& f = GetParam();
  FormatBitmap bitmap(f, 2, 3);
  ASSERT_NE(bitmap.context.ref, nullptr);
  set_fill(bitmap.context, f);
  CGContextFillRect(bitmap.context, CGRectMake(0, 0, 2, 1));
  EXPECT_EQ(bitmap.pixel(0, 2), f.filled);
  EXPECT_EQ(bitmap.pixel(0, 0), std::vector<uint8_t>(f.bytes_per_pixel, 0));
  EXPECT_EQ(bitmap.pixel(0, 1), std::vector<uint8_t>(f.bytes_per_pixel, 0));
}

TEST_P(EveryFormat, GettersDescribeTheBitmap) {
  const Format& f = GetParam();
  FormatBitmap bitmap(f, 5, 4, 4);
  ASSERT_NE(bitmap.context.ref, nullptr);
  EXPECT_EQ(CGBitmapContextGetData(bitmap.context), bitmap.memory.data());
  EXPECT_EQ(CGBitmapContextGetWidth(bitmap.context), 5u);
  EXPECT_EQ(CGBitmapContextGetHeight(bitmap.context), 4u);
  EXPECT_EQ(CGBitmapContextGetBitsPerComponent(bitmap.context), f.bits_per_component);
  EXPECT_EQ(CGBitmapContextGetBitsPerPixel(bitmap.context), f.bytes_per_pixel * 8);
  EXPECT_EQ(CGBitmapContextGetBytesPerRow(bitmap.context), bitmap.row);
  EXPECT_EQ(CGBitmapContextGetBitmapInfo(bitmap.context), f.info);
  EXPECT_EQ(CGBitmapContextGetAlphaInfo(bitmap.context),
            CGImageAlphaInfo(f.info & kCGBitmapAlphaInfoMask));
  CGColorSpaceRef space = CGBitmapContextGetColorSpace(bitmap.context);
  EXPECT_EQ(space == nullptr, f.space == Space_::none);
}

namespace {

// How a drawing makes its rectangles: with the rectangle calls, or as paths, which cairo fills
// and strokes whatever they cover.
enum class Rects { called, as_paths };

void fill_rect(CGContextRef c, CGRect rect, Rects rects) {
  if (rects == Rects::called) return CGContextFillRect(c, rect);
  CGContextBeginPath(c);
  CGContextAddRect(c, rect);
  CGContextFillPath(c);
}

void stroke_rect(CGContextRef c, CGRect rect, Rects rects) {
  if (rects == Rects::called) return CGContextStrokeRect(c, rect);
  CGContextBeginPath(c);
  CGContextAddRect(c, rect);
  CGContextStrokePath(c);
}

// Draws, call by call, what reaches every way a call may read or write the memory: shapes cut
// by each edge of the bitmap, a stroke whose miters reach far past its width, a clip, a
// shadow, a blend mode, an image read from the context's own memory and an image of the
// context drawn back into it, a cleared rectangle and an aliased fill. `after` runs after
// each call, as a caller reading the memory between calls. `rects` says how the rectangles
// are drawn.
template <typename After>
void draw_every_kind_of_call(CGContextRef c, After after, Rects rects = Rects::called) {
  CGContextSetRGBFillColor(c, 0.9f, 0.2f, 0.1f, 0.6f);
  fill_rect(c, CGRectMake(-5.5f, -3.25f, 20, 15), rects);  // past the left and bottom edges
  after("a fill past the left and bottom");
  CGContextSetRGBFillColor(c, 0.1f, 0.5f, 0.8f, 0.7f);
  CGContextFillEllipseInRect(c, CGRectMake(20.3f, 14.6f, 30.5f, 22.2f));  // past right and top
  after("an ellipse past the right and top");
  CGContextSetRGBStrokeColor(c, 0.2f, 0.9f, 0.3f, 0.8f);
  CGContextSetLineWidth(c, 3);
  stroke_rect(c, CGRectMake(20.5f, 10.5f, 30, 40), rects);
  after("a stroked rectangle past the right and top");
  // Stroked rectangles leave their insides alone: the insides are not converted, and what the
  // strokes reach under any CTM, join, cap and dash still is.
  struct StrokedRect {
    const char* name;
    CGAffineTransform ctm;
    CGRect rect;
    CGFloat width;
    CGLineJoin join;
    CGLineCap cap;
    bool dashed;
    bool antialiased = true;
  };
  const StrokedRect stroked[] = {
      {"a stroked rectangle on whole pixels",
       {1, 0, 0, 1, 0, 0},
       {{6, 5}, {20, 14}},
       2,
       kCGLineJoinMiter,
       kCGLineCapButt,
       false},
      {"an aliased stroked rectangle",
       {1, 0, 0, 1, 0, 0},
       {{5.5f, 4.5f}, {21.25f, 13.5f}},
       2,
       kCGLineJoinMiter,
       kCGLineCapButt,
       false,
       false},
      {"a wide stroked rectangle",
       {1, 0, 0, 1, 0, 0},
       {{3.5f, 4.25f}, {26, 19}},
       7,
       kCGLineJoinMiter,
       kCGLineCapButt,
       false},
      {"a stroked rectangle scaled unevenly and flipped",
       {1.5f, 0, 0, -0.75f, 2, 27},
       {{2, 3}, {14.5f, 20.25f}},
       2.5f,
       kCGLineJoinMiter,
       kCGLineCapButt,
       false},
      {"a stroked rectangle turned a right angle",
       {0, 1, -1, 0, 33, 1},
       {{2, 4}, {20, 12}},
       3,
       kCGLineJoinRound,
       kCGLineCapButt,
       false},
      {"a stroked rectangle turned",
       {0.8f, 0.6f, -0.6f, 0.8f, 20, 2},
       {{1.5f, 2.5f}, {16, 12}},
       3,
       kCGLineJoinMiter,
       kCGLineCapButt,
       false},
      {"a dashed rectangle with square caps",
       {1, 0, 0, 1, 0, 0},
       {{6.3f, 5.6f}, {24, 15}},
       3,
       kCGLineJoinBevel,
       kCGLineCapSquare,
       true},
      {"a rectangle narrower than its stroke",
       {1, 0, 0, 1, 0, 0},
       {{12, 6}, {2, 17}},
       4,
       kCGLineJoinMiter,
       kCGLineCapButt,
       false},
      {"a rectangle of negative size",
       {1, 0, 0, 1, 0, 0},
       {{30.5f, 25}, {-17, -11.5f}},
       1.5f,
       kCGLineJoinMiter,
       kCGLineCapRound,
       false},
  };
  for (const StrokedRect& r : stroked) {
    CGContextSaveGState(c);
    CGContextConcatCTM(c, r.ctm);
    CGContextSetRGBStrokeColor(c, 0.7f, 0.2f, 0.6f, 0.7f);
    CGContextSetLineWidth(c, r.width);
    CGContextSetLineJoin(c, r.join);
    CGContextSetLineCap(c, r.cap);
    const CGFloat dash[] = {4, 2.5f};
    if (r.dashed) CGContextSetLineDash(c, 1.5f, dash, 2);
    CGContextSetShouldAntialias(c, r.antialiased);
    stroke_rect(c, r.rect, rects);
    CGContextRestoreGState(c);
    after(r.name);
  }
  // Filled rectangles on each side of what lets a fill write its box without converting it
  // first: whole pixels or not, under a CTM or not, opaque or not, in the Normal blend mode,
  // without a shadow, under no clip or one of whole pixels.
  enum class Clip { none, whole_pixels, two_boxes, quarter_pixel, ellipse };
  enum class Colour { rgb, cmyk, color_object };
  struct FilledRect {
    const char* name;
    CGAffineTransform ctm;
    CGRect rect;
    CGFloat alpha = 1;  // the colour's
    Colour colour = Colour::rgb;
    CGBlendMode mode = kCGBlendModeNormal;
    CGFloat global_alpha = 1;
    Clip clip = Clip::none;
    bool shadow = false, antialiased = true;
  };
  const CGAffineTransform identity = CGAffineTransformIdentity;
  const FilledRect filled[] = {
      {"an opaque fill on whole pixels", identity, {{3, 4}, {20, 10}}},
      {"an opaque fill on whole pixels past every edge", identity, {{-4, -3}, {50, 40}}},
      {"an opaque aliased fill on whole pixels",
       identity,
       {{9, 2}, {7, 21}},
       1,
       Colour::rgb,
       kCGBlendModeNormal,
       1,
       Clip::none,
       false,
       false},
      {"an opaque fill a quarter pixel off", identity, {{5.25f, 6}, {17, 12}}},
      {"an opaque aliased fill a quarter pixel off",
       identity,
       {{6, 7.25f}, {15, 11}},
       1,
       Colour::rgb,
       kCGBlendModeNormal,
       1,
       Clip::none,
       false,
       false},
      {"a fill on whole pixels in a colour of alpha 0.9", identity, {{8, 3}, {21, 16}}, 0.9f},
      {"a fill on whole pixels in a colour of alpha 0.999", identity, {{2, 9}, {25, 7}}, 0.999f},
      {"an opaque fill on whole pixels under Multiply",
       identity,
       {{4, 5}, {26, 18}},
       1,
       Colour::rgb,
       kCGBlendModeMultiply},
      {"an opaque fill on whole pixels at global alpha 0.6",
       identity,
       {{7, 1}, {19, 20}},
       1,
       Colour::rgb,
       kCGBlendModeNormal,
       0.6f},
      {"an opaque fill on whole pixels with a shadow",
       identity,
       {{12, 8}, {14, 9}},
       1,
       Colour::rgb,
       kCGBlendModeNormal,
       1,
       Clip::none,
       true},
      {"an opaque fill on whole pixels through a clip of whole pixels",
       identity,
       {{2, 2}, {30, 24}},
       1,
       Colour::rgb,
       kCGBlendModeNormal,
       1,
       Clip::whole_pixels},
      {"an opaque fill on whole pixels through two clip boxes of whole pixels",
       identity,
       {{1, 1}, {34, 26}},
       1,
       Colour::rgb,
       kCGBlendModeNormal,
       1,
       Clip::two_boxes},
      {"an opaque fill on whole pixels through a clip a quarter pixel off",
       identity,
       {{3, 1}, {29, 25}},
       1,
       Colour::rgb,
       kCGBlendModeNormal,
       1,
       Clip::quarter_pixel},
      {"an opaque fill on whole pixels through an elliptic clip",
       identity,
       {{1, 3}, {33, 22}},
       1,
       Colour::rgb,
       kCGBlendModeNormal,
       1,
       Clip::ellipse},
      {"an opaque fill scaled onto whole pixels", {2, 0, 0, 2, 1, 0}, {{1.5f, 2.5f}, {8, 5}}},
      {"an opaque fill scaled a half pixel off", {2, 0, 0, 2, 0, 0}, {{1.25f, 2.5f}, {8, 5}}},
      {"an opaque fill turned a quarter onto whole pixels",
       {0, 1, -1, 0, 30, 2},
       {{3, 4}, {18, 11}}},
      {"an opaque fill turned off the axes", {0.8f, 0.6f, -0.6f, 0.8f, 15, 1}, {{3, 4}, {15, 10}}},
      {"an opaque fill turned an eighth, its corners on whole pixels",
       {1, 1, -1, 1, 18, 2},
       {{2, 2}, {6, 5}}},
      {"an opaque CMYK fill on whole pixels", identity, {{6, 10}, {22, 13}}, 1, Colour::cmyk},
      {"a fill on whole pixels with a colour object",
       identity,
       {{11, 4}, {17, 19}},
       1,
       Colour::color_object},
      {"a fill on whole pixels with a translucent colour object",
       identity,
       {{5, 12}, {24, 9}},
       0.5f,
       Colour::color_object},
  };
  Space filling_rgb(CGColorSpaceCreateDeviceRGB());
  // The clip and the shadow a case of the tables below draws under.
  auto clip_to = [c](Clip clip) {
    if (clip == Clip::whole_pixels) CGContextClipToRect(c, CGRectMake(5, 4, 22, 15));
    const CGRect two_boxes[] = {{{3, 2}, {9, 8}}, {{16, 12}, {12, 10}}};
    if (clip == Clip::two_boxes) CGContextClipToRects(c, two_boxes, 2);
    if (clip == Clip::quarter_pixel) CGContextClipToRect(c, CGRectMake(5.25f, 4, 22, 15.5f));
    if (clip == Clip::ellipse) {
      CGContextAddEllipseInRect(c, CGRectMake(4, 2, 28, 24));
      CGContextClip(c);
    }
  };
  auto cast_shadow = [&] {
    const CGFloat shadow_rgba[] = {0.2f, 0.1f, 0.4f, 0.7f};
    Color shadow_colour(CGColorCreate(filling_rgb, shadow_rgba));
    CGContextSetShadowWithColor(c, CGSizeMake(3, -2), 1.5f, shadow_colour);
  };
  CGFloat shade = 0;  // each fill in a colour of its own, so that each changes what it covers
  for (const FilledRect& r : filled) {
    shade += 0.04f;
    CGContextSaveGState(c);
    clip_to(r.clip);
    CGContextConcatCTM(c, r.ctm);
    const CGFloat rgba[] = {0.15f + shade, 0.95f - shade, 0.3f + shade / 2, r.alpha};
    Color colour(CGColorCreate(filling_rgb, rgba));
    switch (r.colour) {
      case Colour::rgb:
        CGContextSetRGBFillColor(c, rgba[0], rgba[1], rgba[2], r.alpha);
        break;
      case Colour::cmyk:
        CGContextSetCMYKFillColor(c, shade, 0.7f, 0.3f, 0.05f, r.alpha);
        break;
      case Colour::color_object:
        CGContextSetFillColorWithColor(c, colour);
        break;
    }
    CGContextSetBlendMode(c, r.mode);
    CGContextSetAlpha(c, r.global_alpha);
    if (r.shadow) cast_shadow();
    CGContextSetShouldAntialias(c, r.antialiased);
    fill_rect(c, r.rect, rects);
    CGContextRestoreGState(c);
    after(r.name);
  }
  // Stroked rectangles on each side of what lets a stroke be composited as the four boxes of
  // its ring: a miter join that mitres a right angle, no dash, a rectangle wider and taller
  // than the line, both edges of the ring on whole pixels, the Normal mode, no shadow, a clip
  // of whole pixels.
  struct RingStroke {
    const char* name;
    CGAffineTransform ctm;
    CGRect rect;
    CGFloat width = 2;
    CGLineJoin join = kCGLineJoinMiter;
    CGFloat miter_limit = 10, alpha = 1;  // the colour's
    bool dashed = false;
    Clip clip = Clip::none;
    bool shadow = false, antialiased = true;
  };
  const RingStroke rings[] = {
      {"an opaque stroke on whole pixels", identity, {{4, 3}, {20, 14}}},
      {"a translucent stroke on whole pixels",
       identity,
       {{3, 5}, {24, 16}},
       2,
       kCGLineJoinMiter,
       10,
       0.6f},
      {"a stroke on whole pixels past every edge", identity, {{-1, -1}, {34, 28}}, 4},
      {"an aliased stroke on whole pixels",
       identity,
       {{5, 4}, {18, 12}},
       2,
       kCGLineJoinMiter,
       10,
       0.8f,
       false,
       Clip::none,
       false,
       false},
      {"a stroke a quarter pixel off",
       identity,
       {{4.25f, 3}, {20, 14}},
       2,
       kCGLineJoinMiter,
       10,
       0.7f},
      {"a stroke of odd width on whole pixels",
       identity,
       {{4, 3}, {20, 14}},
       1,
       kCGLineJoinMiter,
       10,
       0.7f},
      {"a stroke of width one around half pixels, its ring on whole pixels",
       identity,
       {{6.5f, 4.5f}, {15, 11}},
       1,
       kCGLineJoinMiter,
       10,
       0.7f},
      {"a round-joined stroke on whole pixels",
       identity,
       {{2, 2}, {22, 18}},
       4,
       kCGLineJoinRound,
       10,
       0.8f},
      {"a bevel-joined stroke on whole pixels",
       identity,
       {{3, 4}, {21, 15}},
       4,
       kCGLineJoinBevel,
       10,
       0.8f},
      {"a stroke whose miter limit just mitres a right angle",
       identity,
       {{5, 3}, {19, 17}},
       4,
       kCGLineJoinMiter,
       1.4143f,
       0.8f},
      {"a stroke whose miter limit bevels a right angle",
       identity,
       {{4, 5}, {20, 13}},
       4,
       kCGLineJoinMiter,
       1.414f,
       0.8f},
      {"a dashed stroke on whole pixels",
       identity,
       {{3, 3}, {22, 16}},
       2,
       kCGLineJoinMiter,
       10,
       0.8f,
       true},
      {"a stroke as wide as its rectangle",
       identity,
       {{8, 4}, {4, 14}},
       4,
       kCGLineJoinMiter,
       10,
       0.8f},
      {"a stroke as wide as its rectangle is tall",
       identity,
       {{4, 8}, {16, 2}},
       2,
       kCGLineJoinMiter,
       10,
       0.8f},
      {"a stroke just narrower than its rectangle",
       identity,
       {{6, 5}, {6, 10}},
       4,
       kCGLineJoinMiter,
       10,
       0.8f},
      {"a stroke on whole pixels through a clip of whole pixels",
       identity,
       {{2, 1}, {28, 22}},
       4,
       kCGLineJoinMiter,
       10,
       0.7f,
       false,
       Clip::whole_pixels},
      {"a stroke on whole pixels through a clip a quarter pixel off",
       identity,
       {{3, 2}, {26, 21}},
       4,
       kCGLineJoinMiter,
       10,
       0.7f,
       false,
       Clip::quarter_pixel},
      {"a stroke on whole pixels through two clip boxes",
       identity,
       {{1, 1}, {30, 23}},
       4,
       kCGLineJoinMiter,
       10,
       0.7f,
       false,
       Clip::two_boxes},
      {"a stroke on whole pixels with a shadow",
       identity,
       {{6, 6}, {14, 10}},
       2,
       kCGLineJoinMiter,
       10,
       0.9f,
       false,
       Clip::none,
       true},
      {"a stroke scaled onto whole pixels",
       {2, 0, 0, 3, 1, 0},
       {{1.5f, 1}, {10, 6}},
       1,
       kCGLineJoinMiter,
       10,
       0.7f},
      {"a stroke scaled a half pixel off",
       {2, 0, 0, 2, 0, 0},
       {{1.25f, 1}, {10, 8}},
       1,
       kCGLineJoinMiter,
       10,
       0.7f},
      {"a stroke turned a quarter onto whole pixels",
       {0, 1, -1, 0, 30, 2},
       {{3, 4}, {16, 12}},
       2,
       kCGLineJoinMiter,
       10,
       0.7f},
      {"a stroke turned an eighth",
       {1, 1, -1, 1, 18, 2},
       {{2, 2}, {6, 5}},
       1,
       kCGLineJoinMiter,
       10,
       0.7f},
  };
  for (const RingStroke& r : rings) {
    shade += 0.03f;
    CGContextSaveGState(c);
    clip_to(r.clip);
    CGContextConcatCTM(c, r.ctm);
    CGContextSetRGBStrokeColor(c, 0.9f - shade, 0.2f + shade, 0.5f, r.alpha);
    CGContextSetLineWidth(c, r.width);
    CGContextSetLineJoin(c, r.join);
    CGContextSetMiterLimit(c, r.miter_limit);
    const CGFloat dash[] = {3, 2};
    if (r.dashed) CGContextSetLineDash(c, 0.5f, dash, 2);
    if (r.shadow) cast_shadow();
    CGContextSetShouldAntialias(c, r.antialiased);
    stroke_rect(c, r.rect, rects);
    CGContextRestoreGState(c);
    after(r.name);
  }
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, 4, 26);
  CGContextAddLineToPoint(c, 11.5f, 3);
  CGContextAddLineToPoint(c, 19, 26);
  CGContextStrokePath(c);
  after("a narrow V, its miter far past its width");
  CGContextSaveGState(c);
  CGContextClipToRect(c, CGRectMake(5, 5, 20, 12));
  CGContextSetRGBFillColor(c, 0.3f, 0.3f, 0.9f, 0.9f);
  fill_rect(c, CGRectMake(0, 0, 40, 40), rects);
  CGContextRestoreGState(c);
  after("a fill through a clip");
  CGContextSaveGState(c);
  const CGFloat shadow_colour[] = {0.1f, 0.1f, 0.1f, 0.8f};
  Space rgb(CGColorSpaceCreateDeviceRGB());
  Color shadow(CGColorCreate(rgb, shadow_colour));
  CGContextSetShadowWithColor(c, CGSizeMake(4, -3), 2, shadow);
  CGContextSetRGBFillColor(c, 0.8f, 0.7f, 0.1f, 1);
  fill_rect(c, CGRectMake(8.5f, 20, 10, 6), rects);
  CGContextRestoreGState(c);
  after("a fill with a shadow");
  CGContextSaveGState(c);
  CGContextSetBlendMode(c, kCGBlendModeMultiply);
  CGContextSetRGBFillColor(c, 0.5f, 0.9f, 0.4f, 0.8f);
  CGContextFillEllipseInRect(c, CGRectMake(2, 8, 25, 18));
  CGContextRestoreGState(c);
  after("a fill under a blend mode");
  // The image reads the memory as it lies, as the plug-in's CreateImage makes it.
  Provider provider(CGDataProviderCreateWithData(
      nullptr, CGBitmapContextGetData(c),
      CGBitmapContextGetBytesPerRow(c) * CGBitmapContextGetHeight(c), nullptr));
  Image over_memory(CGImageCreate(
      CGBitmapContextGetWidth(c), CGBitmapContextGetHeight(c),
      CGBitmapContextGetBitsPerComponent(c), CGBitmapContextGetBitsPerPixel(c),
      CGBitmapContextGetBytesPerRow(c), CGBitmapContextGetColorSpace(c),
      CGBitmapContextGetBitmapInfo(c), provider, nullptr, false, kCGRenderingIntentDefault));
  if (CGBitmapContextGetColorSpace(c)) {
    EXPECT_NE(over_memory.ref, nullptr);
  }
  CGContextDrawImage(c, CGRectMake(10.5f, 8, 20, 15), over_memory);
  after("an image over the context's own memory");
  Image copy(CGBitmapContextCreateImage(c));
  EXPECT_NE(copy.ref, nullptr);
  CGContextDrawImage(c, CGRectMake(-4, 6, 30, 30), copy);
  after("an image of the context");
  CGContextClearRect(c, CGRectMake(2, 2, 6, 5));
  after("a cleared rectangle");
  CGContextSetShouldAntialias(c, false);
  CGContextSetRGBFillColor(c, 0.6f, 0.1f, 0.7f, 0.5f);
  fill_rect(c, CGRectMake(12.3f, 1.6f, 17.5f, 9.7f), rects);
  after("an aliased fill");
}

// Memory at an odd address keeps cairo from drawing into it, even in a format it could
// convert where it lies: the context converts through a copy, as it does for the formats that
// need one. Cairo's own formats go through a copy there too: pixman would fill whole pixels
// a byte off.
struct PlacedBitmap {
  PlacedBitmap(const Format& f, int width, int height, size_t pad, size_t offset)
      : row(width * f.bytes_per_pixel + pad), block(row * height + offset) {
    // The caller's pixels: every byte different from its neighbours, the padding too.
    data = block.data() + offset;
    for (size_t i = 0; i < row * height; ++i) data[i] = uint8_t(i * 37 + 11);
    Space space(make_space(f.space));
    context.ref =
        CGBitmapContextCreate(data, width, height, f.bits_per_component, row, space, f.info);
  }
  std::vector<uint8_t> memory(int height) const { return {data, data + row * height}; }
  size_t row;
  std::vector<uint8_t> block;
  uint8_t* data;
  Context context;
};

}  // namespace

// The memory holds the same bytes after every call, in every format, whether the context
// converts it where it lies or through a copy, with the processor's best instructions or with
// SSE2 alone.
TEST_P(EveryFormat, EveryCallLeavesTheMemoryAsConvertingThroughACopyLeavesIt) {
  const Format& f = GetParam();
  constexpr int kWidth = 37, kHeight = 29;
  const size_t pad = 3 * f.bytes_per_pixel;
  struct Best {
    ~Best() { use_pixel_instructions(PixelInstructions::best); }
  } best_again;
  std::vector<std::vector<uint8_t>> expected;
  {
    use_pixel_instructions(PixelInstructions::sse2);
    PlacedBitmap odd(f, kWidth, kHeight, pad, 1);
    ASSERT_NE(odd.context.ref, nullptr);
    draw_every_kind_of_call(odd.context,
                            [&](const char*) { expected.push_back(odd.memory(kHeight)); });
  }
  struct Run {
    PixelInstructions instructions;
    size_t offset;
  };
  for (Run run : {Run{PixelInstructions::sse2, 0}, Run{PixelInstructions::best, 0},
                  Run{PixelInstructions::best, 1}}) {
    use_pixel_instructions(run.instructions);
    PlacedBitmap bitmap(f, kWidth, kHeight, pad, run.offset);
    ASSERT_NE(bitmap.context.ref, nullptr);
    const char* how = run.instructions == PixelInstructions::sse2 ? "SSE2" : "best";
    size_t step = 0;
    draw_every_kind_of_call(bitmap.context, [&](const char* name) {
      ASSERT_LT(step, expected.size());
      EXPECT_EQ(bitmap.memory(kHeight), expected[step])
          << name << ", " << how << ", at +" << run.offset;
      ++step;
    });
    EXPECT_EQ(step, expected.size());
  }
  PlacedBitmap aligned(f, kWidth, kHeight, pad, 0);
  const std::vector<uint8_t> before = aligned.memory(kHeight);
  draw_every_kind_of_call(aligned.context, [](const char*) {});
  const std::vector<uint8_t> after = aligned.memory(kHeight);
  EXPECT_NE(after, before);
  // The padding past each row is the caller's and stays as it was.
  for (int y = 0; y < kHeight; ++y)
    for (size_t i = kWidth * f.bytes_per_pixel; i < aligned.row; ++i)
      EXPECT_EQ(after[y * aligned.row + i], before[y * aligned.row + i]) << y << ", " << i;
}

INSTANTIATE_TEST_SUITE_P(Quartz, EveryFormat, ::testing::ValuesIn(formats()), format_name);

class BitmapContext : public QuartzTest {};

// A translucent fill over the caller's opaque blue, in a format drawn through conversion
// and in cairo's own: the caller's blue shows through both alike.
TEST_F(BitmapContext, TranslucentFillBlendsWithTheCallersPixels) {
  for (CGBitmapInfo info :
       {kCGImageAlphaPremultipliedFirst | k32Big, kCGImageAlphaPremultipliedFirst | k32Little}) {
    bool big = info & k32Big;
    std::vector<uint8_t> memory(4 * 4);
    for (size_t i = 0; i < memory.size(); i += 4) {
      const uint8_t blue_big[] = {0xFF, 0, 0, 0xFF}, blue_little[] = {0xFF, 0, 0, 0xFF};
      std::memcpy(&memory[i], big ? blue_big : blue_little, 4);
    }
    Space rgb(CGColorSpaceCreateDeviceRGB());
    Context c(CGBitmapContextCreate(memory.data(), 2, 2, 8, 8, rgb, info));
    CGContextSetRGBFillColor(c, 1, 0, 0, 0.5f);
    CGContextFillRect(c, CGRectMake(0, 0, 2, 2));
    int a = big ? memory[0] : memory[3], r = big ? memory[1] : memory[2];
    int b = big ? memory[3] : memory[0];
    EXPECT_EQ(a, 255);
    EXPECT_NEAR(r, 128, 1);
    EXPECT_NEAR(b, 127, 1);
  }
}

TEST_F(BitmapContext, NullDataMakesTheContextAllocateItsOwnMemory) {
  Space rgb(CGColorSpaceCreateDeviceRGB());
  Context c(CGBitmapContextCreate(nullptr, 3, 2, 8, 0, rgb, kCGImageAlphaPremultipliedLast));
  ASSERT_NE(c.ref, nullptr);
  auto* data = static_cast<uint8_t*>(CGBitmapContextGetData(c));
  ASSERT_NE(data, nullptr);
  EXPECT_GE(CGBitmapContextGetBytesPerRow(c), 12u);
  EXPECT_EQ(data[0], 0);
  CGContextSetRGBFillColor(c, 0, 1, 0, 1);
  CGContextFillRect(c, CGRectMake(0, 0, 3, 2));
  EXPECT_EQ(data[1], 0xFF);
  EXPECT_EQ(data[3], 0xFF);
}

TEST_F(BitmapContext, AZeroBytesPerRowGivesTheNarrowestRowPaddedToFourBytesAndReportsIt) {
  struct Case {
    Space_ space;
    size_t width;
    CGBitmapInfo info;
    size_t row;
  };
  std::vector<uint8_t> memory(1024);
  for (const Case& c :
       {Case{Space_::none, 5, kCGImageAlphaOnly, 8}, Case{Space_::gray, 4, kCGImageAlphaNone, 4},
        Case{Space_::rgb, 3, kCGImageAlphaPremultipliedFirst, 12}}) {
    Space space(make_space(c.space));
    Context context(CGBitmapContextCreate(memory.data(), c.width, 2, 8, 0, space, c.info));
    ASSERT_NE(context.ref, nullptr) << c.width;
    EXPECT_EQ(CGBitmapContextGetBytesPerRow(context), c.row) << c.width;
  }
}

struct Refused {
  const char* why;
  Space_ space;
  size_t width, height, bits_per_component, bytes_per_row;
  CGBitmapInfo info;
};

TEST_F(BitmapContext, RefusesWhatQuartzRefuses) {
  const Refused cases[] = {
      {"zero width", Space_::rgb, 0, 4, 8, 16, kCGImageAlphaPremultipliedFirst},
      {"zero height", Space_::rgb, 4, 0, 8, 16, kCGImageAlphaPremultipliedFirst},
      {"a negative width", Space_::rgb, size_t(-1), 4, 8, 16, kCGImageAlphaPremultipliedFirst},
      {"rows too short", Space_::rgb, 4, 4, 8, 15, kCGImageAlphaPremultipliedFirst},
      {"rows of 29 bytes for 32-bit pixels", Space_::rgb, 7, 4, 8, 29,
       kCGImageAlphaPremultipliedFirst},
      {"rows of 30 bytes for 32-bit pixels", Space_::rgb, 7, 4, 8, 30, kCGImageAlphaNoneSkipLast},
      {"rows of 9 bytes for 16-bit pixels", Space_::rgb, 4, 4, 5, 9, kCGImageAlphaNoneSkipFirst},
      {"16 bits per component", Space_::rgb, 4, 4, 16, 64, kCGImageAlphaPremultipliedLast},
      {"float components", Space_::rgb, 4, 4, 8, 16,
       kCGImageAlphaPremultipliedLast | kCGBitmapFloatComponents},
      {"alpha not premultiplied", Space_::rgb, 4, 4, 8, 16, kCGImageAlphaFirst},
      {"RGB without skip or alpha", Space_::rgb, 4, 4, 8, 16, kCGImageAlphaNone},
      {"5 bits with alpha", Space_::rgb, 4, 4, 5, 8, kCGImageAlphaPremultipliedFirst},
      {"5 bits in a 32-bit order", Space_::rgb, 4, 4, 5, 8, kCGImageAlphaNoneSkipFirst | k32Big},
      {"32 bits in a 16-bit order", Space_::rgb, 4, 4, 8, 16,
       kCGImageAlphaPremultipliedFirst | k16Little},
      {"gray with alpha", Space_::gray, 4, 4, 8, 4, kCGImageAlphaPremultipliedLast},
      {"CMYK with alpha", Space_::cmyk, 4, 4, 8, 16, kCGImageAlphaPremultipliedFirst},
      {"no colour space, colour", Space_::none, 4, 4, 8, 16, kCGImageAlphaPremultipliedFirst},
      {"RGB alpha only", Space_::rgb, 4, 4, 8, 4, kCGImageAlphaOnly},
      {"an unknown alpha info", Space_::rgb, 4, 4, 8, 16, 9},
      {"an unknown byte order", Space_::rgb, 4, 4, 8, 16, kCGImageAlphaPremultipliedFirst | 0x5000},
  };
  std::vector<uint8_t> memory(1024);
  for (const auto& c : cases) {
    Space space(make_space(c.space));
    qvr::support::console_capture(true);
    Context context(CGBitmapContextCreate(memory.data(), c.width, c.height, c.bits_per_component,
                                          c.bytes_per_row, space, c.info));
    EXPECT_EQ(context.ref, nullptr) << c.why;
    // Each refusal says why, in one line.
    const auto& said = qvr::support::console_captured();
    ASSERT_EQ(said.size(), 1u) << c.why;
    EXPECT_EQ(said[0].rfind("CGBitmapContextCreate: unsupported parameter combination: ", 0), 0u)
        << said[0];
  }
}

// The line names the values given, as Quartz logs them; it goes to standard error unless a
// test captures it, and a context that is made says nothing.
TEST_F(BitmapContext, ARefusalLogsTheValuesItWasGiven) {
  struct Case {
    const char* why;
    Space_ space;
    size_t width, bits_per_component, bytes_per_row;
    CGBitmapInfo info;
    const char* line;  // empty when the context is made
  } cases[] = {
      {"16-bit RGBA", Space_::rgb, 4, 16, 64, kCGImageAlphaPremultipliedLast,
       "CGBitmapContextCreate: unsupported parameter combination: 16 integer bits/component; 64 "
       "bits/pixel; 3-component color space; kCGImageAlphaPremultipliedLast; 64 bytes/row."},
      {"float gray", Space_::gray, 4, 32, 16, kCGImageAlphaNone | kCGBitmapFloatComponents,
       "CGBitmapContextCreate: unsupported parameter combination: 32 floating-point "
       "bits/component; 32 bits/pixel; 1-component color space; kCGImageAlphaNone; 16 bytes/row."},
      {"rows of 30 bytes", Space_::rgb, 7, 8, 30, kCGImageAlphaNoneSkipFirst,
       "CGBitmapContextCreate: unsupported parameter combination: 8 integer bits/component; 32 "
       "bits/pixel; 3-component color space; kCGImageAlphaNoneSkipFirst; 30 bytes/row."},
      {"alpha only without a space", Space_::none, 4, 8, 3, kCGImageAlphaOnly,
       "CGBitmapContextCreate: unsupported parameter combination: 8 integer bits/component; 8 "
       "bits/pixel; 0-component color space; kCGImageAlphaOnly; 3 bytes/row."},
      {"made", Space_::rgb, 7, 8, 28, kCGImageAlphaNoneSkipFirst, ""},
  };
  std::vector<uint8_t> memory(1024);
  for (const Case& c : cases) {
    Space space(make_space(c.space));
    qvr::support::console_capture(false);
    ::testing::internal::CaptureStderr();
    Context context(CGBitmapContextCreate(memory.data(), c.width, 4, c.bits_per_component,
                                          c.bytes_per_row, space, c.info));
    std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, *c.line ? std::string(c.line) + "\n" : "") << c.why;
    EXPECT_EQ(context.ref == nullptr, *c.line != 0) << c.why;
  }
  qvr::support::console_capture(true);
}

TEST_F(BitmapContext, AnArmedFaultMakesCreationFail) {
  std::vector<uint8_t> memory(64);
  Space rgb(CGColorSpaceCreateDeviceRGB());
  {
    qvr::support::ScopedFault fault("CGBitmapContextCreate", qvr::support::FaultMode::once);
    Context refused(
        CGBitmapContextCreate(memory.data(), 4, 4, 8, 16, rgb, kCGImageAlphaPremultipliedFirst));
    EXPECT_EQ(refused.ref, nullptr);
  }
  Context made(
      CGBitmapContextCreate(memory.data(), 4, 4, 8, 16, rgb, kCGImageAlphaPremultipliedFirst));
  EXPECT_NE(made.ref, nullptr);
}

TEST_F(BitmapContext, ContextKeepsItsColorSpaceAndMemoryForItsLife) {
  std::vector<uint8_t> memory(64);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  Context c(
      CGBitmapContextCreate(memory.data(), 4, 4, 8, 16, rgb, kCGImageAlphaPremultipliedFirst));
  EXPECT_EQ(CFGetRetainCount(rgb), 2);
  CGColorSpaceRelease(rgb);
  EXPECT_EQ(CGBitmapContextGetColorSpace(c), rgb);
  EXPECT_EQ(CGColorSpaceGetNumberOfComponents(CGBitmapContextGetColorSpace(c)), 3u);
  CGContextRetain(c);
  EXPECT_EQ(CFGetRetainCount(c), 2);
  CGContextRelease(c);
  EXPECT_EQ(qvr::support::live_count("CGContext"), 1);
}

// An image of a bitmap context is a copy: drawing afterwards leaves it as it was.
TEST_F(BitmapContext, CreateImageCopiesThePixels) {
  RgbaBitmap bitmap(2, 2);
  CGContextSetRGBFillColor(bitmap, 1, 0, 0, 1);
  CGContextFillRect(bitmap, CGRectMake(0, 0, 2, 2));
  Image image(CGBitmapContextCreateImage(bitmap));
  ASSERT_NE(image.ref, nullptr);
  EXPECT_EQ(CGImageGetWidth(image), 2u);
  EXPECT_EQ(CGImageGetBitmapInfo(image),
            CGBitmapInfo(kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little));
  CGContextSetRGBFillColor(bitmap, 0, 0, 1, 1);
  CGContextFillRect(bitmap, CGRectMake(0, 0, 2, 2));
  RgbaBitmap copy(2, 2);
  CGContextDrawImage(copy, CGRectMake(0, 0, 2, 2), image);
  EXPECT_TRUE(near(copy.at(0, 0), {255, 0, 0, 255}));
}

namespace {

struct Released {
  int calls = 0;
  void* data = nullptr;
};

void note_release(void* info, void* data) {
  auto* released = static_cast<Released*>(info);
  ++released->calls;
  released->data = data;
}

TEST_F(BitmapContext, CreateWithDataTellsOnceTheContextIsGoneAndNeverWhenNoneWasMade) {
  std::vector<uint8_t> memory(4 * 4 * 4);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  Released released;
  CGContextRef context = CGBitmapContextCreateWithData(
      memory.data(), 4, 4, 8, 16, space, kCGImageAlphaPremultipliedFirst, note_release, &released);
  ASSERT_NE(context, nullptr);
  CGContextRetain(context);
  CGContextRelease(context);
  EXPECT_EQ(released.calls, 0);
  CGContextRelease(context);
  EXPECT_EQ(released.calls, 1);
  EXPECT_EQ(released.data, memory.data());

  Released refused;
  EXPECT_EQ(CGBitmapContextCreateWithData(memory.data(), 4, 4, 8, 8, space,
                                          kCGImageAlphaPremultipliedFirst, note_release, &refused),
            nullptr);  // rows too short
  EXPECT_EQ(refused.calls, 0);
  CGColorSpaceRelease(space);
}

}  // namespace

// Drawing through conversion gives, byte for byte, what cairo's own format gets: boxes wide
// enough to be converted several pixels at a time, translucent antialiased edges, and a stroke
// whose mitred tips reach far past its width (every box a call converts must hold them).
TEST_F(BitmapContext, ConvertedFormatsDrawWhatCairosOwnFormatDraws) {
  constexpr int kWidth = 61, kHeight = 47;
  auto draw = [](CGBitmapInfo info) {
    std::vector<uint8_t> memory(kWidth * kHeight * 4, 0);
    Space rgb(CGColorSpaceCreateDeviceRGB());
    Context c(CGBitmapContextCreate(memory.data(), kWidth, kHeight, 8, kWidth * 4, rgb, info));
    EXPECT_NE(c.ref, nullptr);
    if (!c.ref) return memory;
    CGContextSetRGBFillColor(c, 0.1f, 0.3f, 0.5f, 1);
    CGContextFillRect(c, CGRectMake(0, 0, kWidth, kHeight));
    CGContextSetRGBFillColor(c, 0.9f, 0.2f, 0.1f, 0.6f);
    CGContextFillEllipseInRect(c, CGRectMake(3.3f, 4.6f, 40.5f, 30.2f));
    CGContextFillRect(c, CGRectMake(30, 2, 25, 9));
    // A narrow V and a zigzag: joins of about 20 and 40 degrees, miters of 5.8 and 2.9 widths.
    CGContextSetRGBStrokeColor(c, 0.2f, 0.9f, 0.3f, 0.8f);
    CGContextSetLineWidth(c, 3);
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, 10, 40);
    CGContextAddLineToPoint(c, 20.5f, 12);
    CGContextAddLineToPoint(c, 31, 40);
    CGContextStrokePath(c);
    const CGPoint zigzag[] = {{36, 20}, {41, 42}, {46, 20}, {51, 42}};
    CGContextBeginPath(c);
    CGContextAddLines(c, zigzag, 4);
    CGContextClosePath(c);
    CGContextStrokePath(c);
    CGContextStrokeRect(c, CGRectMake(5.5f, 5.5f, 50, 36));
    return memory;
  };
  const std::vector<uint8_t> native = draw(kCGImageAlphaPremultipliedFirst | k32Little);
  // Where each byte of cairo's pixel (blue, green, red, alpha) sits in the format's pixel.
  struct Case {
    const char* name;
    CGBitmapInfo info;
    int at[4];
  };
  const Case cases[] = {
      {"ARGB big-endian", kCGImageAlphaPremultipliedFirst | k32Big, {3, 2, 1, 0}},
      {"ARGB default order", kCGImageAlphaPremultipliedFirst, {3, 2, 1, 0}},
      {"RGBA default order", kCGImageAlphaPremultipliedLast, {2, 1, 0, 3}},
      {"RGBA little-endian", kCGImageAlphaPremultipliedLast | k32Little, {1, 2, 3, 0}},
      // Opaque throughout: the skipped byte holds 255 as cairo's alpha does.
      {"XRGB big-endian", kCGImageAlphaNoneSkipFirst | k32Big, {3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> drawn = draw(c.info);
    int differing = 0;
    for (size_t p = 0; p < native.size() / 4; ++p)
      for (int k = 0; k < 4; ++k)
        if (drawn[4 * p + c.at[k]] != native[4 * p + k]) ++differing;
    EXPECT_EQ(differing, 0) << c.name;
  }
}

namespace {

// A format that holds cairo's four bytes, and where cairo's blue, green, red and alpha lie in
// its pixel: cairo's own, and the others.
struct ByteOrder {
  CGBitmapInfo info;
  int at[4];
};
const ByteOrder kCairosOrder = {kCGImageAlphaPremultipliedFirst | k32Little, {0, 1, 2, 3}};
const ByteOrder kOtherOrders[] = {
    {kCGImageAlphaPremultipliedFirst | k32Big, {3, 2, 1, 0}},
    {kCGImageAlphaPremultipliedLast, {2, 1, 0, 3}},
    {kCGImageAlphaPremultipliedLast | k32Little, {1, 2, 3, 0}},
};

// The memory of a bitmap in the order's format, read as cairo's bytes.
std::vector<uint8_t> in_cairos_order(const std::vector<uint8_t>& memory, const ByteOrder& order) {
  std::vector<uint8_t> cairo_bytes(memory.size());
  for (size_t p = 0; p < memory.size() / 4; ++p)
    for (int k = 0; k < 4; ++k) cairo_bytes[4 * p + k] = memory[4 * p + order.at[k]];
  return cairo_bytes;
}

// Memory of `size` bytes in the order's format, pixel p holding word(p), given in cairo's
// byte order (blue, green, red, alpha).
template <typename Word>
std::vector<uint8_t> memory_in_order(size_t size, const ByteOrder& order, Word word) {
  std::vector<uint8_t> memory(size);
  for (size_t p = 0; p < size / 4; ++p) {
    const std::array<uint8_t, 4> bytes = word(p);
    for (int k = 0; k < 4; ++k) memory[4 * p + order.at[k]] = bytes[k];
  }
  return memory;
}

// Draws in cairo's own order and in each other one (draw(order) gives the memory after each
// step, in cairo's order), and expects the same bytes after every step.
template <typename Draw>
void expect_every_order_as_cairos(Draw draw, const char* step_name) {
  const auto expected = draw(kCairosOrder);
  for (const ByteOrder& order : kOtherOrders) {
    const auto drawn = draw(order);
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t step = 0; step < drawn.size(); ++step)
      EXPECT_EQ(drawn[step], expected[step])
          << std::hex << order.info << std::dec << ", " << step_name << " " << step;
  }
}

// The memory of a bitmap in the order's format after each call of draw_every_kind_of_call
// over the caller's translucent pixels, read as cairo's bytes.
std::vector<std::vector<uint8_t>> every_kind_of_call(const ByteOrder& order, Rects rects) {
  constexpr int kWidth = 37, kHeight = 29, kRow = (kWidth + 3) * 4;
  std::vector<uint8_t> memory = memory_in_order(size_t(kRow) * kHeight, order, [](size_t p) {
    uint8_t alpha = uint8_t(p * 53 + 7);
    return std::array<uint8_t, 4>{uint8_t(alpha * 3 / 4), uint8_t(alpha / 2), uint8_t(alpha / 5),
                                  alpha};
  });
  std::vector<std::vector<uint8_t>> steps;
  Space rgb(CGColorSpaceCreateDeviceRGB());
  Context c(CGBitmapContextCreate(memory.data(), kWidth, kHeight, 8, kRow, rgb, order.info));
  EXPECT_NE(c.ref, nullptr);
  if (!c.ref) return steps;
  draw_every_kind_of_call(
      c, [&](const char*) { steps.push_back(in_cairos_order(memory, order)); }, rects);
  return steps;
}

}  // namespace

// Every kind of call, over the caller's translucent pixels, leaves after each call the bytes
// cairo's own format holds, in the order of each format that holds cairo's bytes reordered.
TEST_F(BitmapContext, EveryKindOfCallLeavesInEveryByteOrderWhatCairosOwnFormatHolds) {
  struct Case {
    const char* name;
    ByteOrder order;
  };
  const Case cases[] = {
      {"ARGB big-endian", kOtherOrders[0]},
      {"ARGB default order", {kCGImageAlphaPremultipliedFirst, {3, 2, 1, 0}}},
      {"RGBA default order", kOtherOrders[1]},
      {"RGBA little-endian", kOtherOrders[2]},
  };
  const auto native = every_kind_of_call(kCairosOrder, Rects::called);
  for (const Case& c : cases) {
    const auto drawn = every_kind_of_call(c.order, Rects::called);
    ASSERT_EQ(drawn.size(), native.size()) << c.name;
    for (size_t step = 0; step < drawn.size(); ++step)
      EXPECT_EQ(drawn[step], native[step]) << c.name << ", call " << step + 1;
  }
}

namespace {

// The memory of a bitmap in the order's format after each of a series of fills on whole
// pixels, at each alpha of the colour and of the context, read as cairo's bytes: every pixel
// a premultiplied one, its alpha and components running through every value.
std::vector<std::vector<uint8_t>> fills_over_every_byte_value(const ByteOrder& order, Rects rects) {
  constexpr int kSide = 64, kRow = kSide * 4;
  const CGFloat alphas[] = {0, 0.1f, 0.25f, 0.5f, 0.6f, 0.75f, 0.9f, 0.999f, 1};
  std::vector<uint8_t> memory = memory_in_order(size_t(kRow) * kSide, order, [](size_t p) {
    uint8_t alpha = uint8_t(p * 7 + p / 256);
    return std::array<uint8_t, 4>{uint8_t(alpha * (p % 5) / 4), uint8_t(alpha * (p % 3) / 2),
                                  uint8_t(alpha * (p / 64 % 9) / 8), alpha};
  });
  std::vector<std::vector<uint8_t>> steps;
  Space rgb(CGColorSpaceCreateDeviceRGB());
  Context c(CGBitmapContextCreate(memory.data(), kSide, kSide, 8, kRow, rgb, order.info));
  EXPECT_NE(c.ref, nullptr);
  if (!c.ref) return steps;
  for (CGFloat alpha : alphas) {
    CGContextSetRGBFillColor(c, 0.93f, 0.41f, 0.07f, alpha);
    fill_rect(c, CGRectMake(0, 0, kSide, kSide / 2), rects);
    CGContextSetRGBFillColor(c, 0.12f, 0.58f, 0.86f, 1);
    CGContextSetAlpha(c, alpha);
    fill_rect(c, CGRectMake(0, kSide / 2, kSide - 1, kSide / 2), rects);
    CGContextSetAlpha(c, 1);
    steps.push_back(in_cairos_order(memory, order));
  }
  return steps;
}

}  // namespace

// A fill on whole pixels over every byte value, at each alpha, leaves in every byte order that
// keeps cairo's bytes reordered what cairo's own format holds: the rounding of each byte
// composited where it lies is cairo's.
TEST_F(BitmapContext, FillsOnWholePixelsRoundInEveryByteOrderAsCairosOwnFormatDoes) {
  expect_every_order_as_cairos(
      [](const ByteOrder& order) { return fills_over_every_byte_value(order, Rects::called); },
      "fill at alpha step");
}

// Fills on whole pixels and mitred rings of whole pixels are composited where the memory lies
// in cairo's own order as in the others, without cairo. In every order, over every byte value
// at each alpha of the colour and of the context, and after each call of a scene that draws
// rectangles on each side of what allows it (opaque and translucent colours, global alpha,
// clips, shadows, blend modes, CTMs), they leave what cairo leaves drawing the same rectangles
// as paths.
TEST_F(BitmapContext, RectanglesLeaveInEveryByteOrderWhatCairoLeavesForTheirPaths) {
  struct Drawing {
    const char* name;
    std::vector<std::vector<uint8_t>> (*steps)(const ByteOrder&, Rects);
  };
  const Drawing drawings[] = {{"fills over every byte value", fills_over_every_byte_value},
                              {"every kind of call", every_kind_of_call}};
  std::vector<ByteOrder> orders = {kCairosOrder};
  orders.insert(orders.end(), std::begin(kOtherOrders), std::end(kOtherOrders));
  for (const Drawing& drawing : drawings) {
    const auto by_cairo = drawing.steps(kCairosOrder, Rects::as_paths);
    ASSERT_FALSE(by_cairo.empty());
    for (const ByteOrder& order : orders) {
      const auto drawn = drawing.steps(order, Rects::called);
      ASSERT_EQ(drawn.size(), by_cairo.size()) << drawing.name;
      for (size_t step = 0; step < drawn.size(); ++step)
        EXPECT_EQ(drawn[step], by_cairo[step])
            << drawing.name << ", " << std::hex << order.info << std::dec << ", step " << step;
    }
  }
}

// An image made of a context keeps the pixels it was made with through the fills and strokes
// composited where the memory lies after it, in cairo's order as in another.
TEST_F(BitmapContext, AnImageOfTheContextKeepsItsPixelsThroughRectanglesCompositedInPlace) {
  constexpr int kWidth = 12, kHeight = 9, kRow = kWidth * 4;
  for (const ByteOrder& order : {kCairosOrder, kOtherOrders[0]}) {
    SCOPED_TRACE(order.info);
    std::vector<uint8_t> memory(size_t(kRow) * kHeight);
    Space rgb(CGColorSpaceCreateDeviceRGB());
    Context c(CGBitmapContextCreate(memory.data(), kWidth, kHeight, 8, kRow, rgb, order.info));
    ASSERT_NE(c.ref, nullptr);
    CGContextSetRGBFillColor(c, 0.8f, 0.3f, 0.1f, 1);
    CGContextFillRect(c, CGRectMake(1, 1, 10, 7));
    const std::vector<uint8_t> before = in_cairos_order(memory, order);
    Image image(CGBitmapContextCreateImage(c));
    ASSERT_NE(image.ref, nullptr);
    CGContextSetRGBFillColor(c, 0.1f, 0.4f, 0.9f, 0.6f);
    CGContextFillRect(c, CGRectMake(0, 0, 6, 9));
    CGContextSetRGBStrokeColor(c, 0.2f, 0.9f, 0.3f, 1);
    CGContextSetLineWidth(c, 2);
    CGContextStrokeRect(c, CGRectMake(3, 2, 7, 5));
    ASSERT_NE(in_cairos_order(memory, order), before);
    // Drawn one to one over nothing, the image gives back its bytes.
    std::vector<uint8_t> copy(memory.size());
    Context drawn(
        CGBitmapContextCreate(copy.data(), kWidth, kHeight, 8, kRow, rgb, kCairosOrder.info));
    ASSERT_NE(drawn.ref, nullptr);
    CGContextDrawImage(drawn, CGRectMake(0, 0, kWidth, kHeight), image);
    CGContextFlush(drawn);
    EXPECT_EQ(copy, before);
  }
}

// Stroked rectangles wide enough that the inside they leave alone is not converted: after each
// one the memory holds, in every byte order that keeps cairo's bytes reordered, what cairo's
// own format holds, under any CTM, join, cap, dash and antialiasing, and past every edge.
TEST_F(BitmapContext, WideStrokedRectanglesLeaveInEveryByteOrderWhatCairosOwnFormatHolds) {
  constexpr int kWidth = 171, kHeight = 133, kRow = (kWidth + 5) * 4;
  struct Stroke {
    CGAffineTransform ctm;
    CGRect rect;
    CGFloat width;
    CGLineJoin join;
    CGLineCap cap;
    bool dashed, antialiased;
  };
  const CGAffineTransform identity = CGAffineTransformIdentity;
  const Stroke strokes[] = {
      {identity, {{10, 12}, {120, 90}}, 2, kCGLineJoinMiter, kCGLineCapButt, false, true},
      {identity, {{20.5f, 8.5f}, {140, 100}}, 3, kCGLineJoinMiter, kCGLineCapButt, false, true},
      {identity,
       {{-20.25f, -15.6f}, {110.5f, 95.3f}},
       7,
       kCGLineJoinRound,
       kCGLineCapButt,
       false,
       true},
      {identity,
       {{30.3f, 20.7f}, {100.2f, 80.4f}},
       2.5f,
       kCGLineJoinBevel,
       kCGLineCapSquare,
       true,
       true},
      {identity,
       {{14.6f, 9.2f}, {95.5f, 101.25f}},
       3,
       kCGLineJoinMiter,
       kCGLineCapButt,
       false,
       false},
      {{0, 1, -1, 0, 160, 5},
       {{8, 12}, {110, 120}},
       4,
       kCGLineJoinMiter,
       kCGLineCapButt,
       false,
       true},
      {{1.75f, 0, 0, -0.6f, 5, 120},
       {{3, 10}, {80, 150}},
       3,
       kCGLineJoinMiter,
       kCGLineCapButt,
       false,
       true},
      {{0.8f, 0.6f, -0.6f, 0.8f, 60, 5},
       {{5, 5}, {100, 70}},
       3,
       kCGLineJoinMiter,
       kCGLineCapButt,
       false,
       true},
  };
  // The memory after each stroke, read as cairo's bytes.
  auto draw = [&](const ByteOrder& order) {
    std::vector<uint8_t> memory = memory_in_order(size_t(kRow) * kHeight, order, [](size_t p) {
      uint8_t alpha = uint8_t(p * 29 + 3);
      return std::array<uint8_t, 4>{uint8_t(alpha / 3), uint8_t(alpha / 2), uint8_t(alpha * 4 / 5),
                                    alpha};
    });
    std::vector<std::vector<uint8_t>> steps;
    Space rgb(CGColorSpaceCreateDeviceRGB());
    Context c(CGBitmapContextCreate(memory.data(), kWidth, kHeight, 8, kRow, rgb, order.info));
    EXPECT_NE(c.ref, nullptr);
    if (!c.ref) return steps;
    for (const Stroke& s : strokes) {
      CGContextSaveGState(c);
      CGContextConcatCTM(c, s.ctm);
      CGContextSetRGBStrokeColor(c, 0.3f, 0.8f, 0.2f, 0.6f);
      CGContextSetLineWidth(c, s.width);
      CGContextSetLineJoin(c, s.join);
      CGContextSetLineCap(c, s.cap);
      const CGFloat dash[] = {9, 4.5f};
      if (s.dashed) CGContextSetLineDash(c, 2.5f, dash, 2);
      CGContextSetShouldAntialias(c, s.antialiased);
      CGContextStrokeRect(c, s.rect);
      CGContextRestoreGState(c);
      steps.push_back(in_cairos_order(memory, order));
    }
    return steps;
  };
  expect_every_order_as_cairos(draw, "stroke");
}

// The bytes of a side × side bitmap in cairo's own format after `paint` drew on it.
template <typename Paint>
std::vector<uint8_t> drawn_native(int side, Paint paint) {
  std::vector<uint8_t> memory(size_t(side) * side * 4, 0);
  Space rgb(CGColorSpaceCreateDeviceRGB());
  Context ctx(CGBitmapContextCreate(memory.data(), side, side, 8, size_t(side) * 4, rgb,
                                    kCGImageAlphaPremultipliedFirst | k32Little));
  EXPECT_NE(ctx.ref, nullptr);
  if (ctx.ref) paint(ctx.ref);
  return memory;
}

// FillRect and StrokeRect draw a rectangle without making a path of it: what they draw is, byte
// for byte, what filling and stroking the same rectangle added as a path draws, whatever the
// CTM, the rectangle's sign and fractions, the line's width, cap, join, miter limit and dash,
// the alpha and antialiasing. StrokeRectWithWidth draws what the path stroked at that width does.
TEST_F(BitmapContext, RectanglesDrawWhatTheirPathsDraw) {
  constexpr int kSide = 40;
  const CGAffineTransform rotated = CGAffineTransformMake(0.8f, 0.6f, -0.6f, 0.8f, 20, 2);
  struct Case {
    const char* name;
    CGAffineTransform ctm;
    CGRect rect;
    bool antialias;
    CGFloat width = 2.5f;
    CGLineJoin join = kCGLineJoinMiter;
    CGLineCap cap = kCGLineCapButt;
    CGFloat miter_limit = 10;
    bool dashed = false;
    bool shadowed = false;
    bool clipped = false;
  };
  const Case cases[] = {
      {"aligned", CGAffineTransformIdentity, CGRectMake(3, 4, 20, 11), true},
      {"fractional", CGAffineTransformIdentity, CGRectMake(3.37f, 4.61f, 20.25f, 11.5f), true},
      {"negative size", CGAffineTransformIdentity, CGRectMake(30.2f, 25.7f, -17.1f, -9.3f), true},
      {"scaled and moved", CGAffineTransformMake(1.5f, 0, 0, 0.75f, 2.3f, 5.1f),
       CGRectMake(2, 3, 14.5f, 20.25f), true},
      {"rotated", rotated, CGRectMake(1.5f, 2.5f, 16, 12), true},
      {"skewed", CGAffineTransformMake(1, 0.3f, 0.5f, 1, 1, 1), CGRectMake(2, 2, 15, 15), true},
      {"flipped", CGAffineTransformMake(1, 0, 0, -1, 0, kSide), CGRectMake(5.5f, 6.5f, 20, 10),
       true},
      {"aliased", CGAffineTransformIdentity, CGRectMake(3.37f, 4.61f, 20.25f, 11.5f), false},
      {"empty", CGAffineTransformIdentity, CGRectMake(10, 10, 0, 8), true},
      {"flat", CGAffineTransformIdentity, CGRectMake(6.5f, 12, 20, 0), true},
      {"null", CGAffineTransformIdentity, CGRectNull, true},
      {"round joins", CGAffineTransformIdentity, CGRectMake(4.2f, 5, 18, 13), true, 5,
       kCGLineJoinRound, kCGLineCapRound},
      {"bevel joins, rotated", rotated, CGRectMake(1.5f, 2.5f, 16, 12), true, 4, kCGLineJoinBevel},
      {"miter cut off", CGAffineTransformIdentity, CGRectMake(5, 6, 20, 15), true, 6,
       kCGLineJoinMiter, kCGLineCapButt, 1.2f},
      {"dashed", CGAffineTransformIdentity, CGRectMake(3.5f, 4.5f, 25, 20), true, 2,
       kCGLineJoinMiter, kCGLineCapRound, 10, true},
      {"dashed, scaled", CGAffineTransformMake(1.25f, 0, 0, 0.5f, 1, 3), CGRectMake(2, 3, 22, 40),
       true, 3, kCGLineJoinRound, kCGLineCapButt, 10, true},
      {"hairline", CGAffineTransformIdentity, CGRectMake(3.37f, 4.61f, 20.25f, 11.5f), true, 0},
      {"hairline, rotated", rotated, CGRectMake(1.5f, 2.5f, 16, 12), true, 0},
      {"negative size, rotated", rotated, CGRectMake(17.5f, 14.5f, -16, -12), true, 3},
      {"wide", CGAffineTransformIdentity, CGRectMake(12, 14, 10, 8), true, 30},
      // Corners on and just off cairo's grid of 1/256 pixel, whole and fractional scales.
      {"on the grid", CGAffineTransformIdentity, CGRectMake(3.00390625f, 4.5f, 20.25f, 11.125f),
       true},
      {"off the grid", CGAffineTransformIdentity, CGRectMake(10.0023f, 4.5f, 20.0023f, 11.0023f),
       true},
      {"negative size on the grid", CGAffineTransformIdentity, CGRectMake(30, 25, -17, -9.5f), true,
       3},
      {"doubled, dashed", CGAffineTransformMake(2, 0, 0, 2, 1, 0), CGRectMake(2.25f, 3, 7, 5.5f),
       true, 1.5f, kCGLineJoinMiter, kCGLineCapButt, 10, true},
      {"quarter turn, dashed", CGAffineTransformMake(0, 1, -1, 0, 35, 2), CGRectMake(3, 4, 25, 18),
       true, 2, kCGLineJoinMiter, kCGLineCapButt, 10, true},
      {"aliased on the grid", CGAffineTransformIdentity, CGRectMake(3.5f, 4.25f, 20, 11.75f),
       false},
      // Far outside cairo's range, and with a shadow: the rectangle's box bounds the drawing.
      {"huge", CGAffineTransformIdentity, CGRectMake(-3e6f, 12.5f, 6e6f, 9), true},
      {"far away", CGAffineTransformIdentity, CGRectMake(3e9f, 12, 10, 8), true},
      {"shadowed", CGAffineTransformIdentity, CGRectMake(6.5f, 14, 20, 11), true, 3,
       kCGLineJoinMiter, kCGLineCapButt, 10, false, true},
      {"clipped", CGAffineTransformIdentity, CGRectMake(10.5f, 3, 25, 20), true, 3,
       kCGLineJoinMiter, kCGLineCapButt, 10, false, false, true},
      {"clipped, rotated", rotated, CGRectMake(1.5f, 2.5f, 16, 12), true, 2.5f, kCGLineJoinMiter,
       kCGLineCapButt, 10, false, false, true},
  };
  // 0: FillRect / the rectangle's path filled; 1: StrokeRect / stroked;
  // 2: StrokeRectWithWidth / stroked at that width.
  constexpr CGFloat kOwnWidth = 3.5f;
  auto draw = [=](const Case& c, int work, bool as_path) {
    return drawn_native(kSide, [&](CGContextRef ctx) {
      CGContextSetShouldAntialias(ctx, c.antialias);
      CGContextConcatCTM(ctx, c.ctm);
      CGContextSetRGBFillColor(ctx, 0.9f, 0.2f, 0.1f, 0.6f);
      CGContextSetRGBStrokeColor(ctx, 0.2f, 0.3f, 0.9f, 0.7f);
      CGContextSetLineWidth(ctx, c.width);
      CGContextSetLineJoin(ctx, c.join);
      CGContextSetLineCap(ctx, c.cap);
      CGContextSetMiterLimit(ctx, c.miter_limit);
      if (c.dashed) {
        const CGFloat lengths[] = {4, 2.5f, 1, 2};
        CGContextSetLineDash(ctx, 1.5f, lengths, 4);
      }
      if (c.shadowed) CGContextSetShadow(ctx, CGSizeMake(4, -3), 2);
      if (c.clipped) CGContextClipToRect(ctx, CGRectMake(8.5f, 6, 15, 12.25f));
      for (int round = 0; round < 2; ++round) {  // twice: over what the first drew
        if (!as_path) {
          if (work == 0)
            CGContextFillRect(ctx, c.rect);
          else if (work == 1)
            CGContextStrokeRect(ctx, c.rect);
          else
            CGContextStrokeRectWithWidth(ctx, c.rect, kOwnWidth);
        } else {
          CGContextBeginPath(ctx);
          CGContextAddRect(ctx, c.rect);
          if (work == 2) {
            CGContextSaveGState(ctx);
            CGContextSetLineWidth(ctx, kOwnWidth);
            CGContextStrokePath(ctx);
            CGContextRestoreGState(ctx);
          } else {
            CGContextDrawPath(ctx, work == 0 ? kCGPathFill : kCGPathStroke);
          }
        }
        CGContextSetLineCap(ctx, kCGLineCapSquare);
      }
    });
  };
  const char* const works[] = {" fill", " stroke", " stroke with width"};
  for (const Case& c : cases)
    for (int work = 0; work < 3; ++work) {
      std::vector<uint8_t> direct = draw(c, work, false), path = draw(c, work, true);
      EXPECT_EQ(direct, path) << c.name << works[work];
      bool drawn = std::any_of(path.begin(), path.end(), [](uint8_t b) { return b != 0; });
      std::string name = c.name;
      bool blank = name == "null" || name == "far away" ||
                   ((name == "empty" || name == "flat") && work == 0);
      EXPECT_EQ(drawn, !blank) << c.name << works[work];
    }
}

// With the identity CTM a stroked path reaches cairo in user space, under the stroke's own
// matrix; with any other CTM it is mapped first. A path stroked under the identity draws, byte
// for byte, what the same device path stroked under a translation draws.
TEST_F(BitmapContext, StrokesUnderTheIdentityDrawWhatTheyDrawUnderAnyCTM) {
  constexpr int kSide = 48;
  enum Shape { lines, cubic, quad, closed, dashed };
  struct Case {
    const char* name;
    Shape shape;
    CGFloat width;
    CGLineCap cap;
    CGLineJoin join;
  };
  const Case cases[] = {
      {"lines", lines, 3, kCGLineCapButt, kCGLineJoinMiter},
      {"fractional width", lines, 2.7f, kCGLineCapRound, kCGLineJoinRound},
      {"cubic", cubic, 1.5f, kCGLineCapSquare, kCGLineJoinBevel},
      {"quad", quad, 2, kCGLineCapButt, kCGLineJoinMiter},
      {"closed", closed, 4, kCGLineCapButt, kCGLineJoinMiter},
      {"dashed", dashed, 2, kCGLineCapRound, kCGLineJoinMiter},
      {"hairline", lines, 0, kCGLineCapButt, kCGLineJoinMiter},
  };
  auto draw = [](const Case& c, CGFloat dx, CGFloat dy) {
    return drawn_native(kSide, [&](CGContextRef ctx) {
      CGContextTranslateCTM(ctx, dx, dy);
      CGContextSetRGBStrokeColor(ctx, 0.2f, 0.6f, 0.9f, 0.8f);
      CGContextSetLineWidth(ctx, c.width);
      CGContextSetLineCap(ctx, c.cap);
      CGContextSetLineJoin(ctx, c.join);
      if (c.shape == dashed) {
        const CGFloat lengths[] = {5, 3};
        CGContextSetLineDash(ctx, 1, lengths, 2);
      }
      auto at = [&](CGFloat x, CGFloat y) { return CGPointMake(x - dx, y - dy); };
      CGContextBeginPath(ctx);
      CGPoint p = at(6.5f, 5.25f);
      CGContextMoveToPoint(ctx, p.x, p.y);
      switch (c.shape) {
        case cubic: {
          CGPoint a = at(40, 8), b = at(4, 40), e = at(42.5f, 41);
          CGContextAddCurveToPoint(ctx, a.x, a.y, b.x, b.y, e.x, e.y);
          break;
        }
        case quad: {
          CGPoint a = at(40, 10), e = at(10, 42);
          CGContextAddQuadCurveToPoint(ctx, a.x, a.y, e.x, e.y);
          break;
        }
        default:
          for (CGPoint q : {at(30.25f, 9), at(12, 30.5f), at(41, 40)})
            CGContextAddLineToPoint(ctx, q.x, q.y);
          if (c.shape == closed) CGContextClosePath(ctx);
      }
      CGContextStrokePath(ctx);
    });
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> identity = draw(c, 0, 0), moved = draw(c, 8, -4);
    EXPECT_EQ(identity, moved) << c.name;
    EXPECT_TRUE(std::any_of(identity.begin(), identity.end(), [](uint8_t b) { return b; }))
        << c.name;
  }
}

// Filled and stroked rectangles anywhere on cairo's grid of 1/256 pixel and off it, drawn one
// after another over pixels of every value (premultiplied or not), draw byte for byte what
// their paths draw, in cairo's own byte order and in big-endian ARGB: colours of every alpha,
// the all but opaque ones too, at the context's alpha, under CTMs that flip, mirror, scale
// alike and unevenly, and turn a right angle; corners a float's step past halfway between two
// steps of the grid, where rounding twice and once differ.
TEST_F(BitmapContext, RectanglesAnywhereOnCairosGridDrawWhatTheirPathsDraw) {
  constexpr int kSide = 40, kRow = kSide * 4, kRectangles = 1500;
  const CGAffineTransform ctms[] = {
      {1, 0, 0, 1, 0, 0},
      {1, 0, 0, -1, 0, kSide},
      {-1, 0, 0, 1, kSide, 0.5f},
      {2, 0, 0, 2, -3, 1},
      {1 / 3.0f, 0, 0, -1 / 3.0f, 2, 38},
      {1.5f, 0, 0, 0.75f, 1, 2},
      {0, 1, -1, 0, kSide, 0},
  };
  uint32_t seed = 2024;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  auto uniform = [&](double from, double to) {
    return from + (to - from) * (next() % 65536) / 65535;
  };
  // A coordinate on the grid, off it, or a float's step past halfway between two of its steps.
  auto coordinate = [&](double from, double to) {
    double v = uniform(from, to);
    switch (next() % 3) {
      case 0:
        return CGFloat(std::floor(v * 256) / 256);
      case 1:
        return std::nextafter(CGFloat((std::floor(v * 256) + 0.5) / 256), CGFloat(INFINITY));
      default:
        return CGFloat(v);
    }
  };
  for (CGBitmapInfo info :
       {kCGImageAlphaPremultipliedFirst | k32Little, kCGImageAlphaPremultipliedFirst | k32Big}) {
    std::vector<uint8_t> by_rect(size_t(kRow) * kSide), by_path(by_rect.size());
    for (uint8_t& byte : by_rect) byte = uint8_t(next());
    by_path = by_rect;
    Space rgb(CGColorSpaceCreateDeviceRGB());
    Context rects(CGBitmapContextCreate(by_rect.data(), kSide, kSide, 8, kRow, rgb, info));
    Context paths(CGBitmapContextCreate(by_path.data(), kSide, kSide, 8, kRow, rgb, info));
    ASSERT_NE(rects.ref, nullptr);
    ASSERT_NE(paths.ref, nullptr);
    int changed = 0;
    for (int i = 0; i < kRectangles; ++i) {
      const CGAffineTransform& ctm = ctms[next() % std::size(ctms)];
      CGRect r = CGRectMake(coordinate(-4, kSide), coordinate(-4, kSide), coordinate(-25, 25),
                            coordinate(-25, 25));
      if (next() % 3 == 0) r.size.width = coordinate(-2, 2);
      const CGFloat alphas[] = {1, 0.999f, 0, CGFloat(uniform(0, 1))};
      CGFloat red = CGFloat(uniform(0, 1)), green = CGFloat(uniform(0, 1)),
              blue = CGFloat(uniform(0, 1)), alpha = alphas[next() % 4];
      CGFloat global_alpha = next() % 4 == 0 ? CGFloat(uniform(0, 1)) : 1;
      CGFloat width = next() % 2 ? 1.5f : CGFloat(uniform(0.2, 4));
      bool fill = next() % 2;
      std::vector<uint8_t> before = by_path;
      for (CGContextRef c : {rects.ref, paths.ref}) {
        CGContextSaveGState(c);
        CGContextConcatCTM(c, ctm);
        CGContextSetRGBFillColor(c, red, green, blue, alpha);
        CGContextSetRGBStrokeColor(c, red, green, blue, alpha);
        CGContextSetAlpha(c, global_alpha);
        CGContextSetLineWidth(c, width);
        if (c == rects.ref) {
          fill ? CGContextFillRect(c, r) : CGContextStrokeRect(c, r);
        } else {
          CGContextAddRect(c, r);
          CGContextDrawPath(c, fill ? kCGPathFill : kCGPathStroke);
        }
        CGContextRestoreGState(c);
      }
      changed += before != by_path;
      ASSERT_EQ(by_rect, by_path) << std::hex << info << std::dec << ": rectangle " << i << " ("
                                  << r.origin.x << ", " << r.origin.y << ", " << r.size.width
                                  << ", " << r.size.height << ") " << (fill ? "filled" : "stroked")
                                  << ", alpha " << alpha << " at " << global_alpha;
    }
    EXPECT_GT(changed, kRectangles / 2) << "most rectangles show";
  }
}
