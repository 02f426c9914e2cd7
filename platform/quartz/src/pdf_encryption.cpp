// PDF's standard security handler through qpdf, entirely in memory: no clear copy of the
// document and no password ever reaches a file.
#include "qvr/quartz/pdf_encryption.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace qvr::quartz {
namespace {

// Printing and copying as asked; everything else that the handler can restrict is allowed,
// since those are the only permissions a PDF context is given.
void protect(QPDFWriter& writer, const PdfSecurity& security) {
  const char* user = security.user_password.c_str();
  const char* owner = security.owner_password.empty() ? user : security.owner_password.c_str();
  switch (security.cipher) {
    case PdfCipher::aes_128:
      writer.setR4EncryptionParametersInsecure(
          user, owner, /*allow_accessibility=*/true, security.allows_copying,
          /*allow_assemble=*/true, /*allow_annotate_and_form=*/true,
          /*allow_form_filling=*/true, /*allow_modify_other=*/true,
          security.allows_printing ? qpdf_r3p_full : qpdf_r3p_none,
          /*encrypt_metadata=*/true, /*use_aes=*/true);
      break;
    case PdfCipher::rc4_40:
      writer.setR2EncryptionParametersInsecure(user, owner, security.allows_printing,
                                               /*allow_modify=*/true, security.allows_copying,
                                               /*allow_annotate=*/true);
      break;
  }
}

std::string written(QPDFWriter& writer) {
  writer.setOutputMemory();
  writer.write();
  std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

QPDFObjectHandle text_object(const std::string& utf8) {
  return QPDFObjectHandle::newUnicodeString(utf8);
}

}  // namespace

std::optional<std::string> encrypt_pdf(const std::string& document, const PdfSecurity& security) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", document.data(), document.size());
    QPDFWriter writer(pdf);
    protect(writer, security);
    return written(writer);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> pageless_pdf(const PdfDocumentInfo& info,
                                        const std::optional<PdfSecurity>& security) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.emptyPDF();
    QPDFObjectHandle fields = QPDFObjectHandle::newDictionary();
    const std::pair<const char*, const std::optional<std::string>*> entries[] = {
        {"/Title", &info.title},       {"/Author", &info.author},   {"/Subject", &info.subject},
        {"/Keywords", &info.keywords}, {"/Creator", &info.creator},
    };
    for (const auto& [name, value] : entries) {
      if (*value) fields.replaceKey(name, text_object(**value));
    }
    fields.replaceKey("/Producer", text_object("qvr"));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(fields));
    QPDFWriter writer(pdf);
    if (security) protect(writer, *security);
    return written(writer);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace qvr::quartz
