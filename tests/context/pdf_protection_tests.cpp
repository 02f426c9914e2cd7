// Protected documents through the plug-in: which password opens them, the protection each key
// length gives, the permissions asked for, and passwords that never show anywhere but,
// encrypted, inside the document.
#include <gmock/gmock.h>
#include <functional>
#include <stdlib.h>
#include <sys/stat.h>

#include "pdf_document_test.h"
#include "qvr/support/journal.h"

namespace pdf_plugin {
namespace {

using ::testing::IsEmpty;

// Makes password-protected documents through the plug-in's registered methods, reads the finished
// files back and checks what opens them and what they allow. A table pairs each registered form
// with the protection expected of it; the fixture's helper turns a row into an argument list and a
// call, and two tests copy a row and change its key length. The context lives in an inner scope
// wherever a file is read afterwards, because its release finishes the document. The last two
// tests start the journal before the passwords become host strings, then search its lines for
// them.
const char* const kOwner = "0wner-S3cret";
const char* const kUser = "us3r-S3cret";

struct ProtectionCase {
  // Also the file name in the first test, with ".pdf" added, so it must hold no slash.
  const char* label;
  const char* declaration;
  // True when the folder item is the instance the method is called on; false when it is the first
  // argument of a global method.
  bool on_item;
  int key_length;  // -1: the form has no KeyLength parameter
  bool printing, copying;
  pdf_test::Protection expected;  // revision, AES, key bits, printing, copying
};

// Tests pick rows by index, so the order matters: row 2 must be a form with KeyLength, since its
// length gets replaced, and rows 1 and 4 must be folder item forms, since their test passes the
// file only as the instance.
const ProtectionCase kCases[] = {
    {"no key length: 128-bit AES",
     declaration::kProtected,
     false,
     -1,
     true,
     false,
     {4, true, 128, true, false}},
    {"no key length on the folder item",
     declaration::kItemProtected,
     true,
     -1,
     false,
     true,
     {4, true, 128, false, true}},
    {"128: 128-bit AES",
     declaration::kKeyLength,
     false,
     128,
     false,
     false,
     {4, true, 128, false, false}},
    {"0 asks for no key length: 128-bit AES",
     declaration::kItemKeyLength,
     true,
     0,
     true,
     true,
     {4, true, 128, true, true}},
    {"40: 40-bit RC4",
     declaration::kItemKeyLength,
     true,
     40,
     true,
     false,
     {2, false, 40, true, false}},
};

class Protection : public PDFDocumentTest {
 protected:
  // A protected document with one red page, written by the case's form.
  ObjectRef protected_document(const ProtectionCase& c, const ObjectRef& file) {
    // Arguments go by position: box, title, two more strings, subject, keywords, owner password,
    // user password, printing, copying. These ten are common to the four forms in the table.
    std::vector<Value> args = {rect(0, 0, 100, 100), text("Secret plans"), text("Q"),
                               text(nullptr),        text("Plans"),        text("plan, secret"),
                               text(kOwner),         text(kUser),          boolean(c.printing),
                               boolean(c.copying)};
    // The key length is the last parameter, so it is appended. A 0 is passed like any other
    // number; only a negative value leaves it out.
    if (c.key_length >= 0) args.push_back(integer(c.key_length));
    // The global forms take the file first. Row 2 thus ends up with 12 arguments (file, the ten,
    // 128), row 1 with just the ten.
    if (!c.on_item) args.insert(args.begin(), file);
    return new_document(c.declaration, args, c.on_item ? file : nullptr);
  }
};

TEST_F(Protection, OpensWithEitherPasswordOnlyAndCarriesWhatWasAsked) {
  for (const ProtectionCase& c : kCases) {
    SCOPED_TRACE(c.label);
    std::string name = std::string(c.label) + ".pdf";
    {
      // The context must be gone before the file is read, hence the scope around it.
      ObjectRef context = protected_document(c, item(name));
      ASSERT_TRUE(context);
      red_page(context, nullptr, rect(0, 0, 50, 50));
    }
    ASSERT_TRUE(pdf_test::file_exists(path(name)));
    EXPECT_FALSE(read(name)) << "opens without a password";
    EXPECT_FALSE(read(name, "wrong"));
    for (const char* password : {kUser, kOwner}) {
      std::optional<pdf_test::ReadBack> opened = read(name, password);
      ASSERT_TRUE(opened) << password;
      ASSERT_TRUE(opened->protection);
      // Compares pointers, not characters; that works because the loop runs over these same two
      // constants.
      EXPECT_EQ(opened->opened_as_owner, password == kOwner);
      EXPECT_EQ(opened->protection->revision, c.expected.revision);
      EXPECT_EQ(opened->protection->aes, c.expected.aes);
      EXPECT_EQ(opened->protection->key_bits, c.expected.key_bits);
      EXPECT_EQ(opened->protection->allows_printing, c.expected.allows_printing);
      EXPECT_EQ(opened->protection->allows_copying, c.expected.allows_copying);
      EXPECT_EQ(opened->info["/Title"], "Secret plans");
      EXPECT_EQ(opened->info["/Subject"], "Plans");
      EXPECT_EQ(opened->info["/Keywords"], "plan, secret");
    }
    pdf_test::Rendering page(pdf_test::file_contents(path(name)), 1, 1, kUser);
    ASSERT_TRUE(page.ok());
    // The fill covers the lower left 50 by 50 points of a 100-point page. Rows count from the top,
    // so row 75 is 25 points above the bottom edge, inside the fill. The value is opaque red.
    EXPECT_EQ(page.pixel(25, 75), 0xffff0000u);
  }
}

TEST_F(Protection, AKeyLengthQuartzCannotHonourMakesNoDocument) {
  // A copy, so that the shared table stays as it is. Its expected protection plays no part here,
  // as no document comes about.
  ProtectionCase c = kCases[2];
  for (int key_length : {64, 256, 41}) {
    SCOPED_TRACE(key_length);
    c.key_length = key_length;
    EXPECT_FALSE(protected_document(c, item("refused.pdf")));
  }
  // A refusal must leave neither a target nor a temporary file behind.
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), IsEmpty());
}

