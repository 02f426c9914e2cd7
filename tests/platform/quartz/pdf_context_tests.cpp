// PDF contexts: pages and their boxes, drawing in Quartz's user space, document information,
// and documents with no page; each document read back with qpdf and rendered with poppler.
#include <CoreGraphics/CoreGraphics.h>
#include <gtest/gtest.h>
#include <poppler.h>

#include "pdf_reading.h"
#include "pdf_test_support.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

using namespace pdf_test;

namespace {

// The document box in most tests here: 200 wide and 100 high with its origin at zero, so user y
// maps to rendered row 100 - y.
const CGRect kMedia = {{0, 0}, {200, 100}};

TEST(PDFContext, EachPageHasTheBoxItBeganWithOrTheMediaBox) {
  const CGRect tall = {{0, 0}, {300, 400}};
  const CGRect no_width = {{0, 0}, {0, 50}};
  const CGRect no_height = {{20, 20}, {50, 0}};
  const CGRect negative = {{100, 100}, {-50, -60}};
  const CGRect offset = {{30, 40}, {70, 80}};
  std::string pdf = write_pdf(&kMedia, nullptr, [&](CGContextRef c) {
    // The cast gives the first entry the same type as the others; a bare nullptr would keep the
    // braced list from having one element type.
    for (const CGRect* box :
         {(const CGRect*)nullptr, &tall, &no_width, &no_height, &negative, &offset}) {
      CGContextBeginPage(c, box);
      CGContextEndPage(c);
    }
  });
  std::optional<ReadBack> read = read_back(pdf);
  ASSERT_TRUE(read);
  // A Box holds left, bottom, right and top, not a size. The offset box {30, 40} with size {70,
  // 80} reads back as 30, 40, 100, 120. Negative sizes are normalised: 100 - 50 = 50 and 100 - 60
  // = 40 become the lower corner. A box with no width or no height counts as none, so the media
  // box is used.
  EXPECT_EQ(read->media_boxes, (std::vector<Box>{{0, 0, 200, 100},
                                                 {0, 0, 300, 400},
                                                 {0, 0, 200, 100},
                                                 {0, 0, 200, 100},
                                                 {50, 40, 100, 100},
                                                 {30, 40, 100, 120}}));
  EXPECT_FALSE(read->protection);
}

// A box gives the page's place as well as its size: user space on the page is the document's
// default user space, so a fill of the box's corner lands in the page's corner, however the
// document goes out (as cairo writes it, or held and finished: protected) and wherever the box
// comes from (the media box, a page's own box, a page dictionary).
TEST(PDFContext, APageBoxKeepsItsPlaceAndDrawingLandsWhereAsked) {
  // One document of one or two pages. A null page rectangle means there is no second page;
  // from_dictionary chooses how the second page receives its box.
  struct Case {
    const char* name;
    CGRect media;
    CGRect page;  // for the second page; the first has the media box
    bool from_dictionary;
    bool protected_;
  };
  const Case cases[] = {
      {"an offset media box", {{50, 50}, {200, 100}}, CGRectNull, false, false},
      {"an offset page box after one at the origin",
       {{0, 0}, {200, 100}},
       {{50, 50}, {120, 80}},
       false,
       false},
      {"an offset box in a page dictionary",
       {{0, 0}, {200, 100}},
       {{50, 50}, {120, 80}},
       true,
       false},
      {"a box at a negative place", {{-30, -20}, {200, 100}}, {{-70, 10}, {120, 80}}, false, false},
      {"a protected document", {{50, 50}, {200, 100}}, {{10, 60}, {120, 80}}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An owner password in the dictionary is what makes the document protected. It is built for
    // every case but passed only when protected_ is set.
    CF owner = string("owner");
    CF info = dictionary({{kCGPDFContextOwnerPassword, owner.get()}});
    // The box expected for each page in order, used both to draw the pages and to check them
    // afterwards.
    std::vector<CGRect> boxes = {c.media};
    if (!CGRectIsNull(c.page)) boxes.push_back(c.page);
    std::string pdf =
        write_pdf(&c.media, c.protected_ ? info.get() : nullptr, [&](CGContextRef context) {
          for (size_t i = 0; i < boxes.size(); ++i) {
            const CGRect& box = boxes[i];
            // Under the media box key, a page dictionary holds the raw bytes of a CGRect wrapped
            // in a CFData, not numbers or an array.
            CF data(CFDataCreate(nullptr, (const UInt8*)&box, sizeof box));
            CF page_info = dictionary({{kCGPDFContextMediaBox, data.get()}});
            // The first page passes null so that it takes the media box. A later page passes its
            // own box, directly or through the dictionary.
            if (i == 0 || !c.from_dictionary)
              CGContextBeginPage(context, i == 0 ? nullptr : &box);
            else
              CGPDFContextBeginPage(context, page_info.as<CFDictionaryRef>());
            // The fill starts at the box's own origin. If the page lost its place and began at
            // zero, the red square would land away from the page's corner, or off the page.
            fill(context, CGRectMake(box.origin.x, box.origin.y, 10, 10), 1, 0, 0);
            CGContextEndPage(context);
          }
        });
    std::optional<ReadBack> read = read_back(pdf);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->media_boxes.size(), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      const CGRect& box = boxes[i];
      double x = box.origin.x, y = box.origin.y;
      EXPECT_EQ(read->media_boxes[i], (Box{x, y, x + box.size.width, y + box.size.height}))
          << "page " << i + 1;
      // Pages are counted from 1 here, hence the added one.
      Rendering page(pdf, int(i) + 1);
      ASSERT_TRUE(page.ok());
      // Rows count down from the top, so the bottom left corner is near row h. For a height of 80,
      // row 75 at column 5 lies inside the 10 by 10 square and is red, while row 65 at column 15
      // lies just beyond it and is white.
      int h = int(box.size.height);
      EXPECT_EQ(page.pixel(5, h - 5), kRed) << "page " << i + 1 << ": the box's corner";
      EXPECT_EQ(page.pixel(15, h - 15), kWhite) << "page " << i + 1;
    }
  }
}

TEST(PDFContext, TheAuxiliaryDictionarysMediaBoxServesWhenTheArgumentIsNull) {
  CGRect asked = CGRectMake(10, 20, 300, 150);
  CF data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(&asked), sizeof asked));
  // The size is halved after sizeof is taken, so this data holds half of a rectangle's bytes and
  // cannot be read as one.
  CF half(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(&asked), sizeof asked / 2));
  struct Case {
    const char* name;
    const CGRect* argument;
    CFTypeRef value;  // under kCGPDFContextMediaBox
    Box expected;
  };
  // A usable argument wins over the dictionary. Without one, the dictionary's rectangle serves: 10
  // + 300 = 310 and 20 + 150 = 170. A value of the wrong length or type is passed over, and the
  // page gets the default 612 by 792.
  const Case cases[] = {
      {"no argument", nullptr, data.get(), {10, 20, 310, 170}},
      {"an argument", &kMedia, data.get(), {0, 0, 200, 100}},
      {"not one rectangle's bytes", nullptr, half.get(), {0, 0, 612, 792}},
      {"not data", nullptr, kCFBooleanTrue, {0, 0, 612, 792}},
  };
  for (const Case& c : cases) {
    CF info = dictionary({{kCGPDFContextMediaBox, c.value}});
    std::string pdf = write_pdf(c.argument, info.get(), [](CGContextRef context) {
      CGContextBeginPage(context, nullptr);
      CGContextEndPage(context);
    });
    std::optional<ReadBack> read = read_back(pdf);
    ASSERT_TRUE(read) << c.name;
    EXPECT_EQ(read->media_boxes, std::vector<Box>{c.expected}) << c.name;
  }
}

