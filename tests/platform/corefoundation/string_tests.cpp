/*
 * Checks CFString: conversion between bytes and UTF-16 units, normalization, comparison, mutation,
 * and object identity and lifetime. Two tables drive the parameterized suites, one taking bytes to
 * units and back, the other taking text to a normalization form; single tests cover buffer sizes,
 * byte order marks, loss bytes and length limits. Results are mostly compared as UTF-16 units
 * through UnitsOf, so two spellings of the same visible text count as different. The last tests
 * rely on the live object count and on faults armed by function name.
 */
#include <cstring>
#include <string_view>

#include "cf_test.h"

namespace {

using StringTest = CFTest;

using namespace std::string_view_literals;

struct EncodingCase {
  const char* name;
  CFStringEncoding encoding;
  std::string_view bytes;  // zero bytes included, for the wide encodings
  std::u16string units;    // empty: the bytes are not valid in the encoding
};
// Google Test shows a case by its name, not by the bytes of the record (whose strings hold
// bytes nobody wrote).
void PrintTo(const EncodingCase& c, std::ostream* out) {
  *out << c.name;
}

// The sv suffix takes the length from the literal, so embedded zero bytes survive. U+1F600 becomes
// the units D83D DE00, hence 3D D8 00 DE in little-endian order. Among the refused inputs, C0 AF
// is a two-byte spelling of a slash, ED A0 80 encodes the surrogate D800, and F4 90 80 80 would be
// 110000, one past the last code point.
const EncodingCase kEncodingCases[] = {
    {"Utf8", kCFStringEncodingUTF8, "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"sv,
     u"h\u00E9\u20AC\U0001F600"},
    {"MacRoman", kCFStringEncodingMacRoman, "A\x8E\xA5\xDB\xDE\xF0\xBD"sv,
     u"A\u00E9\u2022\u20AC\uFB01\uF8FF\u03A9"},
    {"Ascii", kCFStringEncodingASCII, "Az~\x7F"sv, u"Az~\x7F"},
    {"IsoLatin1", kCFStringEncodingISOLatin1, "\x80\xE9\xFF"sv, u"\u0080\u00E9\u00FF"},
    {"WindowsLatin1", kCFStringEncodingWindowsLatin1, "\x80\x93\xE9\x9F"sv,
     u"\u20AC\u201C\u00E9\u0178"},
    // Internal text in UTF-16 and UTF-32 without a mark is in the host's (little-endian) order.
    {"Utf16", kCFStringEncodingUTF16, "h\0\xE9\0\x3D\xD8\x00\xDE"sv, u"h\u00E9\U0001F600"},
    {"Utf16BE", kCFStringEncodingUTF16BE, "\0h\0\xE9\xD8\x3D\xDE\x00"sv, u"h\u00E9\U0001F600"},
    {"Utf16LE", kCFStringEncodingUTF16LE, "h\0\xE9\0\x3D\xD8\x00\xDE"sv, u"h\u00E9\U0001F600"},
    {"Utf32", kCFStringEncodingUTF32, "h\0\0\0\xAC\x20\0\0\x00\xF6\x01\0"sv, u"h\u20AC\U0001F600"},
    {"Utf32BE", kCFStringEncodingUTF32BE, "\0\0\0h\0\0\x20\xAC\0\x01\xF6\x00"sv,
     u"h\u20AC\U0001F600"},
    {"Utf32LE", kCFStringEncodingUTF32LE, "h\0\0\0\xAC\x20\0\0\x00\xF6\x01\0"sv,
     u"h\u20AC\U0001F600"},
    {"Utf8Truncated", kCFStringEncodingUTF8, "ab\xC3"sv, u""},
    {"Utf8Overlong", kCFStringEncodingUTF8, "\xC0\xAF"sv, u""},
    {"Utf8Surrogate", kCFStringEncodingUTF8, "\xED\xA0\x80"sv, u""},
    {"Utf8BeyondUnicode", kCFStringEncodingUTF8, "\xF4\x90\x80\x80"sv, u""},
    {"Utf8StrayContinuation", kCFStringEncodingUTF8, "a\x80"sv, u""},
    {"AsciiHighByte", kCFStringEncodingASCII, "caf\xE9"sv, u""},
    {"WindowsLatin1Undefined", kCFStringEncodingWindowsLatin1, "a\x81"sv, u""},
    {"Utf16OddLength", kCFStringEncodingUTF16LE, "h\0i"sv, u""},
    {"Utf32BESurrogate", kCFStringEncodingUTF32BE, "\0\0\xD8\x3D"sv, u""},
    {"Utf32LEBeyondUnicode", kCFStringEncodingUTF32LE, "\0\0\x11\0"sv, u""},
    {"Utf32Truncated", kCFStringEncodingUTF32, "h\0\0"sv, u""},
    {"UnknownEncoding", 0x0999, "abc"sv, u""},
};

class EncodingTest : public CFTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(EncodingTest, BytesBecomeTheExpectedUnitsOrNothing) {
  const EncodingCase& c = GetParam();
  const auto* bytes = reinterpret_cast<const UInt8*>(c.bytes.data());
  const auto size = static_cast<CFIndex>(c.bytes.size());
  Owned<CFStringRef> string(CFStringCreateWithBytes(nullptr, bytes, size, c.encoding, false));
  // Text without zero bytes reads the same as a C string.
  const bool c_string = c.bytes.find('\0') == std::string_view::npos;
  // Passing data() as a C string works only because each view spans a whole literal, which has a
  // zero byte right after it. A view of part of a literal would be read too far.
  if (c_string) {
    Owned<CFStringRef> from_c_string(
        CFStringCreateWithCString(nullptr, c.bytes.data(), c.encoding));
    EXPECT_EQ(from_c_string.get() == nullptr, c.units.empty());
    if (from_c_string.get()) {
      EXPECT_EQ(UnitsOf(from_c_string.get()), c.units);
    }
  }
  // Empty units mean refusal, so this table cannot hold a case where empty input gives an empty
  // string.
  if (c.units.empty()) {
    EXPECT_EQ(string.get(), nullptr);
    return;
  }
  ASSERT_NE(string.get(), nullptr);
  EXPECT_EQ(UnitsOf(string.get()), c.units);
  EXPECT_EQ(CFStringGetLength(string.get()), static_cast<CFIndex>(c.units.size()));

