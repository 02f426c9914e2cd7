// Text conversions under CFString, for the stand-ins that handle names and paths themselves:
// byte encodings to and from UTF-16, UTF-8 to and from UTF-16, and Unicode normalisation.
#pragma once

#include <CoreFoundation/CFString.h>

#include <optional>
#include <string>
#include <string_view>

namespace qvr::cf {

// Whether this system converts the encoding at all.
bool encoding_known(CFStringEncoding encoding);

// The UTF-16 units of bytes in an encoding, or nothing when a byte sequence is not valid in it.
// With `external`, UTF-16 and UTF-32 bytes may begin with a byte-order mark (big-endian when
// there is none) and UTF-8 bytes with the UTF-8 mark; the mark is not part of the text.
std::optional<std::u16string> decode(std::string_view bytes, CFStringEncoding encoding,
                                     bool external = false);

// The bytes of UTF-16 text in an encoding, or nothing when a character has no form in it (a
// lone surrogate has a form only in the UTF-16 encodings). No zero byte is added.
std::optional<std::string> encode(std::u16string_view units, CFStringEncoding encoding);

// How one character (a code point, or a lone surrogate) is written in an encoding; false when
// it has no form there. Appends to `out`.
bool encode_character(char32_t character, CFStringEncoding encoding, std::string& out);

// The code point at `index` and the count of units it takes (2 for a surrogate pair).
char32_t code_point_at(std::u16string_view units, size_t index, size_t* width);

std::optional<std::u16string> utf16_from_utf8(std::string_view utf8);
// Lone surrogates become U+FFFD: for text that is shown, not for text that is stored.
std::string utf8_from_utf16_lossy(std::u16string_view units);

// The text in a normalisation form (kCFStringNormalizationFormD, KD, C, KC). Lone surrogates
// stay where they are; the text around them is normalised.
std::u16string normalized(std::u16string_view units, CFStringNormalizationForm form);
// The same for UTF-8; nothing when the bytes are not valid UTF-8.
std::optional<std::string> normalized_utf8(std::string_view utf8, CFStringNormalizationForm form);

// The text with Unicode case folding applied, for comparisons that ignore case.
std::u16string case_folded(std::u16string_view units);

}  // namespace qvr::cf
