/*
 * Checks the text that the call journal writes for Core Foundation calls. Most tests make a few
 * calls with recording on and compare the whole list of lines, so an extra, missing or reordered
 * call fails them. Objects appear as tags such as str1 or dict1, numbered per kind in the order
 * that recorded lines first mention them, and calls the library makes inside another call are left
 * out. The expected lines therefore depend on the exact order of the calls in each test, releases
 * included.
 */
#include "cf_test.h"

namespace {

using qvr::support::journal_lines;

// Turns recording on for each test. A test that needs the journal off at the start uses CFTest
// directly.
class JournalTest : public CFTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since it provides the clean journal that recording then starts
    // from.
    CFTest::SetUp();
    qvr::support::journal_enable(true);
  }
};

TEST_F(JournalTest, CallsAreRecordedWithTheirArgumentsAndResults) {
  CFStringRef string = CFStringCreateWithCString(nullptr, "abc", kCFStringEncodingUTF8);
  // Byte 0x8E is é in Mac Roman. The journal shows the string's text in UTF-8, hence C3 A9 in the
  // expected line and not the byte passed in.
  CFStringRef roman = CFStringCreateWithCString(nullptr, "caf\x8E", kCFStringEncodingMacRoman);
  // A lone 0xE9 at the end is not valid UTF-8, so no string is made. The line then gives only the
  // size, 3 + 1 = 4 bytes, and no tag is used up.
  CFStringRef bad = CFStringCreateWithCString(nullptr, "caf\xE9", kCFStringEncodingUTF8);
  CFRelease(roman);
  CFRelease(string);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(journal_lines(),
            (std::vector<std::string>{
                "CFStringCreateWithCString(NULL, \"abc\", 0x08000100) -> str1",
                "CFStringCreateWithCString(NULL, \"caf\xC3\xA9\", 0x00000000) -> str2",
                "CFStringCreateWithCString(NULL, <4 bytes>, 0x08000100) -> NULL",
                "CFRelease(str2)",
                "CFRelease(str1)",
            }));
}

TEST_F(JournalTest, DictionaryLinesNameTheCallbackRecordsAndTheConstants) {
  CFMutableDictionaryRef info = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionaryAddValue(info, CFSTR("kCGPDFContextAllowsPrinting"), kCFBooleanTrue);
  // A record of the test's own has no known name, so it prints as <callbacks>, while the library's
  // constant records print by name and a null pointer as NULL.
  CFDictionaryKeyCallBacks keys = {0, nullptr, nullptr, nullptr, nullptr, nullptr};
  CFMutableDictionaryRef shared = CFDictionaryCreateMutable(nullptr, 1024, &keys, nullptr);
  int a = 0, b = 0;
  // Addresses that are not CF objects get ptr tags of their own, so the lines do not change from
  // run to run.
  CFDictionarySetValue(shared, &a, &b);
  CFRelease(shared);
  CFRelease(info);
  EXPECT_EQ(journal_lines(),
            (std::vector<std::string>{
                "CFDictionaryCreateMutable(NULL, 0, &kCFTypeDictionaryKeyCallBacks, "
                "&kCFTypeDictionaryValueCallBacks) -> dict1",
                "CFDictionaryAddValue(dict1, CFSTR(\"kCGPDFContextAllowsPrinting\"), "
                "kCFBooleanTrue)",
                "CFDictionaryCreateMutable(NULL, 1024, <callbacks>, NULL) -> dict2",
                "CFDictionarySetValue(dict2, ptr1, ptr2)",
                "CFRelease(dict2)",
                "CFRelease(dict1)",
            }))
      << "the retains and releases the dictionary does itself are not the caller's calls";
}

TEST_F(JournalTest, LongTextIsCutAndCallsMadeInsideACallAreNotRecorded) {
  // The path is 70 bytes long; the line keeps the first 60, which ends at the s of sixty, and adds
  // three dots.
  CFStringRef folder_path = CFStringCreateWithCString(
      nullptr, "/a/very/long/folder/path/that/goes/on/and/on/for/more/than/sixty/bytes",
      kCFStringEncodingUTF8);
  CFURLRef folder = CFURLCreateWithFileSystemPath(nullptr, folder_path, kCFURLPOSIXPathStyle, true);
  // Building this URL is one recorded line, whatever string and URL work the call does inside.
  CFURLRef file = CFURLCreateCopyAppendingPathComponent(nullptr, folder, CFSTR("x.pdf"), false);
  CFRelease(file);
  CFRelease(folder);
  CFRelease(folder_path);
  EXPECT_EQ(journal_lines(),
            (std::vector<std::string>{
                "CFStringCreateWithCString(NULL, "
                "\"/a/very/long/folder/path/that/goes/on/and/on/for/more/than/s...\", "
                "0x08000100) -> str1",
                "CFURLCreateWithFileSystemPath(NULL, str1, 0, true) -> url1",
                "CFURLCreateCopyAppendingPathComponent(NULL, url1, CFSTR(\"x.pdf\"), false) "
                "-> url2",
                "CFRelease(url2)",
                "CFRelease(url1)",
                "CFRelease(str1)",
            }));
}

