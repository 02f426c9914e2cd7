// CFString from arbitrary bytes in each encoding the stand-in knows (the first byte chooses),
// then every way back out: characters, C strings, bytes in each encoding, and normalisation
// round trips (D then C gives C's own form; C is stable).
#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Serves twice: the first input byte picks one entry for decoding, and the loop further down
// encodes into every entry. Adding or reordering entries changes what saved inputs decode as.
const CFStringEncoding kEncodings[] = {
    kCFStringEncodingMacRoman, kCFStringEncodingWindowsLatin1, kCFStringEncodingISOLatin1,
    kCFStringEncodingASCII,    kCFStringEncodingUnicode,       kCFStringEncodingUTF8,
    kCFStringEncodingUTF16BE,  kCFStringEncodingUTF16LE,       kCFStringEncodingUTF32,
    kCFStringEncodingUTF32BE,  kCFStringEncodingUTF32LE,       0x7fffffff,  // unknown
};
constexpr size_t kCount = sizeof kEncodings / sizeof kEncodings[0];

// The caller owns the result and must release it; null when the copy could not be made. The 0 sets
// no length limit, so decomposition may grow the string.
CFMutableStringRef normalized(CFStringRef string, CFStringNormalizationForm form) {
  CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, string);
  if (copy) CFStringNormalize(copy, form);
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CFStringEncoding encoding = kEncodings[data[0] % kCount];
  // The top bit also counts in the modulo above: 0x80 is 128, and 128 % 12 = 8 picks UTF32 with
  // this flag set.
  bool external = data[0] & 0x80;
  CFStringRef string =
      CFStringCreateWithBytes(nullptr, data + 1, CFIndex(size - 1), encoding, external);
  if (!string) return 0;
  CFIndex length = CFStringGetLength(string);
  // The extra unit keeps data() a real pointer when the string is empty.
  std::vector<UniChar> units(size_t(length) + 1);
  CFStringGetCharacters(string, CFRangeMake(0, length), units.data());
  for (CFIndex i = 0; i < length; ++i)
    if (CFStringGetCharacterAtIndex(string, i) != units[size_t(i)]) std::abort();
  for (CFStringEncoding out : kEncodings) {
    CFIndex needed = 0;
    // With a null buffer this only measures; the second call writes at most that many bytes.
    CFStringGetBytes(string, CFRangeMake(0, length), out, '?', false, nullptr, 0, &needed);
    std::vector<UInt8> bytes(size_t(needed) + 1);
    CFIndex used = 0;
    CFStringGetBytes(string, CFRangeMake(0, length), out, '?', false, bytes.data(), needed, &used);
    if (used > needed) std::abort();
    // One more for the terminating zero. A kCFNotFound of -1 becomes 0 and is skipped, and the
    // upper bound limits the allocation.
    CFIndex room = CFStringGetMaximumSizeForEncoding(length, out) + 1;
    if (room > 0 && room < (1 << 24)) {
      std::vector<char> text(static_cast<size_t>(room));
      CFStringGetCString(string, text.data(), room, out);
    }
    CFStringGetCStringPtr(string, out);
  }
  CFMutableStringRef c = normalized(string, kCFStringNormalizationFormC);
  CFMutableStringRef d = normalized(string, kCFStringNormalizationFormD);
  CFMutableStringRef dc = d ? normalized(d, kCFStringNormalizationFormC) : nullptr;
  CFMutableStringRef cc = c ? normalized(c, kCFStringNormalizationFormC) : nullptr;
  // For example, U+00E9 decomposes to U+0065 U+0301 in d, and dc must compose it back to U+00E9.
  if (c && dc && CFStringCompare(c, dc, 0) != kCFCompareEqualTo) std::abort();
  if (c && cc && CFStringCompare(c, cc, 0) != kCFCompareEqualTo) std::abort();
  // CFRelease must not be given null, which a failed copy leaves here.
  for (CFMutableStringRef s : {c, d, dc, cc})
    if (s) CFRelease(s);
  CFRelease(string);
  return 0;
}