TEST(PDFContext, NoMediaBoxOrAnEmptyOneIsUSLetter) {
  const CGRect zero = {{0, 0}, {0, 0}};
  // One zero dimension is enough to make the box empty.
  const CGRect flat = {{0, 0}, {100, 0}};
  for (const CGRect* media : {(const CGRect*)nullptr, &zero, &flat}) {
    std::string pdf = write_pdf(media, nullptr, [](CGContextRef c) {
      CGContextBeginPage(c, nullptr);
      CGContextEndPage(c);
      // An empty page box falls back to the document's media box, which has itself fallen back to
      // 612 by 792, so both pages come out alike.
      CGContextBeginPage(c, &CGRectZero);
      CGContextEndPage(c);
    });
    std::optional<ReadBack> read = read_back(pdf);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->media_boxes, (std::vector<Box>{{0, 0, 612, 792}, {0, 0, 612, 792}}));
  }
}

TEST(PDFContext, ADocumentWithNoPageIsAValidDocumentWithItsInformation) {
  CF title = string("Nothing yet");
  CF info = dictionary({{kCGPDFContextTitle, title.get()}});
  std::string pdf = write_pdf(&kMedia, info.get(), [](CGContextRef c) {
    // With no page open the fill is ignored; it must not start a page of its own, as the empty
    // list of boxes confirms.
    CGContextFillRect(c, CGRectMake(0, 0, 10, 10));  // outside any page
  });
  std::optional<ReadBack> read = read_back(pdf);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->media_boxes.empty());
  EXPECT_EQ(read->info["/Title"], "Nothing yet");
}

