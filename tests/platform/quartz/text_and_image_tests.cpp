// Text (fonts by PostScript name, advances, encodings, drawing modes) and images (data
// providers, formats, drawing into rectangles, PNG files).
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "qvr/quartz/png.h"
#include "quartz_test_support.h"

using namespace quartz_test;

namespace {

// Two names for the same fixture sort the tests into suites, and both inherit its check that no
// object is left alive.
class Text : public QuartzTest {};
class Images : public QuartzTest {};

// Measures text by showing it from the origin and reading where the text position ends up. The
// result therefore includes the current font, size and character spacing. The text is also really
// drawn, and the position stays moved afterwards.
float advance(CGContextRef c, const std::string& text) {
  CGContextSetTextPosition(c, 0, 0);
  CGContextShowText(c, text.data(), text.size());
  return CGContextGetTextPosition(c).x;
}

}  // namespace

// Liberation Sans has Helvetica's widths: H 722, e 556, l 222, o 556 per thousand em.
TEST_F(Text, BaseFontsHaveTheirMetrics) {
  RgbaBitmap bitmap(8, 8);
  CGContextSelectFont(bitmap, "Helvetica", 10, kCGEncodingMacRoman);
  // The widths add up to 722 + 556 + 222 + 222 + 556 = 2278 thousandths, which at size 10 is
  // 22.78.
  EXPECT_NEAR(advance(bitmap, "Hello"), 22.78, 0.01);
  CGContextSelectFont(bitmap, "Courier-BoldOblique", 10, kCGEncodingMacRoman);
  // Each Courier character is 600 thousandths wide, so three at size 10 advance 18.
  EXPECT_NEAR(advance(bitmap, "abc"), 18, 0.01);
  CGContextSelectFont(bitmap, "Times-Roman", 10, kCGEncodingMacRoman);
  EXPECT_NEAR(advance(bitmap, "x"), 5, 0.01);
}

TEST_F(Text, ShowingAdvancesTheTextPositionByWhatWasShown) {
  RgbaBitmap bitmap(8, 8);
  CGContextSelectFont(bitmap, "Helvetica", 12, kCGEncodingMacRoman);
  // The spacing is added after every character, the last one included, so "abc" gains 3 × 1.5 =
  // 4.5.
  CGContextSetCharacterSpacing(bitmap, 1.5f);
  float whole = advance(bitmap, "abc");
  CGContextSetTextPosition(bitmap, 0, 0);
  // Showing "a" and then "bc" must end where "abc" did, so the spacing after "a" may not be lost
  // between calls.
  CGContextShowText(bitmap, "a", 1);
  CGContextShowText(bitmap, "bc", 2);
  EXPECT_FLOAT_EQ(CGContextGetTextPosition(bitmap).x, whole);
  CGContextSetCharacterSpacing(bitmap, 0);
  EXPECT_NEAR(advance(bitmap, "abc"), whole - 3 * 1.5f, 1e-4);
  CGContextShowTextAtPoint(bitmap, 10, 20, "abc", 3);
  CGPoint p = CGContextGetTextPosition(bitmap);
  // With the spacing back at zero, the plain width is whole - 4.5, counted from the starting point
  // at x = 10.
  EXPECT_NEAR(p.x, 10 + whole - 4.5f, 1e-4);
  EXPECT_EQ(p.y, 20);
}

TEST_F(Text, TheTextMatrixCarriesTheAdvance) {
  RgbaBitmap bitmap(8, 8);
  CGContextSelectFont(bitmap, "Courier", 10, kCGEncodingMacRoman);
  float plain = advance(bitmap, "ab");
  // The matrix sends the text's x axis to (0, 2), so an advance of w moves the position by 2w
  // upwards and not sideways. Two Courier characters at size 10 are 12 wide and end at y = 24.
  // Setting the matrix also puts the position back at the origin, so the earlier measurement does
  // not add to it.
  CGContextSetTextMatrix(bitmap, CGAffineTransformMake(0, 2, -2, 0, 0, 0));  // turned, doubled
  CGContextShowText(bitmap, "ab", 2);
  CGPoint p = CGContextGetTextPosition(bitmap);
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, 2 * plain, 1e-4);
  CGAffineTransform tm = CGContextGetTextMatrix(bitmap);
  EXPECT_EQ(tm.b, 2);
  // The text position is the translation of the text matrix, so the two getters must agree
  // exactly.
  EXPECT_EQ(tm.ty, p.y);
}

