/*
 * Turns CF values into the text that journal lines show and registers secret strings for
 * redaction. Long text is shortened here, so a secret is registered both in full and as it would
 * appear shortened.
 */
#include "qvr/cf/journal.h"

#include <cstdio>

#include "qvr/cf/object.h"
#include "qvr/cf/string.h"
#include "qvr/support/journal.h"

namespace qvr::cf {
namespace {

constexpr size_t kLongestQuotedText = 60;  // bytes; enough to recognise a string in a line

}  // namespace

std::string journal_name(CFTypeRef object) {
  if (!object) return "NULL";
  return object_of(object)->tag();
}

std::string journal_text(std::string_view utf8) {
  if (utf8.size() <= kLongestQuotedText) return support::quote(utf8);
  // Steps back over UTF-8 continuation bytes so no character is split: one occupying bytes 59 to
  // 61 moves the cut from 60 to 59.
  size_t cut = kLongestQuotedText;
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  std::string quoted = support::quote(utf8.substr(0, cut));
  // Goes in ahead of the closing quote.
  return quoted.insert(quoted.size() - 1, "...");
}

std::string journal_hex(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lx", value);
  return text;
}

std::string journal_allocator(CFAllocatorRef allocator) {
  return allocator ? "<allocator>" : "NULL";
}

void journal_redact(CFTypeRef string) {
  const auto* text = cast<const String>(string);
  if (!text || !support::journal_enabled()) return;
  std::string utf8 = utf8_of(static_cast<CFStringRef>(string));
  support::journal_redact(utf8);
  // The shortened form differs from the full text, so redacting the full text alone would leave it
  // visible.
  support::journal_redact_shown(journal_text(utf8));
}

void journal_redact_if_secret(CFTypeRef key, CFTypeRef value) {
  // Both must be strings, as the key is read as text.
  if (!support::journal_enabled() || !cast<const String>(key) || !cast<const String>(value)) return;
  if (support::journal_is_secret_key(utf8_of(static_cast<CFStringRef>(key)))) journal_redact(value);
}

std::string JournalFormat::text(CFRange range) {
  return "{" + std::to_string(range.location) + ", " + std::to_string(range.length) + "}";
}

}  // namespace qvr::cf
