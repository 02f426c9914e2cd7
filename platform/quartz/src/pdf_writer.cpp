// Writing a PDF document with cairo's PDF surface.
#include "qvr/quartz/pdf_writer.h"

#include <cairo-pdf.h>

#include <cmath>

#include "qvr/quartz/pdf_encryption.h"

namespace qvr::quartz {

// Writes a PDF through cairo, whose output arrives in write_bytes() as a byte stream. Until the
// first page those bytes are held in memory; begin_page() then lets an unprotected document flow
// straight to the consumer, while one with security settings stays held until close() has
// finish_pdf() turn it into the final bytes. Pages whose box lies off the origin are recorded, and
// an update appended at the end places them. A failed write is remembered in write_failed_ and
// surfaces in the result of close().
std::optional<CGRect> page_box_of(const CGRect* box) {
  if (!box) return std::nullopt;
  double x = box->origin.x, y = box->origin.y;
  double width = box->size.width, height = box->size.height;
  // A negative extent is folded back: x = 100 with width = -40 becomes x = 60 with width = 40.
  if (width < 0) x += width, width = -width;
  if (height < 0) y += height, height = -height;
  // Written as !(width > 0) so that NaN is rejected along with zero.
  if (!(width > 0) || !(height > 0) || !std::isfinite(x + width) || !std::isfinite(y + height)) {
    return std::nullopt;
  }
  return CGRect{{CGFloat(x), CGFloat(y)}, {CGFloat(width), CGFloat(height)}};
}

namespace {

bool at_origin(const CGRect& box) {
  return box.origin.x == 0 && box.origin.y == 0;
}

}  // namespace

std::unique_ptr<PdfWriter> PdfWriter::create(DataConsumer& consumer, const CGRect* media_box,
                                             PdfSettings settings) {
  CGRect media = page_box_of(media_box).value_or(kLetterPage);
  std::unique_ptr<PdfWriter> writer(new PdfWriter(consumer, media, std::move(settings)));
  if (cairo_surface_status(writer->surface_) != CAIRO_STATUS_SUCCESS) return nullptr;
  return writer;
}

PdfWriter::PdfWriter(DataConsumer& consumer, CGRect media_box, PdfSettings settings)
    : consumer_(cf::Owned<CGDataConsumerRef>::retain(ref_of<CGDataConsumerRef>(&consumer))),
      settings_(std::move(settings)),
      media_box_(media_box),
      page_box_(media_box) {
  surface_ = cairo_pdf_surface_create_for_stream(&PdfWriter::write_bytes, this,
                                                 media_box.size.width, media_box.size.height);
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
  // Must come first: finishing the surface calls write_bytes() on this object, so its members have
  // to be alive still.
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
  // From here on tail_ is always the end of what was sent, so it starts at sent_ - tail_.size():
  // with 1000 bytes sent and 300 kept, at offset 700.
  if (!writer->placed_.empty()) writer->tail_.append(reinterpret_cast<const char*>(data), length);
  writer->send(data, length);
  return writer->write_failed_ ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

void PdfWriter::send(const void* data, size_t length) {
  if (!data_consumer_of(consumer_.get())->write(data, length)) write_failed_ = true;
  sent_ += length;
}

bool PdfWriter::begin_page(const CGRect* box) {
  if (closed_) return false;
  if (in_page_) end_page();
  page_box_ = page_box_of(box).value_or(media_box_);
  // From the first page on, an unprotected document can go out as cairo writes it.
  if (!streaming_ && !settings_.security) {
    streaming_ = true;
    // The held bytes, cairo's file header among them, must precede anything it writes later. A
    // refused write doesn't fail begin_page(); close() reports it.
    send(held_.data(), held_.size());
    held_.clear();
  }
  // cairo takes a new size only before anything is drawn on the page, hence after the previous
  // page was ended.
  cairo_pdf_surface_set_size(surface_, page_box_.size.width, page_box_.size.height);
  in_page_ = true;
  ++page_count_;
  page_boxes_.push_back(page_box_);
  // From the first page that lies off the origin on, what goes out is kept too: its page
  // objects and cairo's trailer are what the update moving the pages is made from.
  if (streaming_ && !at_origin(page_box_)) placed_.push_back({page_count_, page_box_});
  return true;
}

void PdfWriter::end_page() {
  if (!in_page_) return;
  cairo_surface_show_page(surface_);
  in_page_ = false;
}

bool PdfWriter::close() {
  // Later calls, the destructor's included, repeat the first result and write nothing.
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
  // Finishing makes cairo write the rest, trailer included, so the status, held_ and tail_ are
  // complete only after this.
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
  if (streaming_) {
    if (placed_.empty()) return true;
    std::optional<std::string> update = page_placement_update(tail_, sent_, placed_);
    if (!update) return false;
    send(update->data(), update->size());
    return !write_failed_;
  }
  // Only a protected document gets here, since any other began streaming with its first page.
  std::optional<std::string> document = finish_pdf(held_, page_boxes_, settings_.security);
  settings_.security.reset();  // the passwords are no longer needed
  wipe(held_);
  return document && consumer->write(document->data(), document->size());
}

}  // namespace qvr::quartz
