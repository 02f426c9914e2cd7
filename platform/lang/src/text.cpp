/*
 * Makes, joins, compares and converts the interpreter's strings. A non-empty Str points to one
 * malloc'd record holding the count, encoding, size and bytes, and the last release frees it.
 * Joining builds a new record and never changes its operands. Conversion works on plain bytes,
 * with encoding_name translating the encoding numbers for iconv and character_bytes deciding how
 * much input to skip after a failure.
 */
#include "text.h"

#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "machine.h"

namespace qvr::lang {

// An empty input leaves the record null, so the encoding passed with it is dropped. The size must
// fit in 32 bits, the width of the record's field.
Str::Str(std::string_view bytes, uint32_t encoding) {
  if (bytes.empty()) return;
  // The one byte declared in StrRec::bytes makes room for the closing zero, so only the text's
  // size is added.
  void* memory = std::malloc(sizeof(StrRec) + bytes.size());
  if (!memory) throw std::bad_alloc();
  auto* rec = static_cast<StrRec*>(memory);
  // This first reference is the one that adopt takes over.
  rec->refs = 1;
  rec->encoding = encoding;
  rec->size = static_cast<uint32_t>(bytes.size());
  std::memcpy(rec->bytes, bytes.data(), bytes.size());
  rec->bytes[bytes.size()] = '\0';
  *this = Counted::adopt(rec);
}

// The count is a plain integer, not an atomic one. free matches the constructor's malloc.
void Str::release_pointer(StrRec* rec) {
  if (--rec->refs == 0) std::free(rec);
}

// With one side empty the other is shared, not copied, and keeps its encoding. Otherwise the
// result takes a's encoding, and b's bytes are appended without conversion.
Str concat(const Str& a, const Str& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  // A string that doubles itself in a loop reaches any limit in a few dozen steps: the run's
  // limit, or the memory there is, gives OutOfMemoryException, which host code may catch.
  const size_t size = a.size() + b.size();
  const size_t limit = machine().string_limit;
  // The first test catches a sum that wrapped around, the second a size the record cannot hold. A
  // string_limit of 0 sets no limit.
  if (size < a.size() || size > UINT32_MAX || (limit && size > limit)) raise_out_of_memory(size);
  try {
    std::string joined;
    joined.reserve(size);
    joined.append(a.view());
    joined.append(b.view());
    return Str(joined, a.encoding());
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  raise_out_of_memory(size);
}

// Only ASCII letters are folded; other bytes compare by unsigned value. "abc" against "ABD" gives
// -1 at the third byte, and "ab" sorts before "ABC" because it is shorter.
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
    case kEncodingISOLatin1:
      return "ISO-8859-1";
    case kEncodingWindowsLatin1:
      return "CP1252";
    case kEncodingUTF16BE:
      return "UTF-16BE";
    case kEncodingUTF16LE:
      return "UTF-16LE";
    case kEncodingUTF32:
    case kEncodingUTF32LE:
      return "UTF-32LE";
    case kEncodingUTF32BE:
      return "UTF-32BE";
    default:
      return nullptr;
  }
}

// The bytes of the character that starts `in` (of `left` bytes) in the encoding.
static size_t character_bytes(const unsigned char* in, size_t left, uint32_t encoding) {
  size_t n = 1;
  switch (encoding) {
    case kEncodingUTF8:
      // The lead byte tells the length: 0xE2 gives 3. A stray continuation byte (0x80 to 0xBF)
      // counts as 1.
      n = in[0] >= 0xF0 ? 4 : in[0] >= 0xE0 ? 3 : in[0] >= 0xC0 ? 2 : 1;
      break;
    case kEncodingUTF16:
    case kEncodingUTF16LE:
    case kEncodingUTF16BE: {
      // The high byte comes first in big-endian order and second otherwise. From 0xD8 to 0xDB it
      // opens a surrogate pair, which takes 4 bytes.
      unsigned high = left > 1 ? in[encoding == kEncodingUTF16BE ? 0 : 1] : 0;
      n = high >= 0xD8 && high <= 0xDB ? 4 : 2;
      break;
    }
    case kEncodingUTF32:
    case kEncodingUTF32LE:
    case kEncodingUTF32BE:
      n = 4;
      break;
    default:
      break;
  }
  // Cut to what is left, so a truncated last character cannot carry the caller past the end of its
  // input.
  return n < left ? n : left;
}

std::string convert_encoding(std::string_view bytes, uint32_t from, uint32_t to) {
  const char* from_name = encoding_name(from);
  const char* to_name = encoding_name(to);
  // An encoding without an iconv name leaves the bytes as they are.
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
    // E2BIG only means that the buffer is full; the next pass goes on from where iconv stopped.
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // A character that does not convert: skip it and mark it.
      out += '?';
      size_t skip = character_bytes(reinterpret_cast<unsigned char*>(in), in_left, from);
      in += skip;
      in_left -= skip;
      // Puts the converter back in its initial state before it resumes at the next character.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace qvr::lang
