// Finishing a PDF document with qpdf, in memory: moving the pages cairo wrote to their boxes
// and encrypting the document, and writing a document that has no page (cairo always writes
// at least one).
#pragma once

#include <CoreGraphics/CGGeometry.h>

#include <optional>
#include <string>
#include <vector>

#include "qvr/quartz/pdf_settings.h"

namespace qvr::quartz {

// The document with page i moved to page_boxes[i] (cairo wrote each at the origin), and
// encrypted with PDF's standard security handler when `security` asks for it; the document as
// it is when neither is needed, and nothing when qpdf cannot read or write it.
std::optional<std::string> finish_pdf(const std::string& document,
                                      const std::vector<CGRect>& page_boxes,
                                      const std::optional<PdfSecurity>& security);

// A complete document with no page, with the information and protection given.
std::optional<std::string> pageless_pdf(const PdfDocumentInfo& info,
                                        const std::optional<PdfSecurity>& security);

}  // namespace qvr::quartz
