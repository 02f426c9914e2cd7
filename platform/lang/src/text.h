// Host strings inside the interpreter: immutable bytes with an encoding, shared by counting.
// The empty string is a null record, so it costs nothing to make or copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "qvr/support/counted.h"

namespace qvr::lang {

// Core Foundation's encoding numbers, which the host records in its strings.
enum : uint32_t {
  kEncodingMacRoman = 0,
  kEncodingUTF16 = 0x0100,
  kEncodingISOLatin1 = 0x0201,
  kEncodingWindowsLatin1 = 0x0500,
  kEncodingASCII = 0x0600,
  kEncodingUTF8 = 0x08000100,
  kEncodingUTF32 = 0x0c000100,
  kEncodingUTF16BE = 0x10000100,
  kEncodingUTF16LE = 0x14000100,
  kEncodingUTF32BE = 0x18000100,
  kEncodingUTF32LE = 0x1c000100,
  kEncodingUnknown = 0xFFFF,
};

// The record behind a non-empty Str.
struct StrRec {
  uint32_t refs;
  uint32_t encoding;
  uint32_t size;
  char bytes[1];  // size bytes and a zero byte
};

class Str : public support::Counted<Str, StrRec*> {
 public:
  Str() = default;
  explicit Str(std::string_view bytes, uint32_t encoding = kEncodingUTF8);

  std::string_view view() const {
    return get() ? std::string_view(get()->bytes, get()->size) : std::string_view();
  }
  std::string str() const { return std::string(view()); }
  size_t size() const { return get() ? get()->size : 0; }
  bool empty() const { return !get(); }
  // The empty string has no encoding of its own; it reads as UTF-8.
  uint32_t encoding() const { return get() ? get()->encoding : kEncodingUTF8; }
  Str with_encoding(uint32_t encoding) const { return Str(view(), encoding); }

  // Frames and arrays keep strings in untyped slots.
  static Str adopt(void* p) { return Counted::adopt(static_cast<StrRec*>(p)); }
  static Str retain(void* p) { return Counted::retain(static_cast<StrRec*>(p)); }

 private:
  friend class support::Counted<Str, StrRec*>;
  static void retain_pointer(StrRec* rec) { ++rec->refs; }
  static void release_pointer(StrRec* rec);
};

Str concat(const Str& a, const Str& b);
// The host compares strings without regard to case.
int compare_text(std::string_view a, std::string_view b);

// Encoding conversion through iconv; bytes that do not convert become '?'.
std::string convert_encoding(std::string_view bytes, uint32_t from, uint32_t to);
const char* encoding_name(uint32_t encoding);  // iconv's name, null when unknown

}  // namespace qvr::lang
