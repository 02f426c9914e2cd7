// What each form of the PDF document methods hands to Quartz: the document information
// dictionary key by key, the media box, the URL or the consumer, and nothing at all when there
// is no file or consumer to write to.
#include <gmock/gmock.h>

#include "pdf_document_test.h"
#include "qvr/support/journal.h"

namespace pdf_plugin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An expectation as data: the declaration to call, its arguments and the exact journal line. The
// arguments of the file forms leave the file out, because journal_of supplies it; a consumer case
// lists its consumer itself, as the first argument.
struct InfoCase {
  const char* label;
  const char* declaration;
  bool on_item;  // called on the folder item instead of taking it first
  std::vector<Value> args;
  const char* journal;  // the CGPDFContextCreate line
};

class DocumentInformation : public PDFDocumentTest {
 protected:
  // Runs the case and gives the CGPDFContextCreate... lines it made. Each case writes a new
  // file, so that the URL is always the second one made: the parent folder's comes first.
  std::vector<std::string> journal_of(const InfoCase& c) {
    // The counter goes up before it is used, so a test's first case writes 1.pdf. gtest builds a
    // new fixture object for each test, so the count starts from 0 again there.
    ObjectRef file = item(std::to_string(++files_) + ".pdf");
    std::vector<Value> args = c.args;
    // This compares pointers, not characters, so a case must name the declaration constant itself:
    // with a literal of the same text, the file would be put in front of the consumer.
    if (!c.on_item && c.declaration != declaration::kConsumer) args.insert(args.begin(), file);
    journal_on();
    ObjectRef context = new_document(c.declaration, args, c.on_item ? file : nullptr);
    // The prefix also matches CGPDFContextCreateWithURL, so one filter serves the file and the
    // consumer forms. Recording ends while the context is still alive; the context goes on return,
    // and the calls that complete the document stay out of the journal.
    std::vector<std::string> lines = journal_off("CGPDFContextCreate");
    // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and does not
    // compile in a function that gives back the lines.
    EXPECT_TRUE(context) << c.label;
    return lines;
  }
  int files_ = 0;
};

// The short forms take no permission arguments, yet both permissions are expected as true. So
// these forms hand over a dictionary even when the strings are all nil. A nil media box shows in
// the line as {0, 0, 0, 0}.
TEST_F(DocumentInformation, EachFileFormPutsItsKeysInOrderAndAlwaysThePermissions) {
  ObjectRef box = rect(0, 0, 200, 100);
  // Title, author and creator go under short keys, the later strings under kCGPDFContext names,
  // and a nil string leaves its key out. The key length is the last argument but comes before the
  // passwords: "S", nil, "owner", "user", false, false, 128 gives the subject, 128, the owner
  // password, the user password, then the two permissions as false. Passwords are journalled as
  // <redacted>, so a case shows that one is passed, not which one.
  const InfoCase cases[] = {
      {"short form, only a title",
       declaration::kFile,
       false,
       {box, text("Report"), text(nullptr), text(nullptr)},
       "CGPDFContextCreateWithURL(url2, {0, 0, 200, 100}, {\"Title\": \"Report\", "
       "\"kCGPDFContextAllowsPrinting\": kCFBooleanTrue, \"kCGPDFContextAllowsCopying\": "
       "kCFBooleanTrue}) -> ctx1"},
      {"short form on the folder item, nothing but a nil media box",
       declaration::kItemFile,
       true,
       {Value(), text(nullptr), text(nullptr), text(nullptr)},
       "CGPDFContextCreateWithURL(url2, {0, 0, 0, 0}, {\"kCGPDFContextAllowsPrinting\": "
       "kCFBooleanTrue, \"kCGPDFContextAllowsCopying\": kCFBooleanTrue}) -> ctx1"},
      {"without key length: keywords without subject, an owner password alone, no printing",
       declaration::kProtected,
       false,
       {box, text("T"), text("A"), text("C"), text(nullptr), text("k1, k2"), text("owner"),
        text(nullptr), boolean(false), boolean(true)},
       "CGPDFContextCreateWithURL(url2, {0, 0, 200, 100}, {\"Title\": \"T\", \"Author\": \"A\", "
       "\"Creator\": \"C\", \"kCGPDFContextKeywords\": \"k1, k2\", "
       "\"kCGPDFContextOwnerPassword\": <redacted>, \"kCGPDFContextAllowsPrinting\": "
       "kCFBooleanFalse, \"kCGPDFContextAllowsCopying\": kCFBooleanTrue}) -> ctx1"},
      {"full form on the folder item, key length 128, nothing allowed",
       declaration::kItemKeyLength,
       true,
       {box, text(nullptr), text(nullptr), text(nullptr), text("S"), text(nullptr), text("owner"),
        text("user"), boolean(false), boolean(false), integer(128)},
       "CGPDFContextCreateWithURL(url2, {0, 0, 200, 100}, {\"kCGPDFContextSubject\": \"S\", "
       "\"kCGPDFContextEncryptionKeyLength\": 128, \"kCGPDFContextOwnerPassword\": <redacted>, "
       "\"kCGPDFContextUserPassword\": <redacted>, \"kCGPDFContextAllowsPrinting\": "
       "kCFBooleanFalse, \"kCGPDFContextAllowsCopying\": kCFBooleanFalse}) -> ctx1"},
      {"full form, key length 0 leaves the key out",
       declaration::kKeyLength,
       false,
       {box, text("T"), text(nullptr), text(nullptr), text(nullptr), text(nullptr), text(nullptr),
        text("user"), boolean(true), boolean(false), integer(0)},
       "CGPDFContextCreateWithURL(url2, {0, 0, 200, 100}, {\"Title\": \"T\", "
       "\"kCGPDFContextUserPassword\": <redacted>, \"kCGPDFContextAllowsPrinting\": "
       "kCFBooleanTrue, \"kCGPDFContextAllowsCopying\": kCFBooleanFalse}) -> ctx1"},
      {"full form, a negative key length leaves the key out",
       declaration::kKeyLength,
       false,
       {box, text(nullptr), text(nullptr), text(nullptr), text(nullptr), text(nullptr),
        text(nullptr), text(nullptr), boolean(true), boolean(true), integer(-40)},
       "CGPDFContextCreateWithURL(url2, {0, 0, 200, 100}, {\"kCGPDFContextAllowsPrinting\": "
       "kCFBooleanTrue, \"kCGPDFContextAllowsCopying\": kCFBooleanTrue}) -> ctx1"},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.label);
    // ElementsAre with a single string demands exactly one line, so a second context, or none,
    // fails the case as well as a wrong line.
    EXPECT_THAT(journal_of(c), ElementsAre(c.journal));
  }
}