// A user password alone does not make it the owner password: the document gets an owner
// password nobody knows, a new one each time, so that the restrictions bind every reader.
TEST_F(Protection, AUserPasswordAloneKeepsTheRestrictionsForWhoeverOpens) {
  // One form without a key length and one with 40 bits, so that both revision 4 and revision 2 are
  // covered.
  for (const ProtectionCase& c : {kCases[1], kCases[4]}) {
    SCOPED_TRACE(c.label);
    // The same file is written twice from identical arguments, and the owner entry of each round
    // is kept for comparison after the loop.
    std::string owner_entries[2];
    for (std::string& owner_entry : owner_entries) {
      {
        // The sixth nil is the owner password. Both permissions are refused here whatever the row
        // says; of its expected values only the revision is used.
        std::vector<Value> args = {
            rect(0, 0, 100, 100), Value(),        Value(),       Value(), Value(), Value(), Value(),
            text(kUser),          boolean(false), boolean(false)};
        if (c.key_length >= 0) args.push_back(integer(c.key_length));
        ObjectRef context = new_document(c.declaration, args, item("mine.pdf"));
        ASSERT_TRUE(context);
        red_page(context, nullptr, rect(0, 0, 50, 50));
      }
      EXPECT_FALSE(read("mine.pdf"));
      std::optional<pdf_test::ReadBack> opened = read("mine.pdf", kUser);
      ASSERT_TRUE(opened);
      ASSERT_TRUE(opened->protection);
      EXPECT_EQ(opened->protection->revision, c.expected.revision);
      // Were the user password also taken as the owner password, it would open the document as
      // owner and the restrictions would not bind.
      EXPECT_FALSE(opened->opened_as_owner);
      EXPECT_FALSE(opened->protection->allows_printing);
      EXPECT_FALSE(opened->protection->allows_copying);
      owner_entry = opened->owner_entry;
    }
    // At these revisions the owner entry is derived from the two passwords alone. The user
    // password is the same in both rounds, so differing entries mean differing owner passwords.
    EXPECT_NE(owner_entries[0], owner_entries[1]) << "the owner password is not a fixed one";
  }
}

