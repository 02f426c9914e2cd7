/*
 * Exercises the File Manager calls that turn paths, FSSpecs and Unicode names into FSRefs and
 * back, against real files in a temporary folder. The fixture's helpers make an item on disk, get
 * its FSRef or node ID and convert Pascal strings, so a test can compare what comes back with the
 * path it began from. A folder's node ID serves as the directory ID for FSMakeFSSpec, and
 * FSpMakeFSRef resolves the resulting FSSpec, so the folder must exist before its ID is asked for.
 * Later tests follow an FSRef into a CFURL, read the journal's text and arm faults.
 */
#include <Carbon/Carbon.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "stand_in_test.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

namespace {

// Each test works in a fresh temporary folder of its own, removed afterwards.
class FilesTest : public test_support::StandInTest {
 protected:
  // Builds the string without touching the disk, so it serves for missing items too.
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  // Makes an empty file. The name goes to the file system byte for byte, so a test chooses the
  // composed or decomposed form itself; folders within the name must already exist. A file that is
  // already there is accepted.
  std::string MakeFile(const std::string& name) {
    std::string path = Path(name);
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    EXPECT_GE(fd, 0) << path;
    // EXPECT_GE records a failure but does not leave the function, so a failed open must not reach
    // close.
    if (fd >= 0) close(fd);
    return path;
  }
  // Makes the last folder of the path only. Unlike MakeFile it records a failure if the item
  // already exists, because mkdir refuses it.
  std::string MakeFolder(const std::string& name) {
    std::string path = Path(name);
    EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
    return path;
  }

  // The item must exist. If the call fails, the failure is recorded but the function still
  // returns, with an FSRef whose bytes mean nothing.
  static FSRef RefFor(const std::string& path) {
    FSRef ref;
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr)
        << path;
    return ref;
  }
  // Gives a failure as text instead of recording it, so the caller's comparison shows the status:
  // an item that has gone reads "<status -43>".
  static std::string PathOf(const FSRef& ref) {
    UInt8 buffer[1024];
    OSStatus status = FSRefMakePath(&ref, buffer, sizeof buffer);
    if (status != noErr) return "<status " + std::to_string(status) + ">";
    return reinterpret_cast<char*>(buffer);
  }
  // The node ID of a folder is what FSMakeFSSpec takes as its directory ID, and what other items
  // report as their parent.
  static UInt32 NodeIdOf(const std::string& path) {
    FSRef ref = RefFor(path);
    FSCatalogInfo info = {};
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
    return info.nodeID;
  }
  // Puts the length in front as one byte, so "file" becomes 4, 'f', 'i', 'l', 'e'. The text must
  // be at most 255 bytes, or the length wraps.
  static std::string Pascal(const std::string& text) {
    return std::string(1, static_cast<char>(text.size())) + text;
  }
  // Points into the string's own storage, so the string must outlive the pointer and stay
  // unchanged while it is used.
  static const unsigned char* P(const std::string& pascal) {
    return reinterpret_cast<const unsigned char*>(pascal.data());
  }
  // The first byte of the name is its length and the characters follow without a closing zero
  // byte, so the length is passed on explicitly.
  static std::string NameOf(const FSSpec& itemSpec) {
    return std::string(reinterpret_cast<const char*>(itemSpec.name + 1), itemSpec.name[0]);
  }

  // Must stay ahead of folder_: members are initialised in the order of their declaration, and
  // folder_ is taken from this object.
  test_support::TemporaryFolder temporary_;
  const std::string& folder_ = temporary_.path();
};

TEST_F(FilesTest, ExistingItemsGiveAnFSRefThatLeadsBackToTheirPath) {
  std::string file = MakeFile("report.pdf");
  FSRef ref;
  // Starts as the opposite of the expected answer, so a call that leaves it alone fails the check.
  // The folder below gets the same proof, as the variable is false by then.
  Boolean is_directory = true;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, &is_directory),
            noErr);
  EXPECT_FALSE(is_directory);
  EXPECT_EQ(PathOf(ref), file);

  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder_.c_str()), &ref, &is_directory),
            noErr);
  EXPECT_TRUE(is_directory);
  EXPECT_EQ(PathOf(ref), folder_);
}

