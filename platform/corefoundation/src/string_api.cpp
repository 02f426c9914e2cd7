// The CFString C calls.
#include <climits>
#include <cstdio>
#include <cstring>

#include "qvr/cf/journal.h"
#include "qvr/cf/string.h"
#include "qvr/cf/text.h"

using namespace qvr::cf;

namespace {

// The result may be null, so callers test it before they touch the units.
const String* string_of(CFStringRef string) {
  return cast<const String>(string);
}
// An immutable string gives null here, which turns the append and normalize calls on it into
// no-ops.
String* mutable_string_of(CFMutableStringRef string) {
  String* object = cast<String>(string);
  return object && object->is_mutable() ? object : nullptr;
}

// Text as a journal line shows it: only once it has become a string. Bytes that did not (they
// are not valid in their encoding, or the call failed) show as their count, <4 bytes>: they
// may be a secret that its caller never got to declare one.
std::string journal_made_text(bool given, size_t count, const std::u16string* made) {
  // The flag says whether the caller passed usable input at all; made is null when that input did
  // not become a string.
  if (!given) return "NULL";
  if (made) return journal_text(utf8_from_utf16_lossy(*made));
  return "<" + std::to_string(count) + (count == 1 ? " byte>" : " bytes>");
}

CFStringRef finish(Entry& call, CFStringRef made) {
  return call.returns(made);
}

// Tells whether a range lies within the units. For 5 units, {3, 2} and the empty range {5, 0}
// pass, while {3, 3} fails.
bool range_inside(const std::u16string& units, CFRange range) {
  // The order matters: once location is known to be no greater than the size, the subtraction
  // below cannot wrap around.
  return range.location >= 0 && range.length >= 0 &&
         static_cast<size_t>(range.location) <= units.size() &&
         static_cast<size_t>(range.length) <= units.size() - range.location;
}

bool is_digit(char16_t unit) {
  return unit >= u'0' && unit <= u'9';
}

// Compares runs of decimal digits by their value, everything else unit by unit.
int compare_numerically(const std::u16string& a, const std::u16string& b) {
  // The two positions move separately, because runs of equal value can differ in length, as "007"
  // and "7" do.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      size_t a_end = i, b_end = j;
      while (a_end < a.size() && is_digit(a[a_end])) ++a_end;
      while (b_end < b.size() && is_digit(b[b_end])) ++b_end;
      // Leading zeros are skipped but the last digit is kept, so "000" still counts as one digit,
      // "0".
      size_t a_start = i, b_start = j;
      while (a_start + 1 < a_end && a[a_start] == u'0') ++a_start;
      while (b_start + 1 < b_end && b[b_start] == u'0') ++b_start;
      // Without leading zeros the longer run is the larger number: in "file10" against "file9" the
      // runs have 2 digits and 1, so "file10" is greater. Nothing is converted to an integer, so a
      // run of any length works without overflow.
      size_t a_digits = a_end - a_start, b_digits = b_end - b_start;
      if (a_digits != b_digits) return a_digits < b_digits ? -1 : 1;
      // With the same number of digits, text order is also number order.
      int order = a.compare(a_start, a_digits, b, b_start, b_digits);
      if (order != 0) return order < 0 ? -1 : 1;
      // The values are equal, so both runs are passed over whole, whatever zeros they began with.
      i = a_end, j = b_end;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i, ++j;
  }
  // One string has run out with no difference found, so the one with units left is the greater.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

CFTypeID CFStringGetTypeID(void) {
  Entry call("CFStringGetTypeID");
  return String::info().id;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding) {
  Entry call("CFStringCreateWithCString");
  return guarded<CFStringRef>(nullptr, [&]() -> CFStringRef {
    std::string_view bytes = cStr ? std::string_view(cStr) : std::string_view();
    // Null input and bytes that do not decode both leave units empty, and both end in a null
    // result.
    auto units = cStr ? decode(bytes, encoding) : std::nullopt;
    bool made = !call.faulted() && units;
    // The arguments are set here and not in the Entry constructor because how the text is shown
    // depends on whether it decoded. The lambda points into units, so this stands ahead of the
    // std::move.
    call.args(alloc,
              lazy([&] { return journal_made_text(cStr, bytes.size(), made ? &*units : nullptr); }),
              hex(encoding));
    if (!made) return finish(call, nullptr);
    return finish(call, make_string(std::move(*units)));
  });
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                         CFIndex numChars) {
  Entry call("CFStringCreateWithCharacters");
  return guarded<CFStringRef>(nullptr, [&]() -> CFStringRef {
    // A null pointer is accepted only with a count of zero, which makes an empty string.
    bool valid = numChars >= 0 && (chars || numChars == 0);
    std::u16string units;
    if (valid) units.assign(reinterpret_cast<const char16_t*>(chars), numChars);
    bool made = !call.faulted() && valid;
    call.args(alloc, lazy([&] {
                // The count is shown in bytes, so two units that did not become a string appear as
                // <4 bytes>.
                return journal_made_text(valid, units.size() * sizeof(UniChar),
                                         made ? &units : nullptr);
              }),
              numChars);
    if (!made) return finish(call, nullptr);
    return finish(call, make_string(std::move(units)));
  });
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
  Entry call("CFStringCreateWithBytes");
  return guarded<CFStringRef>(nullptr, [&]() -> CFStringRef {
    bool valid = numBytes >= 0 && (bytes || numBytes == 0);
    // Zero bytes give an empty view without using the pointer, which may be null then.
    std::string_view text = valid && numBytes > 0
                                ? std::string_view(reinterpret_cast<const char*>(bytes), numBytes)
                                : std::string_view();
    // The external flag lets decode look for a byte order mark and drop it from the text. Without
    // the flag a mark stays in the string as U+FEFF.
    auto units = valid ? decode(text, encoding, isExternalRepresentation) : std::nullopt;
    bool made = !call.faulted() && units;
    call.args(alloc,
              lazy([&] { return journal_made_text(valid, text.size(), made ? &*units : nullptr); }),
              numBytes, hex(encoding), isExternalRepresentation != 0);
    if (!made) return finish(call, nullptr);
    return finish(call, make_string(std::move(*units)));
  });
}

CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString) {
  Entry call("CFStringCreateCopy", alloc, theString);
  return guarded<CFStringRef>(nullptr, [&]() -> CFStringRef {
    const String* source = string_of(theString);
    if (call.faulted() || !source) return finish(call, nullptr);
    if (!source->is_mutable()) {  // an immutable string is its own copy
      // The caller owns a reference to the result either way and releases it once, so sharing the
      // object needs a retain of its own.
      const_cast<String*>(source)->retain();
      return finish(call, theString);
    }
    // A mutable source can change later, so its units are copied into a new immutable string.
    return finish(call, make_string(source->units()));
  });
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength) {
  Entry call("CFStringCreateMutable", alloc, maxLength);
  return call.returns(guarded<CFMutableStringRef>(nullptr, [&]() -> CFMutableStringRef {
    // A maxLength of 0 is valid and means no limit; only a negative one is refused.
    if (call.faulted() || maxLength < 0) return nullptr;
    return as_ref<CFMutableStringRef>(new String(u"", true, maxLength));
  }));
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength,
                                             CFStringRef theString) {
  Entry call("CFStringCreateMutableCopy", alloc, maxLength, theString);
  return call.returns(guarded<CFMutableStringRef>(nullptr, [&]() -> CFMutableStringRef {
    const String* source = string_of(theString);
    // The source must already fit the limit of the copy, because the constructor does not check
    // it: 6 units with a maxLength of 5 give null, not a shortened string.
    bool fits = source && maxLength >= 0 &&
                (maxLength == 0 || source->units().size() <= static_cast<size_t>(maxLength));
    if (call.faulted() || !fits) return nullptr;
    return as_ref<CFMutableStringRef>(new String(source->units(), true, maxLength));
  }));
}

