// CGPDFDocument on poppler, and drawing its pages into contexts.
#include "qvr/quartz/pdf_document.h"

#include <poppler.h>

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
#include "qvr/support/journal.h"

using namespace qvr::quartz;

namespace qvr::quartz {

// The bytes are kept here because a locked document has to be read again when a password arrives;
// once take() succeeds they are given up.
PdfDocument::PdfDocument(std::string bytes) : Object(type_info()), bytes_(std::move(bytes)) {}

PdfDocument::~PdfDocument() {
  // Both pointers are still null when no reading was taken, as for a document that stayed locked,
  // so each is tested on its own.
  if (poppler_) g_object_unref(poppler_);
  if (poppler_bytes_) g_bytes_unref(poppler_bytes_);
}

const cf::TypeInfo& PdfDocument::type_info() {
  static const auto& type = cf::register_type("CGPDFDocument", kPDFDocumentTag);
  return type;
}

// The empty password is tried first, so a file that needs no password to open is ready at once. An
// unreadable file gives null. A locked one gives a document that keeps its original bytes for
// unlock(), and an opened one passes through take(). The caller owns the returned reference.
PdfDocument* PdfDocument::open(std::string bytes) {
  PdfReading reading = read_pdf(bytes, "");
  if (reading.outcome == PdfReading::Outcome::unreadable) return nullptr;
  auto* document = new PdfDocument(std::move(bytes));
  if (reading.outcome == PdfReading::Outcome::locked) {
    document->encrypted_ = true;
    return document;
  }
  // The original is dropped before poppler parses the rewritten copy, since an opened document is
  // not read again.
  document->bytes_.clear();
  if (!document->take(std::move(reading))) {
    document->release();
    return nullptr;
  }
  return document;
}

// Gives the rewritten copy to poppler and adopts the reading. Members change only after poppler
// has accepted the data, so a failure during unlock() leaves the document locked, with its bytes
// in place for another try.
bool PdfDocument::take(PdfReading reading) {
  // g_bytes_new copies the data, so it outlives `reading`, which ends with this call. The
  // reference is kept beside the document and dropped in the destructor.
  GBytes* data = g_bytes_new(reading.rewritten.data(), reading.rewritten.size());
  GError* error = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &error);
  if (!document) {
    g_clear_error(&error);
    g_bytes_unref(data);
    return false;
  }
  poppler_ = document;
  poppler_bytes_ = data;
  encrypted_ = reading.encrypted;
  allows_printing_ = reading.allows_printing;
  allows_copying_ = reading.allows_copying;
  pages_ = std::move(reading.pages);
  // Swapping with a temporary frees the storage, which clear() alone may keep allocated.
  std::string().swap(bytes_);
  return true;
}

// A document already unlocked answers true whatever the password is. Otherwise each try parses the
// kept bytes afresh, and a wrong password changes nothing.
bool PdfDocument::unlock(const char* password) {
  if (unlocked()) return true;
  PdfReading reading = read_pdf(bytes_, password);
  return reading.outcome == PdfReading::Outcome::opened && take(std::move(reading));
}

// Page numbers start at 1, so page 1 is pages_[0]; 0, negative numbers and those past the end give
// null. The pointer leads into pages_ and must not outlive the document.
const PdfPageBoxes* PdfDocument::boxes(int number) const {
  if (number < 1 || number > page_count()) return nullptr;
  return &pages_[size_t(number) - 1];
}

// Returns a new reference that the caller must drop, which PageRef does. Poppler counts from 0, so
// page 3 is its index 2.
PopplerPage* PdfDocument::page(int number) const {
  if (!poppler_ || number < 1 || number > page_count()) return nullptr;
  // pages_ was filled by qpdf, and poppler counts for itself; a page that poppler does not have is
  // refused here.
  if (number > poppler_document_get_n_pages(poppler_)) return nullptr;
  return poppler_document_get_page(poppler_, number - 1);
}

}  // namespace qvr::quartz

namespace {

// Owns one reference to a page, or null, and drops it on every way out of a scope. Copying is
// forbidden because two owners would drop the same reference twice.
struct PageRef {
  explicit PageRef(PopplerPage* page) : page(page) {}
  ~PageRef() {
    if (page) g_object_unref(page);
  }
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;
  PopplerPage* page;
};

// Reads the whole file in binary. An empty file gives an empty string, not nullopt, and is then
// judged by read_pdf().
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
  // A faulted call opens nothing, yet its null result is still recorded below.
  if (!call.faulted()) {
    document = guarded([&]() -> CGPDFDocumentRef {
      std::optional<std::string> bytes = file_contents(url);
      if (!bytes) return nullptr;
      return ref_of<CGPDFDocumentRef>(PdfDocument::open(std::move(*bytes)));
    });
  }
  call.result(document);
  return document;
}

// The argument comes back unchanged even when it names no document and nothing was retained.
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

namespace {

// One page's box, or CGRectZero for a page that does not exist (or a locked document's).
CGRect page_box(const char* name, CGPDFDocumentRef document, int page,
                CGRect PdfPageBoxes::*which) {
  // `name` is the public function's, so the five box getters can share this body and still be told
  // apart in the journal. `which` picks the rectangle to copy out.
  Entry call(name, document, page);
  CGRect box = {{0, 0}, {0, 0}};
  if (PdfDocument* object = pdf_document_of(document))
    if (const PdfPageBoxes* boxes = object->boxes(page)) box = boxes->*which;
  call.result(box);
  return box;
}

// The test of `object` comes first, so `answer` is not called without a document and the result is
// then false.
template <typename Answer>
bool document_answer(const char* name, CGPDFDocumentRef document, Answer answer) {
  Entry call(name, document);
  PdfDocument* object = pdf_document_of(document);
  bool yes = object && answer(*object);
  call.result(yes);
  return yes;
}

}  // namespace