// This form adds no permission keys, which is why three nil strings can leave the dictionary out
// altogether and give NULL.
TEST_F(DocumentInformation, ConsumerFormPassesOnlyTheStringsGivenAndNoDictionaryForNone) {
  // Made once, before the recordings, and shared by the cases. The expected lines say consumer1
  // and ctx1 each time, although each case makes a new context, so they count on names that are
  // numbered afresh for each recording.
  ObjectRef consumer =
      call(declared_global("CGDataConsumerCreateWithDataQVR as CGDataConsumerQVR"), {}).as_object();
  ASSERT_TRUE(consumer);
  const InfoCase cases[] = {
      {"all three",
       declaration::kConsumer,
       false,
       {consumer, rect(0, 0, 10, 20), text("T"), text("A"), text("C")},
       "CGPDFContextCreate(consumer1, {0, 0, 10, 20}, {\"Title\": \"T\", \"Author\": \"A\", "
       "\"Creator\": \"C\"}) -> ctx1"},
      {"a creator alone",
       declaration::kConsumer,
       false,
       {consumer, rect(0, 0, 10, 20), text(nullptr), text(nullptr), text("C")},
       "CGPDFContextCreate(consumer1, {0, 0, 10, 20}, {\"Creator\": \"C\"}) -> ctx1"},
      {"none: no dictionary at all, and a nil media box",
       declaration::kConsumer,
       false,
       {consumer, Value(), text(nullptr), text(nullptr), text(nullptr)},
       "CGPDFContextCreate(consumer1, {0, 0, 0, 0}, NULL) -> ctx1"},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_THAT(journal_of(c), ElementsAre(c.journal));
  }
}

// The folder item method and the global function with the same folder item first make the
// very same calls, host entry points included.
TEST_F(DocumentInformation, FolderItemMethodsAreTheGlobalFormsWithTheItemFirst) {
  // The arguments leave out the file: the loop puts it first for the global form and passes it as
  // self for the folder item form. Within a row the unredacted strings differ from one another,
  // and so do the two booleans, so a swap in one form only would make the recordings differ.
  const struct {
    const char* global;
    const char* item;
    std::vector<Value> args;
  } pairs[] = {
      {declaration::kFile,
       declaration::kItemFile,
       {rect(1, 2, 30, 40), text("T"), text("A"), text("C")}},
      {declaration::kProtected,
       declaration::kItemProtected,
       {rect(1, 2, 30, 40), text("T"), text("A"), text("C"), text("S"), text("K"), text("o"),
        text("u"), boolean(false), boolean(true)}},
      {declaration::kKeyLength,
       declaration::kItemKeyLength,
       {rect(1, 2, 30, 40), text("T"), text("A"), text("C"), text("S"), text("K"), text("o"),
        text("u"), boolean(true), boolean(false), integer(40)}},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.item);
    // Both forms write to this one item, so a recorded path cannot be what tells the two
    // recordings apart.
    ObjectRef file = item("same.pdf");
    std::vector<Value> global_args = pair.args;
    global_args.insert(global_args.begin(), file);

    journal_on();
    ObjectRef made = new_document(pair.global, global_args);
    // Dropping the context completes the document while the journal still records, so the closing
    // calls are compared too. It also puts the file on disk, which the delete below needs in order
    // to succeed.
    made.reset();
    std::vector<std::string> by_global = journal_off();
    ASSERT_TRUE(qvr::runtime::folder_item_delete(file));  // so that both make a new file

    journal_on();
    made = new_document(pair.item, pair.args, file);
    made.reset();
    std::vector<std::string> by_item = journal_off();
    // The next pair uses the name same.pdf again and has to find no file there.
    ASSERT_TRUE(qvr::runtime::folder_item_delete(file));

    // Two empty recordings are equal, so without this check the comparison could pass with nothing
    // recorded.
    EXPECT_FALSE(by_global.empty());
    EXPECT_EQ(by_item, by_global);
  }
}