CFIndex CFStringGetLength(CFStringRef theString) {
  Entry call("CFStringGetLength", theString);
  const String* string = string_of(theString);
  // The length counts UTF-16 units, not characters, so U+1F600 counts as 2. Null gives 0.
  return call.returns(string ? static_cast<CFIndex>(string->units().size()) : 0);
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx) {
  Entry call("CFStringGetCharacterAtIndex", theString, idx);
  const String* string = string_of(theString);
  // Zero is the answer for a null string or an index out of range, so it cannot be told apart from
  // a real zero unit.
  UniChar unit = 0;
  if (string && idx >= 0 && static_cast<size_t>(idx) < string->units().size())
    unit = string->units()[idx];
  call.result(lazy([unit] {
    char shown[8];
    std::snprintf(shown, sizeof shown, "0x%04X", unit);
    return std::string(shown);
  }));
  return unit;
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
  Entry call("CFStringGetCharacters", theString, range, present(buffer, "<buffer>"));
  const String* string = string_of(theString);
  // A range that does not fit copies nothing and leaves the buffer as it was. The buffer must have
  // room for range.length units, which cannot be checked from here, and no terminating zero is
  // added.
  if (!string || !buffer || !range_inside(string->units(), range)) return;
  std::memcpy(buffer, string->units().data() + range.location, range.length * sizeof(UniChar));
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
  Entry call("CFStringGetCString", theString, present(buffer, "<buffer>"), bufferSize,
             hex(encoding));
  return call.returns(guarded(false, [&] {
    const String* string = string_of(theString);
    // One character that the encoding lacks makes the whole conversion fail; there is no
    // replacement here as there is in CFStringGetBytes.
    auto bytes = string ? encode(string->units(), encoding) : std::nullopt;
    // The zero byte must fit too; a string whose bytes hold a zero still converts whole.
    bool done =
        bytes && buffer && bufferSize > 0 && bytes->size() < static_cast<size_t>(bufferSize);
    // The extra byte is the terminating zero. Five ASCII characters need a bufferSize of 6, and
    // with 5 nothing is written.
    if (done) std::memcpy(buffer, bytes->c_str(), bytes->size() + 1);
    return done;
  }));
}

