// FSGetCatalogInfo: what the catalog knows of an item, its name, its FSSpec and its parent.
#include <Carbon/Files.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "files/items.h"
#include "files/journal_args.h"
#include "files/names.h"
#include "files/volume.h"
#include "qvr/cf/file_items.h"
#include "qvr/support/entry.h"
#include "qvr/cf/journal.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"

using namespace qvr::carbon::files;
using qvr::support::fault_hit;
using qvr::support::guarded;
using qvr::support::JournalCall;
namespace items = qvr::cf::files;

namespace {

OSErr finish(JournalCall& call, OSErr status) {
  call.result(std::to_string(status));
  return status;
}

UInt32 count_entries(const std::string& directory) {
  UInt32 count = 0;
  std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(directory.c_str()), &closedir);
  while (entries) {
    dirent* entry = readdir(entries.get());
    if (!entry) break;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  }
  return count;
}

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
  if (which & kFSCatInfoValence) info->valence = directory ? count_entries(path) : 0;
  if (which & kFSCatInfoDataSizes) {
    info->dataLogicalSize = directory ? 0 : static_cast<UInt64>(status.st_size);
    info->dataPhysicalSize = directory ? 0 : static_cast<UInt64>(status.st_blocks) * 512;
  }
  if (which & kFSCatInfoRsrcSizes) info->rsrcLogicalSize = info->rsrcPhysicalSize = 0;
}

void fill_name(const std::string& path, HFSUniStr255* name) {
  std::u16string units = path == "/" ? unicode_name_from_posix(kVolumeName)
                                     : unicode_name_from_posix(items::leaf_of(path));
  if (units.size() > 255) units.resize(255);
  name->length = static_cast<UInt16>(units.size());
  std::memcpy(name->unicode, units.data(), units.size() * sizeof(UniChar));
}

}  // namespace

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
  JournalCall call("FSGetCatalogInfo");
  call.raw(journal_ref(ref))
      .raw(qvr::cf::journal_hex(whichInfo))
      .raw(journal_out(catalogInfo, "FSCatalogInfo"))
      .raw(journal_out(outName, "HFSUniStr255"))
      .raw(journal_out(fsSpec, "FSSpec"))
      .raw(journal_out(parentRef, "FSRef"));
  return guarded<OSErr>(ioErr, [&]() -> OSErr {
    if (fault_hit("FSGetCatalogInfo")) return finish(call, ioErr);
    if (!ref) return finish(call, paramErr);
    std::string path;
    OSErr result = resolve_ref(ref, &path);
    if (result != noErr) return finish(call, result);
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return finish(call, status_from_errno());
    if (catalogInfo) fill_info(path, status, whichInfo, catalogInfo);
    if (outName) fill_name(path, outName);
    if (fsSpec) make_spec(path, fsSpec);
    if (parentRef) {
      if (path == "/")
        std::memset(parentRef, 0, sizeof *parentRef);  // the root has no parent to stand for
      else
        make_ref(items::parent_of(path), parentRef);
    }
    return finish(call, noErr);
  });
}
