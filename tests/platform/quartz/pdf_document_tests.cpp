// PDF documents: opening files with poppler, their pages, and drawing a page into contexts:
// rasterised into bitmaps, as vectors into PDF contexts.
#include <CoreGraphics/CoreGraphics.h>
#include <gtest/gtest.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_reading.h"
#include "pdf_test_support.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

using namespace pdf_test;

namespace {

// Opening with "wb" empties a file that already exists, so a test can call this again on the same
// path to replace its contents. Binary mode keeps the bytes as given, which matters because a
// PDF's cross-reference table records byte offsets.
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
    // With no box of its own, the page takes the media box given to write_pdf, 100 x 50. The
    // second page passes its own box and so gets a different size.
    CGContextBeginPage(c, nullptr);
    fill(c, CGRectMake(0, 0, 50, 50), 1, 0, 0);
    fill(c, CGRectMake(50, 0, 50, 50), 0, 0, 1);
    CGContextEndPage(c);
    CGContextBeginPage(c, &second);
    fill(c, second, 0, 1, 0);
    CGContextEndPage(c);
  });
}

// Gtest builds a new fixture for each test, and SetUp then writes a new two-page source. A test
// may therefore overwrite path_ with damaged or protected bytes without affecting the others.
class PDFDocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("source.pdf");
    write_file(path_, two_page_source());
  }
  // The caller owns the returned reference and has to release it. The live-object counts at the
  // end of several tests depend on that. The result is null when the file can't be read.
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
  // Pages are numbered from 1, so with two pages the numbers 0, 3 and -1 are out of range and give
  // the zero rectangle.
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
  // The release above gave up the one reference this test holds. A count above zero would mean
  // that a page or box query kept the document alive.
  EXPECT_EQ(qvr::support::live_count("CGPDFDocument"), 0);
}

TEST_F(PDFDocumentTest, TheDocumentIsReadWholeSoLaterChangesToTheFileDoNotReachIt) {
  CGPDFDocumentRef document = open(path_);
  // The document is still open while its file is replaced by text that is no PDF. The page count
  // asked for afterwards has to come from what was read at opening.
  write_file(path_, "overwritten");
  EXPECT_EQ(CGPDFDocumentGetNumberOfPages(document), 2u);
  CGPDFDocumentRelease(document);
}

TEST_F(PDFDocumentTest, WhatCannotBeReadGivesNull) {
  std::string good = two_page_source();
  // The first of each pair is both the file name and the failure message, so the names must differ
  // for each case to get its own file. Cutting the good source to a third drops its end, where a
  // PDF keeps the startxref that leads to its cross-reference table.
  const std::pair<const char*, std::string> files[] = {
      {"empty", ""},
      {"text", "not a PDF at all"},
      {"truncated", good.substr(0, good.size() / 3)},
      {"header only", "%PDF-1.5\n"},
      {"garbage after header", "%PDF-1.5\n" + std::string(5000, '\x7f')},
      // Made poppler read wild memory while it looked for the cross-reference table.
      {"wild startxref", "startxref895586685"},
      {"wild startxref after a header", "%PDF-1.4\nstartxref895586685\n%%EOF\n"},
  };
  for (const auto& [name, bytes] : files) {
    std::string path = dir_.file(name);
    write_file(path, bytes);
    // Nothing is released here because null is the expected result. If a document did come back,
    // the live count at the end of the test would fail as well.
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
  // The search runs from the back because a reader starts from the last startxref in a file.
  size_t table = good.rfind("startxref");
  ASSERT_NE(table, std::string::npos);
  // The objects stay intact and only the pointer is wrong: it gives byte 9, near the top of the
  // file, as the start of the table.
  std::string wrong_start = good.substr(0, table) + "startxref\n9\n%%EOF\n";
  // Here the table is intact but its offsets are stale. The two added lines are 9 and 34 bytes
  // long, so an object recorded at byte 100 now begins at byte 143.
  std::string shifted = "%PDF-1.4\n% padding that moves every object\n" + good;
  for (const std::string& bytes : {wrong_start, shifted}) {
    write_file(path_, bytes);
    CGPDFDocumentRef document = open(path_);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(CGPDFDocumentGetNumberOfPages(document), 2u);
    // The box of page 2 shows that the page object itself was recovered with its contents, which
    // the page count alone wouldn't prove.
    EXPECT_TRUE(CGRectEqualToRect(CGPDFDocumentGetMediaBox(document, 2), CGRectMake(0, 0, 30, 40)));
    CGPDFDocumentRelease(document);
  }
  EXPECT_EQ(qvr::support::live_count("CGPDFDocument"), 0);
}

// A document protected as asked: one 100 x 50 page, red.
std::string protected_source(const char* owner, const char* user, bool printing, bool copying,
                             long key_bits) {
  // The text objects need a string even when no password is given, so null becomes empty text
  // here. The null checks below decide whether the entry goes into the dictionary, which keeps
  // "not given" distinct from "given but empty".
  CF owner_text = string(owner ? owner : ""), user_text = string(user ? user : "");
  CF bits = number(key_bits);
  // The standard callbacks make the dictionary retain its values, so the entries stay valid for as
  // long as the dictionary does.
  CF info(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                    &kCFTypeDictionaryValueCallBacks));
  auto* entries = (CFMutableDictionaryRef)info.get();
  if (owner) CFDictionarySetValue(entries, kCGPDFContextOwnerPassword, owner_text.get());
  if (user) CFDictionarySetValue(entries, kCGPDFContextUserPassword, user_text.get());
  CFDictionarySetValue(entries, kCGPDFContextAllowsPrinting,
                       printing ? kCFBooleanTrue : kCFBooleanFalse);
  CFDictionarySetValue(entries, kCGPDFContextAllowsCopying,
                       copying ? kCFBooleanTrue : kCFBooleanFalse);
  CFDictionarySetValue(entries, kCGPDFContextEncryptionKeyLength, bits.get());
  CGRect media = CGRectMake(0, 0, 100, 50);
  return write_pdf(&media, info.get(), [&](CGContextRef c) {
    CGContextBeginPage(c, nullptr);
    fill(c, media, 1, 0, 0);
    CGContextEndPage(c);
  });
}

