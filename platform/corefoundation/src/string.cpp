/*
 * Implements the CFString object over UTF-16 units, and the helpers that build one from C++ text
 * or read one back. Text enters through the decoders and leaves as UTF-8 through
 * utf8_from_utf16_lossy. Mutable and immutable strings share one class; set_units is where a
 * mutable one changes and where its length limit is kept.
 */
#include "qvr/cf/string.h"

#include <map>

#include "qvr/cf/journal.h"
#include "qvr/cf/text.h"

namespace qvr::cf {

const TypeInfo& String::info() {
  static const TypeInfo& type = register_type("CFString", "str");
  return type;
}

namespace {

std::string ascii_form(const std::u16string& units) {
  std::string ascii;
  for (char16_t unit : units) {
    if (unit == 0 || unit > 0x7F) return {};  // a zero unit would end the C string early
    ascii += static_cast<char>(unit);
  }
  return ascii;
}

}  // namespace

String::String(std::u16string units, bool is_mutable, CFIndex max_length)
    : Object(info()), units_(std::move(units)), mutable_(is_mutable), max_length_(max_length) {
  // Only an immutable string keeps an ASCII copy, since a later set_units would leave it stale.
  if (!mutable_) ascii_ = ascii_form(units_);
}

bool String::set_units(std::u16string units) {
  if (!mutable_) return false;
  // The limit counts UTF-16 units, and 0 means none. With a limit of 5, six units are refused and
  // the old text stays whole.
  if (max_length_ > 0 && units.size() > static_cast<size_t>(max_length_)) return false;
  units_ = std::move(units);
  return true;
}

bool String::equals(const Object& other) const {
  return units_ == static_cast<const String&>(other).units_;
}

// Strings with equal units hash alike, mutable or not, which matches equals. Changing a mutable
// string changes its hash.
CFHashCode String::hash() const {
  uint32_t hash = 2166136261u;  // FNV-1a over the units
  for (char16_t unit : units_) {
    hash = (hash ^ (unit & 0xFF)) * 16777619u;
    hash = (hash ^ (unit >> 8)) * 16777619u;
  }
  return hash;
}

std::string String::describe() const {
  return utf8_from_utf16_lossy(units_);
}

std::string utf8_of(CFStringRef string) {
  const auto* object = cast<const String>(string);
  return object ? utf8_from_utf16_lossy(object->units()) : std::string();
}

std::u16string utf16_of(CFStringRef string) {
  const auto* object = cast<const String>(string);
  return object ? object->units() : std::u16string();
}

CFStringRef make_string(std::string_view utf8) {
  auto units = utf16_from_utf8(utf8);
  if (!units) return nullptr;
  return make_string(std::move(*units));
}

CFStringRef make_string(std::u16string units) {
  return as_ref<CFStringRef>(new String(std::move(units), false));
}

CFStringRef make_string_lossy(std::string_view text) {
  auto units = utf16_from_utf8(text);
  // Latin-1 has a character for every byte, so units is set after this: a lone byte 0xE9 becomes
  // U+00E9.
  if (!units) units = decode(text, kCFStringEncodingISOLatin1);
  return make_string(std::move(*units));
}

}  // namespace qvr::cf

// Behind CFSTR: one immortal string per text, made on first use.
CFStringRef QVRCFStringMakeConstantString(const char* cStr) {
  using namespace qvr::cf;
  if (!cStr) return nullptr;
  try {
    static auto* interned = new std::map<std::string, String*, std::less<>>;
    std::string_view text(cStr);
    auto found = interned->find(text);
    if (found == interned->end()) {
      auto units = utf16_from_utf8(text);
      if (!units) units = decode(text, kCFStringEncodingISOLatin1);
      auto* string = new String(std::move(*units), false);
      // From here on a caller's CFRelease leaves the shared object alone.
      string->make_immortal("CFSTR(" + journal_text(text) + ")");
      found = interned->emplace(std::string(text), string).first;
    }
    return as_ref<CFStringRef>(found->second);
  } catch (...) {
    return nullptr;
  }
}