TEST(PDFContext, DrawingLandsInQuartzUserSpaceWithTheOriginAtTheBottomLeft) {
  std::string pdf = write_pdf(&kMedia, nullptr, [](CGContextRef c) {
    CGContextBeginPage(c, nullptr);
    fill(c, CGRectMake(10, 10, 20, 20), 1, 0, 0);
    // Moving the origin after the first fill leaves the red square in place. The blue one covers
    // user x from 100 to 140 and y from 50 to 80.
    CGContextTranslateCTM(c, 100, 50);
    fill(c, CGRectMake(0, 0, 40, 30), 0, 0, 1);
    CGContextEndPage(c);
  });
  Rendering page(pdf, 1);
  ASSERT_TRUE(page.ok());
  ASSERT_EQ(page.width(), 200);
  ASSERT_EQ(page.height(), 100);
  // Rendered rows count down from the top: user y = 15 is row 100 - 15.
  EXPECT_EQ(page.pixel(15, 85), kRed);
  EXPECT_EQ(page.pixel(15, 15), kWhite);
  // Columns 9 and 31 lie just outside the red square, which spans 10 to 30, so an error of a few
  // units in place or width shows up.
  EXPECT_EQ(page.pixel(9, 85), kWhite);
  EXPECT_EQ(page.pixel(31, 85), kWhite);
  EXPECT_EQ(page.pixel(120, 35), kBlue);   // user (120, 65)
  EXPECT_EQ(page.pixel(120, 55), kWhite);  // user (120, 45): below the blue square
}

TEST(PDFContext, EveryPageStartsWithAFreshGraphicsStateAndNothingIsDrawnBetweenPages) {
  std::string pdf = write_pdf(&kMedia, nullptr, [](CGContextRef c) {
    fill(c, CGRectMake(0, 0, 200, 100), 0, 0, 1);  // before the first page
    CGContextBeginPage(c, nullptr);
    // The first page is left with a red fill colour, a shifted origin, a save with no matching
    // restore and a one-unit clip. Ending the page must discard all of it.
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextTranslateCTM(c, 100, 0);
    CGContextSaveGState(c);
    CGContextClipToRect(c, CGRectMake(0, 0, 1, 1));
    CGContextEndPage(c);
    fill(c, CGRectMake(0, 0, 200, 100), 0, 0, 1);  // between pages
    CGContextBeginPage(c, nullptr);
    CGContextFillRect(c, CGRectMake(10, 10, 20, 20));  // default colour, CTM and clip
    CGContextEndPage(c);
    fill(c, CGRectMake(0, 0, 200, 100), 0, 0, 1);  // after the last page
  });
  std::optional<ReadBack> read = read_back(pdf);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->media_boxes.size(), 2u);
  Rendering first(pdf, 1), second(pdf, 2);
  // The blue fills made outside pages cover the whole area, so sampling every ninth pixel is
  // enough to find one that leaked onto the first page.
  for (int y = 0; y < 100; y += 9) {
    for (int x = 0; x < 200; x += 9) EXPECT_EQ(first.pixel(x, y), kWhite) << x << "," << y;
  }
  // Black at (15, 85) shows that the colour, origin and clip are all back at their defaults. Had
  // the shift by 100 survived, the square would appear at (115, 85) instead.
  EXPECT_EQ(second.pixel(15, 85), kBlack);
  EXPECT_EQ(second.pixel(115, 85), kWhite);
  EXPECT_EQ(second.pixel(50, 50), kWhite);
}

