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

class Text : public QuartzTest {};
class Images : public QuartzTest {};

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
  EXPECT_NEAR(advance(bitmap, "Hello"), 22.78, 0.01);
  CGContextSelectFont(bitmap, "Courier-BoldOblique", 10, kCGEncodingMacRoman);
  EXPECT_NEAR(advance(bitmap, "abc"), 18, 0.01);
  CGContextSelectFont(bitmap, "Times-Roman", 10, kCGEncodingMacRoman);
  EXPECT_NEAR(advance(bitmap, "x"), 5, 0.01);
}

TEST_F(Text, ShowingAdvancesTheTextPositionByWhatWasShown) {
  RgbaBitmap bitmap(8, 8);
  CGContextSelectFont(bitmap, "Helvetica", 12, kCGEncodingMacRoman);
  CGContextSetCharacterSpacing(bitmap, 1.5f);
  float whole = advance(bitmap, "abc");
  CGContextSetTextPosition(bitmap, 0, 0);
  CGContextShowText(bitmap, "a", 1);
  CGContextShowText(bitmap, "bc", 2);
  EXPECT_FLOAT_EQ(CGContextGetTextPosition(bitmap).x, whole);
  CGContextSetCharacterSpacing(bitmap, 0);
  EXPECT_NEAR(advance(bitmap, "abc"), whole - 3 * 1.5f, 1e-4);
  CGContextShowTextAtPoint(bitmap, 10, 20, "abc", 3);
  CGPoint p = CGContextGetTextPosition(bitmap);
  EXPECT_NEAR(p.x, 10 + whole - 4.5f, 1e-4);
  EXPECT_EQ(p.y, 20);
}

TEST_F(Text, TheTextMatrixCarriesTheAdvance) {
  RgbaBitmap bitmap(8, 8);
  CGContextSelectFont(bitmap, "Courier", 10, kCGEncodingMacRoman);
  float plain = advance(bitmap, "ab");
  CGContextSetTextMatrix(bitmap, CGAffineTransformMake(0, 2, -2, 0, 0, 0));  // turned, doubled
  CGContextShowText(bitmap, "ab", 2);
  CGPoint p = CGContextGetTextPosition(bitmap);
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, 2 * plain, 1e-4);
  CGAffineTransform tm = CGContextGetTextMatrix(bitmap);
  EXPECT_EQ(tm.b, 2);
  EXPECT_EQ(tm.ty, p.y);
}

TEST_F(Text, MacRomanBytesAreMacRomanCharacters) {
  RgbaBitmap bitmap(8, 8);
  CGContextSelectFont(bitmap, "Times-Roman", 10, kCGEncodingMacRoman);
  EXPECT_FLOAT_EQ(advance(bitmap, "\x8e"), advance(bitmap, "e"));  // é
  EXPECT_FLOAT_EQ(advance(bitmap, "\xd0"), 5);                     // en dash, 500
  EXPECT_NE(advance(bitmap, "\xd1"), advance(bitmap, "\xd0"));     // em dash, 1000
}

TEST_F(Text, AnUnknownFontLeavesTheFontAsItWas) {
  RgbaBitmap bitmap(8, 8);
  CGContextSelectFont(bitmap, "Courier", 10, kCGEncodingMacRoman);
  CGContextSelectFont(bitmap, "NoSuchFont-Anywhere", 30, kCGEncodingMacRoman);
  EXPECT_NEAR(advance(bitmap, "a"), 6, 0.01);
}

TEST_F(Text, GlyphsAreDrawnUprightAboveTheBaseline) {
  RgbaBitmap bitmap(40, 40);
  CGContextSelectFont(bitmap, "Helvetica-Bold", 24, kCGEncodingMacRoman);
  CGContextShowTextAtPoint(bitmap, 8, 10, "T", 1);
  int above = 0, below = 0, top_bar = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      if (bitmap.at(x, y).a == 0) continue;
      (y >= 10 ? above : below)++;
      if (y >= 10 + 14) top_bar++;
    }
  EXPECT_GT(above, 40);
  EXPECT_EQ(below, 0);
  EXPECT_GT(top_bar, 20);  // the T's bar spans the top, its stem does not
}

TEST_F(Text, ClipModesAddTheGlyphsToTheClip) {
  RgbaBitmap bitmap(40, 40);
  CGContextSelectFont(bitmap, "Helvetica-Bold", 40, kCGEncodingMacRoman);
  CGContextSetTextDrawingMode(bitmap, kCGTextClip);
  CGContextShowTextAtPoint(bitmap, 4, 4, "I", 1);
  EXPECT_EQ(bitmap.count_painted(), 0);  // clipping paints nothing
  CGContextSetRGBFillColor(bitmap, 0, 0, 0, 1);
  CGContextFillRect(bitmap, CGRectMake(0, 0, 40, 40));
  EXPECT_EQ(bitmap.at(8, 15).a, 255);  // inside the stem
  EXPECT_EQ(bitmap.at(30, 15).a, 0);
  EXPECT_EQ(bitmap.at(8, 2).a, 0);
  EXPECT_LT(bitmap.count_painted(), 40 * 40 / 3);
}

