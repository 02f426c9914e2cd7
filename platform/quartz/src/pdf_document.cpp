// CGPDFDocument on poppler, and drawing its pages into contexts.
#include "qvr/quartz/pdf_document.h"

#include <poppler.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "qvr/cf/journal.h"
#include "qvr/quartz/atomic_file.h"
#include "qvr/quartz/entry.h"
#include "qvr/quartz/transform_math.h"
#include "qvr/support/faults.h"

using namespace qvr::quartz;

namespace qvr::quartz {

PdfDocument::PdfDocument(PopplerDocument* document, GBytes* bytes)
    : Object(type_info()), document_(document), bytes_(bytes) {}

PdfDocument::~PdfDocument() {
  g_object_unref(document_);
  g_bytes_unref(bytes_);
}

const cf::TypeInfo& PdfDocument::type_info() {
  static const auto& type = cf::register_type("CGPDFDocument", kPDFDocumentTag);
  return type;
}

int PdfDocument::page_count() const {
  return poppler_document_get_n_pages(document_);
}

PopplerPage* PdfDocument::page(int number) const {
  if (number < 1 || number > page_count()) return nullptr;
  return poppler_document_get_page(document_, number - 1);
}

namespace {

// The document as qpdf reads it (defensively, rebuilding a damaged cross-reference table) and
// writes it again, in memory: poppler only ever parses what qpdf wrote. Nothing when qpdf
// cannot open the document, or it needs a password other than the empty one. Streams are
// copied as they are, and an encrypted document that opens with the empty password is written
// without its encryption, as poppler would have read it.
std::optional<std::string> rewritten_by_qpdf(const std::string& bytes) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", bytes.data(), bytes.size(), "");
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.setPreserveEncryption(false);
    writer.write();
    std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(written->getBuffer()), written->getSize());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

PdfDocument* open_pdf_document(const std::string& given) {
  std::optional<std::string> bytes = rewritten_by_qpdf(given);
  if (!bytes) return nullptr;
  GBytes* data = g_bytes_new(bytes->data(), bytes->size());
  GError* error = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &error);
  if (!document) {
    g_clear_error(&error);
    g_bytes_unref(data);
    return nullptr;
  }
  return new PdfDocument(document, data);
}

}  // namespace qvr::quartz

namespace {

struct PageRef {
  explicit PageRef(PopplerPage* page) : page(page) {}
  ~PageRef() {
    if (page) g_object_unref(page);
  }
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;
  PopplerPage* page;
};

CGSize size_of(PopplerPage* page) {
  double width = 0, height = 0;
  poppler_page_get_size(page, &width, &height);
  return {CGFloat(width), CGFloat(height)};
}

std::optional<std::string> file_contents(CFURLRef url) {
  std::string path = file_path_of(url);
  if (path.empty()) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

CFTypeID CGPDFDocumentGetTypeID(void) {
  return PdfDocument::type_info().id;
}

CGPDFDocumentRef CGPDFDocumentCreateWithURL(CFURLRef url) {
  Entry call("CGPDFDocumentCreateWithURL", url);
  CGPDFDocumentRef document = nullptr;
  if (!call.faulted()) {
    document = guarded([&]() -> CGPDFDocumentRef {
      std::optional<std::string> bytes = file_contents(url);
      if (!bytes) return nullptr;
      return ref_of<CGPDFDocumentRef>(open_pdf_document(*bytes));
    });
  }
  call.result(document);
  return document;
}

CGPDFDocumentRef CGPDFDocumentRetain(CGPDFDocumentRef document) {
  Entry call("CGPDFDocumentRetain", document);
  if (PdfDocument* object = pdf_document_of(document)) object->retain();
  return document;
}

void CGPDFDocumentRelease(CGPDFDocumentRef document) {
  Entry call("CGPDFDocumentRelease", document);
  if (PdfDocument* object = pdf_document_of(document)) object->release();
}

size_t CGPDFDocumentGetNumberOfPages(CGPDFDocumentRef document) {
  Entry call("CGPDFDocumentGetNumberOfPages", document);
  PdfDocument* object = pdf_document_of(document);
  size_t count = object ? static_cast<size_t>(object->page_count()) : 0;
  call.result(count);
  return count;
}

CGRect CGPDFDocumentGetMediaBox(CGPDFDocumentRef document, int page) {
  Entry call("CGPDFDocumentGetMediaBox", document, page);
  CGRect box = {{0, 0}, {0, 0}};
  if (PdfDocument* object = pdf_document_of(document)) {
    PageRef p(object->page(page));
    if (p.page) box.size = size_of(p.page);
  }
  call.result(box);
  return box;
}

void CGContextDrawPDFDocument(CGContextRef c, CGRect rect, CGPDFDocumentRef document, int page) {
  Entry call("CGContextDrawPDFDocument", c, rect, document, page);
  Context* context = context_of(c);
  PdfDocument* pdf = pdf_document_of(document);
  if (!context || !pdf) return;
  guarded([&] {
    PageRef p(pdf->page(page));
    if (!p.page) return;
    CGSize size = size_of(p.page);
    if (!(size.width > 0) || !(size.height > 0)) return;
    // The page's own space (y down from its top left) onto rect in user space.
    CGAffineTransform page_to_user = {
        rect.size.width / size.width,    0, 0, -rect.size.height / size.height, rect.origin.x,
        rect.origin.y + rect.size.height};
    CGRect device_rect = math::apply(context->ctm(), rect);
    context->draw(context->box_of_device_rect(device_rect), [&](cairo_t* cr, double alpha) {
      if (!context->set_user_matrix(cr, page_to_user)) return;
      cairo_rectangle(cr, 0, 0, size.width, size.height);
      cairo_clip(cr);
      // The page is drawn as one layer when it must be composited as one: under an alpha or a
      // blend mode, its own drawing is not what is blended with the context.
      bool as_layer = alpha != 1 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER;
      if (as_layer) {
        cairo_push_group(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      }
      poppler_page_render(p.page, cr);
      if (as_layer) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
      }
    });
  });
}
