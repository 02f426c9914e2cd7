// Reading a PDF document with qpdf before poppler parses it: qpdf reads it defensively
// (rebuilding a damaged cross-reference table), decrypts it with the password given, and
// writes it again in memory, so that poppler only ever parses what qpdf wrote and never needs
// a password. What Quartz reports of the document (its encryption, its permissions, each
// page's boxes and rotation) is read here from the document as it is.
#pragma once

#include <CoreGraphics/CGGeometry.h>

#include <optional>
#include <string>
#include <vector>

namespace qvr::quartz {

// A page's boxes in default user space, standardized; those the page does not give fall back
// as PDF says (the crop box to the media box, the others to the crop box), and each is
// intersected with the media box. The rotation is 0, 90, 180 or 270.
struct PdfPageBoxes {
  CGRect media, crop, bleed, trim, art;
  int rotation = 0;
};

struct PdfReading {
  enum class Outcome {
    opened,     // `rewritten` holds the document, decrypted
    locked,     // encrypted, and the password given does not open it
    unreadable  // damaged beyond repair, or not a PDF
  };
  Outcome outcome = Outcome::unreadable;
  bool encrypted = false;
  bool allows_printing = false;  // both true for an unencrypted document or with the owner's
  bool allows_copying = false;   // password; both false for a locked one
  std::vector<PdfPageBoxes> pages;
  // Each page with its crop box set to its media box and no rotation, so that what poppler
  // draws of a page is its media box as it stands in default user space.
  std::string rewritten;
};

PdfReading read_pdf(const std::string& bytes, const char* password);

}  // namespace qvr::quartz