TEST_F(Text, InvisibleTextAdvancesWithoutPainting) {
  RgbaBitmap bitmap(40, 40);
  CGContextSelectFont(bitmap, "Helvetica", 20, kCGEncodingMacRoman);
  CGContextSetTextDrawingMode(bitmap, kCGTextInvisible);
  EXPECT_GT(advance(bitmap, "WWW"), 0);
  EXPECT_EQ(bitmap.count_painted(), 0);
  CGContextSetTextDrawingMode(bitmap, kCGTextStroke);
  CGContextShowTextAtPoint(bitmap, 2, 10, "O", 1);
  EXPECT_GT(bitmap.count_painted(), 0);
  EXPECT_EQ(bitmap.at(2 + 8, 17).a, 0);  // the hole of the stroked O stays empty
}

namespace {

int released = 0;
void count_release(void* info, const void* data, size_t size) {
  ++released;
  EXPECT_EQ(info, reinterpret_cast<void*>(0x1234));
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 16u);
}

// A 2 × 2 image, top row red and green, bottom row blue and white, big-endian ARGB.
const uint8_t kQuad[16] = {255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255};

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
  EXPECT_EQ(CGImageGetDataProvider(image), provider);
  CGDataProviderRelease(provider);
  EXPECT_EQ(released, 0);  // the image holds it
  CGImageRelease(image);
  EXPECT_EQ(released, 1);
}

// Interpolation none gives each source pixel an exact 2 × 2 block; the top row stays on top.
TEST_F(Images, DrawImageScalesIntoTheRectangle) {
  Provider provider(CGDataProviderCreateWithData(nullptr, kQuad, 16, nullptr));
  Image image(quad_image(provider));
  RgbaBitmap bitmap(6, 6);
  CGContextSetInterpolationQuality(bitmap, kCGInterpolationNone);
  CGContextDrawImage(bitmap, CGRectMake(1, 1, 4, 4), image);
  const Rgba red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255},
             white = {255, 255, 255, 255};
  for (int y = 1; y < 5; ++y)
    for (int x = 1; x < 5; ++x) {
      bool top = y >= 3, left = x < 3;
      Rgba expected = top ? (left ? red : green) : (left ? blue : white);
      EXPECT_TRUE(near(bitmap.at(x, y), expected)) << x << ", " << y;
    }
  EXPECT_EQ(bitmap.count_painted(), 16);
  CGContextSetInterpolationQuality(bitmap, kCGInterpolationHigh);
  CGContextDrawImage(bitmap, CGRectMake(1, 1, 4, 4), image);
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
    EXPECT_TRUE(near(bitmap.at(0, 1), c.top_left, 1)) << c.what;
  }
}

// A provider too short for the image gives the rows it has; the rest draws as nothing.
TEST_F(Images, AShortProviderIsNeverReadPastItsEnd) {
  std::vector<uint8_t> one_row(kQuad, kQuad + 8);
  Provider provider(CGDataProviderCreateWithData(nullptr, one_row.data(), 8, nullptr));
  Image image(quad_image(provider));
  RgbaBitmap bitmap(2, 2);
  CGContextSetInterpolationQuality(bitmap, kCGInterpolationNone);
  CGContextDrawImage(bitmap, CGRectMake(0, 0, 2, 2), image);
  EXPECT_TRUE(near(bitmap.at(0, 1), {255, 0, 0, 255}));
  EXPECT_EQ(bitmap.at(0, 0).a, 0);
}

TEST_F(Images, PngFilesRoundTrip) {
  Provider provider(CGDataProviderCreateWithData(nullptr, kQuad, 16, nullptr));
  Image image(quad_image(provider));
  std::string path = ::testing::TempDir() + "quartz_round_trip.png";
  ASSERT_TRUE(qvr::quartz::write_image_to_png_file(image, path.c_str()));
  Image read(qvr::quartz::create_image_from_png_file(path.c_str()));
  ::unlink(path.c_str());
  ASSERT_NE(read.ref, nullptr);
  EXPECT_EQ(CGImageGetWidth(read), 2u);
  RgbaBitmap bitmap(2, 2);
  CGContextDrawImage(bitmap, CGRectMake(0, 0, 2, 2), read);
  EXPECT_TRUE(near(bitmap.at(1, 1), {0, 255, 0, 255}));
  EXPECT_TRUE(near(bitmap.at(0, 0), {0, 0, 255, 255}));
  EXPECT_EQ(qvr::quartz::create_image_from_png_file("/nonexistent/file.png"), nullptr);
  EXPECT_FALSE(qvr::quartz::write_image_to_png_file(nullptr, path.c_str()));
}
