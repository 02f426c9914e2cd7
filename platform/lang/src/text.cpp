#include "text.h"

#include <iconv.h>

#include <cstdlib>
#include <new>

namespace qvr::lang {

Str::Str(std::string_view bytes, uint32_t encoding) {
  if (bytes.empty()) return;
  void* memory = std::malloc(sizeof(StrRec) + bytes.size());
  if (!memory) throw std::bad_alloc();
  auto* rec = static_cast<StrRec*>(memory);
  rec->refs = 1;
  rec->encoding = encoding;
  rec->size = static_cast<uint32_t>(bytes.size());
  std::memcpy(rec->bytes, bytes.data(), bytes.size());
  rec->bytes[bytes.size()] = '\0';
  *this = Counted::adopt(rec);
}

void Str::release_pointer(StrRec* rec) {
  if (--rec->refs == 0) std::free(rec);
}

Str concat(const Str& a, const Str& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a.view());
  joined.append(b.view());
  return Str(joined, a.encoding());
}

int compare_text(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

const char* encoding_name(uint32_t encoding) {
  switch (encoding) {
    case kEncodingUTF8:
      return "UTF-8";
    case kEncodingMacRoman:
      return "MACINTOSH";
    case kEncodingUTF16:
      return "UTF-16LE";  // the machine's byte order, without a mark
    case kEncodingASCII:
      return "ASCII";
    default:
      return nullptr;
  }
}

std::string convert_encoding(std::string_view bytes, uint32_t from, uint32_t to) {
  const char* from_name = encoding_name(from);
  const char* to_name = encoding_name(to);
  if (!from_name || !to_name || from == to) return std::string(bytes);
  iconv_t cd = iconv_open(to_name, from_name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  while (in_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    size_t r = iconv(cd, &in, &in_left, &dst, &dst_left);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte that does not convert: skip one character's worth and mark it.
      out += '?';
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace qvr::lang