TEST(PDFContext, TextStaysTextThatAReaderCanExtract) {
  std::string pdf = write_pdf(&kMedia, nullptr, [](CGContextRef c) {
    CGContextBeginPage(c, nullptr);
    CGContextSelectFont(c, "Helvetica", 14, kCGEncodingMacRoman);
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    // The byte 8E is é in Mac Roman, the encoding selected above, so the text is 12 bytes long,
    // one for each character.
    CGContextShowTextAtPoint(c, 10, 40, "Caf\x8E au lait", 12);
    CGContextEndPage(c);
  });
  GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
  PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
  ASSERT_NE(document, nullptr);
  // Poppler counts pages from 0, so this is the first one.
  PopplerPage* page = poppler_document_get_page(document, 0);
  gchar* text = poppler_page_get_text(page);
  // Poppler returns UTF-8, where é takes the two bytes C3 A9. Getting it back shows that the file
  // maps its glyphs to characters and does not just draw shapes.
  EXPECT_STREQ(text, "Caf\xC3\xA9 au lait");
  g_free(text);
  g_object_unref(page);
  g_object_unref(document);
  g_bytes_unref(bytes);
}

TEST(PDFContext, BeginningAPageEndsTheOpenOne) {
  std::string pdf = write_pdf(&kMedia, nullptr, [](CGContextRef c) {
    CGContextBeginPage(c, nullptr);
    fill(c, CGRectMake(0, 0, 10, 10), 1, 0, 0);
    // This ends the first page and opens a second. The next call ends that one, so the document
    // has two pages and the red square stays on the first.
    CGContextBeginPage(c, nullptr);
    CGContextEndPage(c);
    CGContextEndPage(c);  // no page open: nothing happens
  });
  std::optional<ReadBack> read = read_back(pdf);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->media_boxes.size(), 2u);
  EXPECT_EQ(Rendering(pdf, 1).pixel(5, 95), kRed);
}

TEST(PDFContext, AnOpenPageIsEndedWhenTheDocumentCompletes) {
  std::string pdf = write_pdf(&kMedia, nullptr, [](CGContextRef c) {
    CGContextBeginPage(c, nullptr);
    // The page is deliberately left open: completing the document has to end it and keep this
    // fill.
    fill(c, CGRectMake(0, 0, 10, 10), 1, 0, 0);
  });
  ASSERT_TRUE(read_back(pdf));
  EXPECT_EQ(read_back(pdf)->media_boxes.size(), 1u);
  EXPECT_EQ(Rendering(pdf, 1).pixel(5, 95), kRed);
}

TEST(PDFContext, APageDictionaryGivesThePageItsBox) {
  CGRect box = CGRectMake(0, 0, 50, 70);
  CF box_data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(&box), sizeof box));
  CF page_info = dictionary({{kCGPDFContextMediaBox, box_data.get()}});
  std::string pdf = write_pdf(&kMedia, nullptr, [&](CGContextRef c) {
    CGPDFContextBeginPage(c, page_info.as<CFDictionaryRef>());
    CGPDFContextEndPage(c);
    // A null dictionary names no box, so this page takes the document's media box. The box given
    // to the previous page does not carry over.
    CGPDFContextBeginPage(c, nullptr);
    CGPDFContextEndPage(c);
  });
  std::optional<ReadBack> read = read_back(pdf);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->media_boxes, (std::vector<Box>{{0, 0, 50, 70}, {0, 0, 200, 100}}));
}

