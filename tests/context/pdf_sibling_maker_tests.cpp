// The sibling plug-in's PDF makers as host code uses them with libqvr.so: data consumers that
// collect a document in memory or write it to a file, and PDF documents read from files.
#include <gmock/gmock.h>

#include "pdf_document_test.h"
#include "qvr/support/live_objects.h"

namespace pdf_plugin {
namespace {

using ::testing::IsEmpty;

// Calls the sibling plug-in's global makers by declaration and hands their consumers to the
// document method of libqvr.so, or opens finished files as documents. A consumer receives the
// bytes a context writes, so the tests release the context, and for a file the consumer as well,
// before they judge the complete output. Documents opened from files are examined through their
// properties, before and after Unlock. The last test compares the live object counts around the
// makers.
const char* const kWithData = "CGDataConsumerCreateWithDataQVR as CGDataConsumerQVR";
const char* const kWithURL = "CGDataConsumerCreateWithURLQVR(f as folderitem) as CGDataConsumerQVR";
const char* const kDocument = "CGPDFDocumentCreateWithURLQVR(f as folderitem) as CGPDFDocumentQVR";

using SiblingMakers = PDFDocumentTest;

TEST_F(SiblingMakers, MemoryConsumerDataIsWhatWasWrittenSoFar) {
  ObjectRef consumer = call(declared_global(kWithData), {}).as_object();
  ASSERT_TRUE(consumer);
  ObjectRef context = new_document(declaration::kConsumer,
                                   {consumer, rect(0, 0, 50, 50), Value(), Value(), Value()});
  ASSERT_TRUE(context);
  red_page(context, nullptr, rect(0, 0, 10, 10));
  // Copied into a string of its own, so that it can be compared with the longer data later.
  std::string so_far(runtime.get_property(consumer, "Data").string_bytes());
  EXPECT_EQ(so_far.substr(0, 5), "%PDF-") << "an open document's first page has arrived";
  red_page(context, nullptr, rect(0, 0, 10, 10));
  // Releasing the context ends the document, which writes the rest; only then can the data be read
  // back as a whole PDF.
  context.reset();
  std::string whole(runtime.get_property(consumer, "Data").string_bytes());
  // Compares just the first so_far.size() bytes of the whole with the earlier copy.
  EXPECT_EQ(whole.compare(0, so_far.size(), so_far), 0) << "bytes are only appended";
  std::optional<pdf_test::ReadBack> read = pdf_test::read_back(whole);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->media_boxes.size(), 2u);
}

TEST_F(SiblingMakers, FileConsumerWritesTheFileOnceNothingWritesToItAnyMore) {
  ObjectRef consumer = call(declared_global(kWithURL), {item("consumed.pdf")}).as_object();
  ASSERT_TRUE(consumer);
  // A consumer that writes to a file has no bytes to show, so Data is empty.
  EXPECT_EQ(runtime.get_property(consumer, "Data").string_bytes(), "");
  {
    ObjectRef context = new_document(declaration::kConsumer, {consumer, rect(0, 0, 50, 50),
                                                              text("To a file"), Value(), Value()});
    ASSERT_TRUE(context);
    red_page(context, nullptr, rect(0, 0, 10, 10));
  }
  EXPECT_FALSE(pdf_test::file_exists(path("consumed.pdf"))) << "the consumer still writes";
  // Drops the test's own reference, the last one now that the context is gone; this is what makes
  // the file appear.
  consumer.reset();
  std::optional<pdf_test::ReadBack> read = this->read("consumed.pdf");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->info["/Title"], "To a file");
}

TEST_F(SiblingMakers, NoConsumerForAFolderThatDoesNotExistOrNoFolderItem) {
  EXPECT_FALSE(
      call(declared_global(kWithURL), {qvr::runtime::make_folder_item(path("no/such.pdf"))})
          .as_object());
  EXPECT_FALSE(call(declared_global(kWithURL), {Value()}).as_object());
  // A refused consumer leaves nothing in the directory.
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), IsEmpty());
}

