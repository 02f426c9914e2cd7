// Folder items, and what the File Manager sees of them through the host.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "files.h"
#include "qvr/support/faults.h"
#include "runtime_test.h"

#include <Carbon/Carbon.h>

namespace qvr::runtime::testing {
namespace {

// Follows folder items from host code to the File Manager and back. The C++ helpers and the item's
// own properties and methods are checked against files on disk, then the entry points that turn an
// item into an FSRef or FSSpec are called through raw function pointers, as a plug-in would call
// them. The fixture gives each test a temporary folder with present.txt in it. path_of and utf8_of
// turn what the File Manager hands back into UTF-8 text, so that it compares byte for byte with
// the names put on disk.
std::string path_of(const FSRef& ref) {
  UInt8 path[1024];
  return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<char*>(path) : "?";
}

// The name in UTF-8 (names here are in the Basic Multilingual Plane).
std::string utf8_of(const HFSUniStr255& name) {
  std::string utf8;
  // The loop also stops at 255, the capacity of the unicode array, whatever length says.
  for (UInt16 i = 0; i < name.length && i < 255; ++i) {
    char16_t c = name.unicode[i];
    if (c < 0x80) {
      utf8 += char(c);
    } else if (c < 0x800) {
      // Two bytes carry 5 + 6 bits: U+00E9 gives C3 A9, and the combining accent U+0301 gives CC
      // 81.
      utf8 += char(0xC0 | (c >> 6));
      utf8 += char(0x80 | (c & 0x3F));
    } else {
      // Three bytes carry 4 + 6 + 6 bits: U+20AC gives E2 82 AC.
      utf8 += char(0xE0 | (c >> 12));
      utf8 += char(0x80 | ((c >> 6) & 0x3F));
      utf8 += char(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

using FSRefEntry = unsigned char (*)(Object*, FSRef*, HFSUniStr255*);

class FolderItemTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // Five bytes, the length the tests expect of this file.
    temporary_.make_file("present.txt", "12345");
  }
  void TearDown() override {
    // A test may arm a fault that no call uses up, so faults are cleared here before the next test
    // can meet one.
    support::faults_clear();
    RuntimeTest::TearDown();
  }
  test_support::TemporaryFolder temporary_;
  // Initialised from temporary_, so it must stay declared after it: members are initialised in the
  // order of declaration.
  const std::string& folder_ = temporary_.path();
};

TEST_F(FolderItemTest, HelpersSeeTheFileSystem) {
  ObjectRef folder = make_folder_item(folder_ + "/");
  // The slash at the end of the given path is dropped.
  EXPECT_EQ(folder_item_path(folder), folder_);
  ObjectRef file = folder_item_child(folder, "present.txt");
  EXPECT_TRUE(folder_item_exists(file));
  EXPECT_FALSE(folder_item_is_directory(file));
  EXPECT_EQ(folder_item_length(file), 5);
  EXPECT_EQ(folder_item_name(file), "present.txt");
  EXPECT_EQ(folder_item_path(folder_item_parent(file)), folder_);
  EXPECT_EQ(rt().get_property(file, "Name").string_bytes(), "present.txt");
  // The same item is asked before it is made, after it is made and after it is deleted, so its
  // answers have to follow the disk.
  ObjectRef made = rt().call_method(folder, "Child", {Value::text("made")}).as_object();
  EXPECT_FALSE(folder_item_exists(made));
  rt().call_method(made, "CreateAsFolder");
  EXPECT_EQ(rt().get_property(made, "Directory"), Value::boolean(true));
  EXPECT_TRUE(folder_item_delete(made));
  EXPECT_FALSE(folder_item_exists(made));
  // The root has no parent, and the helper answers with an empty reference.
  EXPECT_FALSE(folder_item_parent(make_folder_item("/")));
  // A relative path is taken from the current directory.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(folder_item_path(make_folder_item("some/where")), std::string(cwd) + "/some/where");
}

// "café" as one character and as "e" with a combining acute accent.
const std::string kComposed = "caf\xC3\xA9", kDecomposed = "cafe\xCC\x81";

// Both paths hold exactly one slash, with the folder before it and the file after it; the test
// splits on_disk there.
struct EquivalentNameCase {
  const char* label;
  std::string on_disk;  // the folder and the file in it, as the file system has them
  std::string asked;    // as host code asks for them
};

// The mixed case spells folder and file in opposite forms, so it passes only if each part of the
// path is matched by itself.
const EquivalentNameCase kEquivalentNames[] = {
    {"decomposed on disk, asked composed", kDecomposed + "/" + kDecomposed + ".txt",
     kComposed + "/" + kComposed + ".txt"},
    {"composed on disk, asked decomposed", kComposed + "/" + kComposed + ".txt",
     kDecomposed + "/" + kDecomposed + ".txt"},
    {"mixed", kComposed + "/" + kDecomposed + ".txt", kDecomposed + "/" + kComposed + ".txt"},
};

// The Mac's file system finds a name under any canonically equivalent spelling; it keeps the
// spelling a new item was made with.
TEST_F(FolderItemTest, ItemsAreFoundUnderCanonicallyEquivalentNames) {
  for (const EquivalentNameCase& c : kEquivalentNames) {
    SCOPED_TRACE(c.label);
    std::string folder = c.on_disk.substr(0, c.on_disk.find('/'));
    ASSERT_EQ(mkdir((folder_ + "/" + folder).c_str(), 0700), 0);
    std::ofstream(folder_ + "/" + c.on_disk) << "1234";
    ObjectRef asked = make_folder_item(folder_ + "/" + c.asked);
    EXPECT_EQ(folder_item_path(asked), folder_ + "/" + c.asked) << "the path is kept as given";
    EXPECT_EQ(rt().get_property(asked, "Exists"), Value::boolean(true));
    EXPECT_EQ(rt().get_property(asked, "Length"), Value::integer(4));
    EXPECT_EQ(rt().get_property(folder_item_parent(asked), "Directory"), Value::boolean(true));
    auto fs_ref = rt().entry_point<FSRefEntry>("REALFSRefFromFolderItem");
    FSRef ref;
    HFSUniStr255 name;
    // Without a name pointer the call gives the FSRef of the item itself, in the spelling on disk
    // and not the one asked for.
    ASSERT_EQ(fs_ref(asked.get(), &ref, nullptr), 1);
    EXPECT_EQ(path_of(ref), folder_ + "/" + c.on_disk);
    ASSERT_EQ(fs_ref(asked.get(), &ref, &name), 1);
    EXPECT_EQ(utf8_of(name), c.on_disk.substr(c.on_disk.find('/') + 1));
    // A new item in the folder is found in the folder as it is, and named as asked.
    ObjectRef fresh =
        rt().call_method(folder_item_parent(asked), "Child", {Value::text(kComposed + ".new")})
            .as_object();
    ASSERT_EQ(fs_ref(fresh.get(), &ref, &name), 1);
    // For an item not yet made, ref is the folder that will hold it, spelled as on disk, while the
    // name keeps the spelling asked for.
    EXPECT_EQ(path_of(ref), folder_ + "/" + folder);
    EXPECT_EQ(utf8_of(name), kComposed + ".new");
    rt().call_method(asked, "Delete");
    EXPECT_FALSE(folder_item_exists(asked));
    // The folder must go before the next round: the names of the cases are equivalent, so a folder
    // left behind would make the next mkdir fail.
    EXPECT_TRUE(folder_item_delete(folder_item_parent(asked)));
    EXPECT_FALSE(folder_item_exists(make_folder_item(folder_ + "/" + folder)));
  }
}

TEST_F(FolderItemTest, ExtensionMethodsGetTheFolderItemFirst) {
  EXPECT_EQ(rt().call_method(make_folder_item(folder_ + "/present.txt"), "TestExists"),
            Value::boolean(true));
  EXPECT_EQ(rt().call_method(make_folder_item(folder_ + "/absent.txt"), "TestExists"),
            Value::boolean(false));
  // TestExists extends folder items only, so calling it on a TestBase object raises a host
  // exception.
  EXPECT_THROW(rt().call_method(base(), "TestExists"), HostException);
}

TEST_F(FolderItemTest, FSRefOfAnExistingItem) {
  auto fs_ref = rt().entry_point<FSRefEntry>("REALFSRefFromFolderItem");
  FSRef ref;
  ASSERT_EQ(fs_ref(make_folder_item(folder_ + "/present.txt").get(), &ref, nullptr), 1);
  EXPECT_EQ(path_of(ref), folder_ + "/present.txt");
  // With no place for a name, an absent item cannot be described, so the answer is 0.
  EXPECT_EQ(fs_ref(make_folder_item(folder_ + "/absent.txt").get(), &ref, nullptr), 0);
  EXPECT_EQ(fs_ref(nullptr, &ref, nullptr), 0);
}

TEST_F(FolderItemTest, FSRefOfAnItemNotYetMadeGivesTheFolderAndTheNameAsGiven) {
  auto fs_ref = rt().entry_point<FSRefEntry>("REALFSRefFromFolderItem");
  ObjectRef absent = make_folder_item(folder_ + "/caf\xC3\xA9.pdf");  // U+00E9 as one character
  FSRef ref;
  HFSUniStr255 name;
  ASSERT_EQ(fs_ref(absent.get(), &ref, &name), 1);
  EXPECT_EQ(path_of(ref), folder_);
  // "café.pdf" is eight UTF-16 units with the accented letter as one character; a decomposed name
  // would count nine.
  ASSERT_EQ(name.length, 8);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.unicode), name.length),
            u"caf\u00E9.pdf");
  // Only the last part of the path may be absent; here the folder is absent too, so there is
  // nothing for ref to name.
  EXPECT_EQ(fs_ref(make_folder_item(folder_ + "/missing/file.pdf").get(), &ref, &name), 0);

