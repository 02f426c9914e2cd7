// Host strings inside the interpreter: immutable bytes with an encoding, shared by counting.
// The empty string is a null record, so it costs nothing to make or copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qvr::lang {

// Core Foundation's encoding numbers, which the host records in its strings.
enum : uint32_t {
  kEncodingMacRoman = 0,
  kEncodingUTF16 = 0x0100,
  kEncodingASCII = 0x0600,
  kEncodingUTF8 = 0x08000100,
  kEncodingUnknown = 0xFFFF,
};

class Str {
 public:
  Str() = default;
  explicit Str(std::string_view bytes, uint32_t encoding = kEncodingUTF8);
  Str(const Str& other) : rec_(other.rec_) {
    if (rec_) ++rec_->refs;
  }
  Str(Str&& other) noexcept : rec_(other.rec_) { other.rec_ = nullptr; }
  Str& operator=(const Str& other) {
    Str copy(other);
    std::swap(rec_, copy.rec_);
    return *this;
  }
  Str& operator=(Str&& other) noexcept {
    std::swap(rec_, other.rec_);
    return *this;
  }
  ~Str() { release(rec_); }

  std::string_view view() const {
    return rec_ ? std::string_view(rec_->bytes, rec_->size) : std::string_view();
  }
  std::string str() const { return std::string(view()); }
  size_t size() const { return rec_ ? rec_->size : 0; }
  bool empty() const { return !rec_; }
  // The empty string has no encoding of its own; it reads as UTF-8.
  uint32_t encoding() const { return rec_ ? rec_->encoding : kEncodingUTF8; }
  Str with_encoding(uint32_t encoding) const { return Str(view(), encoding); }

  // For frames and arrays, which keep strings in untyped slots.
  void* detach() {
    void* p = rec_;
    rec_ = nullptr;
    return p;
  }
  static Str adopt(void* p) {
    Str s;
    s.rec_ = static_cast<Rec*>(p);
    return s;
  }
  static Str borrow(void* p) {
    Str s;
    s.rec_ = static_cast<Rec*>(p);
    if (s.rec_) ++s.rec_->refs;
    return s;
  }
  static void release_raw(void* p) { release(static_cast<Rec*>(p)); }
  static void retain_raw(void* p) {
    if (p) ++static_cast<Rec*>(p)->refs;
  }

 private:
  struct Rec {
    uint32_t refs;
    uint32_t encoding;
    uint32_t size;
    char bytes[1];  // size bytes and a zero byte
  };
  static void release(Rec* rec);
  Rec* rec_ = nullptr;
};

Str concat(const Str& a, const Str& b);
// The host compares strings without regard to case.
int compare_text(std::string_view a, std::string_view b);

// Encoding conversion through iconv; bytes that do not convert become '?'.
std::string convert_encoding(std::string_view bytes, uint32_t from, uint32_t to);
const char* encoding_name(uint32_t encoding);  // iconv's name, null when unknown

}  // namespace qvr::lang
