// Writing a PDF document with cairo's PDF surface.
#include "qvr/quartz/pdf_writer.h"

#include <cairo-pdf.h>

#include <cmath>

#include "qvr/quartz/pdf_encryption.h"

namespace qvr::quartz {

std::optional<CGSize> page_size_of(const CGRect* box) {
  if (!box) return std::nullopt;
  double width = std::fabs(double(box->size.width)), height = std::fabs(double(box->size.height));
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) {
    return std::nullopt;
  }
  return CGSize{CGFloat(width), CGFloat(height)};
}

std::unique_ptr<PdfWriter> PdfWriter::create(DataConsumer& consumer, const CGRect* media_box,
                                             PdfSettings settings) {
  CGSize media_size = page_size_of(media_box).value_or(kLetterPage.size);
  std::unique_ptr<PdfWriter> writer(new PdfWriter(consumer, media_size, std::move(settings)));
  if (cairo_surface_status(writer->surface_) != CAIRO_STATUS_SUCCESS) return nullptr;
  return writer;
}

PdfWriter::PdfWriter(DataConsumer& consumer, CGSize media_size, PdfSettings settings)
    : consumer_(cf::Owned<CGDataConsumerRef>::retain(ref_of<CGDataConsumerRef>(&consumer))),
      settings_(std::move(settings)),
      media_size_(media_size),
      page_size_(media_size) {
  surface_ = cairo_pdf_surface_create_for_stream(&PdfWriter::write_bytes, this, media_size.width,
                                                 media_size.height);
  const std::pair<cairo_pdf_metadata_t, const std::optional<std::string>*> fields[] = {
      {CAIRO_PDF_METADATA_TITLE, &settings_.info.title},
      {CAIRO_PDF_METADATA_AUTHOR, &settings_.info.author},
      {CAIRO_PDF_METADATA_SUBJECT, &settings_.info.subject},
      {CAIRO_PDF_METADATA_KEYWORDS, &settings_.info.keywords},
      {CAIRO_PDF_METADATA_CREATOR, &settings_.info.creator},
  };
  for (const auto& [field, value] : fields) {
    if (*value) cairo_pdf_surface_set_metadata(surface_, field, (*value)->c_str());
  }
}

PdfWriter::~PdfWriter() {
  close();
  cairo_surface_destroy(surface_);
}

cairo_status_t PdfWriter::write_bytes(void* closure, const unsigned char* data, unsigned length) {
  auto* writer = static_cast<PdfWriter*>(closure);
  if (writer->write_failed_) return CAIRO_STATUS_WRITE_ERROR;
  if (!writer->streaming_) {
    writer->held_.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  }
  auto* consumer = data_consumer_of(writer->consumer_.get());
  if (!consumer->write(data, length)) writer->write_failed_ = true;
  return writer->write_failed_ ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

bool PdfWriter::begin_page(const CGRect* box) {
  if (closed_) return false;
  if (in_page_) end_page();
  // From the first page on, an unprotected document can go out as cairo writes it.
  if (!streaming_ && !settings_.security) {
    streaming_ = true;
    if (!data_consumer_of(consumer_.get())->write(held_.data(), held_.size())) {
      write_failed_ = true;
    }
    held_.clear();
  }
  page_size_ = page_size_of(box).value_or(media_size_);
  cairo_pdf_surface_set_size(surface_, page_size_.width, page_size_.height);
  in_page_ = true;
  ++page_count_;
  return true;
}

void PdfWriter::end_page() {
  if (!in_page_) return;
  cairo_surface_show_page(surface_);
  in_page_ = false;
}

bool PdfWriter::close() {
  if (closed_) return close_result_;
  end_page();
  closed_ = true;
  close_result_ = complete();
  auto* consumer = data_consumer_of(consumer_.get());
  if (!close_result_) consumer->abandon();
  consumer_ = cf::Owned<CGDataConsumerRef>();
  return close_result_;
}

bool PdfWriter::complete() {
  cairo_surface_finish(surface_);
  bool written = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && !write_failed_;
  auto* consumer = data_consumer_of(consumer_.get());
  if (page_count_ == 0) {
    // cairo wrote a document with one blank page; the document asked for has none.
    wipe(held_);
    if (!written) return false;
    std::optional<std::string> document = pageless_pdf(settings_.info, settings_.security);
    settings_.security.reset();
    return document && consumer->write(document->data(), document->size());
  }
  if (!written) return false;
  if (streaming_) return true;
  if (!settings_.security) return consumer->write(held_.data(), held_.size());
  std::optional<std::string> document = encrypt_pdf(held_, *settings_.security);
  settings_.security.reset();  // the passwords are no longer needed
  wipe(held_);
  return document && consumer->write(document->data(), document->size());
}

}  // namespace qvr::quartz