TEST_F(Text, MacRomanBytesAreMacRomanCharacters) {
  RgbaBitmap bitmap(8, 8);
  CGContextSelectFont(bitmap, "Times-Roman", 10, kCGEncodingMacRoman);
  // An accented e is as wide as a plain one, so equal advances show that byte 0x8E found the
  // accented letter.
  EXPECT_FLOAT_EQ(advance(bitmap, "\x8e"), advance(bitmap, "e"));  // é
  // The dash is 500 thousandths wide, which gives 5 at size 10. The byte after it must give a
  // different width, so the two dashes are told apart.
  EXPECT_FLOAT_EQ(advance(bitmap, "\xd0"), 5);                     // en dash, 500
  EXPECT_NE(advance(bitmap, "\xd1"), advance(bitmap, "\xd0"));     // em dash, 1000
}

TEST_F(Text, AnUnknownFontLeavesTheFontAsItWas) {
  RgbaBitmap bitmap(8, 8);
  CGContextSelectFont(bitmap, "Courier", 10, kCGEncodingMacRoman);
  // A failed selection must leave the size alone as well as the font: Courier's "a" is 6 wide at
  // size 10 but would be 18 at size 30.
  CGContextSelectFont(bitmap, "NoSuchFont-Anywhere", 30, kCGEncodingMacRoman);
  EXPECT_NEAR(advance(bitmap, "a"), 6, 0.01);
}

TEST_F(Text, GlyphsAreDrawnUprightAboveTheBaseline) {
  RgbaBitmap bitmap(40, 40);
  CGContextSelectFont(bitmap, "Helvetica-Bold", 24, kCGEncodingMacRoman);
  // The baseline is at y = 10, so `above` counts rows from 10 up and `below` must stay at zero.
  CGContextShowTextAtPoint(bitmap, 8, 10, "T", 1);
  int above = 0, below = 0, top_bar = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      if (bitmap.at(x, y).a == 0) continue;
      (y >= 10 ? above : below)++;
      // The capital is about 17 pixels tall at size 24, so rows from 24 up hold only the top of
      // the letter. A glyph drawn upside down would leave them nearly empty.
      if (y >= 10 + 14) top_bar++;
    }
  EXPECT_GT(above, 40);
  EXPECT_EQ(below, 0);
  EXPECT_GT(top_bar, 20);  // the T's bar spans the top, its stem does not
}

TEST_F(Text, ClipModesAddTheGlyphsToTheClip) {
  RgbaBitmap bitmap(40, 40);
  CGContextSelectFont(bitmap, "Helvetica-Bold", 40, kCGEncodingMacRoman);
  // In this mode the glyph outlines go into the clip and no ink is put down. The fill below covers
  // the whole bitmap but may colour only what lies inside the letter.
  CGContextSetTextDrawingMode(bitmap, kCGTextClip);
  CGContextShowTextAtPoint(bitmap, 4, 4, "I", 1);
  EXPECT_EQ(bitmap.count_painted(), 0);  // clipping paints nothing
  CGContextSetRGBFillColor(bitmap, 0, 0, 0, 1);
  CGContextFillRect(bitmap, CGRectMake(0, 0, 40, 40));
  // The letter starts at x = 4 and is about 11 wide, so x = 8 falls in its stem. The other two
  // points lie to the right of the letter and below its baseline at y = 4.
  EXPECT_EQ(bitmap.at(8, 15).a, 255);  // inside the stem
  EXPECT_EQ(bitmap.at(30, 15).a, 0);
  EXPECT_EQ(bitmap.at(8, 2).a, 0);
  // A clip set to the letter's box or to nothing at all would paint more than one narrow stem.
  // Fewer than 533 of the 1600 pixels may be painted.
  EXPECT_LT(bitmap.count_painted(), 40 * 40 / 3);
}

TEST_F(Text, InvisibleTextAdvancesWithoutPainting) {
  RgbaBitmap bitmap(40, 40);
  CGContextSelectFont(bitmap, "Helvetica", 20, kCGEncodingMacRoman);
  CGContextSetTextDrawingMode(bitmap, kCGTextInvisible);
  EXPECT_GT(advance(bitmap, "WWW"), 0);
  EXPECT_EQ(bitmap.count_painted(), 0);
  // The bitmap is still empty here, so any paint counted next comes from the stroked letter.
  CGContextSetTextDrawingMode(bitmap, kCGTextStroke);
  CGContextShowTextAtPoint(bitmap, 2, 10, "O", 1);
  EXPECT_GT(bitmap.count_painted(), 0);
  // The O is about 15.6 wide and 14 tall at size 20, so this point is close to its middle. A
  // filled letter would cover it.
  EXPECT_EQ(bitmap.at(2 + 8, 17).a, 0);  // the hole of the stroked O stays empty
}