TEST_F(FilesTest, MissingItemsAndNullArgumentsAreRefused) {
  FSRef ref;
  Boolean is_directory;
  std::string missing = Path("missing.pdf");
  // A path that goes on below a plain file. It is expected to give the same status as a missing
  // item, not one of its own.
  std::string under_a_file = MakeFile("plain") + "/inside";
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(missing.c_str()), &ref, &is_directory),
            fnfErr);
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(under_a_file.c_str()), &ref, nullptr),
            fnfErr);
  EXPECT_EQ(FSPathMakeRef(nullptr, &ref, &is_directory), paramErr);
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder_.c_str()), nullptr, nullptr),
            paramErr);
  UInt8 buffer[16];
  EXPECT_EQ(FSRefMakePath(nullptr, buffer, sizeof buffer), paramErr);
  FSSpec itemSpec;
  EXPECT_EQ(FSpMakeFSRef(nullptr, &ref), paramErr);
  EXPECT_EQ(FSMakeFSSpec(0, 0, nullptr, nullptr), paramErr);
  EXPECT_EQ(FSGetCatalogInfo(nullptr, kFSCatInfoNodeID, nullptr, nullptr, &itemSpec, nullptr),
            paramErr);
}

TEST_F(FilesTest, AnFSRefIsTheSameForEveryPathToTheItem) {
  std::string file = MakeFile("same.txt");
  std::string link = Path("link.txt");
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  FSRef direct = RefFor(file);
  // Leaves the folder and enters it again by name: with the folder /a/b this is
  // /a/b/./../b/same.txt.
  FSRef dotted = RefFor(folder_ + "/./../" + folder_.substr(folder_.rfind('/') + 1) + "/same.txt");
  FSRef linked = RefFor(link);
  // Compares the raw bytes, which asks more than FSCompareFSRefs does: bytes of the FSRef that
  // carry no meaning must also be the same each time.
  EXPECT_EQ(std::memcmp(&direct, &dotted, sizeof(FSRef)), 0);
  // The link is followed, so its FSRef is that of the file it points to.
  EXPECT_EQ(std::memcmp(&direct, &linked, sizeof(FSRef)), 0);
  EXPECT_EQ(FSCompareFSRefs(&direct, &linked), noErr);
  FSRef other = RefFor(folder_);
  EXPECT_EQ(FSCompareFSRefs(&direct, &other), errFSRefsDifferent);
}

TEST_F(FilesTest, PathOutNeedsRoomForTheZeroByte) {
  std::string file = MakeFile("x");
  FSRef ref = RefFor(file);
  // A known fill with eight bytes to spare shows exactly which bytes a call wrote.
  std::vector<UInt8> buffer(file.size() + 8, 0x55);
  // A path of n bytes needs n + 1, so a size of n is one too few. The refused call must leave the
  // whole buffer alone, with no partial path.
  EXPECT_EQ(FSRefMakePath(&ref, buffer.data(), file.size()), pathTooLongErr);
  for (UInt8 byte : buffer) ASSERT_EQ(byte, 0x55);
  EXPECT_EQ(FSRefMakePath(&ref, buffer.data(), file.size() + 1), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data())), file);
  // The zero byte sits at index file.size(); the byte after it is past the stated size and keeps
  // its fill.
  EXPECT_EQ(buffer[file.size() + 1], 0x55);
}

TEST_F(FilesTest, FSRefsOfRemovedItemsAndForeignBytesStandForNothing) {
  std::string file = Path("gone");
  close(open(file.c_str(), O_CREAT | O_WRONLY, 0644));
  // Taken while the file exists, so the FSRef is well formed and only its item is missing later.
  // That gives fnfErr, while bytes that were never an FSRef give nsvErr.
  FSRef ref = RefFor(file);
  unlink(file.c_str());
  UInt8 buffer[1024];
  EXPECT_EQ(FSRefMakePath(&ref, buffer, sizeof buffer), fnfErr);
  FSRef zeros = {};
  EXPECT_EQ(FSRefMakePath(&zeros, buffer, sizeof buffer), nsvErr);
  EXPECT_EQ(CFURLCreateFromFSRef(nullptr, &ref), nullptr);
  EXPECT_EQ(CFURLCreateFromFSRef(nullptr, &zeros), nullptr);
}

