// The files documents are written to, as host code names them with folder items.
#include <gmock/gmock.h>

#include <fstream>

#include "pdf_plugin_fixture.h"
#include "qvr/runtime/folder_item.h"

namespace pdf_plugin {
namespace {

using qvr::runtime::folder_item_exists;
using qvr::runtime::folder_item_length;
using ::testing::ElementsAre;

// "café.pdf" as one character and as "e" with a combining acute accent.
const std::string kComposed = "caf\xC3\xA9.pdf", kDecomposed = "cafe\xCC\x81.pdf";

class TargetFile : public PDFPlugin {
 protected:
  // A one-page document written through the folder item method.
  bool write_document(const ObjectRef& file, const char* title) {
    ObjectRef context = new_document(declaration::kItemFile,
                                     {rect(0, 0, 20, 20), text(title), Value(), Value()}, file);
    if (!context) return false;
    red_page(context, nullptr, rect(0, 0, 10, 10));
    return true;
  }
  std::string title_of(const std::string& name) {
    std::optional<pdf_test::ReadBack> read = this->read(name);
    return read ? read->info["/Title"] : "<unreadable>";
  }
};

// The plug-in names a new file in canonical decomposition, as the Mac's file system stores it;
// host code finds it whichever form it asks in, and a later document replaces it.
TEST_F(TargetFile, ADocumentIsFoundUnderEitherFormOfItsName) {
  ASSERT_TRUE(write_document(item(kComposed), "first"));
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), ElementsAre(kDecomposed));
  for (const std::string& asked : {kComposed, kDecomposed}) {
    EXPECT_TRUE(folder_item_exists(item(asked)));
    EXPECT_EQ(runtime.get_property(item(asked), "Exists"), Value::boolean(true));
    EXPECT_GT(folder_item_length(item(asked)), 0);
  }
  ASSERT_TRUE(write_document(item(kComposed), "second"));
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), ElementsAre(kDecomposed));
  EXPECT_EQ(title_of(kDecomposed), "second");
}

TEST_F(TargetFile, AFileOfAnEquivalentNameIsReplacedUnderItsOwnName) {
  std::ofstream(path(kComposed)) << "not yet a document";
  ASSERT_TRUE(write_document(item(kDecomposed), "replaced"));
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), ElementsAre(kComposed));
  EXPECT_EQ(title_of(kComposed), "replaced");
}

}  // namespace
}  // namespace pdf_plugin