// Hands out a pointer without converting, so callers must be ready for null and fall back to
// CFStringGetCString. Nothing is allocated for the caller, so there is nothing to free.
const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding) {
  Entry call("CFStringGetCStringPtr", theString, hex(encoding));
  const String* string = string_of(theString);
  const char* text = nullptr;
  // These encodings write ASCII characters as the same single bytes, so one ASCII copy serves them
  // all. UTF-16 and UTF-32 use wider units and get null.
  bool ascii_inside = encoding == kCFStringEncodingASCII || encoding == kCFStringEncodingUTF8 ||
                      encoding == kCFStringEncodingMacRoman ||
                      encoding == kCFStringEncodingISOLatin1 ||
                      encoding == kCFStringEncodingWindowsLatin1;
  if (string && ascii_inside) text = string->ascii();
  call.result(lazy([text] { return text ? journal_text(text) : "NULL"; }));
  return text;
}

// Gives an upper bound from the length alone: 10 units in UTF-8 give 30. The bound leaves out a
// byte order mark and a terminating zero, so a caller who wants either must add room for it.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  Entry call("CFStringGetMaximumSizeForEncoding", length, hex(encoding));
  CFIndex per_unit = 0;
  switch (encoding) {
    case kCFStringEncodingUTF8:
      // A single unit up to U+FFFF takes at most 3 bytes.
      per_unit = 3;
      break;  // a surrogate pair takes 4 for 2 units
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
      per_unit = 2;
      break;
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
      per_unit = 4;
      break;
    default:
      // The other known encodings write one byte per character. An unknown one keeps 0 and ends in
      // kCFNotFound.
      per_unit = encoding_known(encoding) ? 1 : 0;
  }
  CFIndex size = kCFNotFound;
  // Dividing first keeps the product from overflowing; a length too large for the result gives
  // kCFNotFound too.
  if (per_unit > 0 && length >= 0 && length <= LONG_MAX / per_unit) size = length * per_unit;
  return call.returns(size);
}