// What the host does for a file that is to be made: an FSSpec for it, which becomes an FSRef
// once the file exists.
TEST_F(FilesTest, SpecOfAFileNotYetMadeIsFilledAndBecomesAnFSRefOnceItExists) {
  UInt32 folder_id = NodeIdOf(folder_);
  FSSpec itemSpec;
  std::memset(&itemSpec, 0, sizeof itemSpec);
  std::string name = Pascal("new.pdf");
  // Here fnfErr is the expected answer and not a reason to stop: the directory was found, the file
  // was not, and the FSSpec is filled in all the same.
  ASSERT_EQ(FSMakeFSSpec(0, folder_id, P(name), &itemSpec), fnfErr);
  // FSSpec is packed and parID misaligned: it is compared by value, never bound by reference.
  EXPECT_EQ(long{itemSpec.parID}, static_cast<long>(folder_id));
  EXPECT_EQ(NameOf(itemSpec), "new.pdf");
  FSRef ref;
  EXPECT_EQ(FSpMakeFSRef(&itemSpec, &ref), fnfErr);

  MakeFile("new.pdf");
  // The FSSpec made before the file existed is used again unchanged, as it holds a parent and a
  // name rather than the file's own ID.
  ASSERT_EQ(FSpMakeFSRef(&itemSpec, &ref), noErr);
  EXPECT_EQ(PathOf(ref), Path("new.pdf"));
  FSSpec again;
  // The volume number written into the FSSpec is accepted in place of the 0 passed at first.
  EXPECT_EQ(FSMakeFSSpec(itemSpec.vRefNum, folder_id, P(name), &again), noErr);
}

TEST_F(FilesTest, SpecInAMissingDirectoryIsRefused) {
  FSSpec itemSpec;
  std::string name = Pascal("file");
  EXPECT_EQ(FSMakeFSSpec(0, 0x7fff0000, P(name), &itemSpec), dirNFErr);

  std::string inner = MakeFolder("inner");
  // Must be read before rmdir, since NodeIdOf needs the folder to exist.
  UInt32 inner_id = NodeIdOf(inner);
  rmdir(inner.c_str());
  EXPECT_EQ(FSMakeFSSpec(0, inner_id, P(name), &itemSpec), dirNFErr) << "the directory has gone";

  UInt32 folder_id = NodeIdOf(folder_);
  // The leading colon makes this a partial path from the given directory. A missing folder on the
  // way gives dirNFErr, whereas a missing last name gives fnfErr.
  std::string through_missing = Pascal(":nowhere:file");
  EXPECT_EQ(FSMakeFSSpec(0, folder_id, P(through_missing), &itemSpec), dirNFErr);
  EXPECT_EQ(FSMakeFSSpec(5, folder_id, P(name), &itemSpec), nsvErr) << "no such volume";
}

TEST_F(FilesTest, PartialPathsWalkThroughFolders) {
  MakeFolder("sub");
  std::string file = MakeFile("sub/deep.txt");
  UInt32 folder_id = NodeIdOf(folder_);
  FSSpec itemSpec;
  std::string partial = Pascal(":sub:deep.txt");
  ASSERT_EQ(FSMakeFSSpec(0, folder_id, P(partial), &itemSpec), noErr);
  // The parent is the folder the walk ended in, not the one passed to the call.
  EXPECT_EQ(long{itemSpec.parID}, static_cast<long>(NodeIdOf(Path("sub"))));
  FSRef ref;
  ASSERT_EQ(FSpMakeFSRef(&itemSpec, &ref), noErr);
  EXPECT_EQ(PathOf(ref), file);

  // A doubled colon steps up one folder: this enters sub, returns to the start, enters sub again
  // and then names the file.
  std::string up = Pascal(":sub::sub:deep.txt");
  ASSERT_EQ(FSMakeFSSpec(0, folder_id, P(up), &itemSpec), noErr);
  EXPECT_EQ(NameOf(itemSpec), "deep.txt");
}

TEST_F(FilesTest, CatalogInfoGivesIdsNameSpecAndParent) {
  std::string file = MakeFile("data.bin");
  FSRef ref = RefFor(file);
  FSCatalogInfo info = {};
  HFSUniStr255 name = {};
  FSSpec itemSpec = {};
  FSRef parent;
  // Asks for every output in one call, so the checks below can hold them against each other.
  ASSERT_EQ(
      FSGetCatalogInfo(
          &ref, kFSCatInfoNodeID | kFSCatInfoParentDirID | kFSCatInfoVolume | kFSCatInfoNodeFlags,
          &info, &name, &itemSpec, &parent),
      noErr);
  EXPECT_EQ(info.parentDirID, NodeIdOf(folder_));
  EXPECT_NE(info.nodeID, info.parentDirID);
  EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
  EXPECT_EQ(info.volume, itemSpec.vRefNum);
  // The Unicode name is counted in UTF-16 units and has no closing zero, so the length has to be
  // given.
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name.unicode), name.length), u"data.bin");
  EXPECT_EQ(PathOf(parent), folder_);
  EXPECT_EQ(long{itemSpec.parID}, static_cast<long>(info.parentDirID));
  EXPECT_EQ(NameOf(itemSpec), "data.bin");
  FSRef from_spec;
  ASSERT_EQ(FSpMakeFSRef(&itemSpec, &from_spec), noErr);
  EXPECT_EQ(FSCompareFSRefs(&from_spec, &ref), noErr);
}