// Text shows only once it is a string, and a string stored under a key that names a secret
// vanishes from every line, whatever length it has: a password leaves no trace on any path.
TEST_F(JournalTest, SecretsShowNeitherWhenRefusedNorWhenStoredUnderASecretKey) {
  // The key name has to be declared before a value is stored under it for the redaction below to
  // happen.
  qvr::support::journal_declare_secret_key("TestSecret");
  // At 67 bytes it is longer than the 60 that a line shows, so its creation line would hold only a
  // cut form. Redaction has to cover that case as well.
  std::string long_secret = "a-secret-long-enough-to-be-cut-short-in-the-line-of-its-string-1234";
  CFStringRef key = CFStringCreateWithCString(nullptr, "TestSecret", kCFStringEncodingUTF8);
  CFStringRef secret =
      CFStringCreateWithCString(nullptr, long_secret.c_str(), kCFStringEncodingUTF8);
  CFStringRef plain = CFStringCreateWithCString(nullptr, "plain", kCFStringEncodingUTF8);
  CFStringRef refused;
  {
    // The fault makes this one creation fail. With no string made, the line shows a byte count in
    // place of the text.
    qvr::support::ScopedFault fault("CFStringCreateWithCString");
    refused = CFStringCreateWithCString(nullptr, "hunter2", kCFStringEncodingUTF8);
  }
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionarySetValue(dict, CFSTR("Other"), plain);
  // The creation line of secret was recorded before this call, yet it must read as redacted
  // afterwards. The key is a string made at run time, so it is recognised by its text and not as a
  // constant.
  CFDictionarySetValue(dict, key, secret);
  CFRelease(dict);
  CFRelease(plain);
  CFRelease(secret);
  CFRelease(key);
  EXPECT_EQ(refused, nullptr);
  std::vector<std::string> lines = journal_lines();
  // Three strings, the refused one, the dictionary, two sets and four releases make 11.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[1], "CFStringCreateWithCString(NULL, <redacted>, 0x08000100) -> str2");
  EXPECT_EQ(lines[2], "CFStringCreateWithCString(NULL, \"plain\", 0x08000100) -> str3");
  EXPECT_EQ(lines[3], "CFStringCreateWithCString(NULL, <7 bytes>, 0x08000100) -> NULL");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("a-secret-long"), std::string::npos) << line;
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
  }
}

TEST_F(CFTest, WithTheJournalOffCallsGiveOutNoTags) {
  CFStringRef earlier = CFStringCreateWithCString(nullptr, "earlier", kCFStringEncodingUTF8);
  CFStringRef later = CFStringCreateWithCString(nullptr, "later", kCFStringEncodingUTF8);
  // These calls mention earlier first, but with recording off they assign no number. later is
  // released first once recording is on, so it becomes str1 and earlier becomes str2.
  CFRetain(earlier);
  CFRelease(earlier);
  CFEqual(earlier, later);
  qvr::support::journal_enable(true);
  CFRelease(later);
  CFRelease(earlier);
  EXPECT_EQ(journal_lines(), (std::vector<std::string>{"CFRelease(str1)", "CFRelease(str2)"}))
      << "the objects are numbered from their first mention in a recorded line";
}

// Calls CFRetain from the test's code, not from inside the library, which is what makes it a call
// worth recording.
const void* RetainThroughCF(CFAllocatorRef, const void* value) {
  return CFRetain(value);
}
void ReleaseThroughCF(CFAllocatorRef, const void* value) {
  CFRelease(value);
}

// A callback runs while a dictionary call is in progress, yet its calls are the caller's and must
// be recorded. Each follows the line of the dictionary call that set it off: the add, then the
// retain; the release of the dictionary, then the release of its value.
TEST_F(JournalTest, CallsFromTheCallersOwnCallbacksAreRecordedAsTheirOwn) {
  CFDictionaryValueCallBacks values = {0, RetainThroughCF, ReleaseThroughCF, nullptr, nullptr};
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, nullptr, &values);
  int key = 0;
  // The value prints as ptr2 here, since this dictionary does not use the CF type callbacks, but
  // as kCFBooleanFalse in the lines of the callbacks' own calls.
  CFDictionaryAddValue(dict, &key, kCFBooleanFalse);
  CFRelease(dict);
  EXPECT_EQ(journal_lines(), (std::vector<std::string>{
                                 "CFDictionaryCreateMutable(NULL, 0, NULL, <callbacks>) -> dict1",
                                 "CFDictionaryAddValue(dict1, ptr1, ptr2)",
                                 "CFRetain(kCFBooleanFalse)",
                                 "CFRelease(dict1)",
                                 "CFRelease(kCFBooleanFalse)",
                             }));
}

TEST_F(JournalTest, NumbersShowTheirTypeAndValue) {
  SInt32 length = 128;
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberLongType, &length);
  double half = 0.5;
  CFNumberRef real = CFNumberCreate(nullptr, kCFNumberDoubleType, &half);
  CFRelease(real);
  CFRelease(number);
  // The number type is shown as its numeric constant, 13 for kCFNumberDoubleType, followed by the
  // value. The releases run in reverse to show that each tag stays with its object.
  EXPECT_EQ(journal_lines(), (std::vector<std::string>{
                                 "CFNumberCreate(NULL, 10, 128) -> num1",
                                 "CFNumberCreate(NULL, 13, 0.5) -> num2",
                                 "CFRelease(num2)",
                                 "CFRelease(num1)",
                             }));
}

}  // namespace