// Converts as much of the range as fits and returns how many UTF-16 units it took, while
// usedBufLen gets the bytes. A caller can go on from location plus the returned count. A null
// buffer measures only: the bytes are counted, none are written, and maxBufLen sets no limit.
CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding,
                         UInt8 lossByte, Boolean isExternalRepresentation, UInt8* buffer,
                         CFIndex maxBufLen, CFIndex* usedBufLen) {
  Entry call("CFStringGetBytes", theString, range, hex(encoding), static_cast<unsigned>(lossByte),
             isExternalRepresentation != 0, present(buffer, "<buffer>"), maxBufLen);
  return call.returns(guarded<CFIndex>(0, [&]() -> CFIndex {
    const String* string = string_of(theString);
    CFIndex converted = 0, used = 0;
    if (string && range_inside(string->units(), range) && encoding_known(encoding) &&
        maxBufLen >= 0) {
      std::u16string_view units(string->units());
      units = units.substr(range.location, range.length);
      // Only the two encodings that do not name a byte order get a mark; the BE and LE forms and
      // the byte encodings get none.
      bool wide = encoding == kCFStringEncodingUTF16 || encoding == kCFStringEncodingUTF32;
      std::string piece;
      if (isExternalRepresentation && wide) encode_character(0xFEFF, encoding, piece);
      // If even the mark does not fit, the loop is skipped and both counts stay 0.
      bool room = !buffer || static_cast<CFIndex>(piece.size()) <= maxBufLen;
      if (room && buffer) std::memcpy(buffer, piece.data(), piece.size());
      if (room) used = piece.size();
      size_t width = 1;
      // code_point_at sets width on every pass before the step uses it, so a surrogate pair is
      // taken as one character.
      for (size_t i = 0; room && i < units.size(); i += width) {
        piece.clear();
        if (!encode_character(code_point_at(units, i, &width), encoding, piece)) {
          // A lossByte of 0 means no replacement, so conversion stops before the character. Any
          // other value stands in as one byte for the whole character, even where that took two
          // units.
          if (!lossByte) break;
          piece.assign(1, static_cast<char>(lossByte));
        }
        // A character is written whole or not at all. For "a" and U+00E9 in UTF-8 with a maxBufLen
        // of 2, "a" uses 1 byte and the next would bring it to 3, so the call returns 1 with 1
        // byte used.
        if (buffer && used + static_cast<CFIndex>(piece.size()) > maxBufLen) break;
        if (buffer) std::memcpy(buffer + used, piece.data(), piece.size());
        used += piece.size();
        converted += width;
      }
    }
    // This runs for rejected arguments too, so the caller then reads 0 and not an old value.
    if (usedBufLen) *usedBufLen = used;
    return converted;
  }));
}

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString) {
  Entry call("CFStringAppend", theString, appendedString);
  guarded([&] {
    String* target = mutable_string_of(theString);
    const String* tail = string_of(appendedString);
    // The joined text is built before set_units replaces anything, so a string can be appended to
    // itself. If it would pass the length limit, the whole append is dropped, not cut short.
    if (target && tail) target->set_units(target->units() + tail->units());
  });
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars,
                              CFIndex numChars) {
  Entry call("CFStringAppendCharacters", theString, present(chars, "<characters>"), numChars);
  guarded([&] {
    String* target = mutable_string_of(theString);
    if (!target || !chars || numChars <= 0) return;
    target->set_units(target->units() +
                      std::u16string(reinterpret_cast<const char16_t*>(chars), numChars));
  });
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr,
                           CFStringEncoding encoding) {
  Entry call("CFStringAppendCString");
  guarded([&] {
    // Bytes that do not decode leave the target unchanged; no part of them is appended.
    auto units = cStr ? decode(cStr, encoding) : std::nullopt;
    call.args(theString, lazy([&] {
                return journal_made_text(cStr, cStr ? std::strlen(cStr) : 0,
                                         units ? &*units : nullptr);
              }),
              hex(encoding));
    String* target = mutable_string_of(theString);
    if (target && units) target->set_units(target->units() + *units);
  });
}

void CFStringNormalize(CFMutableStringRef theString, CFStringNormalizationForm theForm) {
  Entry call("CFStringNormalize", theString, theForm);
  guarded([&] {
    String* target = mutable_string_of(theString);
    // A form outside the known range leaves the string as it is.
    if (target && theForm >= kCFStringNormalizationFormD && theForm <= kCFStringNormalizationFormKC)
      target->set_units(normalized(target->units(), theForm));
  });
}

CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                   CFStringCompareFlags compareOptions) {
  Entry call("CFStringCompare", theString1, theString2, hex(compareOptions));
  return call.returns(guarded<CFComparisonResult>(kCFCompareEqualTo, [&] {
    // A null string compares as an empty one. These are copies, so the steps below never change
    // the caller's strings.
    std::u16string a = utf16_of(theString1), b = utf16_of(theString2);
    // Decomposing both sides makes U+00E9 equal to "e" followed by U+0301, which differ unit by
    // unit.
    if (compareOptions & kCFCompareNonliteral) {
      a = normalized(a, kCFStringNormalizationFormD);
      b = normalized(b, kCFStringNormalizationFormD);
    }
    if (compareOptions & kCFCompareCaseInsensitive) {
      a = case_folded(a);
      b = case_folded(b);
    }
    // Both ways of comparing go by UTF-16 unit value, not by the rules of a language, so "Z" sorts
    // before "a" unless case was folded.
    int order = compareOptions & kCFCompareNumerically ? compare_numerically(a, b) : a.compare(b);
    CFComparisonResult result = order < 0   ? kCFCompareLessThan
                                : order > 0 ? kCFCompareGreaterThan
                                            : kCFCompareEqualTo;
    return result;
  }));
}