  // And back: the same bytes.
  UInt8 buffer[64];
  // With a fill other than zero, a byte that was not written cannot pass for one of the zero bytes
  // the wide encodings expect.
  std::memset(buffer, 0x55, sizeof buffer);
  CFIndex used = 0;
  const CFRange all = CFRangeMake(0, CFStringGetLength(string.get()));
  // The return value counts UTF-16 units while used counts bytes. The Utf8 case converts 5 units
  // (the last character is a surrogate pair) into 1 + 2 + 3 + 4 = 10 bytes.
  EXPECT_EQ(CFStringGetBytes(string.get(), all, c.encoding, 0, false, buffer, sizeof buffer, &used),
            all.length);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(buffer), size_t(used)), c.bytes);
  if (c_string) {  // with the zero byte after them
    char text[64];
    std::memset(text, 0x55, sizeof text);
    ASSERT_TRUE(CFStringGetCString(string.get(), text, sizeof text, c.encoding));
    EXPECT_EQ(std::string_view(text), c.bytes);
  }
}

// Google Test needs each case name to be unique within the suite and made of letters, digits or
// underscores, so new rows must follow that.
INSTANTIATE_TEST_SUITE_P(Table, EncodingTest, ::testing::ValuesIn(kEncodingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StringTest, TextIsReadUpToItsZeroByte) {
  const char bytes[] = "ab\0cd";
  Owned<CFStringRef> string(CFStringCreateWithCString(nullptr, bytes, kCFStringEncodingUTF8));
  EXPECT_EQ(UnitsOf(string.get()), u"ab");
}

TEST_F(StringTest, CharactersAreKeptUnitForUnitLoneSurrogatesIncluded) {
  std::u16string units = u"a\xD800z\0b";
  units += u'\xDC00';
  Owned<CFStringRef> string = UnitString(units);
  EXPECT_EQ(UnitsOf(string.get()), units);
  EXPECT_EQ(CFStringGetCharacterAtIndex(string.get(), 1), 0xD800);
  // An index past the end gives 0, which a caller cannot tell from a real zero unit.
  EXPECT_EQ(CFStringGetCharacterAtIndex(string.get(), 99), 0);
}

// "héllo" takes six bytes in UTF-8, seven with the zero byte.
TEST_F(StringTest, GetCStringNeedsRoomForTheZeroByteAndLeavesTheBufferAloneOnFailure) {
  Owned<CFStringRef> string = Utf8String("h\xC3\xA9llo");
  struct Case {
    CFIndex size;
    bool converts;
  } cases[] = {{8, true}, {7, true}, {6, false}, {1, false}, {0, false}};
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 0x55, sizeof buffer);
    Boolean done = CFStringGetCString(string.get(), buffer, c.size, kCFStringEncodingUTF8);
    EXPECT_EQ(done != 0, c.converts) << "buffer size " << c.size;
    if (c.converts) {
      EXPECT_STREQ(buffer, "h\xC3\xA9llo");
    }
    // After a success the text and its zero byte fill bytes 0 to 6, so only those from 7 on must
    // be untouched. After a failure the whole buffer must be, which rules out partial output.
    for (size_t i = c.converts ? 7 : 0; i < sizeof buffer; ++i)
      ASSERT_EQ(buffer[i], 0x55) << "byte " << i << " written with buffer size " << c.size;
  }
}

