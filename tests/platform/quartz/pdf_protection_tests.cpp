// Protection with PDF's standard security handler: what each key length gives, the
// permissions, which password opens the document, refusals, and passwords that never show.
#include <gtest/gtest-spi.h>
#include <CoreGraphics/CoreGraphics.h>
#include <gtest/gtest.h>

#include "pdf_reading.h"
#include "pdf_test_support.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

using namespace pdf_test;

namespace {

const CGRect kMedia = {{0, 0}, {100, 100}};

void one_red_page(CGContextRef c) {
  CGContextBeginPage(c, nullptr);
  fill(c, CGRectMake(0, 0, 50, 50), 1, 0, 0);
  CGContextEndPage(c);
}

// What a case asks for. A null or zero field leaves its key out of the dictionary, which is
// different from giving the key a false or zero value.
struct Asked {
  const char* owner;      // NULL: no key
  const char* user;       // NULL: no key
  int key_length;         // 0: no key
  CFBooleanRef printing;  // NULL: no key
  CFBooleanRef copying;   // NULL: no key
};

// Builds the auxiliary info for a case and hands the created reference to CF. The dictionary stays
// mutable, so a test can cast it back and add a title.
CF protection_dictionary(const Asked& asked) {
  CFMutableDictionaryRef info = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  // The dictionary's type callbacks retain each value added, so the local wrapper may go when the
  // lambda returns.
  auto add_string = [&](CFStringRef key, const char* text) {
    if (!text) return;
    CF value = string(text);
    CFDictionaryAddValue(info, key, value.get());
  };
  add_string(kCGPDFContextOwnerPassword, asked.owner);
  add_string(kCGPDFContextUserPassword, asked.user);
  if (asked.key_length) {
    CF length = number(asked.key_length);
    CFDictionaryAddValue(info, kCGPDFContextEncryptionKeyLength, length.get());
  }
  // The test is on the pointer, not on the truth of the value: kCFBooleanFalse is an object, so a
  // refused permission is still written into the dictionary.
  if (asked.printing) CFDictionaryAddValue(info, kCGPDFContextAllowsPrinting, asked.printing);
  if (asked.copying) CFDictionaryAddValue(info, kCGPDFContextAllowsCopying, asked.copying);
  return CF(info);
}

// Pairs a request with what read_back must report: revision, AES or not, key bits, then printing
// and copying.
struct ProtectionCase {
  const char* name;
  Asked asked;
  Protection expected;
};

// Leaving the length out gives the same handler as asking for 128, and leaving the permissions out
// allows both. A length of 40 moves to revision 2 without AES. Printing and copying differ from
// each other in two cases, so swapping them would show.
const ProtectionCase kProtections[] = {
    {"no key length: 128-bit AES",
     {"owner", "user", 0, nullptr, nullptr},
     {4, true, 128, true, true}},
    {"128: 128-bit AES",
     {"owner", "user", 128, kCFBooleanFalse, kCFBooleanTrue},
     {4, true, 128, false, true}},
    {"40: 40-bit RC4",
     {"owner", "user", 40, kCFBooleanTrue, kCFBooleanFalse},
     {2, false, 40, true, false}},
    {"40, nothing allowed",
     {"owner", "user", 40, kCFBooleanFalse, kCFBooleanFalse},
     {2, false, 40, false, false}},
};

TEST(PDFProtection, EachKeyLengthGivesItsHandlerAndThePermissionsAsked) {
  for (const ProtectionCase& test : kProtections) {
    SCOPED_TRACE(test.name);
    CF info = protection_dictionary(test.asked);
    std::string pdf = write_pdf(&kMedia, info.get(), one_red_page);
    ASSERT_FALSE(pdf.empty());
    // A missing or wrong password makes read_back return nothing without failing the test, which
    // is what separates it from the damaged copy below.
    EXPECT_FALSE(read_back(pdf)) << "opens without a password";
    EXPECT_FALSE(read_back(pdf, "wrong"));
    // A damaged copy is not taken for one that only wants its password.
    std::string damaged = pdf.substr(0, pdf.size() / 2);
    // read_back reports damage as a test failure of its own. The macro catches that failure and
    // demands it, so the test passes only if half a document is called damaged and not merely
    // locked.
    EXPECT_NONFATAL_FAILURE(read_back(damaged), "the document is damaged");
    // Either password opens the document, and both must report the permissions that were asked
    // for, even the owner's.
    for (const char* password : {test.asked.user, test.asked.owner}) {
      std::optional<ReadBack> read = read_back(pdf, password);
      ASSERT_TRUE(read) << password;
      ASSERT_TRUE(read->protection);
      EXPECT_EQ(read->protection->revision, test.expected.revision);
      EXPECT_EQ(read->protection->aes, test.expected.aes);
      EXPECT_EQ(read->protection->key_bits, test.expected.key_bits);
      EXPECT_EQ(read->protection->allows_printing, test.expected.allows_printing);
      EXPECT_EQ(read->protection->allows_copying, test.expected.allows_copying);
      EXPECT_EQ(read->media_boxes.size(), 1u);
    }
    // Reading the structure does not prove that the page content decrypts, so the page is also
    // drawn with the user password and its red square looked up.
    Rendering page(pdf, 1, 1, test.asked.user);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.pixel(25, 75), kRed);
  }
}

