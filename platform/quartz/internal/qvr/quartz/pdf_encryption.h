// Finishing a PDF document with qpdf, in memory: encrypting what cairo wrote, and writing a
// document that has no page (cairo always writes at least one).
#pragma once

#include <optional>
#include <string>

#include "qvr/quartz/pdf_settings.h"

namespace qvr::quartz {

// The document encrypted with PDF's standard security handler; nothing when qpdf cannot read
// or write it.
std::optional<std::string> encrypt_pdf(const std::string& document, const PdfSecurity& security);

// A complete document with no page, with the information and protection given.
std::optional<std::string> pageless_pdf(const PdfDocumentInfo& info,
                                        const std::optional<PdfSecurity>& security);

}  // namespace qvr::quartz