namespace {

// Counts calls across the whole program, so a test that reads it sets it to zero first.
int released = 0;
void count_release(void* info, const void* data, size_t size) {
  ++released;
  // The info pointer is a made-up address that is compared and never followed. It must come back
  // exactly as it was given.
  EXPECT_EQ(info, reinterpret_cast<void*>(0x1234));
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 16u);
}

// A 2 × 2 image, top row red and green, bottom row blue and white, big-endian ARGB.
const uint8_t kQuad[16] = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255};

// The caller owns the image. The rows are 2 × 4 = 8 bytes long and interpolation is allowed, so
// the quality set on the context decides whether drawing smooths.
CGImageRef quad_image(CGDataProviderRef provider) {
  Space rgb(CGColorSpaceCreateDeviceRGB());
  return CGImageCreate(2, 2, 8, 32, 8, rgb, kCGImageAlphaPremultipliedFirst, provider, nullptr,
                       true, kCGRenderingIntentDefault);
}

}  // namespace

TEST_F(Images, ProviderCallsReleaseOnceWhenItsLastReferenceGoes) {
  released = 0;
  CGDataProviderRef provider =
      CGDataProviderCreateWithData(reinterpret_cast<void*>(0x1234), kQuad, 16, count_release);
  CGImageRef image = quad_image(provider);
  ASSERT_NE(image, nullptr);
  // The getter hands out the image's own provider without a new reference, so there is nothing to
  // release for it.
  EXPECT_EQ(CGImageGetDataProvider(image), provider);
  CGDataProviderRelease(provider);
  EXPECT_EQ(released, 0);  // the image holds it
  CGImageRelease(image);
  EXPECT_EQ(released, 1);
}

// Interpolation none gives each source pixel an exact 2 × 2 block; the top row stays on top.
TEST_F(Images, DrawImageScalesIntoTheRectangle) {
  // Without a release callback nobody is told when the provider goes, which suits kQuad because it
  // lives as long as the program.
  Provider provider(CGDataProviderCreateWithData(nullptr, kQuad, 16, nullptr));
  Image image(quad_image(provider));
  RgbaBitmap bitmap(6, 6);
  CGContextSetInterpolationQuality(bitmap, kCGInterpolationNone);
  CGContextDrawImage(bitmap, CGRectMake(1, 1, 4, 4), image);
  const Rgba red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255},
             white = {255, 255, 255, 255};
  for (int y = 1; y < 5; ++y)
    for (int x = 1; x < 5; ++x) {
      // The rectangle covers x and y from 1 to 4. Since y counts upwards, rows 3 and 4 show the
      // image's top row, and columns 1 and 2 its left column. The pixel at (3, 4) is therefore
      // green.
      bool top = y >= 3, left = x < 3;
      Rgba expected = top ? (left ? red : green) : (left ? blue : white);
      EXPECT_TRUE(near(bitmap.at(x, y), expected)) << x << ", " << y;
    }
  // 4 × 4 pixels are painted, so the border around the rectangle was left alone.
  EXPECT_EQ(bitmap.count_painted(), 16);
  CGContextSetInterpolationQuality(bitmap, kCGInterpolationHigh);
  CGContextDrawImage(bitmap, CGRectMake(1, 1, 4, 4), image);
  // This pixel is the corner of the red block that touches the green and the blue one, so
  // smoothing has to change it by more than the tolerance of 8.
  Rgba mixed = bitmap.at(2, 3);
  EXPECT_FALSE(near(mixed, red, 8)) << "smoothing between the pixels";
}

