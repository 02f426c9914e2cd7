/*
 * Converts item names between Mac Roman or UTF-16 and the file system's UTF-8, exchanging ':' and
 * '/' on the way. It also builds the shortened names that carry an item's id, and reads the id
 * back out of them. mangled_name and id_in_mangled_name must agree on the format, or items with
 * long names can no longer be found from their FSSpecs. Pascal strings are handled as a length
 * byte followed by raw bytes.
 */
#include "files/names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "qvr/cf/text.h"

namespace qvr::carbon::files {
namespace {

constexpr size_t kLongestSpecName = 31;  // an HFS name

// The exchange undoes itself, so one function serves both directions: "a/b" becomes "a:b", and a
// second pass restores it.
template <typename Text>
Text swapped_separators(Text text) {
  for (auto& c : text) {
    if (c == ':')
      c = '/';
    else if (c == '/')
      c = ':';
  }
  return text;
}

}  // namespace

std::optional<std::string> posix_name_from_unicode(std::u16string_view name) {
  return cf::encode(swapped_separators(std::u16string(name)), kCFStringEncodingUTF8);
}

std::u16string unicode_name_from_posix(std::string_view name) {
  auto units = cf::utf16_from_utf8(name);
  // ISO Latin 1 has a character for every byte, which is why the result is used below without a
  // check.
  if (!units) units = cf::decode(name, kCFStringEncodingISOLatin1);
  return swapped_separators(*units);
}

std::string posix_name_from_mac_roman(std::string_view name) {
  auto units = cf::decode(name, kCFStringEncodingMacRoman);  // every byte has a character
  return cf::utf8_from_utf16_lossy(swapped_separators(units.value_or(u"")));
}

std::optional<std::string> mac_roman_name_from_posix(std::string_view name) {
  auto units = cf::utf16_from_utf8(name);
  if (!units) return std::nullopt;
  // Composing comes first because Mac Roman has a byte for an accented e but none for a combining
  // accent.
  return cf::encode(swapped_separators(cf::normalized(*units, kCFStringNormalizationFormC)),
                    kCFStringEncodingMacRoman);
}

std::string mangled_name(std::string_view posix_name, UInt32 id) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "#%lX", static_cast<unsigned long>(id));
  std::string name(posix_name);
  std::string extension;
  size_t dot = name.rfind('.');
  // An extension is the last dot and at most five bytes after it: ".txt" is kept whole, while
  // ".backup" is treated as part of the name. A dot at the very start does not begin an extension.
  if (dot != std::string::npos && dot > 0 && name.size() - dot <= 6) {
    extension = name.substr(dot);
    name.resize(dot);
  }
  auto roman = [](std::string_view text) {
    // Characters without a Mac Roman form are left out of a mangled name.
    std::string out;
    auto units = cf::utf16_from_utf8(text);
    if (!units) return out;
    std::u16string composed = cf::normalized(*units, kCFStringNormalizationFormC);
    for (char16_t unit : composed) {
      std::string piece;
      char16_t c = unit == u':' ? u'/' : unit == u'/' ? u':' : unit;
      if (cf::encode_character(c, kCFStringEncodingMacRoman, piece)) out += piece;
    }
    return out;
  };
  std::string head = roman(name), tail = roman(extension);
  // With "#1F" and ".txt" taking 7 bytes, 24 are left for the head, 31 in all. The inner min keeps
  // the unsigned subtraction from wrapping.
  size_t room = kLongestSpecName - std::min(kLongestSpecName, std::strlen(hex) + tail.size());
  if (head.size() > room) head.resize(room);
  return head + hex + tail;
}

std::optional<UInt32> id_in_mangled_name(std::string_view name) {
  // The last '#' is used, because the kept start of the name may contain one of its own.
  size_t mark = name.rfind('#');
  if (mark == std::string_view::npos) return std::nullopt;
  size_t end = mark + 1;
  UInt32 id = 0;
  while (end < name.size() && std::isxdigit(static_cast<unsigned char>(name[end]))) {
    char digit = name[end];
    // Setting bit 0x20 makes letters lowercase, so both cases are read: "1F" gives 1, then 1 * 16
    // + 15 = 31.
    id = id * 16 + (digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10);
    ++end;
  }
  // At least one digit and at most eight, the most a 32-bit id can fill. A longer run overflows id
  // in the loop, but is refused here.
  if (end == mark + 1 || end - mark > 9) return std::nullopt;
  // "a#1F" and "a#1F.txt" carry an id; "a#1Fx" does not.
  if (end != name.size() && name[end] != '.') return std::nullopt;
  return id;
}

std::string from_pascal(const unsigned char* pascal) {
  if (!pascal) return {};
  return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// The capacity includes the length byte, so a 64-byte field holds 63 bytes of text and the rest is
// cut off silently. It must be from 1 to 256, or the length is wrong. Bytes after the text are
// left as they were.
void to_pascal(std::string_view text, unsigned char* pascal, size_t capacity) {
  size_t length = std::min(text.size(), capacity - 1);
  pascal[0] = static_cast<unsigned char>(length);
  std::memcpy(pascal + 1, text.data(), length);
}

}  // namespace qvr::carbon::files
