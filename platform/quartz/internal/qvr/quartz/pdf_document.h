// The CGPDFDocument object: a PDF file read whole into memory, so that later changes to the
// file do not reach it, read through qpdf (pdf_document_reader.h) and opened with poppler. An
// encrypted document that the empty password does not open is locked: it keeps the file's
// bytes, has no pages and draws nothing until a password unlocks it, which reads the bytes
// again with that password.
#pragma once

#include <CoreGraphics/CGPDFDocument.h>

#include <string>
#include <vector>

#include "qvr/cf/object.h"
#include "qvr/quartz/objects.h"
#include "qvr/quartz/pdf_document_reader.h"

typedef struct _PopplerDocument PopplerDocument;
typedef struct _PopplerPage PopplerPage;
typedef struct _GBytes GBytes;

namespace qvr::quartz {

inline constexpr const char kPDFDocumentTag[] = "pdf";

class PdfDocument final : public cf::Object {
 public:
  // Null when the bytes are not a document that can be read, locked or not.
  static PdfDocument* open(std::string bytes);
  ~PdfDocument() override;
  static const cf::TypeInfo& type_info();

  bool encrypted() const { return encrypted_; }
  bool unlocked() const { return poppler_ != nullptr; }
  bool allows_printing() const { return allows_printing_; }
  bool allows_copying() const { return allows_copying_; }
  // True when the document is (now) unlocked; a locked document stays locked for a password
  // that does not open it.
  bool unlock(const char* password);

  int page_count() const { return int(pages_.size()); }
  // The boxes of the page numbered from 1, or null.
  const PdfPageBoxes* boxes(int number) const;
  // The page numbered from 1 as poppler draws it (its media box, unrotated), or null; owned
  // by the caller (g_object_unref).
  PopplerPage* page(int number) const;

 private:
  explicit PdfDocument(std::string bytes);
  bool take(PdfReading reading);  // false when poppler cannot open what qpdf wrote

  std::string bytes_;  // the file as read, while the document is locked
  bool encrypted_ = false;
  bool allows_printing_ = false;
  bool allows_copying_ = false;
  std::vector<PdfPageBoxes> pages_;
  PopplerDocument* poppler_ = nullptr;
  GBytes* poppler_bytes_ = nullptr;
};

inline PdfDocument* pdf_document_of(CGPDFDocumentRef ref) {
  return object_as<PdfDocument>(ref);
}

}  // namespace qvr::quartz