TEST_F(StringTest, GetCStringRefusesCharactersWithoutAFormInTheEncoding) {
  char buffer[16];
  Owned<CFStringRef> euro = UnitString(u"1\u20AC");
  EXPECT_FALSE(CFStringGetCString(euro.get(), buffer, sizeof buffer, kCFStringEncodingISOLatin1));
  EXPECT_FALSE(CFStringGetCString(euro.get(), buffer, sizeof buffer, kCFStringEncodingASCII));
  ASSERT_TRUE(CFStringGetCString(euro.get(), buffer, sizeof buffer, kCFStringEncodingMacRoman));
  EXPECT_STREQ(buffer, "1\xDB");

  Owned<CFStringRef> lone = UnitString(u"a\xDC00");
  // A lone surrogate is kept in the string but has no UTF-8 form, so the conversion fails instead
  // of writing a substitute.
  EXPECT_FALSE(CFStringGetCString(lone.get(), buffer, sizeof buffer, kCFStringEncodingUTF8));
  EXPECT_FALSE(CFStringGetCString(nullptr, buffer, sizeof buffer, kCFStringEncodingUTF8));
}

TEST_F(StringTest, SurrogatePairsBecomeOneUtf8Character) {
  Owned<CFStringRef> string = UnitString(u"\U0001F600");
  EXPECT_EQ(CFStringGetLength(string.get()), 2);
  char buffer[8];
  // Five bytes are just enough for one four-byte character and the zero byte. Encoding each
  // surrogate by itself would take six bytes and not fit.
  ASSERT_TRUE(CFStringGetCString(string.get(), buffer, 5, kCFStringEncodingUTF8));
  EXPECT_STREQ(buffer, "\xF0\x9F\x98\x80");
}

