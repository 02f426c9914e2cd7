/*
 * Converts text between UTF-16 units and the supported encodings. Decoding is strict and takes the
 * whole input or gives nullopt, with one branch for each encoding. Encoding goes one character at
 * a time: code_point_at joins surrogate pairs and encode_character appends the bytes, which lets
 * callers choose between failing, stopping and replacing. Mac Roman and Windows Latin 1 go through
 * byte tables built on first use and kept for the life of the process.
 */
#include "qvr/cf/text.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <unordered_map>

namespace qvr::cf {
namespace {

constexpr char32_t kNoCharacter = 0xFFFFFFFF;  // a byte without a character in its encoding

bool is_surrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// A single-byte encoding: the character of each byte, and the way back.
struct ByteTable {
  std::array<char32_t, 256> characters;
  std::unordered_map<char32_t, unsigned char> bytes;

  // Builds the way back from characters, so it must run after the last change to that array.
  void index() {
    // Going downwards lets the lowest byte win if two bytes share a character, since later writes
    // replace earlier ones.
    for (int byte = 255; byte >= 0; --byte)
      if (characters[byte] != kNoCharacter) bytes[characters[byte]] = byte;
  }
};

// The upper halves of Mac Roman and Windows Latin 1 come from the C library's converters; the
// lower halves are ASCII in both.
ByteTable table_from_iconv(const char* charset) {
  ByteTable table;
  for (int byte = 0; byte < 128; ++byte) table.characters[byte] = byte;
  iconv_t converter = iconv_open("UTF-32LE", charset);
  for (int byte = 128; byte < 256; ++byte) {
    table.characters[byte] = kNoCharacter;
    // If the converter could not be opened, the upper half stays without characters: ASCII still
    // works and the other bytes fail to decode.
    if (converter == reinterpret_cast<iconv_t>(-1)) continue;
    char in = static_cast<char>(byte);
    unsigned char out[8];
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1, out_left = sizeof out;
    // Puts the converter back in its initial state, so that a byte that failed cannot affect the
    // next one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // A result of 0 means an exact conversion, and 4 of the 8 output bytes left means exactly one
    // UTF-32 character came out.
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == 0 && out_left == 4)
      table.characters[byte] = out[0] | out[1] << 8 | out[2] << 16 | char32_t(out[3]) << 24;
  }
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
  return table;
}

const ByteTable& mac_roman() {
  static const ByteTable* table = [] {
    auto* made = new ByteTable(table_from_iconv("MACINTOSH"));
    made->characters[0xF0] = 0xF8FF;  // the Apple logo, in the private-use area on the Mac
    // Indexed only now, so that the character set by hand above can be encoded as well as decoded.
    made->index();
    return made;
  }();
  return *table;
}

const ByteTable& windows_latin1() {
  static const ByteTable* table = [] {
    auto* made = new ByteTable(table_from_iconv("CP1252"));
    made->index();
    return made;
  }();
  return *table;
}

const ByteTable* byte_table(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingMacRoman:
      return &mac_roman();
    case kCFStringEncodingWindowsLatin1:
      return &windows_latin1();
    default:
      return nullptr;
  }
}

// Appends one unit, or a surrogate pair above U+FFFF. For U+1F600 the remainder is 0xF600: its
// upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
void append_utf16(char32_t c, std::u16string& out) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// The lead byte carries the top bits and each following byte six more: U+20AC becomes E2 82 AC.
// Surrogates are not refused here, so callers must sort them out first.
void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
std::optional<std::u16string> decode_utf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char lead = bytes[i];
    if (lead < 0x80) {
      out += lead;
      ++i;
      continue;
    }
    int extra;
    // The smallest value that needs this many bytes is kept in least, to catch overlong forms once
    // the value is complete.
    char32_t c, least;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, least = 0x10000;
    } else {
      return std::nullopt;
    }
    // Checked before the loop reads ahead: E2 82 at the end of the input lacks its third byte and
    // fails.
    if (i + extra >= bytes.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      unsigned char next = bytes[i + k];
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (next & 0x3F);
    }
    // The bytes C0 80 have a valid shape but give 0, below the least of 0x80. A lead byte of F5
    // gets this far too and fails as too large.
    if (c < least || c > 0x10FFFF || is_surrogate(c)) return std::nullopt;
    append_utf16(c, out);
    i += extra + 1;
  }
  return out;
}