TEST(PDFProtection, AnOwnerPasswordAloneLetsAnyoneOpenButKeepsThePermissions) {
  // With no user password the reader needs none, yet the protection record must still be there and
  // carry both refusals.
  CF info = protection_dictionary({"owner", nullptr, 0, kCFBooleanFalse, kCFBooleanFalse});
  std::string pdf = write_pdf(&kMedia, info.get(), one_red_page);
  std::optional<ReadBack> read = read_back(pdf);
  ASSERT_TRUE(read);
  ASSERT_TRUE(read->protection);
  EXPECT_FALSE(read->protection->allows_printing);
  EXPECT_FALSE(read->protection->allows_copying);
  EXPECT_EQ(Rendering(pdf, 1).pixel(25, 75), kRed);
}

TEST(PDFProtection, AUserPasswordAloneIsNeededToOpen) {
  // The mirror case: with no owner password, the user password opens the document but must not be
  // taken for the owner's. The absent key length again gives revision 4.
  CF info = protection_dictionary({nullptr, "user", 0, nullptr, nullptr});
  std::string pdf = write_pdf(&kMedia, info.get(), one_red_page);
  EXPECT_FALSE(read_back(pdf));
  std::optional<ReadBack> read = read_back(pdf, "user");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->protection->revision, 4);
  EXPECT_FALSE(read->opened_as_owner);
}

TEST(PDFProtection, AProtectedDocumentWithNoPageIsProtectedToo) {
  CF title = string("Empty");
  CF info = protection_dictionary({"owner", "user", 40, nullptr, nullptr});
  // The cast is valid because protection_dictionary made this very object as a mutable dictionary.
  CFDictionaryAddValue((CFMutableDictionaryRef)info.get(), kCGPDFContextTitle, title.get());
  // The drawing function does nothing, so the context is released without a page. The encryption
  // and the title must be written all the same.
  std::string pdf = write_pdf(&kMedia, info.get(), [](CGContextRef) {});
  EXPECT_FALSE(read_back(pdf));
  std::optional<ReadBack> read = read_back(pdf, "user");
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->media_boxes.empty());
  EXPECT_EQ(read->info["/Title"], "Empty");
  EXPECT_EQ(read->protection->revision, 2);
}

TEST(PDFProtection, InformationOfAProtectedDocumentIsEncryptedAndReadsBack) {
  CF title = string("Secret plans");
  CF info = protection_dictionary({"owner", "user", 0, nullptr, nullptr});
  CFDictionaryAddValue((CFMutableDictionaryRef)info.get(), kCGPDFContextTitle, title.get());
  std::string pdf = write_pdf(&kMedia, info.get(), one_red_page);
  // The title is searched for in the raw bytes, where plain text would be found. The next line
  // then shows that it was encrypted and not dropped.
  EXPECT_EQ(pdf.find("Secret plans"), std::string::npos);
  EXPECT_EQ(read_back(pdf, "user")->info["/Title"], "Secret plans");
}

