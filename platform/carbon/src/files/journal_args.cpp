/*
 * Renders File Manager arguments as text for the journal, with a null pointer shown as NULL. Names
 * are converted to UTF-8 before they are quoted, and conversion losses are accepted because the
 * text is only for reading.
 */
#include "files/journal_args.h"

#include "files/names.h"
#include "qvr/cf/file_items.h"
#include "qvr/cf/journal.h"
#include "qvr/cf/text.h"

namespace qvr::carbon::files {

std::string journal_path(const UInt8* path) {
  return path ? cf::journal_text(reinterpret_cast<const char*>(path)) : "NULL";
}

// Bytes that hold no id and an id without a known path both read as {}.
std::string journal_ref(const FSRef* ref) {
  if (!ref) return "NULL";
  auto id = cf::files::read_ref(ref);
  auto path = id ? cf::files::path_of(*id) : std::nullopt;
  return path ? "{" + cf::journal_text(*path) + "}" : "{}";
}

std::string journal_pascal(ConstStr255Param name) {
  if (!name) return "NULL";
  auto units = cf::decode(from_pascal(name), kCFStringEncodingMacRoman);
  return cf::journal_text(cf::utf8_from_utf16_lossy(units.value_or(u"")));
}

std::string journal_spec(const FSSpec* itemSpec) {
  if (!itemSpec) return "NULL";
  return "{" + std::to_string(itemSpec->vRefNum) + ", " + std::to_string(itemSpec->parID) + ", " +
         journal_pascal(itemSpec->name) + "}";
}

// The length alone bounds the read, since a UniChar name need not end in a zero unit.
std::string journal_unicode(const UniChar* name, UniCharCount length) {
  if (!name) return "NULL";
  return cf::journal_text(cf::utf8_from_utf16_lossy(
      std::u16string_view(reinterpret_cast<const char16_t*>(name), length)));
}

}  // namespace qvr::carbon::files