enum class ByteOrder { little, big };

template <size_t Width>
std::optional<std::u16string> decode_wide(std::string_view bytes, ByteOrder order,
                                          bool look_for_mark) {
  // A partial unit at the end fails the whole input, and it also means that unit_at cannot read
  // past the end. Empty input passes and gives an empty string.
  if (bytes.size() % Width != 0) return std::nullopt;
  auto unit_at = [&](size_t at, ByteOrder in) {
    char32_t value = 0;
    for (size_t k = 0; k < Width; ++k) {
      char32_t byte = static_cast<unsigned char>(bytes[at + k]);
      // The first byte is the lowest in little-endian order and the highest in big-endian order:
      // 41 00 reads as 0x0041 or 0x4100.
      value |= in == ByteOrder::little ? byte << (8 * k) : byte << (8 * (Width - 1 - k));
    }
    return value;
  };
  size_t start = 0;
  if (look_for_mark) {
    order = ByteOrder::big;  // external text without a mark is big-endian
    // The mark is tried in both orders. FF FE reads as 0xFFFE in big-endian, which is no mark, and
    // as 0xFEFF in little-endian, which settles the order. The mark itself is skipped.
    if (bytes.size() >= Width && unit_at(0, ByteOrder::big) == 0xFEFF) {
      start = Width;
    } else if (bytes.size() >= Width && unit_at(0, ByteOrder::little) == 0xFEFF) {
      order = ByteOrder::little;
      start = Width;
    }
  }
  std::u16string out;
  out.reserve(bytes.size() / Width);
  for (size_t at = start; at < bytes.size(); at += Width) {
    char32_t unit = unit_at(at, order);
    if (Width == 2) {
      out += static_cast<char16_t>(unit);  // UTF-16 may hold lone surrogates, as CFString does
    } else {
      // UTF-32 holds whole characters, so a surrogate value is an error here.
      if (unit > 0x10FFFF || is_surrogate(unit)) return std::nullopt;
      append_utf16(unit, out);
    }
  }
  return out;
}

void append_wide(char32_t value, size_t width, ByteOrder order, std::string& out) {
  for (size_t k = 0; k < width; ++k) {
    size_t shift = order == ByteOrder::little ? 8 * k : 8 * (width - 1 - k);
    out += static_cast<char>(value >> shift & 0xFF);
  }
}

}  // namespace

// Must list the same encodings as decode and encode_character, since CFStringGetBytes and the size
// bound rely on it.
bool encoding_known(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingWindowsLatin1:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingASCII:
    case kCFStringEncodingUTF8:
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
      return true;
    default:
      return false;
  }
}