TEST_F(Images, GettersAndTheFormatsImagesAreReadFrom) {
  Provider provider(CGDataProviderCreateWithData(nullptr, kQuad, 16, nullptr));
  Image image(quad_image(provider));
  EXPECT_EQ(CGImageGetWidth(image), 2u);
  EXPECT_EQ(CGImageGetHeight(image), 2u);
  EXPECT_EQ(CGImageGetBitsPerComponent(image), 8u);
  EXPECT_EQ(CGImageGetBitsPerPixel(image), 32u);
  EXPECT_EQ(CGImageGetBytesPerRow(image), 8u);
  EXPECT_EQ(CGImageGetAlphaInfo(image), kCGImageAlphaPremultipliedFirst);
  EXPECT_EQ(CGColorSpaceGetModel(CGImageGetColorSpace(image)), kCGColorSpaceModelRGB);

  Space rgb(CGColorSpaceCreateDeviceRGB()), gray(CGColorSpaceCreateDeviceGray());
  // Alpha 128 over red 255 and green 64, not premultiplied: premultiplied when read.
  const uint8_t kTranslucent[16] = {128, 255, 64, 0, 128, 255, 64, 0,
                                    128, 255, 64, 0, 128, 255, 64, 0};
  Provider translucent(CGDataProviderCreateWithData(nullptr, kTranslucent, 16, nullptr));
  // Most cases read the same 16 bytes in another format. As 24-bit RGB the first pixel is 255,
  // 255, 0 and so yellow; with alpha last its fourth byte is 0 and it vanishes; as gray the first
  // byte is white. Two pixels of 32 bits need 8 bytes, so a row of 7 is refused, and four
  // components of 8 bits do not fit in 16.
  struct Case {
    const char* what;
    size_t width, bpc, bpp, bytes_per_row;
    CGColorSpaceRef space;
    CGBitmapInfo info;
    CGDataProviderRef provider;
    bool made;
    Rgba top_left;  // as drawn, when made
  } cases[] = {
      {"RGB without alpha, 24 bits",
       2,
       8,
       24,
       6,
       rgb,
       kCGImageAlphaNone,
       provider,
       true,
       {255, 255, 0, 255}},
      {"RGBA not premultiplied", 2, 8, 32, 8, rgb, kCGImageAlphaLast, provider, true, {0, 0, 0, 0}},
      {"ARGB not premultiplied, translucent",
       2,
       8,
       32,
       8,
       rgb,
       kCGImageAlphaFirst,
       translucent,
       true,
       {128, 32, 0, 128}},
      {"gray", 2, 8, 8, 2, gray, kCGImageAlphaNone, provider, true, {255, 255, 255, 255}},
      {"zero width", 0, 8, 32, 8, rgb, kCGImageAlphaPremultipliedFirst, provider, false, {}},
      {"no provider", 2, 8, 32, 8, rgb, kCGImageAlphaPremultipliedFirst, nullptr, false, {}},
      {"rows too short", 2, 8, 32, 7, rgb, kCGImageAlphaPremultipliedFirst, provider, false, {}},
      {"bits per pixel too few",
       2,
       8,
       16,
       8,
       rgb,
       kCGImageAlphaPremultipliedFirst,
       provider,
       false,
       {}},
      {"no colour space",
       2,
       8,
       32,
       8,
       nullptr,
       kCGImageAlphaPremultipliedFirst,
       provider,
       false,
       {}},
  };
  for (const auto& c : cases) {
    Image made(CGImageCreate(c.width, 2, c.bpc, c.bpp, c.bytes_per_row, c.space, c.info, c.provider,
                             nullptr, false, kCGRenderingIntentDefault));
    EXPECT_EQ(made.ref != nullptr, c.made) << c.what;
    if (!made.ref) continue;
    RgbaBitmap bitmap(2, 2);
    CGContextSetInterpolationQuality(bitmap, kCGInterpolationNone);
    CGContextDrawImage(bitmap, CGRectMake(0, 0, 2, 2), made);
    // y counts up from the bottom, so (0, 1) is the top left pixel of the 2 × 2 bitmap.
    EXPECT_TRUE(near(bitmap.at(0, 1), c.top_left, 1)) << c.what;
  }
}