CGRect CGPDFDocumentGetMediaBox(CGPDFDocumentRef document, int page) {
  return page_box("CGPDFDocumentGetMediaBox", document, page, &PdfPageBoxes::media);
}
CGRect CGPDFDocumentGetCropBox(CGPDFDocumentRef document, int page) {
  return page_box("CGPDFDocumentGetCropBox", document, page, &PdfPageBoxes::crop);
}
CGRect CGPDFDocumentGetBleedBox(CGPDFDocumentRef document, int page) {
  return page_box("CGPDFDocumentGetBleedBox", document, page, &PdfPageBoxes::bleed);
}
CGRect CGPDFDocumentGetTrimBox(CGPDFDocumentRef document, int page) {
  return page_box("CGPDFDocumentGetTrimBox", document, page, &PdfPageBoxes::trim);
}
CGRect CGPDFDocumentGetArtBox(CGPDFDocumentRef document, int page) {
  return page_box("CGPDFDocumentGetArtBox", document, page, &PdfPageBoxes::art);
}

// The angle is the one in the source file. Drawing does not apply it, because read_pdf() sets
// /Rotate to 0 in the copy that poppler renders; a caller who wants the page turned must turn the
// context.
int CGPDFDocumentGetRotationAngle(CGPDFDocumentRef document, int page) {
  Entry call("CGPDFDocumentGetRotationAngle", document, page);
  int angle = 0;
  if (PdfDocument* object = pdf_document_of(document))
    if (const PdfPageBoxes* boxes = object->boxes(page)) angle = boxes->rotation;
  call.result(angle);
  return angle;
}

// This stays true after a successful unlock, since take() copies what the reading says of the
// source file, not of the decrypted copy.
bool CGPDFDocumentIsEncrypted(CGPDFDocumentRef document) {
  return document_answer("CGPDFDocumentIsEncrypted", document,
                         [](const PdfDocument& d) { return d.encrypted(); });
}
bool CGPDFDocumentIsUnlocked(CGPDFDocumentRef document) {
  return document_answer("CGPDFDocumentIsUnlocked", document,
                         [](const PdfDocument& d) { return d.unlocked(); });
}
bool CGPDFDocumentAllowsPrinting(CGPDFDocumentRef document) {
  return document_answer("CGPDFDocumentAllowsPrinting", document,
                         [](const PdfDocument& d) { return d.allows_printing(); });
}
bool CGPDFDocumentAllowsCopying(CGPDFDocumentRef document) {
  return document_answer("CGPDFDocumentAllowsCopying", document,
                         [](const PdfDocument& d) { return d.allows_copying(); });
}

bool CGPDFDocumentUnlockWithPassword(CGPDFDocumentRef document, const char* password) {
  // The password never reaches a journal line, this one or any later.
  if (password && *password) qvr::support::journal_redact(password);
  Entry call("CGPDFDocumentUnlockWithPassword", document, qvr::support::redacted);
  PdfDocument* object = pdf_document_of(document);
  // A null password fails without a try, while an empty one is tried like any other.
  bool unlocked = object && password && guarded([&] { return object->unlock(password); });
  call.result(unlocked);
  return unlocked;
}

// Stretches the page's whole media box onto `rect`, each axis by its own scale, so proportions are
// not kept. For a 612 by 792 page on {0, 0, 306, 396} the scales are 0.5 and -0.5 with an offset
// of 396: the page's top left goes to (0, 396) and its bottom left to (0, 0).
void CGContextDrawPDFDocument(CGContextRef c, CGRect rect, CGPDFDocumentRef document, int page) {
  Entry call("CGContextDrawPDFDocument", c, rect, document, page);
  Context* context = context_of(c);
  PdfDocument* pdf = pdf_document_of(document);
  if (!context || !pdf) return;
  guarded([&] {
    PageRef p(pdf->page(page));
    if (!p.page) return;
    // boxes() cannot be null here, as page() has already checked the same range.
    CGSize size = pdf->boxes(page)->media.size;
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes,
    // before the divisions below.
    if (!(size.width > 0) || !(size.height > 0)) return;
    // The page's own space (y down from its top left) onto rect in user space.
    CGAffineTransform page_to_user = {
        rect.size.width / size.width,    0, 0, -rect.size.height / size.height, rect.origin.x,
        rect.origin.y + rect.size.height};
    CGRect device_rect = math::apply(context->ctm(), rect);
    context->draw(context->box_of_device_rect(device_rect), [&](cairo_t* cr, double alpha) {
      if (!context->set_user_matrix(cr, page_to_user)) return;
      // The clip is set in page space and before any group is opened, so drawing beyond the media
      // box stays out on both paths.
      cairo_rectangle(cr, 0, 0, size.width, size.height);
      cairo_clip(cr);
      // The page is drawn as one layer when it must be composited as one: under an alpha or a
      // blend mode, its own drawing is not what is blended with the context.
      bool as_layer = alpha != 1 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER;
      if (as_layer) {
        cairo_push_group(cr);
        // The group starts out transparent, and the page's own parts go over one another normally
        // inside it.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      }
      poppler_page_render(p.page, cr);
      if (as_layer) {
        // Popping restores the state saved by the push, so the paint uses the context's operator
        // again and applies alpha once to the finished page.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
      }
    });
  });
}