std::optional<std::u16string> decode(std::string_view bytes, CFStringEncoding encoding,
                                     bool external) {
  switch (encoding) {
    case kCFStringEncodingUTF8:
      // The mark is dropped only from external text and only once, at the start.
      if (external && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
      return decode_utf8(bytes);
    case kCFStringEncodingASCII: {
      std::u16string out;
      for (unsigned char byte : bytes) {
        if (byte > 0x7F) return std::nullopt;
        out += byte;
      }
      return out;
    }
    case kCFStringEncodingISOLatin1: {
      std::u16string out;
      // Each byte is its own code point in Latin-1, so this branch cannot fail; the lossy string
      // helpers depend on that.
      for (unsigned char byte : bytes) out += byte;
      return out;
    }
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingWindowsLatin1: {
      const ByteTable& table = *byte_table(encoding);
      std::u16string out;
      for (unsigned char byte : bytes) {
        char32_t c = table.characters[byte];
        if (c == kNoCharacter) return std::nullopt;
        append_utf16(c, out);
      }
      return out;
    }
    case kCFStringEncodingUTF16:
      // Without the external flag the order is little-endian, and a leading mark is kept as a
      // character.
      return decode_wide<2>(bytes, ByteOrder::little, external);
    case kCFStringEncodingUTF16BE:
      return decode_wide<2>(bytes, ByteOrder::big, false);
    case kCFStringEncodingUTF16LE:
      return decode_wide<2>(bytes, ByteOrder::little, false);
    case kCFStringEncodingUTF32:
      return decode_wide<4>(bytes, ByteOrder::little, external);
    case kCFStringEncodingUTF32BE:
      return decode_wide<4>(bytes, ByteOrder::big, false);
    case kCFStringEncodingUTF32LE:
      return decode_wide<4>(bytes, ByteOrder::little, false);
    default:
      return std::nullopt;
  }
}

// Reads the character at index, which must be inside units, and sets width to the units it took. A
// surrogate without its partner comes back as itself with a width of 1, so each caller decides
// what to do with it.
char32_t code_point_at(std::u16string_view units, size_t index, size_t* width) {
  char32_t first = units[index];
  if (first >= 0xD800 && first <= 0xDBFF && index + 1 < units.size()) {
    char32_t second = units[index + 1];
    if (second >= 0xDC00 && second <= 0xDFFF) {
      *width = 2;
      // Reverses append_utf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which is U+1F600.
      return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }
  }
  *width = 1;
  return first;
}

// Appends one character, or returns false with out untouched, so a caller can put a replacement
// there instead.
bool encode_character(char32_t c, CFStringEncoding encoding, std::string& out) {
  switch (encoding) {
    case kCFStringEncodingUTF8:
      if (is_surrogate(c)) return false;
      append_utf8(c, out);
      return true;
    case kCFStringEncodingASCII:
      if (c > 0x7F) return false;
      out += static_cast<char>(c);
      return true;
    case kCFStringEncodingISOLatin1:
      if (c > 0xFF) return false;
      out += static_cast<char>(c);
      return true;
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingWindowsLatin1: {
      const auto& bytes = byte_table(encoding)->bytes;
      auto found = bytes.find(c);
      if (found == bytes.end()) return false;
      out += static_cast<char>(found->second);
      return true;
    }
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE: {
      // Plain UTF-16 is written little-endian, the same order decode assumes for it without the
      // external flag.
      ByteOrder order = encoding == kCFStringEncodingUTF16BE ? ByteOrder::big : ByteOrder::little;
      if (c < 0x10000) {
        // A lone surrogate is written as it is, so UTF-16 text survives a round trip even when it
        // is malformed.
        append_wide(c, 2, order, out);
      } else {
        append_wide(0xD800 + ((c - 0x10000) >> 10), 2, order, out);
        append_wide(0xDC00 + ((c - 0x10000) & 0x3FF), 2, order, out);
      }
      return true;
    }
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
      if (is_surrogate(c)) return false;
      append_wide(c, 4, encoding == kCFStringEncodingUTF32BE ? ByteOrder::big : ByteOrder::little,
                  out);
      return true;
    default:
      return false;
  }
}

// Gives nullopt at the first character the encoding lacks, and the bytes made so far are thrown
// away.
std::optional<std::string> encode(std::u16string_view units, CFStringEncoding encoding) {
  std::string out;
  out.reserve(units.size());
  size_t width;
  for (size_t i = 0; i < units.size(); i += width)
    if (!encode_character(code_point_at(units, i, &width), encoding, out)) return std::nullopt;
  return out;
}

std::optional<std::u16string> utf16_from_utf8(std::string_view utf8) {
  return decode_utf8(utf8);
}

std::string utf8_from_utf16_lossy(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  size_t width;
  for (size_t i = 0; i < units.size(); i += width) {
    char32_t c = code_point_at(units, i, &width);
    // UTF-8 cannot hold a lone surrogate, so U+FFFD takes its place. This makes the conversion
    // work for any units, but two different malformed strings can come out the same.
    append_utf8(is_surrogate(c) ? 0xFFFD : c, out);
  }
  return out;
}

}  // namespace qvr::cf