TEST_F(FilesTest, TheRootIsDirectoryTwoInsideItsVolume) {
  FSRef root = RefFor("/");
  FSCatalogInfo info = {};
  FSSpec itemSpec;
  ASSERT_EQ(FSGetCatalogInfo(&root, kFSCatInfoNodeID | kFSCatInfoParentDirID | kFSCatInfoNodeFlags,
                             &info, nullptr, &itemSpec, nullptr),
            noErr);
  // The root has directory ID 2 and its parent has ID 1, a parent that is not a folder one could
  // open.
  EXPECT_EQ(info.nodeID, static_cast<UInt32>(fsRtDirID));
  EXPECT_EQ(info.parentDirID, static_cast<UInt32>(fsRtParID));
  EXPECT_NE(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
  FSRef back;
  // The root's own FSSpec must resolve as well, although its parent ID is that of no real
  // directory.
  ASSERT_EQ(FSpMakeFSRef(&itemSpec, &back), noErr);
  EXPECT_EQ(PathOf(back), "/");

  FSSpec tmp;
  std::string name = Pascal("tmp");
  ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, P(name), &tmp), noErr);
  ASSERT_EQ(FSpMakeFSRef(&tmp, &back), noErr);
  EXPECT_EQ(PathOf(back), "/tmp");
}

// HFS+ keeps names decomposed and finds them however they are written: a Mac Roman name finds
// the file whose name on disk is the decomposed form.
TEST_F(FilesTest, MacRomanNamesFindDecomposedFileNames) {
  // The accent is the separate mark U+0301, two bytes after a plain e, which makes this name ten
  // bytes long.
  std::string file = MakeFile("cafe\xCC\x81.txt");
  UInt32 folder_id = NodeIdOf(folder_);
  FSSpec itemSpec;
  // In Mac Roman 0x8E is é in a single byte, so the name has eight bytes and cannot match the one
  // on disk without conversion and decomposition.
  std::string roman = Pascal("caf\x8E.txt");
  ASSERT_EQ(FSMakeFSSpec(0, folder_id, P(roman), &itemSpec), noErr);
  FSRef ref;
  ASSERT_EQ(FSpMakeFSRef(&itemSpec, &ref), noErr);
  EXPECT_EQ(PathOf(ref), file);

  FSSpec from_catalog;
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &from_catalog, nullptr),
            noErr);
  EXPECT_EQ(NameOf(from_catalog), "caf\x8E.txt") << "composed again for Mac Roman";
}

TEST_F(FilesTest, SlashAndColonTradePlacesBetweenFileManagerAndFileSystemNames) {
  // The colon separates folders in File Manager paths, so one in a name on disk is shown as a
  // slash. The lookup below makes the same exchange the other way.
  std::string file = MakeFile("a:b");
  FSRef ref = RefFor(file);
  HFSUniStr255 name;
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &name, nullptr, nullptr), noErr);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name.unicode), name.length), u"a/b");

  FSRef folder = RefFor(folder_);
  const UniChar unicode[] = {'a', '/', 'b'};
  FSRef found;
  ASSERT_EQ(FSMakeFSRefUnicode(&folder, 3, unicode, 0, &found), noErr);
  EXPECT_EQ(PathOf(found), file);
}

TEST_F(FilesTest, NamesWithoutAMacRomanFormGetAMangledSpecNameThatStillFindsTheItem) {
  std::string file = MakeFile("\xE6\x97\xA5\xE6\x9C\xAC.txt");  // two CJK characters
  FSRef ref = RefFor(file);
  FSSpec itemSpec;
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &itemSpec, nullptr), noErr);
  char expected[32];
  // The mangled name is # with the node ID in hexadecimal and the extension kept: an ID of 255
  // would give #FF.txt. The ID is what leads back to the file.
  std::snprintf(expected, sizeof expected, "#%lX.txt", static_cast<unsigned long>(NodeIdOf(file)));
  EXPECT_EQ(NameOf(itemSpec), expected);
  FSRef back;
  ASSERT_EQ(FSpMakeFSRef(&itemSpec, &back), noErr);
  EXPECT_EQ(PathOf(back), file);

  // With its extension the name has 44 characters, past the 31 allowed below, so it is mangled for
  // length although Mac Roman could write it.
  std::string long_name(40, 'n');
  std::string long_file = MakeFile(long_name + ".pdf");
  FSRef long_ref = RefFor(long_file);
  ASSERT_EQ(FSGetCatalogInfo(&long_ref, kFSCatInfoNone, nullptr, nullptr, &itemSpec, nullptr),
            noErr);
  EXPECT_LE(itemSpec.name[0], 31);
  ASSERT_EQ(FSpMakeFSRef(&itemSpec, &back), noErr);
  EXPECT_EQ(PathOf(back), long_file);
}

