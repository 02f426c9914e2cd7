// A PDF document being written: cairo's PDF surface, its pages, and where its bytes go.
//
// cairo streams the document as its pages end, each page at the origin of its own space. An
// unprotected document goes straight to the consumer once its first page begins (what cairo
// writes before that is held back, because a document that never gets a page is written by
// qpdf instead: cairo cannot write one without a page); its pages whose boxes lie off the
// origin are moved there by an update appended to it (pdf_page_placement.h). A protected
// document is held in memory and finished by qpdf when it is complete, its pages moved to
// their boxes and the whole encrypted; no clear copy of it is written anywhere.
#pragma once

#include <CoreGraphics/CGGeometry.h>
#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvr/cf/object.h"
#include "qvr/quartz/data_consumer.h"
#include "qvr/quartz/pdf_page_placement.h"
#include "qvr/quartz/pdf_settings.h"

namespace qvr::quartz {

// Quartz's page when none is given: US Letter.
inline constexpr CGRect kLetterPage = {{0, 0}, {612, 792}};

// The page box a rectangle asks for, standardized, or nothing for a NULL rectangle or one
// without area.
std::optional<CGRect> page_box_of(const CGRect* box);

class PdfWriter {
 public:
  // Null when cairo cannot make the surface.
  static std::unique_ptr<PdfWriter> create(DataConsumer& consumer, const CGRect* media_box,
                                           PdfSettings settings);
  ~PdfWriter();  // closes the document
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  cairo_surface_t* surface() const { return surface_; }
  CGRect media_box() const { return media_box_; }

  // Starts a page, ending the one open: its size is the box's, or the media box's when the box
  // is NULL or has no area. False once the document is closed.
  bool begin_page(const CGRect* box);
  void end_page();
  bool in_page() const { return in_page_; }
  CGRect page_box() const { return page_box_; }
  int page_count() const { return page_count_; }

  // Ends the open page, completes the document and hands the rest of it to the consumer,
  // which the writer then lets go. False when any of that failed: the consumer is then told
  // that its output is not whole. Later calls give the same answer and do nothing more.
  bool close();
  bool closed() const { return closed_; }

 private:
  PdfWriter(DataConsumer& consumer, CGRect media_box, PdfSettings settings);
  static cairo_status_t write_bytes(void* closure, const unsigned char* data, unsigned length);
  void send(const void* data, size_t length);  // to the consumer
  bool complete();

  cf::Owned<CGDataConsumerRef> consumer_;
  PdfSettings settings_;
  CGRect media_box_;
  CGRect page_box_;
  std::vector<CGRect> page_boxes_;  // each page's, in order
  std::vector<PlacedPage> placed_;  // the streamed pages that lie off the origin
  std::string tail_;                // what went out from the first of those on
  size_t sent_ = 0;                 // the bytes the consumer has taken
  cairo_surface_t* surface_ = nullptr;
  std::string held_;  // what cairo wrote that has not gone to the consumer yet
  bool streaming_ = false;
  bool write_failed_ = false;
  bool in_page_ = false;
  int page_count_ = 0;
  bool closed_ = false;
  bool close_result_ = false;
};

}  // namespace qvr::quartz
