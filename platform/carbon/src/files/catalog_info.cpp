// FSGetCatalogInfo: what the catalog knows of an item, its name, its FSSpec and its parent.
#include <Carbon/Files.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "entry.h"
#include "files/items.h"
#include "files/names.h"
#include "files/volume.h"
#include "qvr/cf/file_items.h"

using namespace qvr::carbon;
using namespace qvr::carbon::files;
namespace items = qvr::cf::files;

namespace {

// Counts hidden files too, leaving out only "." and "..". A directory that cannot be opened counts
// as 0.
UInt32 count_entries(const std::string& directory) {
  UInt32 count = 0;
  std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(directory.c_str()), &closedir);
  // The handle does not change inside the loop, so this test only guards against a failed opendir;
  // the break at the last entry ends the loop.
  while (entries) {
    dirent* entry = readdir(entries.get());
    if (!entry) break;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  }
  return count;
}

// Only the fields whose bits are set in which are written; the others keep what the caller had
// there.
void fill_info(const std::string& path, const struct stat& status, FSCatalogInfoBitmap which,
               FSCatalogInfo* info) {
  bool directory = S_ISDIR(status.st_mode);
  if (which & kFSCatInfoNodeFlags) info->nodeFlags = directory ? kFSNodeIsDirectoryMask : 0;
  if (which & kFSCatInfoVolume) info->volume = kVolumeRefNum;
  if (which & kFSCatInfoParentDirID)
    info->parentDirID = path == "/" ? UInt32(fsRtParID) : items::id_of(items::parent_of(path));
  if (which & kFSCatInfoNodeID) info->nodeID = items::id_of(path);
  if (which & kFSCatInfoTextEncoding)
    info->textEncodingHint = 0;  // Mac Roman, as for every name here
  // Counting reads the whole directory, so it is done only when asked for.
  if (which & kFSCatInfoValence) info->valence = directory ? count_entries(path) : 0;
  if (which & kFSCatInfoDataSizes) {
    info->dataLogicalSize = directory ? 0 : static_cast<UInt64>(status.st_size);
    // st_blocks counts units of 512 bytes. A file of 1000 bytes that takes 8 blocks has a logical
    // size of 1000 and a physical size of 4096.
    info->dataPhysicalSize = directory ? 0 : static_cast<UInt64>(status.st_blocks) * 512;
  }
  if (which & kFSCatInfoRsrcSizes) info->rsrcLogicalSize = info->rsrcPhysicalSize = 0;
}

// The root has no leaf name, so it goes by the volume's name.
void fill_name(const std::string& path, HFSUniStr255* name) {
  std::u16string units = path == "/" ? unicode_name_from_posix(kVolumeName)
                                     : unicode_name_from_posix(items::leaf_of(path));
  // HFSUniStr255 has room for 255 UTF-16 units, so a longer name is cut to keep the copy below
  // within the array.
  if (units.size() > 255) units.resize(255);
  name->length = static_cast<UInt16>(units.size());
  // The size is in bytes, two for each unit. No terminator is written, so readers must go by
  // length.
  std::memcpy(name->unicode, units.data(), units.size() * sizeof(UniChar));
}

}  // namespace

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
  Entry call("FSGetCatalogInfo", ref, qvr::cf::hex(whichInfo),
             present(catalogInfo, "<FSCatalogInfo>"), present(outName, "<HFSUniStr255>"),
             present(fsSpec, "<FSSpec>"), present(parentRef, "<FSRef>"));
  return call.returns(guarded(OSErr(ioErr), [&]() -> OSErr {
    if (call.faulted()) return ioErr;
    // The checks from here to stat come before the first output is written, so an error from them
    // leaves the caller's buffers untouched.
    if (!ref) return paramErr;
    std::string path;
    OSErr result = resolve_ref(ref, &path);
    if (result != noErr) return result;
    struct stat status;
    // stat follows symbolic links, so the sizes and the directory flag are those of what a link
    // points to, while the name and IDs come from the path itself.
    if (stat(path.c_str(), &status) != 0) return status_from_errno();
    // Each output is optional. Without catalogInfo the bits in whichInfo have no effect.
    if (catalogInfo) fill_info(path, status, whichInfo, catalogInfo);
    if (outName) fill_name(path, outName);
    if (fsSpec) make_spec(path, fsSpec);
    if (parentRef) {
      if (path == "/")
        std::memset(parentRef, 0, sizeof *parentRef);  // the root has no parent to stand for
      else
        make_ref(items::parent_of(path), parentRef);
    }
    return noErr;
  }));
}