TEST_F(StringTest, MaximumSizeCoversEveryStringOfThatLength) {
  // The worst case in UTF-8 is three bytes per unit: a surrogate pair takes four bytes, but for
  // two units. The zero byte is not included, so callers add one.
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingUTF8), 12);
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingMacRoman), 4);
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingUTF16), 8);
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(4, 0x0999), kCFNotFound);
  // Three times this length does not fit in a 32-bit CFIndex, so the answer is kCFNotFound and not
  // a wrapped size.
  EXPECT_EQ(CFStringGetMaximumSizeForEncoding(0x7fffffff, kCFStringEncodingUTF8), kCFNotFound);

  // Four units that need 3 + 3 + 4 = 10 bytes, within the 12 promised.
  Owned<CFStringRef> widest = UnitString(u"\uFFFF\uFFFF\U0001F600");
  CFIndex needed = CFStringGetMaximumSizeForEncoding(4, kCFStringEncodingUTF8);
  std::vector<char> buffer(needed + 1);
  EXPECT_TRUE(
      CFStringGetCString(widest.get(), buffer.data(), buffer.size(), kCFStringEncodingUTF8));
}

TEST_F(StringTest, CStringPtrIsTheTextOfAnImmutableAsciiStringOnly) {
  Owned<CFStringRef> ascii = Utf8String("plain");
  const char* text = CFStringGetCStringPtr(ascii.get(), kCFStringEncodingUTF8);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "plain");
  EXPECT_EQ(CFStringGetCStringPtr(ascii.get(), kCFStringEncodingUTF16), nullptr);

  Owned<CFStringRef> accented = Utf8String("caf\xC3\xA9");
  // Null is a normal answer here, for text beyond ASCII as well as for a mutable string, whatever
  // it holds. Callers need CFStringGetCString to fall back on.
  EXPECT_EQ(CFStringGetCStringPtr(accented.get(), kCFStringEncodingUTF8), nullptr);

  Owned<CFMutableStringRef> mutable_copy(CFStringCreateMutableCopy(nullptr, 0, ascii.get()));
  EXPECT_EQ(CFStringGetCStringPtr(mutable_copy.get(), kCFStringEncodingUTF8), nullptr);
}

TEST_F(StringTest, BytesHonourByteOrderMarksOfExternalRepresentations) {
  const UInt8 little[] = {0xFF, 0xFE, 'h', 0, 0xAC, 0x20};
  const UInt8 big[] = {0xFE, 0xFF, 0, 'h', 0x20, 0xAC};
  // External UTF-16 without a mark is read as big-endian, while the same encoding with external
  // false is read in host order, as the Utf16 row of the encoding table shows.
  const UInt8 unmarked[] = {0, 'h', 0x20, 0xAC};
  struct Case {
    const UInt8* bytes;
    CFIndex count;
    CFStringEncoding encoding;
    bool external;
  } cases[] = {{little, 6, kCFStringEncodingUTF16, true},
               {big, 6, kCFStringEncodingUTF16, true},
               {unmarked, 4, kCFStringEncodingUTF16, true},
               {unmarked, 4, kCFStringEncodingUTF16BE, false},
               {little + 2, 4, kCFStringEncodingUTF16LE, false}};
  for (const Case& c : cases) {
    Owned<CFStringRef> string(
        CFStringCreateWithBytes(nullptr, c.bytes, c.count, c.encoding, c.external));
    ASSERT_NE(string.get(), nullptr);
    EXPECT_EQ(UnitsOf(string.get()), u"h\u20AC");
  }
  // Five bytes are the mark, one whole unit and half of another, so nothing is made.
  EXPECT_EQ(CFStringCreateWithBytes(nullptr, little, 5, kCFStringEncodingUTF16, true), nullptr);
}