TEST_F(FilesTest, UnicodeNamesInsideAFolder) {
  std::string file = MakeFile("\xC3\xA9t\xC3\xA9");  // "été", precomposed on disk
  FSRef folder = RefFor(folder_);
  // Five UTF-16 units for three letters, while the disk holds the composed form: the lookup must
  // not depend on which form either side uses.
  const UniChar decomposed[] = {'e', 0x301, 't', 'e', 0x301};
  FSRef found;
  ASSERT_EQ(FSMakeFSRefUnicode(&folder, 5, decomposed, 0, &found), noErr);
  EXPECT_EQ(PathOf(found), file);

  const UniChar missing[] = {'n', 'o'};
  EXPECT_EQ(FSMakeFSRefUnicode(&folder, 2, missing, 0, &found), fnfErr);
  // Two dots are looked up as an ordinary name and do not lead to the parent folder.
  const UniChar dots[] = {'.', '.'};
  EXPECT_EQ(FSMakeFSRefUnicode(&folder, 2, dots, 0, &found), fnfErr);
  FSRef plain = RefFor(file);
  // The status is about the parent, which is a file, and not about the missing name.
  EXPECT_EQ(FSMakeFSRefUnicode(&plain, 2, missing, 0, &found), errFSNotAFolder);
  EXPECT_EQ(FSMakeFSRefUnicode(&folder, 1, nullptr, 0, &found), paramErr);
}

// The path the plug-in takes from a folder item to a URL: FSRef, then CFURL.
TEST_F(FilesTest, UrlFromAnFSRefIsTheItemsPath) {
  std::string file = MakeFile("cafe\xCC\x81.pdf");
  FSRef ref = RefFor(file);
  // The create rule makes the URL the test's to release.
  CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref);
  ASSERT_NE(url, nullptr);
  UInt8 buffer[1024];
  ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), file);
  FSRef back;
  // The way back is compared as an FSRef, so the item is checked as well as the spelling of its
  // path.
  ASSERT_TRUE(CFURLGetFSRef(url, &back));
  EXPECT_EQ(FSCompareFSRefs(&back, &ref), noErr);
  CFRelease(url);
}

TEST_F(FilesTest, JournalLinesShowPathsAndStatuses) {
  std::string missing = Path("none");
  FSRef ref;
  qvr::support::journal_enable(true);
  // The result is dropped here because the journal line carries it: -43 is fnfErr. The call below
  // ends in -120, dirNFErr, for a directory ID taken to be unused.
  FSPathMakeRef(reinterpret_cast<const UInt8*>(missing.c_str()), &ref, nullptr);
  FSSpec itemSpec = {0, 77777, {1, 'x'}};
  FSpMakeFSRef(&itemSpec, &ref);
  qvr::support::journal_enable(false);
  EXPECT_EQ(qvr::support::journal_lines(),
            (std::vector<std::string>{
                "FSPathMakeRef(\"" + missing + "\", <FSRef>, NULL) -> -43",
                "FSpMakeFSRef({0, 77777, \"x\"}, <FSRef>) -> -120",
            }));
}

TEST_F(FilesTest, ArmedFaultsFailTheirCallsWithAnIOError) {
  std::string file = MakeFile("f");
  FSRef ref;
  {
    // The file exists, so ioErr can come from the fault alone. The block ends before RefFor, which
    // makes this same call and would fail with it.
    qvr::support::ScopedFault fault("FSPathMakeRef");
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr), ioErr);
  }
  ref = RefFor(file);
  FSSpec itemSpec;
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &itemSpec, nullptr), noErr);
  qvr::support::ScopedFault fault("FSpMakeFSRef");
  EXPECT_EQ(FSpMakeFSRef(&itemSpec, &ref), ioErr);
}

}  // namespace