TEST_F(SiblingMakers, DocumentsOnlyFromReadablePDFFiles) {
  {
    ObjectRef context = new_document(
        declaration::kFile, {item("three.pdf"), rect(0, 0, 50, 50), Value(), Value(), Value()});
    for (int i = 0; i < 3; ++i) red_page(context, nullptr, rect(0, 0, 10, 10));
  }
  std::string whole = pdf_test::file_contents(path("three.pdf"));
  {
    FILE* cut = fopen(path("cut.pdf").c_str(), "wb");
    ASSERT_NE(cut, nullptr);
    // The first third only: a PDF keeps its cross-reference table and trailer at the end, so the
    // cut copy starts like a PDF but lacks both.
    fwrite(whole.data(), 1, whole.size() / 3, cut);
    fclose(cut);
    FILE* text_file = fopen(path("text.pdf").c_str(), "wb");
    ASSERT_NE(text_file, nullptr);
    fputs("This is not a PDF document at all.\n", text_file);
    fclose(text_file);
  }

  ObjectRef three = call(declared_global(kDocument), {item("three.pdf")}).as_object();
  ASSERT_TRUE(three);
  EXPECT_EQ(runtime.get_property(three, "PageCount").as_integer(), 3);
  // The third name was never written, so it stands for a file that does not exist.
  for (const char* name : {"cut.pdf", "text.pdf", "missing.pdf"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(call(declared_global(kDocument), {item(name)}).as_object());
  }
  EXPECT_FALSE(call(declared_global(kDocument), {Value()}).as_object());
  // An instance made directly wraps no document and counts 0 pages instead of failing.
  EXPECT_EQ(
      runtime.get_property(runtime.new_instance("CGPDFDocumentQVR"), "PageCount").as_integer(), 0);
}

// A protected document opens locked: host code sees it encrypted, with no pages and nothing
// allowed, until Unlock is given one of its passwords; the password reaches no journal line.
TEST_F(SiblingMakers, AProtectedDocumentOpensLockedForHostCodeToUnlock) {
  struct Case {
    const char* name;
    const char* user;      // "": none
    bool allows_copying;   // as written; printing is allowed
    const char* password;  // given to Unlock
    bool unlocks;
    bool then_copying;
  };
  // The owner's password lifts the copying restriction, so copying becomes true although the
  // document was written without it. In the wrong-password row copying was granted when writing,
  // yet stays false while the document is locked.
  const Case cases[] = {
      {"the user's password", "user", false, "user", true, false},
      {"the owner's password", "user", false, "owner", true, true},
      {"a wrong password", "user", true, "wrong", false, false},
      {"no user password", "", false, "anything", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Each round replaces the same file, so the document opened below has this row's passwords.
      ObjectRef context = new_document(
          declaration::kKeyLength,
          {item("locked.pdf"), rect(0, 0, 50, 50), Value(), Value(), Value(), Value(), Value(),
           text("owner"), text(c.user), boolean(true), boolean(c.allows_copying), integer(128)});
      ASSERT_TRUE(context);
      red_page(context, nullptr, rect(0, 0, 10, 10));
    }
    ObjectRef document = call(declared_global(kDocument), {item("locked.pdf")}).as_object();
    ASSERT_TRUE(document);
    auto property = [&](const char* name) { return runtime.get_property(document, name); };
    // An empty user password starts with the terminating zero, so that row counts as not locked:
    // encrypted, yet with its one page visible from the start.
    bool locked = *c.user != 0;
    EXPECT_EQ(property("IsEncrypted"), boolean(true));
    EXPECT_EQ(property("IsUnlocked"), boolean(!locked));
    EXPECT_EQ(property("PageCount").as_integer(), locked ? 0 : 1);
    EXPECT_EQ(property("AllowsPrinting"), boolean(!locked));
    journal_on();
    EXPECT_EQ(call(document, "Unlock", {text(c.password)}), boolean(c.unlocks));
    std::vector<std::string> lines = journal_off();
    for (const std::string& line : lines)
      EXPECT_EQ(line.find(c.password), std::string::npos) << line;
    // Exactly one call reaches Quartz in each row, including the one whose document is already
    // unlocked, where any password is answered with true.
    EXPECT_EQ(lines_of("CGPDFDocumentUnlockWithPassword").size(), 1u);
    EXPECT_EQ(property("IsUnlocked"), boolean(c.unlocks));
    EXPECT_EQ(property("PageCount").as_integer(), c.unlocks ? 1 : 0);
    EXPECT_EQ(property("AllowsPrinting"), boolean(c.unlocks));
    EXPECT_EQ(property("AllowsCopying"), boolean(c.then_copying));
  }
  ObjectRef none = runtime.new_instance("CGPDFDocumentQVR");
  EXPECT_EQ(runtime.get_property(none, "IsEncrypted"), boolean(false));
  // With no document to unlock the answer is false, in contrast to the unlocked document above.
  EXPECT_EQ(call(none, "Unlock", {text("user")}), boolean(false));
}

TEST_F(SiblingMakers, InstancesGiveBackWhatTheyWrap) {
  // Counts by name, taken before anything is made; the maps must be equal again once both
  // instances are gone.
  std::map<std::string, long> before = qvr::support::live_objects();
  {
    ObjectRef memory = call(declared_global(kWithData), {}).as_object();
    ObjectRef file = call(declared_global(kWithURL), {item("x.pdf")}).as_object();
    ASSERT_TRUE(memory && file);
    // Shows that the makers do change the counts; otherwise the final comparison could pass
    // without anything having been tracked.
    EXPECT_NE(qvr::support::live_objects(), before);
  }
  EXPECT_EQ(qvr::support::live_objects(), before);
}

}  // namespace
}  // namespace pdf_plugin
