// PDF contexts: a context whose target is a PDF document's pages.
#include <CoreGraphics/CGPDFContext.h>

#include <CoreFoundation/CFData.h>

#include "qvr/quartz/data_consumer.h"
#include "qvr/quartz/entry.h"
#include "qvr/quartz/pdf_settings.h"
#include "qvr/quartz/pdf_writer.h"

using namespace qvr::quartz;

namespace {

// Quartz device space on a page is the document's default user space, y up, in which the page
// box lies where it was asked; cairo's page has its origin at the box's top left, y down.
cairo_matrix_t page_to_cairo(CGRect box) {
  cairo_matrix_t flip;
  cairo_matrix_init(&flip, 1, 0, 0, -1, -double(box.origin.x),
                    double(box.origin.y) + box.size.height);
  return flip;
}

class PdfTarget final : public Target {
 public:
  explicit PdfTarget(std::unique_ptr<PdfWriter> writer) : writer_(std::move(writer)) {}

  cairo_surface_t* surface() override { return writer_->surface(); }

  // Each page starts with the graphics state afresh, in the page's own device space.
  void begin_page(Context& context, const CGRect* media_box) override {
    if (!writer_->begin_page(media_box)) return;
    CGRect page = writer_->page_box();
    context.reset(page, page_to_cairo(page));
  }

  void end_page(Context& context) override {
    if (!writer_->in_page()) return;
    writer_->end_page();
    shut(context);
  }

  void close(Context& context) {
    writer_->close();
    shut(context);
  }

  // Outside a page nothing is drawn: the clip holds no area until the next page begins.
  void shut(Context& context) {
    CGRect media = writer_->media_box();
    context.reset(media, page_to_cairo(media));
    cairo_t* cr = context.cairo();
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
  }

 private:
  std::unique_ptr<PdfWriter> writer_;
};

PdfTarget* pdf_target_of(Context* context) {
  return context ? dynamic_cast<PdfTarget*>(&context->target()) : nullptr;
}

// A PDF context writing to the consumer; NULL when the settings cannot be honoured or cairo
// fails. The consumer keeps its reference: the context takes one of its own.
CGContextRef create_pdf_context(DataConsumer& consumer, const CGRect* media_box,
                                PdfSettings settings) {
  std::optional<CGRect> asked = settings.media_box;
  if (!media_box && asked) media_box = &*asked;
  std::unique_ptr<PdfWriter> writer = PdfWriter::create(consumer, media_box, std::move(settings));
  if (!writer) return nullptr;
  CGRect media = writer->media_box();
  auto target = std::make_unique<PdfTarget>(std::move(writer));
  PdfTarget* pdf = target.get();
  auto* context = new Context(std::move(target), media, page_to_cairo(media));
  pdf->shut(*context);
  return ref_of_context(context);
}

CGContextRef made(Entry& call, CGContextRef context) {
  call.result(context);
  return context;
}

}  // namespace

CGContextRef CGPDFContextCreate(CGDataConsumerRef consumer, const CGRect* mediaBox,
                                CFDictionaryRef auxiliaryInfo) {
  Entry call("CGPDFContextCreate", consumer, lazy([&] { return format_optional_rect(mediaBox); }),
             lazy([&] { return journal_auxiliary_info(auxiliaryInfo); }));
  guarded([&] { journal_redact_passwords(auxiliaryInfo); });
  DataConsumer* output = data_consumer_of(consumer);
  if (!output || call.faulted()) return made(call, nullptr);
  return made(call, guarded([&]() -> CGContextRef {
                std::optional<PdfSettings> settings = read_pdf_settings(auxiliaryInfo);
                if (!settings) return nullptr;
                return create_pdf_context(*output, mediaBox, std::move(*settings));
              }));
}

CGContextRef CGPDFContextCreateWithURL(CFURLRef url, const CGRect* mediaBox,
                                       CFDictionaryRef auxiliaryInfo) {
  Entry call("CGPDFContextCreateWithURL", url, lazy([&] { return format_optional_rect(mediaBox); }),
             lazy([&] { return journal_auxiliary_info(auxiliaryInfo); }));
  guarded([&] { journal_redact_passwords(auxiliaryInfo); });
  if (!url || call.faulted()) return made(call, nullptr);
  return made(call, guarded([&]() -> CGContextRef {
                // What the dictionary asks for is settled before the file system is touched.
                std::optional<PdfSettings> settings = read_pdf_settings(auxiliaryInfo);
                if (!settings) return nullptr;
                std::unique_ptr<ByteSink> file = make_file_sink(url);
                if (!file) return nullptr;
                qvr::cf::Owned<CGDataConsumerRef> consumer(
                    ref_of<CGDataConsumerRef>(new DataConsumer(std::move(file))));
                DataConsumer* output = data_consumer_of(consumer.get());
                // A document that is not going to be written leaves no file behind.
                CGContextRef context = nullptr;
                try {
                  context = create_pdf_context(*output, mediaBox, std::move(*settings));
                } catch (...) {
                  output->abandon();
                  throw;
                }
                if (!context) output->abandon();
                return context;
              }));
}

void CGPDFContextBeginPage(CGContextRef c, CFDictionaryRef pageInfo) {
  Entry call("CGPDFContextBeginPage", c, lazy([&] { return journal_auxiliary_info(pageInfo); }));
  Context* context = context_of(c);
  PdfTarget* pdf = pdf_target_of(context);
  if (!pdf) return;
  guarded([&] {
    std::optional<CGRect> box = read_media_box(pageInfo);
    pdf->begin_page(*context, box ? &*box : nullptr);
  });
}

void CGPDFContextEndPage(CGContextRef c) {
  Entry call("CGPDFContextEndPage", c);
  Context* context = context_of(c);
  if (PdfTarget* pdf = pdf_target_of(context)) guarded([&] { pdf->end_page(*context); });
}

void CGPDFContextClose(CGContextRef c) {
  Entry call("CGPDFContextClose", c);
  Context* context = context_of(c);
  if (PdfTarget* pdf = pdf_target_of(context)) guarded([&] { pdf->close(*context); });
}
