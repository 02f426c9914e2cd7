// PDF's standard security handler through qpdf, entirely in memory: no clear copy of the
// document and no password ever reaches a file.
#include "qvr/quartz/pdf_encryption.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <string.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace qvr::quartz {
namespace {

// Fills `bytes` from the system's random source; false when it gives nothing.
bool random_bytes(unsigned char* bytes, size_t count) {
  while (count > 0) {
    ssize_t got = getrandom(bytes, count, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    count -= static_cast<size_t>(got);
  }
  return true;
}

// An owner password no reader knows: 128 random bits as 32 hexadecimal digits, which fit the
// 32 bytes every revision of the handler uses.
Secret unknown_password() {
  unsigned char bytes[16];
  if (!random_bytes(bytes, sizeof bytes)) throw std::runtime_error("no random bytes");
  char digits[2 * sizeof bytes];
  for (size_t i = 0; i < sizeof bytes; ++i) {
    digits[2 * i] = "0123456789abcdef"[bytes[i] >> 4];
    digits[2 * i + 1] = "0123456789abcdef"[bytes[i] & 0xF];
  }
  Secret password(std::string_view(digits, sizeof digits));
  explicit_bzero(bytes, sizeof bytes);
  explicit_bzero(digits, sizeof digits);
  return password;
}

// Printing and copying as asked; everything else that the handler can restrict is allowed,
// since those are the only permissions a PDF context is given. Without an owner password the
// document gets one nobody knows: were it the user password, whoever may open the document
// could lift the restrictions.
void protect(QPDFWriter& writer, const PdfSecurity& security) {
  Secret unknown = security.owner_password.empty() ? unknown_password() : Secret();
  const char* user = security.user_password.c_str();
  const char* owner =
      security.owner_password.empty() ? unknown.c_str() : security.owner_password.c_str();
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

// Moves each page to its box: cairo wrote it at the origin, as /MediaBox [0 0 w h]; its box
// becomes [x y x+w y+h] and its drawing is moved with it.
void place_pages(QPDF& pdf, const std::vector<CGRect>& boxes) {
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  for (size_t i = 0; i < pages.size() && i < boxes.size(); ++i) {
    const CGRect& box = boxes[i];
    if (box.origin.x == 0 && box.origin.y == 0) continue;
    double x = box.origin.x, y = box.origin.y;
    QPDFObjectHandle::Rectangle placed(x, y, x + box.size.width, y + box.size.height);
    pages[i].getObjectHandle().replaceKey("/MediaBox", QPDFObjectHandle::newArray(placed));
    char shift[96];
    std::snprintf(shift, sizeof shift, "1 0 0 1 %.9g %.9g cm\n", x, y);
    pages[i].addPageContents(QPDFObjectHandle::newStream(&pdf, shift), /*first=*/true);
  }
}

QPDFObjectHandle text_object(const std::string& utf8) {
  return QPDFObjectHandle::newUnicodeString(utf8);
}

}  // namespace

std::optional<std::string> finish_pdf(const std::string& document,
                                      const std::vector<CGRect>& page_boxes,
                                      const std::optional<PdfSecurity>& security) {
  bool placed = true;
  for (const CGRect& box : page_boxes) placed = placed && box.origin.x == 0 && box.origin.y == 0;
  if (placed && !security) return document;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", document.data(), document.size());
    place_pages(pdf, page_boxes);
    QPDFWriter writer(pdf);
    if (security) protect(writer, *security);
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