TEST_F(StringTest, GetBytesStopsAtTheFirstUnconvertibleCharacterUnlessGivenALossByte) {
  Owned<CFStringRef> string = UnitString(u"a\u20ACb");
  UInt8 buffer[8] = {};
  CFIndex used = -1;
  CFRange all = CFRangeMake(0, 3);
  // Latin-1 has no euro sign. With loss byte 0 the conversion stops after the "a", so one unit is
  // reported; with '?' it goes on to the end.
  EXPECT_EQ(CFStringGetBytes(string.get(), all, kCFStringEncodingISOLatin1, 0, false, buffer,
                             sizeof buffer, &used),
            1);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(CFStringGetBytes(string.get(), all, kCFStringEncodingISOLatin1, '?', false, buffer,
                             sizeof buffer, &used),
            3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), used), "a?b");
  // Without a buffer it only measures; with a small one it converts what fits.
  EXPECT_EQ(CFStringGetBytes(string.get(), all, kCFStringEncodingUTF8, 0, false, nullptr, 0, &used),
            3);
  EXPECT_EQ(used, 5);
  // "a" takes one of the three bytes and the euro sign needs three more, so it is left out whole.
  // A character is not split at the end of the buffer.
  EXPECT_EQ(CFStringGetBytes(string.get(), all, kCFStringEncodingUTF8, 0, false, buffer, 3, &used),
            1);
  EXPECT_EQ(used, 1);
}

struct NormalizationCase {
  const char* name;
  std::u16string input;
  CFStringNormalizationForm form;
  std::u16string expected;
};
// Google Test finds this through the namespace of its argument, so it must stay beside the record
// type.
void PrintTo(const NormalizationCase& c, std::ostream* out) {
  *out << c.name;
}

// D and C leave the fi ligature alone; only the K forms split it. The Hangul rows follow from
// arithmetic: D55C - AC00 = 10588 = (18 * 21 + 0) * 28 + 4, giving 1100 + 18 = 1112, 1161 and 11A7
// + 4 = 11AB. U+0323 goes before U+0302 because its combining class is lower. The last expected
// text is split into two literals because \xD800 followed directly by A would be read as one
// longer hex escape.
const NormalizationCase kNormalizationCases[] = {
    {"AcuteDecomposed", u"\u00E9", kCFStringNormalizationFormD, u"e\u0301"},
    {"AcuteComposed", u"e\u0301", kCFStringNormalizationFormC, u"\u00E9"},
    {"LigatureKeptByD", u"\uFB01", kCFStringNormalizationFormD, u"\uFB01"},
    {"LigatureKeptByC", u"\uFB01", kCFStringNormalizationFormC, u"\uFB01"},
    {"LigatureSplitByKD", u"\uFB01", kCFStringNormalizationFormKD, u"fi"},
    {"LigatureSplitByKC", u"\uFB01", kCFStringNormalizationFormKC, u"fi"},
    {"RingDecomposed", u"\u00C5", kCFStringNormalizationFormD, u"A\u030A"},
    {"AngstromSignBecomesRing", u"\u212B", kCFStringNormalizationFormC, u"\u00C5"},
    {"HangulDecomposed", u"\uD55C", kCFStringNormalizationFormD, u"\u1112\u1161\u11AB"},
    {"HangulComposed", u"\u1112\u1161\u11AB", kCFStringNormalizationFormC, u"\uD55C"},
    {"MarksInCanonicalOrder", u"a\u0302\u0323", kCFStringNormalizationFormD, u"a\u0323\u0302"},
    {"CompatibilityWithComposition", u"\uFB01\u00E9", kCFStringNormalizationFormKC, u"fi\u00E9"},
    {"LoneSurrogateStaysInPlace", u"\u00E9\xD800\u00C5", kCFStringNormalizationFormD,
     u"e\u0301\xD800"
     u"A\u030A"},
};

class NormalizationTest : public CFTest, public ::testing::WithParamInterface<NormalizationCase> {};

TEST_P(NormalizationTest, MutableCopyTakesTheForm) {
  const NormalizationCase& c = GetParam();
  Owned<CFStringRef> source = UnitString(c.input);
  // A maximum length of 0 means no limit, which matters here because form D can make the text
  // longer.
  Owned<CFMutableStringRef> copy(CFStringCreateMutableCopy(nullptr, 0, source.get()));
  ASSERT_NE(copy.get(), nullptr);
  CFStringNormalize(copy.get(), c.form);
  EXPECT_EQ(UnitsOf(copy.get()), c.expected);
  EXPECT_EQ(UnitsOf(source.get()), c.input) << "the source is not touched";
}

