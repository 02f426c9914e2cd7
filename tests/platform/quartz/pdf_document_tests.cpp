// PDF documents: opening files with poppler, their pages, and drawing a page into contexts:
// rasterised into bitmaps, as vectors into PDF contexts.
#include <CoreGraphics/CoreGraphics.h>
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "pdf_reading.h"
#include "pdf_test_support.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

using namespace pdf_test;

namespace {

void write_file(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

// Page 1: 100 x 50, red in its left half, blue in its right. Page 2: 30 x 40, green.
std::string two_page_source() {
  CGRect media = CGRectMake(0, 0, 100, 50);
  CGRect second = CGRectMake(0, 0, 30, 40);
  return write_pdf(&media, nullptr, [&](CGContextRef c) {
    CGContextBeginPage(c, nullptr);
    fill(c, CGRectMake(0, 0, 50, 50), 1, 0, 0);
    fill(c, CGRectMake(50, 0, 50, 50), 0, 0, 1);
    CGContextEndPage(c);
    CGContextBeginPage(c, &second);
    fill(c, second, 0, 1, 0);
    CGContextEndPage(c);
  });
}

class PDFDocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("source.pdf");
    write_file(path_, two_page_source());
  }
  CGPDFDocumentRef open(const std::string& path) {
    CF url = url_of(path);
    return CGPDFDocumentCreateWithURL(url.as<CFURLRef>());
  }

  TemporaryFolder dir_;
  std::string path_;
};

TEST_F(PDFDocumentTest, PagesAndTheirBoxes) {
  CGPDFDocumentRef document = open(path_);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(CFGetTypeID(document), CGPDFDocumentGetTypeID());
  EXPECT_EQ(CGPDFDocumentGetNumberOfPages(document), 2u);
  struct {
    int page;
    CGRect box;
  } cases[] = {{1, {{0, 0}, {100, 50}}},
               {2, {{0, 0}, {30, 40}}},
               {0, CGRectZero},
               {3, CGRectZero},
               {-1, CGRectZero}};
  for (const auto& test : cases) {
    EXPECT_TRUE(CGRectEqualToRect(CGPDFDocumentGetMediaBox(document, test.page), test.box))
        << test.page;
  }
  CGPDFDocumentRelease(document);
  EXPECT_EQ(CGPDFDocumentGetNumberOfPages(nullptr), 0u);
  EXPECT_EQ(qvr::support::live_count("CGPDFDocument"), 0);
}

TEST_F(PDFDocumentTest, TheDocumentIsReadWholeSoLaterChangesToTheFileDoNotReachIt) {
  CGPDFDocumentRef document = open(path_);
  write_file(path_, "overwritten");
  EXPECT_EQ(CGPDFDocumentGetNumberOfPages(document), 2u);
  CGPDFDocumentRelease(document);
}

TEST_F(PDFDocumentTest, WhatCannotBeOpenedWithoutAPasswordGivesNull) {
  std::string good = two_page_source();
  CF user = string("user");
  CF protection = dictionary({{kCGPDFContextUserPassword, user.get()}});
  CGRect media = CGRectMake(0, 0, 10, 10);
  const std::pair<const char*, std::string> files[] = {
      {"empty", ""},
      {"text", "not a PDF at all"},
      {"truncated", good.substr(0, good.size() / 3)},
      {"header only", "%PDF-1.5\n"},
      {"garbage after header", "%PDF-1.5\n" + std::string(5000, '\x7f')},
      // Made poppler read wild memory while it looked for the cross-reference table.
      {"wild startxref", "startxref895586685"},
      {"wild startxref after a header", "%PDF-1.4\nstartxref895586685\n%%EOF\n"},
      {"protected", write_pdf(&media, protection.get(),
                              [](CGContextRef c) {
                                CGContextBeginPage(c, nullptr);
                                CGContextEndPage(c);
                              })},
  };
  for (const auto& [name, bytes] : files) {
    std::string path = dir_.file(name);
    write_file(path, bytes);
    EXPECT_EQ(open(path), nullptr) << name;
  }
  EXPECT_EQ(open(dir_.file("missing.pdf")), nullptr);
  EXPECT_EQ(CGPDFDocumentCreateWithURL(nullptr), nullptr);
  EXPECT_EQ(qvr::support::live_count("CGPDFDocument"), 0);
}