// What cannot be given exactly as asked makes creation fail rather than protect differently.
TEST(PDFProtection, WhatCannotBeHonouredGivesNull) {
  CF owner = string("owner");
  CF japanese = string("\xE6\x97\xA5\xE6\x9C\xAC");
  CF cafe = string("caf\xC3\xA9");
  // The length 3 is given explicitly because a C string would end at the zero byte and leave only
  // "a", an acceptable password.
  CF with_zero(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>("a\0b"), 3,
                                       kCFStringEncodingUTF8, false));
  CF text_length = string("128");
  CF word = string("yes");
  // Only 40 and 128 are accepted elsewhere in these tests. 56 and 64 lie between them, 256 above,
  // and 41 just beside. The zero here is a real value in the dictionary, unlike the zero in Asked,
  // which leaves the key out.
  const long lengths[] = {56, 64, 256, 0, -40, 41};
  for (long bits : lengths) {
    CF length = number(bits);
    CF info = dictionary({{kCGPDFContextOwnerPassword, owner.get()},
                          {kCGPDFContextEncryptionKeyLength, length.get()}});
    // write_pdf gives an empty string when no context was made, so this comparison means that
    // creation was refused.
    EXPECT_EQ(write_pdf(&kMedia, info.get(), one_red_page), "") << bits;
  }
  const std::pair<CFTypeRef, CFTypeRef> refused[] = {
      {kCGPDFContextOwnerPassword, japanese.get()},  // not ASCII
      {kCGPDFContextUserPassword, cafe.get()},       // not ASCII either, though Latin-1 holds it
      {kCGPDFContextUserPassword, with_zero.get()},  // a zero byte would end it
      {kCGPDFContextUserPassword, kCFBooleanTrue},   // not text
      {kCGPDFContextEncryptionKeyLength, text_length.get()},
      {kCGPDFContextAllowsPrinting, word.get()},
      {kCGPDFContextAllowsCopying, owner.get()},
  };
  for (const auto& [key, value] : refused) {
    // For the entries under other keys, the owner password beside them is a good one, so the bad
    // value is the only ground for refusal.
    CF info = dictionary({{key, value}, {kCGPDFContextOwnerPassword, owner.get()}});
    EXPECT_EQ(write_pdf(&kMedia, info.get(), one_red_page), "")
        << CFStringGetCStringPtr((CFStringRef)key, kCFStringEncodingUTF8);
  }
  // Every printable ASCII character may be in a password.
  const char* symbols = " !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~";
  CF ascii = string(symbols);
  CF info = dictionary({{kCGPDFContextUserPassword, ascii.get()}});
  std::string pdf = write_pdf(&kMedia, info.get(), one_red_page);
  EXPECT_FALSE(read_back(pdf));
  EXPECT_TRUE(read_back(pdf, symbols));
}

TEST(PDFProtection, PasswordsNeverReachTheJournalStandardErrorOrAnyFileInTheClear) {
  TemporaryFolder dir;
  std::string path = dir.file("protected.pdf");
  CF url = url_of(path);
  // The spellings mix digits into the words, so a match in the output could hardly come from
  // ordinary text.
  CF owner = string("0wnerPa55");
  CF user = string("Us3rPa55");
  CF title = string("Quarterly");
  CF info = dictionary({{CFSTR("Title"), title.get()},
                        {kCGPDFContextOwnerPassword, owner.get()},
                        {kCGPDFContextUserPassword, user.get()},
                        {kCGPDFContextAllowsPrinting, kCFBooleanTrue}});
  // Copying is given a string where a boolean belongs, so creation fails. The failure path handles
  // the same passwords and must not print them in an error either.
  CF refused_info = dictionary({{kCGPDFContextOwnerPassword, owner.get()},
                                {kCGPDFContextUserPassword, user.get()},
                                {kCGPDFContextAllowsCopying, title.get()}});
  // Clearing before enabling makes the creation below the first line of the journal, which the
  // check of lines[0] relies on.
  qvr::support::journal_clear();
  qvr::support::journal_enable(true);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  CGContextRef c =
      CGPDFContextCreateWithURL(url.as<CFURLRef>(), &kMedia, info.as<CFDictionaryRef>());
  ASSERT_NE(c, nullptr);
  one_red_page(c);
  CGContextRelease(c);
  EXPECT_EQ(
      CGPDFContextCreateWithURL(url.as<CFURLRef>(), &kMedia, refused_info.as<CFDictionaryRef>()),
      nullptr);
  // Both streams are collected after the successful and the refused creation, so one search covers
  // the two.
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  qvr::support::journal_enable(false);

  std::vector<std::string> lines = qvr::support::journal_lines();
  ASSERT_FALSE(lines.empty());
  // The whole line is compared: the passwords appear as a marker under their keys, while the title
  // and the permission stay readable.
  EXPECT_EQ(lines[0],
            "CGPDFContextCreateWithURL(url1, {0, 0, 100, 100}, {\"Title\": \"Quarterly\", "
            "\"kCGPDFContextOwnerPassword\": <redacted>, \"kCGPDFContextUserPassword\": "
            "<redacted>, \"kCGPDFContextAllowsPrinting\": kCFBooleanTrue}) -> ctx1");
  for (const std::string& secret : {std::string("0wnerPa55"), std::string("Us3rPa55")}) {
    for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_EQ(out.find(secret), std::string::npos);
    EXPECT_EQ(err.find(secret), std::string::npos);
    EXPECT_EQ(file_contents(path).find(secret), std::string::npos);
  }
  // The refused creation used the same path, so this and the next line also show that it left the
  // finished document alone.
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"protected.pdf"});
  EXPECT_TRUE(read_back(file_contents(path), "Us3rPa55"));
  EXPECT_EQ(qvr::support::live_count("CGContext"), 0);
}

}  // namespace