// A password whose bytes are not text in their encoding cannot protect anything: the call
// fails rather than leave the document open. Other strings that do not convert are left out.
TEST_F(Protection, APasswordThatIsNoTextMakesNoDocument) {
  // The bytes FF and FE occur nowhere in valid UTF-8, so the conversion to a Core Foundation
  // string has to fail.
  Value not_utf8 = text("pass\xFF\xFEword");
  // Round 0 spoils the owner password, round 1 the user password; the other one is valid each
  // time, so one good password is not enough.
  for (int which : {0, 1}) {
    journal_on();
    ObjectRef context =
        new_document(declaration::kItemProtected,
                     {rect(0, 0, 10, 10), text("T"), Value(), Value(), Value(), Value(),
                      which == 0 ? not_utf8 : text(kOwner), which == 1 ? not_utf8 : text(kUser),
                      boolean(true), boolean(true)},
                     item("open.pdf"));
    EXPECT_FALSE(context);
    // No line starting with CGPDFContext means the call was refused before Quartz was asked for a
    // context.
    EXPECT_THAT(journal_off("CGPDFContext"), IsEmpty());
  }
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), IsEmpty());

  {
    // The same bytes as a title are merely dropped, and the document is still made.
    ObjectRef context = new_document(declaration::kFile, {item("titled.pdf"), rect(0, 0, 10, 10),
                                                          not_utf8, text("Author"), Value()});
    ASSERT_TRUE(context);
  }
  // The local variable hides the fixture's method of the same name, so the call needs this->.
  std::optional<pdf_test::ReadBack> read = this->read("titled.pdf");
  ASSERT_TRUE(read);
  // Asked with count, because operator[] would insert the missing key.
  EXPECT_EQ(read->info.count("/Title"), 0u);
  EXPECT_EQ(read->info["/Author"], "Author");
}