// A document whose cross-reference table points at the wrong places is read through qpdf,
// which finds its objects again: it opens whole, and its pages draw.
TEST_F(PDFDocumentTest, ADamagedCrossReferenceTableIsRepaired) {
  std::string good = two_page_source();
  size_t table = good.rfind("startxref");
  ASSERT_NE(table, std::string::npos);
  std::string wrong_start = good.substr(0, table) + "startxref\n9\n%%EOF\n";
  std::string shifted = "%PDF-1.4\n% padding that moves every object\n" + good;
  for (const std::string& bytes : {wrong_start, shifted}) {
    write_file(path_, bytes);
    CGPDFDocumentRef document = open(path_);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(CGPDFDocumentGetNumberOfPages(document), 2u);
    EXPECT_TRUE(CGRectEqualToRect(CGPDFDocumentGetMediaBox(document, 2), CGRectMake(0, 0, 30, 40)));
    CGPDFDocumentRelease(document);
  }
  EXPECT_EQ(qvr::support::live_count("CGPDFDocument"), 0);
}

// A 64 x 64 bitmap in cairo's own layout, white to start with.
struct Bitmap {
  Bitmap() : pixels(64 * 64, 0xffffffff) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    context = CGBitmapContextCreate(pixels.data(), 64, 64, 8, 64 * 4, rgb,
                                    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(rgb);
  }
  ~Bitmap() { CGContextRelease(context); }
  // (x, y) in user space: y = 0 is the bottom row.
  uint32_t at(int x, int y) const { return pixels[(63 - y) * 64 + x]; }
  std::vector<uint32_t> pixels;
  CGContextRef context;
};

TEST_F(PDFDocumentTest, APageFillsTheRectangleInABitmapEachAxisScaledOnItsOwn) {
  CGPDFDocumentRef document = open(path_);
  Bitmap bitmap;
  CGContextDrawPDFDocument(bitmap.context, CGRectMake(8, 16, 40, 32), document, 1);
  // Page 1 (100 x 50) in 40 x 32: red x 8..28, blue x 28..48, y 16..48.
  EXPECT_EQ(bitmap.at(10, 18), kRed);
  EXPECT_EQ(bitmap.at(26, 46), kRed);
  EXPECT_EQ(bitmap.at(30, 18), kBlue);
  EXPECT_EQ(bitmap.at(46, 46), kBlue);
  for (auto [x, y] : {std::pair{7, 30}, {49, 30}, {20, 15}, {20, 49}}) {
    EXPECT_EQ(bitmap.at(x, y), kWhite) << x << "," << y;
  }
  CGPDFDocumentRelease(document);
}

TEST_F(PDFDocumentTest, APageFollowsTheCTMAndTheClip) {
  CGPDFDocumentRef document = open(path_);
  Bitmap bitmap;
  CGContextTranslateCTM(bitmap.context, 64, 0);
  CGContextScaleCTM(bitmap.context, -1, 1);  // mirrored: blue comes left
  CGContextClipToRect(bitmap.context, CGRectMake(0, 0, 64, 20));
  CGContextDrawPDFDocument(bitmap.context, CGRectMake(0, 0, 64, 32), document, 1);
  EXPECT_EQ(bitmap.at(5, 5), kBlue);
  EXPECT_EQ(bitmap.at(58, 5), kRed);
  EXPECT_EQ(bitmap.at(5, 25), kWhite);  // clipped away
  CGPDFDocumentRelease(document);
}

TEST_F(PDFDocumentTest, UnderAGlobalAlphaThePageIsCompositedAsOneLayer) {
  CGPDFDocumentRef document = open(path_);
  Bitmap bitmap;
  CGContextSetAlpha(bitmap.context, 0.5);
  CGContextDrawPDFDocument(bitmap.context, CGRectMake(0, 0, 64, 64), document, 2);
  uint32_t pixel = bitmap.at(32, 32);  // half green over white
  EXPECT_EQ(pixel >> 24, 0xffu);
  EXPECT_NEAR(int((pixel >> 16) & 0xff), 128, 2);
  EXPECT_EQ((pixel >> 8) & 0xff, 0xffu);
  EXPECT_NEAR(int(pixel & 0xff), 128, 2);
  CGPDFDocumentRelease(document);
}