// A 64 x 64 bitmap in cairo's own layout, white to start with.
struct Bitmap {
  // The context draws straight into this vector, so a test can read pixels without a copy step.
  // The vector must not be resized while the context exists, or the context would keep a stale
  // address.
  Bitmap() : pixels(64 * 64, 0xffffffff) {
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    // With alpha first in a little-endian 32-bit word, a pixel read as a uint32_t on a
    // little-endian machine is 0xAARRGGBB. The alpha test relies on this when it shifts out single
    // channels. A row is 64 * 4 = 256 bytes.
    context = CGBitmapContextCreate(pixels.data(), 64, 64, 8, 64 * 4, rgb,
                                    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(rgb);
  }
  // The destructor body runs before the members are destroyed, so the context is gone before the
  // memory it draws into.
  ~Bitmap() { CGContextRelease(context); }
  // (x, y) in user space: y = 0 is the bottom row.
  uint32_t at(int x, int y) const { return pixels[(63 - y) * 64 + x]; }
  std::vector<uint32_t> pixels;
  CGContextRef context;
};

TEST_F(PDFDocumentTest, APageFillsTheRectangleInABitmapEachAxisScaledOnItsOwn) {
  CGPDFDocumentRef document = open(path_);
  Bitmap bitmap;
  // The scales differ, 40 / 100 = 0.4 across and 32 / 50 = 0.64 up, so a drawing that kept the
  // page's proportions would leave part of the rectangle white.
  CGContextDrawPDFDocument(bitmap.context, CGRectMake(8, 16, 40, 32), document, 1);
  // Page 1 (100 x 50) in 40 x 32: red x 8..28, blue x 28..48, y 16..48.
  EXPECT_EQ(bitmap.at(10, 18), kRed);
  EXPECT_EQ(bitmap.at(26, 46), kRed);
  EXPECT_EQ(bitmap.at(30, 18), kBlue);
  EXPECT_EQ(bitmap.at(46, 46), kBlue);
  // These points lie just outside the left, right, bottom and top edges in turn, so a page drawn
  // too large or shifted shows up here.
  for (auto [x, y] : {std::pair{7, 30}, {49, 30}, {20, 15}, {20, 49}}) {
    EXPECT_EQ(bitmap.at(x, y), kWhite) << x << "," << y;
  }
  CGPDFDocumentRelease(document);
}

TEST_F(PDFDocumentTest, APageFollowsTheCTMAndTheClip) {
  CGPDFDocumentRef document = open(path_);
  Bitmap bitmap;
  // Together with the scale below, this maps user x to 64 - x. The order matters: scaling first
  // would mirror the translation too and move the page off the bitmap.
  CGContextTranslateCTM(bitmap.context, 64, 0);
  CGContextScaleCTM(bitmap.context, -1, 1);  // mirrored: blue comes left
  // The clip is given in mirrored space, where x 0 to 64 maps onto itself, so in effect it keeps
  // the lowest 20 rows. The page reaches up to y = 32, which leaves rows 20 to 31 to show the
  // clipping.
  CGContextClipToRect(bitmap.context, CGRectMake(0, 0, 64, 20));
  CGContextDrawPDFDocument(bitmap.context, CGRectMake(0, 0, 64, 32), document, 1);
  // Device x = 5 comes from user x of about 58.5, in the page's right half, which is blue.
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
  // Green at half alpha over white gives 0.5 * 255 = 127.5 in red and blue, hence the tolerance of
  // 2, while green stays at 255. The bitmap was opaque and has to remain so.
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
  // No bitmap can show the effect of a null context; the call has to return without crashing.
  CGContextDrawPDFDocument(nullptr, CGRectMake(0, 0, 64, 64), document, 1);
  // ASSERT stops at the first wrong pixel, where EXPECT could report up to 4096 failures.
  for (uint32_t pixel : bitmap.pixels) ASSERT_EQ(pixel, 0xffffffffu);
  CGPDFDocumentRelease(document);
}

// A document with a user password opens encrypted and locked: no pages, no boxes, nothing
// drawn, nothing allowed, until its user or owner password unlocks it; a wrong password leaves
// it locked. A document that the empty password opens is unlocked from the start.
TEST_F(PDFDocumentTest, AProtectedDocumentOpensLockedAndUnlocksWithItsPasswords) {
  struct Case {
    const char* name;
    const char* owner;  // null: not given
    const char* user;
    bool printing, copying;  // as written
    long key_bits;
    const char* password;  // given to unlock
    bool encrypted, unlocks;
    bool then_printing, then_copying;  // once unlocked, or after the try
  };
  // The user's password grants what the file was written to allow, while the owner's grants both
  // rights even though both were written as false. In the row with an owner password alone the
  // document is already open, so "anything" is accepted, and printing stays forbidden as written.
  const Case cases[] = {
      {"the user's password", "owner", "user", true, false, 128, "user", true, true, true, false},
      {"the owner's password", "owner", "user", false, false, 128, "owner", true, true, true, true},
      {"a wrong password", "owner", "user", true, true, 128, "wrong", true, false, false, false},
      {"the empty password", "owner", "user", true, true, 128, "", true, false, false, false},
      {"40-bit RC4", "owner", "user", false, true, 40, "user", true, true, false, true},
      {"an owner password alone", "owner", nullptr, false, true, 128, "anything", true, true, false,
       true},
      {"no protection", nullptr, nullptr, true, true, 128, "anything", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without passwords the plain two-page source is used, which is why that row expects two pages
    // below and the protected ones expect one. Both sources have red at the lower left of page 1,
    // so one pixel check serves for both.
    std::string bytes = c.owner || c.user
                            ? protected_source(c.owner, c.user, c.printing, c.copying, c.key_bits)
                            : two_page_source();
    ASSERT_FALSE(bytes.empty());
    std::string path = dir_.file("protected.pdf");
    write_file(path, bytes);
    CGPDFDocumentRef document = open(path);
    ASSERT_NE(document, nullptr);
    // A user password alone decides this: with just an owner password the document is encrypted
    // but opens unlocked.
    bool locked = c.user != nullptr;
    EXPECT_EQ(CGPDFDocumentIsEncrypted(document), c.encrypted);
    EXPECT_EQ(CGPDFDocumentIsUnlocked(document), !locked);
    if (locked) {
      EXPECT_EQ(CGPDFDocumentGetNumberOfPages(document), 0u);
      EXPECT_TRUE(CGRectEqualToRect(CGPDFDocumentGetMediaBox(document, 1), CGRectZero));
      EXPECT_FALSE(CGPDFDocumentAllowsPrinting(document));
      EXPECT_FALSE(CGPDFDocumentAllowsCopying(document));
      Bitmap bitmap;
      CGContextDrawPDFDocument(bitmap.context, CGRectMake(0, 0, 64, 64), document, 1);
      for (uint32_t pixel : bitmap.pixels) ASSERT_EQ(pixel, 0xffffffffu) << "locked: nothing drawn";
    }
    EXPECT_EQ(CGPDFDocumentUnlockWithPassword(document, c.password), c.unlocks);
    EXPECT_EQ(CGPDFDocumentIsUnlocked(document), c.unlocks);
    // Unlocking changes access and not the nature of the file, so a protected document still
    // reports itself as encrypted afterwards.
    EXPECT_EQ(CGPDFDocumentIsEncrypted(document), c.encrypted);
    EXPECT_EQ(CGPDFDocumentAllowsPrinting(document), c.then_printing);
    EXPECT_EQ(CGPDFDocumentAllowsCopying(document), c.then_copying);
    EXPECT_EQ(CGPDFDocumentGetNumberOfPages(document),
              c.unlocks ? (c.user || c.owner ? 1u : 2u) : 0u);
    if (c.unlocks) {
      Bitmap bitmap;
      CGContextDrawPDFDocument(bitmap.context, CGRectMake(0, 0, 64, 64), document, 1);
      EXPECT_EQ(bitmap.at(10, 10), kRed);
    }
    CGPDFDocumentRelease(document);
  }
  EXPECT_FALSE(CGPDFDocumentIsEncrypted(nullptr));
  EXPECT_FALSE(CGPDFDocumentUnlockWithPassword(nullptr, "user"));
  EXPECT_EQ(qvr::support::live_count("CGPDFDocument"), 0);
}

TEST_F(PDFDocumentTest, AnUnlockingPasswordNeverReachesTheJournal) {
  write_file(path_, protected_source("owner-secret", "reader-secret", true, true, 128));
  CGPDFDocumentRef document = open(path_);
  // The journal is cleared and switched on after the document is open, so the exact comparison
  // below can expect just the two unlock calls.
  qvr::support::journal_clear();
  qvr::support::journal_enable(true);
  // The failed attempt is checked too, since a mistyped password may be close to the real one and
  // must be redacted in the same way.
  EXPECT_FALSE(CGPDFDocumentUnlockWithPassword(document, "not-the-secret"));
  EXPECT_TRUE(CGPDFDocumentUnlockWithPassword(document, "reader-secret"));
  qvr::support::journal_enable(false);
  std::vector<std::string> lines = qvr::support::journal_lines_starting("");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "CGPDFDocumentUnlockWithPassword(pdf1, <redacted>) -> false",
                       "CGPDFDocumentUnlockWithPassword(pdf1, <redacted>) -> true",
                   }));
  CGPDFDocumentRelease(document);
}