// Components of every depth Quartz reads, packed as they lie, and decode arrays: each case a
// row of four pixels drawn one to one, compared pixel by pixel (premultiplied, as drawn).
TEST_F(Images, SamplesOfEveryDepthAndDecodeArraysAreReadAsTheyLie) {
  Space rgb(CGColorSpaceCreateDeviceRGB()), gray(CGColorSpaceCreateDeviceGray()),
      cmyk(CGColorSpaceCreateDeviceCMYK());
  const Rgba black = {0, 0, 0, 255}, white = {255, 255, 255, 255}, red = {255, 0, 0, 255},
             green = {0, 255, 0, 255}, blue = {0, 0, 255, 255}, none = {0, 0, 0, 0};
  // One third and two thirds of 255. They are what 2-bit samples 1 and 2 and 4-bit samples 5 and
  // 10 stand for: 1/3 = 5/15 and 2/3 = 10/15.
  const Rgba g85 = {85, 85, 85, 255}, g170 = {170, 170, 170, 255};
  // Gives the bytes of the floats in the order asked for. memcpy yields the machine's own order,
  // taken here to be little-endian, and the swaps reverse all four bytes for big-endian.
  auto float_bytes = [](std::vector<float> values, bool little) {
    std::vector<uint8_t> bytes;
    for (float v : values) {
      uint8_t b[4];
      std::memcpy(b, &v, 4);
      if (!little) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
      bytes.insert(bytes.end(), b, b + 4);
    }
    return bytes;
  };
  struct Case {
    const char* what;
    CGColorSpaceRef space;
    size_t bpc, bpp;
    CGBitmapInfo info;
    // Holds one whole row, and its size is passed as the bytes per row. Samples are packed from
    // the high bit down with no gap between pixels: 0x1B is 00 01 10 11, the gray values 0, 1, 2,
    // 3.
    std::vector<uint8_t> row;
    // Two bounds per colour component, low then high. A sample of 0 maps to the first and the
    // largest sample to the second, so {1, 0} inverts and {0.5, 1} turns 0 into 128.
    std::vector<CGFloat> decode;  // empty: NULL
    Rgba expected[4];
  };
  // Pixels may cross byte borders: the 1-bit RGB row 0x88, 0xF0 splits into 100 010 001 111, which
  // is red, green, blue, white. Floats outside the range are clamped, so 2 draws as white. In the
  // last case the decode array works on the colour before premultiplication: red 0 under alpha 128
  // becomes full red and is premultiplied again to 128, while a pixel with alpha 0 stays empty.
  const Case cases[] = {
      {"gray, 1 bit", gray, 1, 1, kCGImageAlphaNone, {0xA0}, {}, {white, black, white, black}},
      {"gray, 2 bits", gray, 2, 2, kCGImageAlphaNone, {0x1B}, {}, {black, g85, g170, white}},
      {"gray, 4 bits", gray, 4, 4, kCGImageAlphaNone, {0x05, 0xAF}, {}, {black, g85, g170, white}},
      {"gray, 16 bits big-endian",
       gray,
       16,
       16,
       kCGImageAlphaNone,
       {0x00, 0x00, 0x55, 0x55, 0xAA, 0xAA, 0xFF, 0xFF},
       {},
       {black, g85, g170, white}},
      {"gray, 16 bits little-endian",
       gray,
       16,
       16,
       kCGImageAlphaNone | kCGBitmapByteOrder16Little,
       {0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00},
       {},
       {white, black, white, black}},
      {"gray, 16 bits: only the high byte counts big-endian",
       gray,
       16,
       16,
       kCGImageAlphaNone,
       {0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00},
       {},
       {black, white, black, white}},
      {"gray, 32-bit floats",
       gray,
       32,
       32,
       kCGImageAlphaNone | kCGBitmapFloatComponents,
       float_bytes({0, 1, 0.5f, 2}, false),
       {},
       {black, white, {128, 128, 128, 255}, white}},
      {"RGB, 1 bit", rgb, 1, 3, kCGImageAlphaNone, {0x88, 0xF0}, {}, {red, green, blue, white}},
      {"RGB, 2 bits",
       rgb,
       2,
       6,
       kCGImageAlphaNone,
       {0xC0, 0xC0, 0xFF},
       {},
       {red, green, blue, white}},
      {"RGB, 4 bits",
       rgb,
       4,
       12,
       kCGImageAlphaNone,
       {0xF0, 0x00, 0xF0, 0x00, 0xF8, 0x88},
       {},
       {red, green, blue, {136, 136, 136, 255}}},
      {"RGB, 16 bits",
       rgb,
       16,
       48,
       kCGImageAlphaNone,
       {0xFF, 0xFF, 0, 0, 0,    0,    0,    0,    0xFF, 0xFF, 0,    0,
        0,    0,    0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {},
       {red, green, blue, white}},
      {"RGBA, 16 bits, premultiplied",
       rgb,
       16,
       64,
       kCGImageAlphaPremultipliedLast,
       {0x80, 0x00, 0, 0, 0, 0, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0,    0,
        0,    0,    0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
       {},
       {{128, 0, 0, 128}, none, none, black}},
      {"ARGB, 16 bits, little-endian, not premultiplied",
       rgb,
       16,
       64,
       kCGImageAlphaFirst | kCGBitmapByteOrder16Little,
       {0x00, 0x80, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0,    0,    0xFF, 0xFF, 0,    0,
        0,    0,    0,    0,    0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {},
       {{128, 0, 0, 128}, green, none, white}},
      {"RGB, 32-bit floats, little-endian, skipping a fourth",
       rgb,
       32,
       128,
       kCGImageAlphaNoneSkipLast | kCGBitmapFloatComponents | kCGBitmapByteOrder32Little,
       float_bytes({1, 0, 0, 9, 0, 1, 0, 9, 0, 0, 1, 9, 1, 1, 1, 9}, true),
       {},
       {red, green, blue, white}},
      {"CMYK, 4 bits",
       cmyk,
       4,
       16,
       kCGImageAlphaNone,
       {0xF0, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00},
       {},
       {{0, 255, 255, 255}, black, white, white}},
      {"alpha only, 4 bits",
       nullptr,
       4,
       4,
       kCGImageAlphaOnly,
       {0x05, 0xAF},
       {},
       {none, {0, 0, 0, 85}, {0, 0, 0, 170}, {0, 0, 0, 255}}},
      {"gray zeros, decode {1, 0}",
       gray,
       8,
       8,
       kCGImageAlphaNone,
       {0, 0, 0, 0},
       {1, 0},
       {white, white, white, white}},
      {"gray, 2 bits, decode {1, 0}",
       gray,
       2,
       2,
       kCGImageAlphaNone,
       {0x1B},
       {1, 0},
       {white, g170, g85, black}},
      {"gray, decode into half the range",
       gray,
       8,
       8,
       kCGImageAlphaNone,
       {0, 255, 0, 255},
       {0.5, 1},
       {{128, 128, 128, 255}, white, {128, 128, 128, 255}, white}},
      {"RGB, 24 bits, green inverted",
       rgb,
       8,
       24,
       kCGImageAlphaNone,
       {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255},
       {0, 1, 1, 0, 0, 1},
       {{255, 255, 0, 255}, black, {0, 255, 255, 255}, {255, 0, 255, 255}}},
      {"premultiplied ARGB, red inverted: decoded as the colour it stands for",
       rgb,
       8,
       32,
       kCGImageAlphaPremultipliedFirst,
       {128, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0},
       {1, 0, 0, 1, 0, 1},
       {{128, 0, 0, 128}, black, none, {255, 255, 0, 255}}},
  };
  for (const Case& c : cases) {
    // The provider points at the case's own row, which outlives the provider and the image made
    // from it.
    Provider provider(CGDataProviderCreateWithData(nullptr, c.row.data(), c.row.size(), nullptr));
    Image image(CGImageCreate(4, 1, c.bpc, c.bpp, c.row.size(), c.space, c.info, provider,
                              c.decode.empty() ? nullptr : c.decode.data(), false,
                              kCGRenderingIntentDefault));
    ASSERT_NE(image.ref, nullptr) << c.what;
    // The image must report the format as it was given, not the one it is converted to for
    // drawing.
    EXPECT_EQ(CGImageGetBitsPerComponent(image), c.bpc) << c.what;
    EXPECT_EQ(CGImageGetBitmapInfo(image), c.info) << c.what;
    RgbaBitmap bitmap(4, 1);
    // With smoothing off and one bitmap pixel per sample, no neighbour can mix into a result.
    CGContextSetInterpolationQuality(bitmap, kCGInterpolationNone);
    CGContextDrawImage(bitmap, CGRectMake(0, 0, 4, 1), image);
    for (int x = 0; x < 4; ++x) {
      Rgba got = bitmap.at(x, 0);
      // The tolerance of 1 leaves room for rounding: the 16-bit value 0xFF00 comes to 254 of 255,
      // and still has to pass for white.
      EXPECT_TRUE(near(got, c.expected[x], 1)) << c.what << ", pixel " << x << ": " << got.r << " "
                                               << got.g << " " << got.b << " " << got.a;
    }
  }
}

TEST_F(Images, SampleFormatsQuartzDoesNotReadGiveNull) {
  Space rgb(CGColorSpaceCreateDeviceRGB()), gray(CGColorSpaceCreateDeviceGray()),
      cmyk(CGColorSpaceCreateDeviceCMYK());
  // The buffer and the 64-byte rows are larger than any case needs. The widest has four pixels of
  // 80 bits, or 40 bytes, so no refusal can come from missing data.
  std::vector<uint8_t> bytes(256, 0);
  Provider provider(CGDataProviderCreateWithData(nullptr, bytes.data(), bytes.size(), nullptr));
  // The upper bound is infinite, and mapping samples onto such a range would give no usable
  // colour.
  const CGFloat infinite_decode[] = {0, INFINITY};
  // Each case breaks one rule of the format. Below 8 bits the pixel must hold exactly its
  // components, so 4-bit RGB takes 12 bits and not 16. At 16 bits three components need 48, so 32
  // are too few. The byte order has to match the size of the component.
  struct Case {
    const char* what;
    CGColorSpaceRef space;
    size_t bpc, bpp;
    CGBitmapInfo info;
    const CGFloat* decode;
  } cases[] = {
      {"3 bits", gray, 3, 3, kCGImageAlphaNone, nullptr},
      {"1 bit in 2 bits a pixel", gray, 1, 2, kCGImageAlphaNone, nullptr},
      {"4-bit RGB in 16 bits a pixel", rgb, 4, 16, kCGImageAlphaNone, nullptr},
      {"16 bits in a 32-bit byte order", gray, 16, 16,
       kCGImageAlphaNone | kCGBitmapByteOrder32Little, nullptr},
      {"2 bits in a byte order", gray, 2, 2, kCGImageAlphaNone | kCGBitmapByteOrder16Big, nullptr},
      {"16-bit floats", gray, 16, 16, kCGImageAlphaNone | kCGBitmapFloatComponents, nullptr},
      {"16 bits, too few a pixel", rgb, 16, 32, kCGImageAlphaNone, nullptr},
      {"premultiplied CMYK", cmyk, 16, 80, kCGImageAlphaPremultipliedLast, nullptr},
      {"a decode bound that is not finite", gray, 8, 8, kCGImageAlphaNone, infinite_decode},
  };
  for (const Case& c : cases) {
    Image image(CGImageCreate(4, 1, c.bpc, c.bpp, 64, c.space, c.info, provider, c.decode, false,
                              kCGRenderingIntentDefault));
    EXPECT_EQ(image.ref, nullptr) << c.what;
  }
  // Sixteen bits and 32-bit samples are fine for some images but not for masks.
  for (size_t bpc : {3, 16, 32}) {
    Image mask(CGImageMaskCreate(4, 1, bpc, bpc, 64, provider, nullptr, false));
    EXPECT_EQ(mask.ref, nullptr) << bpc;
  }
  EXPECT_EQ(CGImageMaskCreate(4, 1, 1, 1, 1, nullptr, nullptr, false), nullptr);
  EXPECT_EQ(CGImageMaskCreate(0, 1, 1, 1, 1, provider, nullptr, false), nullptr);
  // Nine samples of 1 bit need two bytes, and the row has one.
  EXPECT_EQ(CGImageMaskCreate(9, 1, 1, 1, 1, provider, nullptr, false), nullptr)
      << "rows too short";
}

// A mask paints the fill colour where its samples are 0 and holds it back where they are 1,
// in between in proportion; its decode array turns that round.
TEST_F(Images, AMaskPaintsTheFillColourThroughItsSamples) {
  const Rgba blue = {0, 0, 255, 255}, none = {0, 0, 0, 0};
  struct Case {
    const char* what;
    size_t bpc;
    std::vector<uint8_t> row;
    std::vector<CGFloat> decode;
    Rgba expected[4];
  };
  // A sample s out of a maximum m lets (m - s) / m of the colour through. The 2-bit row 0x1B holds
  // 0, 1, 2, 3 and gives 255, 170, 85, 0, in blue and alpha alike because the result is
  // premultiplied. In 8 bits, 51 leaves 204. The 1-bit row 0x50 starts 0, 1, 0, 1.
  const Case cases[] = {
      {"1 bit", 1, {0x50}, {}, {blue, none, blue, none}},
      {"2 bits", 2, {0x1B}, {}, {blue, {0, 0, 170, 170}, {0, 0, 85, 85}, none}},
      {"4 bits", 4, {0x05, 0xAF}, {}, {blue, {0, 0, 170, 170}, {0, 0, 85, 85}, none}},
      {"8 bits", 8, {0, 255, 51, 204}, {}, {blue, none, {0, 0, 204, 204}, {0, 0, 51, 51}}},
      {"1 bit, decode {1, 0}", 1, {0x50}, {1, 0}, {none, blue, none, blue}},
  };
  for (const Case& c : cases) {
    Provider provider(CGDataProviderCreateWithData(nullptr, c.row.data(), c.row.size(), nullptr));
    Image mask(CGImageMaskCreate(4, 1, c.bpc, c.bpc, c.row.size(), provider,
                                 c.decode.empty() ? nullptr : c.decode.data(), false));
    ASSERT_NE(mask.ref, nullptr) << c.what;
    EXPECT_TRUE(CGImageIsMask(mask)) << c.what;
    // A mask has no colours of its own, so it reports no colour space.
    EXPECT_EQ(CGImageGetColorSpace(mask), nullptr) << c.what;
    RgbaBitmap bitmap(4, 1);
    CGContextSetInterpolationQuality(bitmap, kCGInterpolationNone);
    // The mask takes its colour from the context at the moment it is drawn, so the fill colour has
    // to be set first.
    CGContextSetRGBFillColor(bitmap, 0, 0, 1, 1);
    CGContextDrawImage(bitmap, CGRectMake(0, 0, 4, 1), mask);
    for (int x = 0; x < 4; ++x) {
      Rgba got = bitmap.at(x, 0);
      EXPECT_TRUE(near(got, c.expected[x], 1)) << c.what << ", pixel " << x << ": " << got.r << " "
                                               << got.g << " " << got.b << " " << got.a;
    }
  }
  Provider provider(CGDataProviderCreateWithData(nullptr, kQuad, 16, nullptr));
  Image image(quad_image(provider));
  // An ordinary image is not a mask, and asking about a null image answers no.
  EXPECT_FALSE(CGImageIsMask(image));
  EXPECT_FALSE(CGImageIsMask(nullptr));
}

// A provider too short for the image gives the rows it has; the rest draws as nothing.
TEST_F(Images, AShortProviderIsNeverReadPastItsEnd) {
  // Eight bytes are the top row alone, while the image made from them claims two rows.
  std::vector<uint8_t> one_row(kQuad, kQuad + 8);
  Provider provider(CGDataProviderCreateWithData(nullptr, one_row.data(), 8, nullptr));
  Image image(quad_image(provider));
  RgbaBitmap bitmap(2, 2);
  CGContextSetInterpolationQuality(bitmap, kCGInterpolationNone);
  CGContextDrawImage(bitmap, CGRectMake(0, 0, 2, 2), image);
  // The row that is there must still be drawn in its right place, at the top.
  EXPECT_TRUE(near(bitmap.at(0, 1), {255, 0, 0, 255}));
  // Alpha is 0 and not 255, so the missing row is transparent and has not been filled in with
  // black.
  EXPECT_EQ(bitmap.at(0, 0).a, 0);
}

TEST_F(Images, PngFilesRoundTrip) {
  Provider provider(CGDataProviderCreateWithData(nullptr, kQuad, 16, nullptr));
  Image image(quad_image(provider));
  std::string path = ::testing::TempDir() + "quartz_round_trip.png";
  ASSERT_TRUE(qvr::quartz::write_image_to_png_file(image, path.c_str()));
  // The file is removed as soon as it has been read, before the checks that could end the test.
  // The image must therefore be drawable without it.
  Image read(qvr::quartz::create_image_from_png_file(path.c_str()));
  ::unlink(path.c_str());
  ASSERT_NE(read.ref, nullptr);
  EXPECT_EQ(CGImageGetWidth(read), 2u);
  RgbaBitmap bitmap(2, 2);
  CGContextDrawImage(bitmap, CGRectMake(0, 0, 2, 2), read);
  // Top right is green and bottom left is blue, so a file written upside down or mirrored would
  // fail here.
  EXPECT_TRUE(near(bitmap.at(1, 1), {0, 255, 0, 255}));
  EXPECT_TRUE(near(bitmap.at(0, 0), {0, 0, 255, 255}));
  // A file that cannot be opened gives a null image, and writing a null image reports failure.
  EXPECT_EQ(qvr::quartz::create_image_from_png_file("/nonexistent/file.png"), nullptr);
  EXPECT_FALSE(qvr::quartz::write_image_to_png_file(nullptr, path.c_str()));
}
