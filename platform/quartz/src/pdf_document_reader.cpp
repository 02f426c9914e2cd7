/*
 * Parses a PDF held in memory with qpdf, records what callers may ask about it, and produces a
 * simplified copy for rendering. For each page, read_pdf() first has boxes_of() read the original
 * boxes and rotation, then overwrites those entries, so the order of the two steps matters. The
 * copy is written without encryption. A missing or wrong password is reported as locked, while
 * other failures end in a default PdfReading.
 */
#include "qvr/quartz/pdf_document_reader.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qvr::quartz {
namespace {

// A box array as a standardized rectangle; nothing for anything else.
std::optional<CGRect> rect_of(QPDFObjectHandle box) {
  // The corners may come in either order: [612 792 0 0] gives the same rectangle as [0 0 612 792].
  if (!box.isRectangle()) return std::nullopt;
  QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
  double x0 = std::min(r.llx, r.urx), x1 = std::max(r.llx, r.urx);
  double y0 = std::min(r.lly, r.ury), y1 = std::max(r.lly, r.ury);
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
    return std::nullopt;
  return CGRect{{CGFloat(x0), CGFloat(y0)}, {CGFloat(x1 - x0), CGFloat(y1 - y0)}};
}

CGRect intersection(const CGRect& a, const CGRect& b) {
  double x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
  double x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
  double y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
  // Boxes that merely touch keep their position with a zero width or height; separate ones
  // collapse to the zero rectangle.
  if (x1 < x0 || y1 < y0) return CGRect{{0, 0}, {0, 0}};
  return CGRect{{CGFloat(x0), CGFloat(y0)}, {CGFloat(x1 - x0), CGFloat(y1 - y0)}};
}

// Rotation: a multiple of 90 degrees, clockwise, inherited from the page tree; 0 otherwise.
int rotation_of(QPDFPageObjectHelper& page) {
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  if (!rotate.isInteger()) return 0;
  long long degrees = rotate.getIntValue();
  if (degrees % 90 != 0) return 0;
  // The remainder keeps the sign in C++, so 360 is added before the second one: -90 becomes 270,
  // and 450 becomes 90.
  return int(((degrees % 360) + 360) % 360);
}

PdfPageBoxes boxes_of(QPDFPageObjectHelper& page) {
  PdfPageBoxes boxes;
  // A page without a usable media box has US Letter's, as readers give it.
  boxes.media = rect_of(page.getMediaBox()).value_or(CGRect{{0, 0}, {612, 792}});
  // A crop box reaching past the page is cut: [-10 0 700 792] on a 612 by 792 page becomes 612
  // wide from 0.
  boxes.crop = intersection(rect_of(page.getCropBox()).value_or(boxes.media), boxes.media);
  // A missing box takes the crop box. One that is present is cut to the media box, so it can
  // extend past the crop box.
  auto within_crop = [&](QPDFObjectHandle box) {
    return intersection(rect_of(box).value_or(boxes.crop), boxes.media);
  };
  boxes.bleed = within_crop(page.getAttribute("/BleedBox", false));
  boxes.trim = within_crop(page.getAttribute("/TrimBox", false));
  boxes.art = within_crop(page.getAttribute("/ArtBox", false));
  boxes.rotation = rotation_of(page);
  return boxes;
}

QPDFObjectHandle box_array(const CGRect& r) {
  return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
      r.origin.x, r.origin.y, r.origin.x + r.size.width, r.origin.y + r.size.height));
}

}  // namespace

PdfReading read_pdf(const std::string& bytes, const char* password) {
  PdfReading reading;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
      // qpdf reads from this buffer without copying it, so `bytes` must stay alive and unchanged
      // while `pdf` is in use.
      pdf.processMemoryFile("document", bytes.data(), bytes.size(), password ? password : "");
    } catch (const QPDFExc& e) {
      // Other errors go on to the outer handler.
      if (e.getErrorCode() != qpdf_e_password) throw;
      reading.outcome = PdfReading::Outcome::locked;
      reading.encrypted = true;
      return reading;
    }
    reading.encrypted = pdf.isEncrypted();
    // Permission flags bind those who open with the user password; the owner password lifts them.
    bool owner = !reading.encrypted || pdf.ownerPasswordMatched();
    reading.allows_printing = owner || pdf.allowPrintLowRes();
    reading.allows_copying = owner || pdf.allowExtractAll();
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      PdfPageBoxes boxes = boxes_of(page);
      reading.pages.push_back(boxes);
      QPDFObjectHandle dictionary = page.getObjectHandle();
      // With crop equal to media and no rotation, poppler renders the full media box upright.
      dictionary.replaceKey("/MediaBox", box_array(boxes.media));
      dictionary.replaceKey("/CropBox", box_array(boxes.media));
      dictionary.replaceKey("/Rotate", QPDFObjectHandle::newInteger(0));
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Stream data is passed on in its existing encoding, without decoding or recompression.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    // Otherwise the writer would carry the source's encryption over, and poppler is given no
    // password.
    writer.setPreserveEncryption(false);
    writer.write();
    std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
    reading.rewritten.assign(reinterpret_cast<const char*>(written->getBuffer()),
                             written->getSize());
    reading.outcome = PdfReading::Outcome::opened;
  } catch (const std::exception&) {
    // Discards pages and flags gathered before the failure.
    reading = PdfReading{};
  }
  return reading;
}

}  // namespace qvr::quartz