// A page whose media box lies off the origin, with a smaller crop box and a rotation: each box
// is reported where it lies in default user space, the rotation on its own, and drawing maps
// the whole media box, unrotated, into the rectangle.
TEST_F(PDFDocumentTest, BoxesAndRotationAreReportedAsThePageGivesThem) {
  CGRect media = CGRectMake(10, 20, 600, 800);
  std::string written = write_pdf(&media, nullptr, [&](CGContextRef c) {
    for (int page = 0; page < 2; ++page) {
      CGContextBeginPage(c, nullptr);
      fill(c, media, 0, 0, 1);
      // 300 x 400 is half the media box in both directions. Having the red in one corner lets the
      // pixel checks below tell a cropped or turned page from a correct one.
      fill(c, CGRectMake(10, 20, 300, 400), 1, 0, 0);  // the lower left quarter
      CGContextEndPage(c);
    }
  });
  QPDF pdf;
  // QPDF reads from this memory without copying it, so the string has to outlive the QPDF object.
  // It does, being declared first.
  pdf.processMemoryFile("written", written.data(), written.size());
  std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
  ASSERT_EQ(pages.size(), 2u);
  // PDF rectangles hold two corners, while CGRect holds an origin and a size. The corners (350,
  // 460) and (50, 60) therefore come back as origin (50, 60) and size 300 x 400.
  auto box = [](double x0, double y0, double x1, double y1) {
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(x0, y0, x1, y1));
  };
  pages[0].replaceKey("/CropBox", box(350, 460, 50, 60));  // 300 x 400, given reversed
  // The media box spans x 10 to 610 and y 20 to 820. Cutting this oversized box to it leaves the
  // media box itself, which is the expected trim box.
  pages[0].replaceKey("/TrimBox", box(0, 0, 2000, 2000));  // beyond the media box
  pages[0].replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
  // Set on the page tree node, the rotation is inherited by pages without one of their own. Page 1
  // has its own 90, so this reaches page 2.
  pdf.getRoot().getKey("/Pages").replaceKey("/Rotate", QPDFObjectHandle::newInteger(-90));
  QPDFWriter writer(pdf);
  // The memory output has to be chosen before write(), and the buffer can be fetched only after
  // it.
  writer.setOutputMemory();
  writer.write();
  std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  // The length is passed explicitly because PDF bytes may contain zeros, which would end a string
  // built from the pointer alone.
  write_file(path_,
             std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()));

  CGPDFDocumentRef document = open(path_);
  ASSERT_NE(document, nullptr);
  struct Case {
    const char* name;
    // The box getters share one signature, so the table can hold the function to call next to the
    // page and the expected result.
    CGRect (*get)(CGPDFDocumentRef, int);
    int page;
    CGRect expected;
  } cases[] = {
      {"media", CGPDFDocumentGetMediaBox, 1, CGRectMake(10, 20, 600, 800)},
      {"crop", CGPDFDocumentGetCropBox, 1, CGRectMake(50, 60, 300, 400)},
      {"bleed: the crop box", CGPDFDocumentGetBleedBox, 1, CGRectMake(50, 60, 300, 400)},
      {"trim: within the media box", CGPDFDocumentGetTrimBox, 1, CGRectMake(10, 20, 600, 800)},
      {"art: the crop box", CGPDFDocumentGetArtBox, 1, CGRectMake(50, 60, 300, 400)},
      {"media of page 2", CGPDFDocumentGetMediaBox, 2, CGRectMake(10, 20, 600, 800)},
      {"crop of page 2: the media box", CGPDFDocumentGetCropBox, 2, CGRectMake(10, 20, 600, 800)},
      {"no page 3", CGPDFDocumentGetCropBox, 3, CGRectZero},
  };
  for (const Case& c : cases) {
    CGRect got = c.get(document, c.page);
    EXPECT_TRUE(CGRectEqualToRect(got, c.expected))
        << c.name << ": " << got.origin.x << ", " << got.origin.y << ", " << got.size.width << ", "
        << got.size.height;
  }
  EXPECT_EQ(CGPDFDocumentGetRotationAngle(document, 1), 90);
  // Angles are reported in the range from 0 up to 360: -90 + 360 = 270.
  EXPECT_EQ(CGPDFDocumentGetRotationAngle(document, 2), 270);  // -90, from the page tree
  EXPECT_EQ(CGPDFDocumentGetRotationAngle(document, 3), 0);
  // The media box is squeezed into 64 x 64, so the red quarter covers x and y below 32. Drawing
  // the crop box of page 1 instead would make (40, 8) red, and applying its rotation would move
  // the red to another corner.
  for (int page : {1, 2}) {
    Bitmap bitmap;
    CGContextDrawPDFDocument(bitmap.context, CGRectMake(0, 0, 64, 64), document, page);
    EXPECT_EQ(bitmap.at(8, 8), kRed) << page;
    EXPECT_EQ(bitmap.at(24, 24), kRed) << page;
    EXPECT_EQ(bitmap.at(40, 8), kBlue) << page;
    EXPECT_EQ(bitmap.at(8, 40), kBlue) << page;
    EXPECT_EQ(bitmap.at(56, 56), kBlue) << page;
  }
  CGPDFDocumentRelease(document);
}

