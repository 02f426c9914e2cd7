/*
 * Reads the bytes of a host string and converts them to UTF-8 with iconv, choosing the source
 * character set by the string's encoding.
 */
#include "qvr/runtime/string.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace qvr::runtime {

// The characters start one byte into the buffer. The view borrows them, so it must not outlive the
// string.
std::string_view StringRef::bytes() const {
  const StringRecord* record = get();
  if (!record || !record->buffer) return {};
  return std::string_view(record->buffer + 1, record->length);
}

uint32_t StringRef::encoding() const {
  return get() ? get()->encoding : kEncodingUTF8;
}

std::string string_to_utf8(const StringRef& string) {
  std::string_view bytes = string.bytes();
  const char* from = nullptr;
  switch (string.encoding()) {
    case kEncodingUTF8:
    case kEncodingASCII:
      return std::string(bytes);
    case kEncodingUTF16:
      from = "UTF-16LE";
      break;
    case kEncodingLatin1:
      from = "ISO-8859-1";
      break;
    default:
      // Any encoding not listed above is read as Mac Roman.
      from = "MACINTOSH";
      break;
  }
  iconv_t converter = iconv_open("UTF-8", from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  // A full buffer (E2BIG) just starts another pass: 300 Latin-1 "é" become 600 bytes, in passes of
  // 256, 256 and 88.
  while (in_left > 0) {
    char* at = buffer;
    size_t out_left = sizeof buffer;
    size_t done = iconv(converter, &in, &in_left, &at, &out_left);
    out.append(buffer, at);
    if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that does not convert
      ++in, --in_left;
    }
  }
  iconv_close(converter);
  return out;
}

}  // namespace qvr::runtime