INSTANTIATE_TEST_SUITE_P(Table, NormalizationTest, ::testing::ValuesIn(kNormalizationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StringTest, ImmutableStringsIgnoreMutation) {
  // Form D would turn this one unit into two and the append would double it, so either call taking
  // effect would show.
  Owned<CFStringRef> fixed = UnitString(u"\u00E9");
  CFStringNormalize(const_cast<CFMutableStringRef>(fixed.get()), kCFStringNormalizationFormD);
  CFStringAppend(const_cast<CFMutableStringRef>(fixed.get()), fixed.get());
  EXPECT_EQ(UnitsOf(fixed.get()), u"\u00E9");
}

TEST_F(StringTest, MutableStringsKeepToTheirLengthLimit) {
  Owned<CFStringRef> abc = Utf8String("abc");
  // The source has three units, so a limit of 2 cannot hold it. The copy is refused, not cut
  // short.
  EXPECT_EQ(CFStringCreateMutableCopy(nullptr, 2, abc.get()), nullptr);
  EXPECT_EQ(CFStringCreateMutableCopy(nullptr, -1, abc.get()), nullptr);
  EXPECT_EQ(CFStringCreateMutableCopy(nullptr, 0, nullptr), nullptr);

  Owned<CFMutableStringRef> limited(CFStringCreateMutable(nullptr, 4));
  CFStringAppendCString(limited.get(), "abc", kCFStringEncodingASCII);
  // An append that would pass the limit is dropped whole. Filling up to the limit would give
  // "abca" and leave no room for the "d" that follows.
  CFStringAppend(limited.get(), abc.get());  // would make 6
  CFStringAppendCString(limited.get(), "d", kCFStringEncodingASCII);
  EXPECT_EQ(UnitsOf(limited.get()), u"abcd");
}

TEST_F(StringTest, CompareHonoursItsOptions) {
  struct Case {
    std::u16string a, b;
    CFStringCompareFlags flags;
    CFComparisonResult expected;
  } cases[] = {
      {u"a", u"b", 0, kCFCompareLessThan},
      {u"b", u"a", 0, kCFCompareGreaterThan},
      {u"abc", u"abc", 0, kCFCompareEqualTo},
      {u"ab", u"abc", 0, kCFCompareLessThan},
      {u"Stra\u00DFe", u"STRASSE", kCFCompareCaseInsensitive, kCFCompareEqualTo},
      {u"A", u"a", 0, kCFCompareLessThan},
      {u"file10", u"file9", 0, kCFCompareLessThan},
      {u"file10", u"file9", kCFCompareNumerically, kCFCompareGreaterThan},
      {u"file007", u"file7", kCFCompareNumerically, kCFCompareEqualTo},
      {u"\u00E9", u"e\u0301", 0, kCFCompareGreaterThan},
      {u"\u00E9", u"e\u0301", kCFCompareNonliteral, kCFCompareEqualTo},
  };
  // Without flags the units decide: 'A' (41 hex) comes before 'a' (61 hex), and "file10" before
  // "file9" because '1' is less than '9'. The numeric flag compares runs of digits as numbers, so
  // 10 is above 9 and 007 equals 7. Ignoring case makes the sharp s equal to "SS", although the
  // lengths differ, and the nonliteral flag treats composed and decomposed accents as equal.
  for (const Case& c : cases) {
    Owned<CFStringRef> a = UnitString(c.a), b = UnitString(c.b);
    EXPECT_EQ(CFStringCompare(a.get(), b.get(), c.flags), c.expected)
        << "flags " << c.flags << " comparing case " << (&c - cases);
  }
}

TEST_F(StringTest, ConstantStringsAreInternedAndImmortal) {
  CFStringRef title = CFSTR("Title");
  EXPECT_EQ(title, CFSTR("Title"));
  EXPECT_NE(title, CFSTR("title"));
  CFIndex count = CFGetRetainCount(title);
  CFRetain(title);
  // One retain is followed by three releases, yet the count must not change. This lets code
  // release a constant without destroying it for other users.
  CFRelease(title);
  CFRelease(title);
  CFRelease(title);
  EXPECT_EQ(CFGetRetainCount(title), count);
  EXPECT_EQ(UnitsOf(title), u"Title");
  EXPECT_EQ(qvr::support::live_count("CFString"), 0) << "constants are not live objects";

  Owned<CFStringRef> made = Utf8String("Title");
  EXPECT_TRUE(CFEqual(title, made.get()));
  EXPECT_EQ(CFHash(title), CFHash(made.get()));
  EXPECT_EQ(UnitsOf(CFSTR("caf\xC3\xA9")), u"caf\u00E9");
}

TEST_F(StringTest, StringsCompareAndHashByValue) {
  Owned<CFStringRef> a = Utf8String("same"), b = UnitString(u"same"), c = Utf8String("other");
  // Two separate objects, so the equality below cannot come from comparing pointers.
  EXPECT_NE(a.get(), b.get());
  EXPECT_TRUE(CFEqual(a.get(), b.get()));
  EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  EXPECT_FALSE(CFEqual(a.get(), c.get()));
  EXPECT_EQ(CFGetTypeID(a.get()), CFStringGetTypeID());
}

TEST_F(StringTest, StringsAreCountedWhileTheyLive) {
  EXPECT_EQ(qvr::support::live_count("CFString"), 0);
  // Plain references are used so that each release happens at a chosen point. The count follows
  // objects, not references, which is why the retain and release pair leaves it at 2.
  CFStringRef string = CFStringCreateWithCString(nullptr, "x", kCFStringEncodingASCII);
  CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, string);
  EXPECT_EQ(qvr::support::live_count("CFString"), 2);
  CFRetain(string);
  CFRelease(string);
  EXPECT_EQ(qvr::support::live_count("CFString"), 2);
  CFRelease(string);
  CFRelease(copy);
  EXPECT_EQ(qvr::support::live_count("CFString"), 0);
}