TEST_F(PDFDocumentTest, APageOutOfRangeOrNoDocumentDrawsNothing) {
  CGPDFDocumentRef document = open(path_);
  Bitmap bitmap;
  for (int page : {0, 3, -1}) {
    CGContextDrawPDFDocument(bitmap.context, CGRectMake(0, 0, 64, 64), document, page);
  }
  CGContextDrawPDFDocument(bitmap.context, CGRectMake(0, 0, 64, 64), nullptr, 1);
  CGContextDrawPDFDocument(nullptr, CGRectMake(0, 0, 64, 64), document, 1);
  for (uint32_t pixel : bitmap.pixels) ASSERT_EQ(pixel, 0xffffffffu);
  CGPDFDocumentRelease(document);
}

bool has_images(const std::string& pdf) {
  QPDF reader;
  reader.processMemoryFile("drawn", pdf.data(), pdf.size());
  for (QPDFObjectHandle object : reader.getAllObjects()) {
    if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image")) {
      return true;
    }
  }
  return false;
}

TEST_F(PDFDocumentTest, IntoAPDFContextAPageStaysVectors) {
  CGPDFDocumentRef document = open(path_);
  CGRect media = CGRectMake(0, 0, 200, 200);
  std::string pdf = write_pdf(&media, nullptr, [&](CGContextRef c) {
    CGContextBeginPage(c, nullptr);
    CGContextDrawPDFDocument(c, CGRectMake(20, 20, 100, 50), document, 1);
    CGContextSetAlpha(c, 0.5);
    CGContextDrawPDFDocument(c, CGRectMake(150, 150, 30, 40), document, 2);
    CGContextEndPage(c);
  });
  EXPECT_FALSE(has_images(pdf));
  Rendering page(pdf, 1, 2);                          // twice the resolution: edges stay sharp
  EXPECT_EQ(page.pixel(2 * 21, 2 * 179), kRed);       // user (21, 21)
  EXPECT_EQ(page.pixel(2 * 69, 2 * 131), kRed);       // user (69, 69)
  EXPECT_EQ(page.pixel(2 * 70 + 1, 2 * 131), kBlue);  // user (70.5, 69)
  EXPECT_EQ(page.pixel(2 * 20 - 1, 2 * 170), kWhite);
  uint32_t half_green = page.pixel(2 * 165, 2 * 30);
  EXPECT_NEAR(int((half_green >> 16) & 0xff), 128, 2);
  EXPECT_EQ((half_green >> 8) & 0xff, 0xffu);
  CGPDFDocumentRelease(document);
}

TEST_F(PDFDocumentTest, JournalLines) {
  CF url = url_of(path_);
  qvr::support::journal_clear();
  qvr::support::journal_enable(true);
  CGPDFDocumentRef document = CGPDFDocumentCreateWithURL(url.as<CFURLRef>());
  CGPDFDocumentGetNumberOfPages(document);
  Bitmap bitmap;
  CGContextDrawPDFDocument(bitmap.context, CGRectMake(0, 0, 10, 20), document, 2);
  CGPDFDocumentRelease(document);
  qvr::support::journal_enable(false);
  std::vector<std::string> lines = qvr::support::journal_lines_starting("CGPDFDocument");
  std::vector<std::string> drawn = qvr::support::journal_lines_starting("CGContextDrawPDF");
  lines.insert(lines.end(), drawn.begin(), drawn.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "CGPDFDocumentCreateWithURL(url1) -> pdf1",
                       "CGPDFDocumentGetNumberOfPages(pdf1) -> 2",
                       "CGPDFDocumentRelease(pdf1)",
                       "CGContextDrawPDFDocument(ctx1, {0, 0, 10, 20}, pdf1, 2)",
                   }));
}

}  // namespace
