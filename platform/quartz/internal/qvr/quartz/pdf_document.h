// The CGPDFDocument object: a PDF file read whole into memory and opened with poppler, so that
// later changes to the file do not reach it.
#pragma once

#include <CoreGraphics/CGPDFDocument.h>

#include <string>

#include "qvr/cf/object.h"
#include "qvr/quartz/objects.h"

typedef struct _PopplerDocument PopplerDocument;
typedef struct _PopplerPage PopplerPage;
typedef struct _GBytes GBytes;

namespace qvr::quartz {

inline constexpr const char kPDFDocumentTag[] = "pdf";

class PdfDocument final : public cf::Object {
 public:
  // Takes the document and the bytes it reads.
  PdfDocument(PopplerDocument* document, GBytes* bytes);
  ~PdfDocument() override;
  static const cf::TypeInfo& type_info();

  int page_count() const;
  // The page numbered from 1, or null; owned by the caller (g_object_unref).
  PopplerPage* page(int number) const;

 private:
  PopplerDocument* document_;
  GBytes* bytes_;
};

inline PdfDocument* pdf_document_of(CGPDFDocumentRef ref) {
  return object_as<PdfDocument>(ref);
}

// Opens a PDF held in memory; null when it is damaged, not a PDF, or needs a password.
PdfDocument* open_pdf_document(const std::string& bytes);

}  // namespace qvr::quartz
