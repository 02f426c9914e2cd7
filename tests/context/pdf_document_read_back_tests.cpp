// Documents made through the plug-in, read back with qpdf and rendered with poppler: pages and
// their boxes, the document information in each host string encoding, drawing in Quartz's user
// space, and the document completed by the CGContextQVR destructor.
#include <gmock/gmock.h>

#include "pdf_document_test.h"

namespace pdf_plugin {
namespace {

using pdf_test::Box;
using pdf_test::Rendering;
using qvr::runtime::kEncodingMacRoman;
using qvr::runtime::kEncodingUTF16;
using qvr::runtime::make_string;

constexpr uint32_t kRedPixel = 0xffff0000, kWhitePixel = 0xffffffff;

using DocumentReadBack = PDFDocumentTest;

TEST_F(DocumentReadBack, FileDocumentHoldsItsPagesInformationAndDrawing) {
  // "Café" in Mac Roman, "Zoë Ångström" in UTF-8 and "Ünïcode" in UTF-16.
  std::u16string creator = u"\u00DCn\u00EFcode";
  Value title(make_string("Caf\x8E", kEncodingMacRoman));
  Value author = text("Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m");
  Value utf16(make_string(
      std::string_view(reinterpret_cast<const char*>(creator.data()), creator.size() * 2),
      kEncodingUTF16));
  {
    ObjectRef context = new_document(
        declaration::kFile, {item("report.pdf"), rect(0, 0, 200, 100), title, author, utf16});
    ASSERT_TRUE(context);
    red_page(context, nullptr, rect(10, 10, 50, 30));
    red_page(context, rect(0, 0, 300, 400), rect(100, 300, 40, 40));
    EXPECT_FALSE(pdf_test::file_exists(path("report.pdf")))
        << "the document is complete only when its context goes";
  }
  std::optional<pdf_test::ReadBack> read = this->read("report.pdf");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->media_boxes, (std::vector<Box>{{0, 0, 200, 100}, {0, 0, 300, 400}}));
  EXPECT_EQ(read->info["/Title"], "Caf\xC3\xA9");
  EXPECT_EQ(read->info["/Author"], "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m");
  EXPECT_EQ(read->info["/Creator"],
            "\xC3\x9Cn\xC3\xAF"
            "code");
  EXPECT_EQ(read->info.count("/Subject"), 0u);
  EXPECT_FALSE(read->protection);

  // Quartz's user space: the origin at the bottom left of the page; poppler counts from the top.
  std::string document = pdf_test::file_contents(path("report.pdf"));
  Rendering first(document, 1);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.pixel(35, 75), kRedPixel);    // inside (10, 10, 50, 30)
  EXPECT_EQ(first.pixel(35, 25), kWhitePixel);  // above it
  EXPECT_EQ(first.pixel(120, 75), kWhitePixel);
  Rendering second(document, 2);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.width(), 300);
  EXPECT_EQ(second.pixel(120, 80), kRedPixel);  // inside (100, 300, 40, 40)
  EXPECT_EQ(second.pixel(120, 300), kWhitePixel);
}

TEST_F(DocumentReadBack, NilMediaBoxGivesUSLetterPages) {
  {
    ObjectRef context = new_document(declaration::kItemFile, {Value(), text("T"), Value(), Value()},
                                     item("letter.pdf"));
    ASSERT_TRUE(context);
    red_page(context, nullptr, rect(0, 0, 10, 10));
    red_page(context, rect(0, 0, 100, 50), rect(0, 0, 10, 10));
  }
  std::optional<pdf_test::ReadBack> read = this->read("letter.pdf");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->media_boxes, (std::vector<Box>{{0, 0, 612, 792}, {0, 0, 100, 50}}));
}

TEST_F(DocumentReadBack, ConsumerDocumentArrivesInTheConsumer) {
  ObjectRef consumer =
      call(declared_global("CGDataConsumerCreateWithDataQVR as CGDataConsumerQVR"), {}).as_object();
  ASSERT_TRUE(consumer);
  EXPECT_EQ(runtime.get_property(consumer, "Data").string_bytes(), "");
  {
    ObjectRef context = new_document(
        declaration::kConsumer, {consumer, rect(0, 0, 120, 80), text("Memo"), Value(), Value()});
    ASSERT_TRUE(context);
    red_page(context, nullptr, rect(0, 0, 60, 40));
  }
  std::string document(runtime.get_property(consumer, "Data").string_bytes());
  std::optional<pdf_test::ReadBack> read = pdf_test::read_back(document);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->media_boxes, (std::vector<Box>{{0, 0, 120, 80}}));
  EXPECT_EQ(read->info["/Title"], "Memo");
  EXPECT_EQ(read->info.count("/Author"), 0u);
  Rendering page(document, 1);
  EXPECT_EQ(page.pixel(30, 60), kRedPixel);  // the bottom left quarter
  EXPECT_EQ(page.pixel(90, 20), kWhitePixel);
}

}  // namespace
}  // namespace pdf_plugin