TEST_F(StringTest, CopyOfAnImmutableStringIsTheStringItself) {
  Owned<CFStringRef> string = Utf8String("x");
  Owned<CFStringRef> copy(CFStringCreateCopy(nullptr, string.get()));
  EXPECT_EQ(copy.get(), string.get());
  // The copy adds a reference to the same object, so both owners must still release it.
  EXPECT_EQ(CFGetRetainCount(string.get()), 2);
}

TEST_F(StringTest, DescriptionOfAStringIsItsText) {
  Owned<CFStringRef> string = Utf8String("caf\xC3\xA9");
  Owned<CFStringRef> description(CFCopyDescription(string.get()));
  EXPECT_TRUE(CFEqual(description.get(), string.get()));
  EXPECT_EQ(CFCopyDescription(nullptr), nullptr);
}

TEST_F(StringTest, ArmedFaultsMakeTheCreatingCallsFail) {
  Owned<CFStringRef> source = Utf8String("abc");
  {
    qvr::support::ScopedFault fault("CFStringCreateWithCString");
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "abc", kCFStringEncodingUTF8), nullptr);
  }
  {
    qvr::support::ScopedFault fault("CFStringCreateMutableCopy");
    EXPECT_EQ(CFStringCreateMutableCopy(nullptr, 0, source.get()), nullptr);
  }
  // This fault is used up by the first call, so it needs no enclosing block. The identical second
  // call succeeds and shows that the arguments were not the cause.
  qvr::support::fault_arm("CFStringCreateWithCharacters", qvr::support::FaultMode::once);
  const UniChar a[] = {'a'};
  EXPECT_EQ(CFStringCreateWithCharacters(nullptr, a, 1), nullptr);
  Owned<CFStringRef> after(CFStringCreateWithCharacters(nullptr, a, 1));
  EXPECT_NE(after.get(), nullptr) << "a fault armed once fails one call";
}

}  // namespace