  support::ScopedFault no_name("REALFSRefFromFolderItem.name");
  // A length the call could not leave by chance, so the 0 below must have been written by the
  // call. With this fault the answer is still 1 and only the name is lost.
  name.length = 99;
  EXPECT_EQ(fs_ref(absent.get(), &ref, &name), 1);
  EXPECT_EQ(name.length, 0);
}

TEST_F(FolderItemTest, FSSpecOfExistingAndNotYetExistingItems) {
  // The record comes first and the object second, the reverse of REALFSRefFromFolderItem.
  auto fs_spec = rt().entry_point<unsigned char (*)(FSSpec*, Object*)>("REALFSSpecFromFolderItem");
  FSSpec itemSpec;
  ASSERT_EQ(fs_spec(&itemSpec, make_folder_item(folder_ + "/present.txt").get()), 1);
  FSRef ref;
  ASSERT_EQ(FSpMakeFSRef(&itemSpec, &ref), noErr);
  EXPECT_EQ(path_of(ref), folder_ + "/present.txt");
  ASSERT_EQ(fs_spec(&itemSpec, make_folder_item(folder_ + "/later.txt").get()), 1);
  // The name in an FSSpec is a Pascal string: byte 0 holds the length, here 9, and the text starts
  // at byte 1.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(itemSpec.name + 1), itemSpec.name[0]),
            "later.txt");
  // The spec for later.txt is valid though the file is absent, so the File Manager answers fnfErr
  // for it.
  EXPECT_EQ(FSpMakeFSRef(&itemSpec, &ref), fnfErr);
  EXPECT_EQ(fs_spec(&itemSpec, make_folder_item(folder_ + "/missing/later.txt").get()), 0);
  support::ScopedFault refuse("REALFSSpecFromFolderItem");
  EXPECT_EQ(fs_spec(&itemSpec, make_folder_item(folder_ + "/present.txt").get()), 0);
}

TEST_F(FolderItemTest, AFaultMakesTheHostAnswerFalseOnce) {
  auto fs_ref = rt().entry_point<FSRefEntry>("REALFSRefFromFolderItem");
  FSRef ref;
  // One arming serves one call: the first call below is refused, the second succeeds with the same
  // arguments.
  support::fault_arm("REALFSRefFromFolderItem");
  EXPECT_EQ(fs_ref(make_folder_item(folder_ + "/present.txt").get(), &ref, nullptr), 0);
  EXPECT_EQ(fs_ref(make_folder_item(folder_ + "/present.txt").get(), &ref, nullptr), 1);
}

}  // namespace
}  // namespace qvr::runtime::testing
