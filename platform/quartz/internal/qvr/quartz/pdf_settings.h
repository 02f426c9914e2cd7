// What a PDF context's auxiliary dictionary asks for: document information, and protection by
// PDF's standard security handler. Passwords are kept as Secrets, wiped when they go.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreGraphics/CGGeometry.h>

#include <optional>
#include <string>
#include <vector>

namespace qvr::quartz {

// Bytes that must not outlive their use: wiped when they go, never copied.
class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string_view bytes);
  Secret(Secret&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
  Secret& operator=(Secret&& other) noexcept;
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { wipe(); }

  const char* c_str() const { return bytes_.empty() ? "" : bytes_.data(); }
  size_t size() const { return bytes_.empty() ? 0 : bytes_.size() - 1; }
  bool empty() const { return size() == 0; }

 private:
  void wipe();
  std::vector<char> bytes_;  // the bytes and a zero byte, or nothing
};

// Overwrites the bytes of a string that held a secret, before it is freed.
void wipe(std::string& text);

// Document information, as UTF-8 text; absent entries are not written.
struct PdfDocumentInfo {
  std::optional<std::string> title, author, creator, subject, keywords;
};

enum class PdfCipher {
  aes_128,  // revision 4, 128-bit AES
  rc4_40,   // revision 2, 40-bit RC4
};

struct PdfSecurity {
  Secret user_password;   // ASCII; empty: anyone may open the document
  Secret owner_password;  // ASCII; empty: a random one nobody knows
  bool allows_printing = true;
  bool allows_copying = true;
  PdfCipher cipher = PdfCipher::aes_128;
};

struct PdfSettings {
  PdfDocumentInfo info;
  std::optional<CGRect> media_box;      // kCGPDFContextMediaBox, for a NULL media box argument
  std::optional<PdfSecurity> security;  // none: the document is not encrypted
};

// Reads an auxiliary dictionary (NULL, or an object that is not a dictionary, asks for
// nothing). Nothing when it asks for protection that cannot be given exactly as asked.
std::optional<PdfSettings> read_pdf_settings(CFTypeRef auxiliary_info);

// The box a page (or auxiliary) dictionary gives under kCGPDFContextMediaBox: a CFData of one
// CGRect. Nothing for anything else, or for what is not a dictionary.
std::optional<CGRect> read_media_box(CFTypeRef dictionary);

// The dictionary as journal lines show it, key by key in the order they were added, with the
// values of the password keys as <redacted>: {"Title": "Report", "kCGPDFContextOwnerPassword":
// <redacted>, "kCGPDFContextAllowsPrinting": kCFBooleanTrue}. NULL for none; an object that is
// not a dictionary by its tag.
std::string journal_auxiliary_info(CFTypeRef auxiliary_info);
// Redacts the dictionary's passwords from every journal line, before anything of it is read:
// what the call then reads first, or where it stops, decides nothing about them.
void journal_redact_passwords(CFTypeRef auxiliary_info);

}  // namespace qvr::quartz