struct InfoCase {
  const char* name;
  CFStringRef key;  // NULL: the key named `plain_key`
  const char* plain_key;
  const char* field;
};

// Strings in the encodings host code hands over: UTF-8 and Mac Roman accents, and text a
// PDF string literal must escape.
TEST(PDFContext, DocumentInformationReadsBackAsGiven) {
  // In Mac Roman 8E is é, 8F is è and A5 is a bullet. The expected values below spell the same
  // characters in UTF-8.
  CF macroman(
      CFStringCreateWithCString(nullptr, "Caf\x8E cr\x8Fme \xA5", kCFStringEncodingMacRoman));
  // The literal is split before the e because e is also a hexadecimal digit: written together, it
  // would be read as part of the escape for 9F.
  CF utf8 = string(
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC");
  // Parentheses delimit a PDF string literal and a backslash escapes within it, so this text reads
  // back intact only if it is escaped on the way out.
  CF escaped = string("(a) \\ b");
  CF plain = string("Plain");
  CF keywords = string("one, two");
  // Keys spelled with the plain field names. The second case uses them in place of the constants
  // and expects the same fields to be filled.
  CF title_key = string("Title"), author_key = string("Author"), creator_key = string("Creator");
  // The entries borrow their keys and values from the objects above, which have to outlive the
  // loop. The expected texts are keyed by the field names found in the file.
  struct Case {
    std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {{{kCGPDFContextTitle, macroman.get()},
        {kCGPDFContextAuthor, utf8.get()},
        {kCGPDFContextCreator, escaped.get()},
        {kCGPDFContextSubject, plain.get()},
        {kCGPDFContextKeywords, keywords.get()}},
       {{"/Title", "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\xA2"},
        {"/Author",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC"},
        {"/Creator", "(a) \\ b"},
        {"/Subject", "Plain"},
        {"/Keywords", "one, two"}}},
      {{{title_key.get(), plain.get()},
        {author_key.get(), utf8.get()},
        {creator_key.get(), macroman.get()}},
       {{"/Title", "Plain"},
        {"/Author",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC"},
        {"/Creator", "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\xA2"}}},
  };
  for (const Case& test : cases) {
    // The standard callbacks make the dictionary retain its entries and compare keys by content.
    // It is created here without a wrapper, so it is released by hand at the end of each case.
    CFMutableDictionaryRef info = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (const auto& [key, value] : test.entries) CFDictionaryAddValue(info, key, value);
    // A document with no page must carry the same information as one with a page, so both are
    // written and read back.
    for (bool with_page : {true, false}) {
      std::string pdf = write_pdf(&kMedia, info, [&](CGContextRef c) {
        if (!with_page) return;
        CGContextBeginPage(c, nullptr);
        CGContextEndPage(c);
      });
      std::optional<ReadBack> read = read_back(pdf);
      ASSERT_TRUE(read);
      for (const auto& [field, text] : test.expected) {
        EXPECT_EQ(read->info[field], text) << field << (with_page ? "" : " (no page)");
      }
      // What a reader shows.
      GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
      PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
      ASSERT_NE(document, nullptr);
      gchar* title = poppler_document_get_title(document);
      EXPECT_STREQ(title, test.expected.at("/Title").c_str());
      g_free(title);
      g_object_unref(document);
      g_bytes_unref(bytes);
    }
    CFRelease(info);
  }
}

TEST(PDFContext, KeysItDoesNotKnowAndInformationThatIsNotTextAreIgnored) {
  CF unknown = string("kCGPDFContextSomethingElse");
  CF value = string("value");
  CF count = number(3);
  // The title here is a number. It must be left out, not turned into text, and neither entry may
  // stop the document from being written.
  CF info = dictionary({{unknown.get(), value.get()}, {kCGPDFContextTitle, count.get()}});
  std::string pdf = write_pdf(&kMedia, info.get(), [](CGContextRef c) {
    CGContextBeginPage(c, nullptr);
    CGContextEndPage(c);
  });
  std::optional<ReadBack> read = read_back(pdf);
  ASSERT_TRUE(read);
  // Looking up with count does not add the key; the subscript operator on a map would create an
  // empty entry.
  EXPECT_EQ(read->info.count("/Title"), 0u);
  EXPECT_EQ(read->media_boxes.size(), 1u);
}

TEST(PDFContext, NoConsumerGivesNull) {
  EXPECT_EQ(CGPDFContextCreate(nullptr, &kMedia, nullptr), nullptr);
  EXPECT_EQ(CGPDFContextCreateWithURL(nullptr, &kMedia, nullptr), nullptr);
}

TEST(PDFContext, TheConsumerIsHeldUntilTheDocumentIsComplete) {
  CF data(CFDataCreateMutable(nullptr, 0));
  CGDataConsumerRef consumer = CGDataConsumerCreateWithCFData(data.as<CFMutableDataRef>());
  CGContextRef c = CGPDFContextCreate(consumer, &kMedia, nullptr);
  ASSERT_NE(c, nullptr);
  // The context now holds the last reference. The live count of 1 below shows that it retained the
  // consumer, and the drop to 0 after its release shows that it lets go again.
  CGDataConsumerRelease(consumer);
  CGContextBeginPage(c, nullptr);
  CGContextEndPage(c);
  EXPECT_EQ(qvr::support::live_count("CGDataConsumer"), 1);
  CGContextRelease(c);
  EXPECT_EQ(qvr::support::live_count("CGDataConsumer"), 0);
  EXPECT_EQ(qvr::support::live_count("CGContext"), 0);
  // The bytes are read after the context has gone, since releasing it is what completes the
  // document. The data object is still owned by the test.
  std::string pdf(reinterpret_cast<const char*>(CFDataGetBytePtr(data.as<CFDataRef>())),
                  CFDataGetLength(data.as<CFDataRef>()));
  EXPECT_TRUE(read_back(pdf));
}

TEST(PDFContext, ClosingCompletesTheDocumentAndLaterDrawingGoesNowhere) {
  CF data(CFDataCreateMutable(nullptr, 0));
  CGDataConsumerRef consumer = CGDataConsumerCreateWithCFData(data.as<CFMutableDataRef>());
  CGContextRef c = CGPDFContextCreate(consumer, &kMedia, nullptr);
  CGDataConsumerRelease(consumer);
  CGContextBeginPage(c, nullptr);
  CGContextEndPage(c);
  CGPDFContextClose(c);
  // The length and a copy of the bytes are taken while the context is still alive, which shows
  // that the close alone finished the document.
  CFIndex length = CFDataGetLength(data.as<CFDataRef>());
  std::string pdf(reinterpret_cast<const char*>(CFDataGetBytePtr(data.as<CFDataRef>())), length);
  EXPECT_EQ(read_back(pdf)->media_boxes.size(), 1u);
  // A new page, a fill, a second close and the final release must all leave the data at the length
  // recorded after the first close.
  CGContextBeginPage(c, nullptr);
  fill(c, CGRectMake(0, 0, 10, 10), 1, 0, 0);
  CGContextEndPage(c);
  CGPDFContextClose(c);
  CGContextRelease(c);
  EXPECT_EQ(CFDataGetLength(data.as<CFDataRef>()), length);
}

TEST(PDFContext, ACallbackConsumerThatFailsGetsAReleaseAndNothingBreaks) {
  struct Sink {
    size_t taken = 0;
    int releases = 0;
  } sink;
  // The sink accepts 100 bytes in total and then takes none. With 60 taken, a write of 70 is cut
  // to 40, and the short count returned tells Quartz that the write failed.
  CGDataConsumerCallbacks callbacks = {[](void* info, const void*, size_t count) -> size_t {
                                         auto* s = static_cast<Sink*>(info);
                                         size_t room =
                                             s->taken < 100 ? std::min(count, 100 - s->taken) : 0;
                                         s->taken += room;
                                         return room;
                                       },
                                       [](void* info) { ++static_cast<Sink*>(info)->releases; }};
  CGDataConsumerRef consumer = CGDataConsumerCreate(&sink, &callbacks);
  CGContextRef c = CGPDFContextCreate(consumer, &kMedia, nullptr);
  CGDataConsumerRelease(consumer);
  ASSERT_NE(c, nullptr);
  // Three pages with content produce more than the sink will take, so the failure happens while
  // the document is still being written.
  for (int i = 0; i < 3; ++i) {
    CGContextBeginPage(c, nullptr);
    fill(c, CGRectMake(0, 0, 10, 10), 1, 0, 0);
    CGContextEndPage(c);
  }
  CGContextRelease(c);
  // Exactly 100 means the sink was filled to its limit, and the single release means the failure
  // neither skipped the callback nor repeated it.
  EXPECT_EQ(sink.taken, 100u);
  EXPECT_EQ(sink.releases, 1);
}

TEST(PDFContext, JournalShowsTheDictionaryKeyByKey) {
  CF data(CFDataCreateMutable(nullptr, 0));
  CGDataConsumerRef consumer = CGDataConsumerCreateWithCFData(data.as<CFMutableDataRef>());
  CF title = string("Report");
  CF length = number(128);
  CF info = dictionary({{CFSTR("Title"), title.get()},
                        {kCGPDFContextEncryptionKeyLength, length.get()},
                        {kCGPDFContextAllowsPrinting, kCFBooleanFalse}});
  // Logging starts after the consumer and the dictionary exist, so the expected lines begin with
  // the context calls.
  qvr::support::journal_clear();
  qvr::support::journal_enable(true);
  CGContextRef c = CGPDFContextCreate(consumer, &kMedia, info.as<CFDictionaryRef>());
  // A null media box and dictionary are logged as NULL, as they were passed, although the document
  // falls back to a default page size.
  CGContextRef none = CGPDFContextCreate(consumer, nullptr, nullptr);
  qvr::support::journal_enable(false);
  // Lines already recorded stay readable after the journal is switched off. The prefix keeps just
  // the context calls.
  EXPECT_EQ(qvr::support::journal_lines_starting("CGPDFContext"),
            (std::vector<std::string>{
                "CGPDFContextCreate(consumer1, {0, 0, 200, 100}, {\"Title\": \"Report\", "
                "\"kCGPDFContextEncryptionKeyLength\": 128, \"kCGPDFContextAllowsPrinting\": "
                "kCFBooleanFalse}) -> ctx1",
                "CGPDFContextCreate(consumer1, NULL, NULL) -> ctx2",
            }));
  CGContextRelease(c);
  CGContextRelease(none);
  CGDataConsumerRelease(consumer);
}

TEST(PDFContext, FaultsMakeCreationFail) {
  TemporaryFolder dir;
  CF url = url_of(dir.file("out.pdf"));
  {
    // The inner block ends this fault before the folder is inspected and before the next one is
    // set up.
    qvr::support::ScopedFault fault("CGPDFContextCreateWithURL");
    EXPECT_EQ(CGPDFContextCreateWithURL(url.as<CFURLRef>(), &kMedia, nullptr), nullptr);
  }
  // A failed creation must not leave an empty or partial file behind at the URL.
  EXPECT_TRUE(directory_entries(dir.path()).empty());
  qvr::support::ScopedFault fault("CGPDFContextCreate");
  // When the context cannot be made, write_pdf yields an empty string, so the drawing body has no
  // document to work on.
  EXPECT_EQ(write_pdf(&kMedia, nullptr, [](CGContextRef) {}), "");
}

}  // namespace
