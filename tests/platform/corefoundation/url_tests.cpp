/*
 * Checks file URLs: making them from paths, reading them back as paths, text or file-system bytes,
 * and turning them into FSRefs and back. UrlForPath and Representation are the way in and out for
 * most tests, so expectations can be written as plain strings. The path tests work on the text of
 * the URL, while the FSRef tests make real items in a temporary folder, since a reference is given
 * only for something that exists.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "cf_test.h"
#include "files.h"
#include "qvr/cf/file_items.h"

namespace {

using UrlTest = CFTest;

// The caller states whether the path is a folder, and that choice becomes part of the URL: the
// same path made both ways gives two unequal URLs.
Owned<CFURLRef> UrlForPath(const char* path, bool directory) {
  Owned<CFStringRef> string = Utf8String(path);
  return Owned<CFURLRef>(
      CFURLCreateWithFileSystemPath(nullptr, string.get(), kCFURLPOSIXPathStyle, directory));
}

// A failure comes back as a marker string, so it shows up in the comparison as readable text.
// Paths must fit in 1024 bytes with their zero byte.
std::string Representation(CFURLRef url, bool resolve = true) {
  UInt8 buffer[1024];
  if (!CFURLGetFileSystemRepresentation(url, resolve, buffer, sizeof buffer)) return "<failed>";
  return reinterpret_cast<char*>(buffer);
}

// A decomposed name appended to a folder's URL comes back as exactly those units, and as their
// UTF-8 bytes in the file-system form: what a file made there is called.
TEST_F(UrlTest, AppendedComponentKeepsItsUnitsExactly) {
  Owned<CFURLRef> folder = UrlForPath("/tmp/folder", true);
  Owned<CFStringRef> composed = UnitString(u"caf\u00E9.pdf");
  Owned<CFMutableStringRef> name(CFStringCreateMutableCopy(nullptr, 0, composed.get()));
  // Turns the one unit 00E9 into e and 0301, which is CC 81 in UTF-8. The URL must not compose it
  // again.
  CFStringNormalize(name.get(), kCFStringNormalizationFormD);
  Owned<CFURLRef> file(
      CFURLCreateCopyAppendingPathComponent(nullptr, folder.get(), name.get(), false));
  ASSERT_NE(file.get(), nullptr);

  EXPECT_EQ(Representation(file.get()), "/tmp/folder/cafe\xCC\x81.pdf");
  Owned<CFStringRef> path(CFURLCopyFileSystemPath(file.get(), kCFURLPOSIXPathStyle));
  EXPECT_EQ(UnitsOf(path.get()), u"/tmp/folder/cafe\u0301.pdf");
  Owned<CFStringRef> last(CFURLCopyLastPathComponent(file.get()));
  EXPECT_EQ(UnitsOf(last.get()), u"cafe\u0301.pdf");
  Owned<CFStringRef> extension(CFURLCopyPathExtension(file.get()));
  EXPECT_EQ(UnitsOf(extension.get()), u"pdf");

  Owned<CFURLRef> precomposed(
      CFURLCreateCopyAppendingPathComponent(nullptr, folder.get(), composed.get(), false));
  EXPECT_EQ(Representation(precomposed.get()), "/tmp/folder/caf\xC3\xA9.pdf");
  // The names look the same but their units differ, and URLs compare without normalizing.
  EXPECT_FALSE(CFEqual(precomposed.get(), file.get()));
}

TEST_F(UrlTest, DirectoriesEndTheirTextWithASlashButNotTheirPath) {
  Owned<CFURLRef> folder = UrlForPath("/tmp/a b%/", true);
  Owned<CFStringRef> path(CFURLCopyFileSystemPath(folder.get(), kCFURLPOSIXPathStyle));
  EXPECT_EQ(UnitsOf(path.get()), u"/tmp/a b%");
  EXPECT_TRUE(CFURLHasDirectoryPath(folder.get()));
  // CFURLGetString hands out a reference the caller does not own, so it is not wrapped in Owned as
  // the copies are. The space becomes %20 and the percent sign %25.
  EXPECT_EQ(UnitsOf(CFURLGetString(folder.get())), u"file:///tmp/a%20b%25/");

  // The root counts as a folder even when made with false, and its slash stays because it is the
  // whole path.
  Owned<CFURLRef> root = UrlForPath("/", false);
  Owned<CFStringRef> root_path(CFURLCopyFileSystemPath(root.get(), kCFURLPOSIXPathStyle));
  EXPECT_EQ(UnitsOf(root_path.get()), u"/");
  EXPECT_TRUE(CFURLHasDirectoryPath(root.get()));
  Owned<CFStringRef> root_last(CFURLCopyLastPathComponent(root.get()));
  EXPECT_EQ(UnitsOf(root_last.get()), u"/");
}

TEST_F(UrlTest, RelativePathsResolveAgainstTheCurrentDirectoryOfTheirMaking) {
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  Owned<CFURLRef> relative = UrlForPath("sub/file.txt", false);
  EXPECT_EQ(Representation(relative.get(), false), "sub/file.txt");
  EXPECT_EQ(Representation(relative.get(), true), std::string(cwd) + "/sub/file.txt");
}

TEST_F(UrlTest, FileSystemRepresentationNeverOverrunsItsBuffer) {
  Owned<CFURLRef> url = UrlForPath("/tmp/abc", false);
  UInt8 buffer[16];
  std::memset(buffer, 0x55, sizeof buffer);
  // The path has eight characters and needs nine bytes with its zero byte. Eight must fail without
  // writing anything.
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, 8));
  for (UInt8 byte : buffer) ASSERT_EQ(byte, 0x55);
  EXPECT_TRUE(CFURLGetFileSystemRepresentation(url.get(), true, buffer, 9));
  EXPECT_STREQ(reinterpret_cast<char*>(buffer), "/tmp/abc");
}

TEST_F(UrlTest, FileSystemRepresentationInMustBeUtf8) {
  const UInt8 good[] = "/tmp/caf\xC3\xA9";
  Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(nullptr, good, 11, false));
  ASSERT_NE(url.get(), nullptr);
  EXPECT_EQ(Representation(url.get()), "/tmp/caf\xC3\xA9");
  // E9 opens a three-byte sequence in UTF-8, but nothing follows it here, so no URL is made.
  const UInt8 bad[] = "/tmp/caf\xE9";
  EXPECT_EQ(CFURLCreateFromFileSystemRepresentation(nullptr, bad, 9, false), nullptr);
}

TEST_F(UrlTest, OnlyPosixPathsAreOffered) {
  Owned<CFStringRef> path = Utf8String("Macintosh HD:tmp");
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, path.get(), kCFURLHFSPathStyle, false), nullptr);
  Owned<CFStringRef> empty = Utf8String("");
  EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, empty.get(), kCFURLPOSIXPathStyle, false),
            nullptr);
}

TEST_F(UrlTest, UrlsCompareByValue) {
  Owned<CFURLRef> a = UrlForPath("/tmp/x", false), b = UrlForPath("/tmp/x", false);
  Owned<CFURLRef> folder = UrlForPath("/tmp/x", true);
  EXPECT_TRUE(CFEqual(a.get(), b.get()));
  EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  EXPECT_FALSE(CFEqual(a.get(), folder.get()));
  Owned<CFURLRef> parent(CFURLCreateCopyDeletingLastPathComponent(nullptr, a.get()));
  EXPECT_EQ(Representation(parent.get()), "/tmp");
}

class UrlFileTest : public CFTest {
 protected:
  std::string MakeFile(const char* name) { return temporary_.make_file(name); }
  // Must stay declared before directory_, which is initialized from it and refers to its path.
  test_support::TemporaryFolder temporary_;
  const std::string& directory_ = temporary_.path();
};

TEST_F(UrlFileTest, FSRefOfAnExistingItemGivesItsUrlBack) {
  std::string path = MakeFile("item.txt");
  Owned<CFURLRef> url = UrlForPath(path.c_str(), false);
  unsigned char ref[qvr::cf::files::kRefSize];
  ASSERT_TRUE(CFURLGetFSRef(url.get(), reinterpret_cast<FSRef*>(ref)));
  Owned<CFURLRef> back(CFURLCreateFromFSRef(nullptr, reinterpret_cast<FSRef*>(ref)));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(Representation(back.get()), path);
  EXPECT_FALSE(CFURLHasDirectoryPath(back.get()));

  Owned<CFURLRef> folder = UrlForPath(directory_.c_str(), true);
  ASSERT_TRUE(CFURLGetFSRef(folder.get(), reinterpret_cast<FSRef*>(ref)));
  Owned<CFURLRef> folder_back(CFURLCreateFromFSRef(nullptr, reinterpret_cast<FSRef*>(ref)));
  EXPECT_TRUE(CFURLHasDirectoryPath(folder_back.get()));
}

TEST_F(UrlFileTest, FSRefsStandOnlyForExistingItems) {
  Owned<CFURLRef> missing = UrlForPath((directory_ + "/missing").c_str(), false);
  // Starts as zeros because the bytes are used again after the failed call, and must then still
  // name no item.
  unsigned char ref[qvr::cf::files::kRefSize] = {};
  EXPECT_FALSE(CFURLGetFSRef(missing.get(), reinterpret_cast<FSRef*>(ref)));
  EXPECT_EQ(CFURLCreateFromFSRef(nullptr, reinterpret_cast<FSRef*>(ref)), nullptr)
      << "zero bytes stand for nothing";
  EXPECT_EQ(CFURLCreateFromFSRef(nullptr, nullptr), nullptr);

  std::string path = MakeFile("gone.txt");
  Owned<CFURLRef> url = UrlForPath(path.c_str(), false);
  ASSERT_TRUE(CFURLGetFSRef(url.get(), reinterpret_cast<FSRef*>(ref)));
  // The reference was taken while the file existed. Turning it into a URL after the removal must
  // fail, so holding a reference does not guarantee a URL later.
  unlink(path.c_str());
  EXPECT_EQ(CFURLCreateFromFSRef(nullptr, reinterpret_cast<FSRef*>(ref)), nullptr);
}

}  // namespace
