// DrawCGPDFDocument: a page of a document that the sibling plug-in read drawn into a page of a
// new document, scaled into its rectangle; nothing drawn without a document or a context.
#include <gmock/gmock.h>

#include "pdf_document_test.h"

namespace pdf_plugin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr uint32_t kRedPixel = 0xffff0000, kWhitePixel = 0xffffffff;

class DrawPDFDocument : public PDFDocumentTest {
 protected:
  // A 100 x 100 document: its first page red in the left half, its second page empty.
  ObjectRef source_document() {
    {
      ObjectRef context =
          new_document(declaration::kFile,
                       {item("source.pdf"), rect(0, 0, 100, 100), Value(), Value(), Value()});
      red_page(context, nullptr, rect(0, 0, 50, 100));
      runtime.call_method(context, "BeginPage", {Value()});
      runtime.call_method(context, "EndPage");
    }
    return call(declared_global(
                    "CGPDFDocumentCreateWithURLQVR(f as folderitem) as CGPDFDocumentQVR"),
                {item("source.pdf")})
        .as_object();
  }
  // A document written to a new data consumer, with no rectangle or information.
  ObjectRef consumer_document() {
    return new_document(
        declaration::kConsumer,
        {call(declared_global("CGDataConsumerCreateWithDataQVR as CGDataConsumerQVR"), {})
             .as_object(),
         Value(), Value(), Value(), Value()});
  }
  const Method& draw() const {
    return declared_method("CGContextQVR", declaration::kDrawPDFDocument);
  }
};

TEST_F(DrawPDFDocument, DrawsThePageScaledIntoTheRectangleOfAPage) {
  ObjectRef source = source_document();
  ASSERT_TRUE(source);
  EXPECT_EQ(runtime.get_property(source, "PageCount").as_integer(), 2);
  {
    ObjectRef context =
        new_document(declaration::kFile,
                     {item("embedding.pdf"), rect(0, 0, 400, 200), Value(), Value(), Value()});
    runtime.call_method(context, "BeginPage", {Value()});
    // Twice as wide, half as high: the red half covers (100, 50) to (200, 100).
    call(draw(), {source, rect(100, 50, 200, 50), integer(1)}, context);
    call(draw(), {source, rect(0, 0, 100, 100), integer(3)}, context);  // no page 3
    runtime.call_method(context, "EndPage");
  }
  pdf_test::Rendering page(pdf_test::file_contents(path("embedding.pdf")), 1);
  ASSERT_TRUE(page.ok());
  // poppler counts rows from the top of the 200-point page.
  EXPECT_EQ(page.pixel(150, 125), kRedPixel);
  EXPECT_EQ(page.pixel(250, 125), kWhitePixel);  // the page's white right half
  EXPECT_EQ(page.pixel(150, 75), kWhitePixel);   // above the rectangle
  EXPECT_EQ(page.pixel(50, 175), kWhitePixel);   // where page 3 would have gone
}

TEST_F(DrawPDFDocument, PassesThePageNumberUnchanged) {
  ObjectRef source = source_document();
  ASSERT_TRUE(source);
  ObjectRef context = consumer_document();
  ASSERT_TRUE(context);
  journal_on();
  call(draw(), {source, rect(1, 2, 3, 4), integer(-7)}, context);
  call(draw(), {source, Value(), integer(2)}, context);
  EXPECT_THAT(journal_off("CGContextDrawPDFDocument"),
              ElementsAre("CGContextDrawPDFDocument(ctx1, {1, 2, 3, 4}, pdf1, -7)",
                          "CGContextDrawPDFDocument(ctx1, {0, 0, 0, 0}, pdf1, 2)"));
}

TEST_F(DrawPDFDocument, NoDocumentOrNoContextDrawsNothing) {
  ObjectRef source = source_document();
  ASSERT_TRUE(source);
  ObjectRef context = consumer_document();
  ASSERT_TRUE(context);
  ObjectRef no_context = runtime.new_instance("CGContextQVR");
  ObjectRef no_document = runtime.new_instance("CGPDFDocumentQVR");
  journal_on();
  call(draw(), {Value(), rect(0, 0, 10, 10), integer(1)}, context);
  call(draw(), {no_document, rect(0, 0, 10, 10), integer(1)}, context);
  call(draw(), {source, rect(0, 0, 10, 10), integer(1)}, no_context);
  EXPECT_THAT(journal_off("CGContextDrawPDFDocument"), IsEmpty());
}

}  // namespace
}  // namespace pdf_plugin