// Walks the objects of the file rather than the resources of a page, so an image stream nested
// inside a form is found too. Only streams are asked for a dictionary, as other objects have no
// stream dictionary to look in.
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
    // The rectangle has the page's own size, so the scale is 1 and the border between red and blue
    // falls at user x = 20 + 50 = 70.
    CGContextDrawPDFDocument(c, CGRectMake(20, 20, 100, 50), document, 1);
    // Set between the two draws, so that page 1 stays opaque and page 2 is blended.
    CGContextSetAlpha(c, 0.5);
    CGContextDrawPDFDocument(c, CGRectMake(150, 150, 30, 40), document, 2);
    CGContextEndPage(c);
  });
  EXPECT_FALSE(has_images(pdf));
  Rendering page(pdf, 1, 2);                          // twice the resolution: edges stay sharp
  // Rendered rows count from the top, so user y becomes 2 * (200 - y): y = 21 is row 2 * 179.
  EXPECT_EQ(page.pixel(2 * 21, 2 * 179), kRed);       // user (21, 21)
  EXPECT_EQ(page.pixel(2 * 69, 2 * 131), kRed);       // user (69, 69)
  // Pixel columns 138 and 141 lie close on either side of the border at column 140. A page
  // rasterised at one pixel per unit would tend to blur here.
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
  // Making the bitmap happens while the journal is on, but the prefixes used below leave lines
  // about colour spaces and bitmap contexts out.
  Bitmap bitmap;
  CGContextDrawPDFDocument(bitmap.context, CGRectMake(0, 0, 10, 20), document, 2);
  CGPDFDocumentRelease(document);
  qvr::support::journal_enable(false);
  // Two searches are needed because the drawing call starts with CGContext. The joined list is
  // grouped by prefix and not by time, so the draw line comes after the release although the draw
  // came first.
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
