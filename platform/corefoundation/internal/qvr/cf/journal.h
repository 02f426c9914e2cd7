// How Core Foundation calls and their arguments read in journal lines, for every stand-in that
// records calls taking CF objects: CF objects by tag or by the name of an immortal object,
// text quoted and cut when long, flag words in hex. Entry is the entry-point kit with this
// format (see qvr/support/entry.h).
#pragma once

#include <CoreFoundation/CFBase.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "qvr/support/entry.h"

namespace qvr::cf {

// A CF object as an argument: its tag ("str1"), the name of an immortal object
// ("kCFBooleanTrue", "CFSTR(\"Title\")"), or NULL.
std::string journal_name(CFTypeRef object);
// UTF-8 text quoted; long text is cut at a character boundary and ends in "...".
std::string journal_text(std::string_view utf8);
// An encoding or a flag word: "0x08000100".
std::string journal_hex(unsigned long value);
// The allocator argument; only the default allocator (NULL) exists here.
std::string journal_allocator(CFAllocatorRef allocator);

// A flag word or encoding argument, shown as journal_hex shows it.
struct Hex {
  unsigned long value;
};
inline Hex hex(unsigned long value) {
  return {value};
}

// Redacts a string's text from the journal, in every form a line shows it (quoted whole, or
// cut short). Nothing for anything that is not a string.
void journal_redact(CFTypeRef string);
// Redacts `value` when `key` is a string naming a secret (support::journal_declare_secret_key).
void journal_redact_if_secret(CFTypeRef key, CFTypeRef value);

struct JournalFormat : support::BasicJournalFormat {
  using BasicJournalFormat::text;
  // Any CF object. Memory that holds no CF object goes in as support::tagged or present.
  static std::string text(CFTypeRef object) { return journal_name(object); }
  static std::string text(CFAllocatorRef allocator) { return journal_allocator(allocator); }
  static std::string text(CFRange range);
  static std::string text(Hex value) { return journal_hex(value.value); }
  // The caller's numbers and bytes are never taken for an object.
  template <typename T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
  static std::string text(const T*) = delete;
};

using Entry = support::Entry<JournalFormat>;
using support::guarded;
using support::lazy;
using support::present;
using support::tagged;

}  // namespace qvr::cf
