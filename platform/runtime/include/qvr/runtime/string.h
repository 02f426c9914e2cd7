// Host strings. A host string is a reference-counted record of 32-bit words that a plug-in
// reads directly: word 0 the reference count, word 1 the address one byte before the
// characters (which end with a zero byte), word 3 the length in bytes (not counting that zero
// byte), word 4 the encoding, a Core Foundation string-encoding value.
//
// Nil and the empty string are the same value to host code: a StringRef may be nil, and a nil
// StringRef reads as "" with the encoding UTF-8. The empty string travels to a plug-in as nil.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "qvr/support/counted.h"

namespace qvr::runtime {

enum StringEncoding : uint32_t {
  kEncodingMacRoman = 0,
  kEncodingUTF16 = 0x00000100,  // machine byte order
  kEncodingUTF8 = 0x08000100,
  kEncodingASCII = 0x00000600,
  kEncodingLatin1 = 0x00000201,
  kEncodingUnknown = 0x0000FFFF,
};

// The record as a plug-in sees it.
struct StringRecord {
  uint32_t reference_count;
  const char* buffer;  // characters at buffer + 1
  uint32_t reserved;
  uint32_t length;
  uint32_t encoding;
};
static_assert(sizeof(StringRecord) == 20, "a host string record is five 32-bit words");

// Reference counting by hand: nil is ignored, anything else is a live string.
void lock_string(StringRecord* record);
void unlock_string(StringRecord* record);

// A counted reference to a host string, or nil (reads as the empty string).
class StringRef : public support::Counted<StringRef, StringRecord*> {
 public:
  using Counted::Counted;

  // The bytes without the closing zero byte; empty for nil.
  std::string_view bytes() const;
  std::string str() const { return std::string(bytes()); }
  uint32_t encoding() const;  // kEncodingUTF8 for nil
  size_t length() const { return bytes().size(); }
  bool empty() const { return length() == 0; }

 private:
  friend class support::Counted<StringRef, StringRecord*>;
  static void retain_pointer(StringRecord* record) { lock_string(record); }
  static void release_pointer(StringRecord* record) { unlock_string(record); }
};

// A new string in the current runtime, holding the bytes as given (any bytes, zero bytes
// included), with a closing zero byte after them. The empty text gives a real record of length 0,
// not nil.
StringRef make_string(std::string_view bytes, uint32_t encoding = kEncodingUTF8);

// The same string in UTF-8, converted from its encoding (Mac Roman, UTF-16, Latin-1, ASCII);
// an unknown encoding is read as Mac Roman. Bytes that do not convert become U+FFFD.
std::string string_to_utf8(const StringRef& string);

}  // namespace qvr::runtime