// Every file under `directory`, hidden ones included, one level of folders deep.
std::vector<std::string> files_under(const std::string& directory) {
  std::vector<std::string> files;
  for (const std::string& name : pdf_test::directory_entries(directory)) {
    std::string entry = directory + "/" + name;
    struct stat info;
    // An entry that stat cannot read is listed as a file rather than skipped, so it still shows in
    // the comparison.
    if (stat(entry.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      for (const std::string& inner : pdf_test::directory_entries(entry))
        files.push_back(entry + "/" + inner);
    } else {
      files.push_back(entry);
    }
  }
  return files;
}

TEST_F(Protection, PasswordsShowNowhereButEncryptedInTheDocument) {
  // Temporary files of anything underneath would land here.
  std::string temporary = path("tmp");
  ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
  const char* saved = getenv("TMPDIR");
  // Copied before setenv, which may invalidate the string getenv returned. Afterwards the pointer
  // only tells whether the variable was set at all.
  std::string saved_tmpdir = saved ? saved : "";
  setenv("TMPDIR", temporary.c_str(), 1);

  journal_on();
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  {
    ObjectRef context = protected_document(kCases[0], item("protected.pdf"));
    ASSERT_TRUE(context);
    red_page(context, nullptr, rect(0, 0, 50, 50));
  }
  {
    // A refused call is recorded too, since failure paths might report their arguments.
    ProtectionCase refused = kCases[2];
    refused.key_length = 64;
    EXPECT_FALSE(protected_document(refused, item("refused.pdf")));
  }
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  std::vector<std::string> lines = journal_off();
  // Put back ahead of the assertions below, since a failing ASSERT leaves the test at once. A
  // variable that was unset is removed again, not set to an empty string.
  if (saved) {
    setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }

  // Without any lines the search below would pass without checking anything.
  ASSERT_FALSE(lines.empty());
  std::vector<std::string> files = files_under(dir.path());
  // The exact list also shows that the temporary folder stayed empty and the refused call left no
  // file.
  EXPECT_EQ(files, std::vector<std::string>{path("protected.pdf")});
  for (const char* secret : {kOwner, kUser}) {
    SCOPED_TRACE(secret);
    for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    EXPECT_EQ(out.find(secret), std::string::npos);
    EXPECT_EQ(err.find(secret), std::string::npos);
    for (const std::string& file : files)
      EXPECT_EQ(pdf_test::file_contents(file).find(secret), std::string::npos) << file;
  }
  // Shows that the password searched for is indeed the one protecting this file.
  EXPECT_TRUE(read("protected.pdf", kUser));
}

// Each way a protected document's making can end, with the journal recording from before the
// passwords become host strings: no line may hold a password, whether or not Quartz was reached
// and whatever it had read of its dictionary when it stopped.
TEST_F(Protection, NoJournalLineHoldsAPasswordWhereverTheMakingEnds) {
  // These contain kOwner and kUser as substrings, so a line holding one of them would fail both
  // the search for the short password and the search for the long one.
  const char* const kInfoOwner = "inf0-0wner-S3cret";
  const char* const kInfoUser = "inf0-us3r-S3cret";
  const std::string not_utf8_user = std::string(kUser) + "\xFF";
  // Builds the ten arguments of the folder item forms; the tail holds the key length, or nothing
  // for the form without it.
  auto passwords = [&](Value owner, Value user, std::vector<Value> tail) {
    std::vector<Value> args = {
        rect(0, 0, 10, 10), text("T"),     Value(), Value(), Value(), Value(), owner, user,
        boolean(false),     boolean(false)};
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
  };
  // A CFDictionaryQVR whose permission comes first, as a string Quartz refuses, and whose own
  // passwords come after it.
  auto info_with_string_permission = [&] {
    ObjectRef info = runtime.construct(runtime.get_class("CFDictionaryQVR"));
    call(info, "SetString", {text("kCGPDFContextAllowsPrinting"), text("yes")});
    call(info, "SetString", {text("kCGPDFContextOwnerPassword"), text(kInfoOwner)});
    call(info, "SetString", {text("kCGPDFContextUserPassword"), text(kInfoUser)});
    return info;
  };
  const struct {
    const char* label;
    // A function rather than a ready argument list, so that the passwords become host strings only
    // after the journal is on.
    std::function<ObjectRef(const ObjectRef& file)> make;
  } cases[] = {
      {"a key length of 64, read before the passwords",
       [&](const ObjectRef& file) {
         return new_document(declaration::kItemKeyLength,
                             passwords(text(kOwner), text(kUser), {integer(64)}), file);
       }},
      {"a permission given as a string in a CFDictionaryQVR",
       [&](const ObjectRef& file) {
         return new_document(declaration::kItemWithInfo,
                             {rect(0, 0, 10, 10), info_with_string_permission()}, file);
       }},
      {"a user password that is not valid UTF-8",
       [&](const ObjectRef& file) {
         return new_document(declaration::kItemProtected,
                             passwords(text(kOwner), text(not_utf8_user.c_str()), {}), file);
       }},
      {"an owner password that is not valid UTF-8",
       [&](const ObjectRef& file) {
         std::string owner = std::string(kOwner) + "\xFE";
         return new_document(declaration::kItemProtected,
                             passwords(text(owner.c_str()), text(kUser), {}), file);
       }},
      {"a fault armed on CGPDFContextCreateWithURL",
       [&](const ObjectRef& file) {
         // The fault stays armed until the lambda returns, which covers the whole call and leaves
         // the next case unaffected.
         support::ScopedFault fault("CGPDFContextCreateWithURL");
         return new_document(declaration::kItemProtected, passwords(text(kOwner), text(kUser), {}),
                             file);
       }},
      {"the plug-in refusing before Quartz: no password's string can be made",
       [&](const ObjectRef& file) {
         support::ScopedFault fault("CFStringCreateWithCString");
         return new_document(declaration::kItemProtected, passwords(text(kOwner), text(kUser), {}),
                             file);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ObjectRef file = item("refused.pdf");
    journal_on();
    EXPECT_FALSE(c.make(file));
    std::vector<std::string> lines = journal_off();
    // Each ending must have journaled something, or the search would prove nothing.
    ASSERT_FALSE(lines.empty());
    for (const char* secret : {kOwner, kUser, kInfoOwner, kInfoUser})
      for (const std::string& line : lines)
        EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
  }
  // Checked once for all six cases, as each was given the same target name.
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), IsEmpty());
}

}  // namespace
}  // namespace pdf_plugin