TEST_F(DocumentInformation, NothingToWriteToMakesNoDocumentAndCallsNoQuartz) {
  ObjectRef box = rect(0, 0, 100, 100);
  ObjectRef empty_consumer = runtime.new_instance("CGDataConsumerQVR");  // wraps nothing
  // Nothing in the test creates the folder "missing". The item itself is not nil, so this case
  // gets past a plain nil check and fails on its parent folder.
  ObjectRef no_folder = qvr::runtime::make_folder_item(path("missing") + "/out.pdf");
  const struct {
    const char* label;
    const char* declaration;
    std::vector<Value> args;
  } cases[] = {
      {"nil file, short form", declaration::kFile, {Value(), box, text("T"), Value(), Value()}},
      {"nil file, without key length",
       declaration::kProtected,
       {Value(), box, text("T"), Value(), Value(), Value(), Value(), text("o"), text("u"),
        boolean(true), boolean(true)}},
      {"nil file, full form",
       declaration::kKeyLength,
       {Value(), box, text("T"), Value(), Value(), Value(), Value(), text("o"), text("u"),
        boolean(true), boolean(true), integer(128)}},
      {"nil consumer", declaration::kConsumer, {Value(), box, text("T"), Value(), Value()}},
      {"a consumer object that wraps no consumer",
       declaration::kConsumer,
       {empty_consumer, box, text("T"), Value(), Value()}},
      {"a folder item in a folder that does not exist",
       declaration::kFile,
       {no_folder, box, text("T"), Value(), Value()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    journal_on();
    // The result is a temporary that goes at the end of this statement, while the journal is still
    // on. With the wider prefix on the next line, a context that was made and dropped again would
    // show by more than its creation.
    EXPECT_FALSE(new_document(c.declaration, c.args));
    EXPECT_THAT(journal_off("CGPDFContext"), IsEmpty());
  }
  // Looks at the disk as well as the journal: no case has left a file, nor made the folder
  // "missing" on the way.
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), IsEmpty());
}

// The dictionary arrives with just its own two entries: "Pages" is kept, and no permissions are
// added as they are in the other file forms. An object with nothing of Core Foundation inside
// counts the same as nil, and both give NULL.
TEST_F(DocumentInformation, InfoFormPassesTheWrappedObjectUnchangedOrNothing) {
  ObjectRef dictionary = runtime.construct(runtime.get_class("CFDictionaryQVR"));
  runtime.call_method(dictionary, "SetString", {text("Title"), text("From a dictionary")});
  runtime.call_method(dictionary, "SetInteger", {text("Pages"), integer(3)});
  const struct {
    const char* label;
    Value info;
    const char* journal;
  } cases[] = {
      {"a CFDictionaryQVR", dictionary,
       "CGPDFContextCreateWithURL(url2, {0, 0, 50, 60}, {\"Title\": \"From a dictionary\", "
       "\"Pages\": 3}) -> ctx1"},
      {"nil", Value(), "CGPDFContextCreateWithURL(url2, {0, 0, 50, 60}, NULL) -> ctx1"},
      {"an object that wraps no Core Foundation object", rect(1, 1, 1, 1),
       "CGPDFContextCreateWithURL(url2, {0, 0, 50, 60}, NULL) -> ctx1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The label doubles as the file name, so labels have to stay distinct and free of slashes for
    // each case to write a file of its own.
    ObjectRef file = item(std::string(c.label) + ".pdf");
    journal_on();
    ObjectRef context =
        new_document(declaration::kItemWithInfo, {rect(0, 0, 50, 60), c.info}, file);
    EXPECT_THAT(journal_off("CGPDFContextCreate"), ElementsAre(c.journal));
    ASSERT_TRUE(context);
  }
  // Declared outside the block below because the context has to go, at that block's closing brace,
  // before there is a complete file to read.
  std::optional<pdf_test::ReadBack> read;
  {
    ObjectRef context =
        new_document(declaration::kItemWithInfo, {Value(), dictionary}, item("titled.pdf"));
    ASSERT_TRUE(context);
  }
  // The local variable hides the fixture's method of the same name, hence this->.
  read = this->read("titled.pdf");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->info["/Title"], "From a dictionary");
}

}  // namespace
}  // namespace pdf_plugin
