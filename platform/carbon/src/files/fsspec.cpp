// FSSpecs: an item by its directory's id and its Mac Roman name, which need not exist yet.
#include <Carbon/Files.h>

#include <cstring>
#include <vector>

#include "files/items.h"
#include "files/journal_args.h"
#include "files/names.h"
#include "files/volume.h"
#include "qvr/cf/file_items.h"
#include "qvr/support/entry.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"

using namespace qvr::carbon::files;
using qvr::support::fault_hit;
using qvr::support::guarded;
using qvr::support::JournalCall;
namespace items = qvr::cf::files;

namespace {

constexpr size_t kLongestSpecName = 63;

OSErr finish(JournalCall& call, OSErr status) {
  call.result(std::to_string(status));
  return status;
}

// The parts of an HFS path name: "a:b" is the full path from the volume "a"; ":a:b" is relative
// to the directory; an empty part (from "::") goes up one directory; a trailing colon only says
// that the last part is a directory.
struct PathName {
  bool full = false;
  std::vector<std::string> parts;
};

PathName split(const std::string& name) {
  PathName path;
  if (name.find(':') == std::string::npos) {
    if (!name.empty()) path.parts.push_back(name);
    return path;
  }
  path.full = name[0] != ':';
  size_t start = path.full ? 0 : 1;
  while (start <= name.size()) {
    size_t colon = name.find(':', start);
    if (colon == std::string::npos) colon = name.size();
    path.parts.push_back(name.substr(start, colon - start));
    start = colon + 1;
  }
  if (!path.parts.empty() && path.parts.back().empty()) path.parts.pop_back();
  return path;
}

}  // namespace

OSErr FSMakeFSSpec(short vRefNum, long dirID, ConstStr255Param fileName, FSSpec* itemSpec) {
  JournalCall call("FSMakeFSSpec");
  call.arg(static_cast<int>(vRefNum))
      .arg(dirID)
      .raw(journal_pascal(fileName))
      .raw(journal_out(itemSpec, "FSSpec"));
  return guarded<OSErr>(ioErr, [&]() -> OSErr {
    if (fault_hit("FSMakeFSSpec")) return finish(call, ioErr);
    if (!itemSpec) return finish(call, paramErr);
    if (!volume_known(vRefNum)) return finish(call, nsvErr);

    PathName path = split(from_pascal(fileName));
    std::optional<std::string> directory;
    size_t first = 0;
    if (path.full) {
      if (path.parts[0] != kVolumeName) return finish(call, nsvErr);
      directory = "/";
      first = 1;
    } else if (dirID == fsRtParID) {
      // Only the volume's root lies in the root's parent.
      if (path.parts.empty() || path.parts[0] != kVolumeName) return finish(call, dirNFErr);
      directory = "/";
      first = 1;
    } else {
      directory = directory_path(dirID);
      if (!directory) return finish(call, dirNFErr);
    }

    // Every part but the last must be an existing directory.
    for (size_t i = first; i + 1 < path.parts.size(); ++i) {
      if (path.parts[i].empty()) {
        if (*directory == "/") return finish(call, dirNFErr);
        directory = items::parent_of(*directory);
        continue;
      }
      auto next = find_in_directory(*directory, posix_name_from_mac_roman(path.parts[i]));
      auto canonical = next ? items::canonical(*next) : std::nullopt;
      if (!canonical || !is_directory(*canonical)) return finish(call, dirNFErr);
      directory = canonical;
    }

    if (path.parts.size() <= first || path.parts.back().empty()) {
      // The name stands for a directory itself.
      if (path.parts.size() > first && *directory == "/") return finish(call, dirNFErr);
      if (path.parts.size() > first) directory = items::parent_of(*directory);
      make_spec(*directory, itemSpec);
      return finish(call, noErr);
    }

    const std::string& leaf = path.parts.back();
    if (leaf.size() > kLongestSpecName) return finish(call, bdNamErr);
    itemSpec->vRefNum = kVolumeRefNum;
    itemSpec->parID = static_cast<long>(items::id_of(*directory));
    to_pascal(leaf, itemSpec->name, sizeof itemSpec->name);
    bool exists = find_in_directory(*directory, posix_name_from_mac_roman(leaf)).has_value();
    return finish(call, exists ? noErr : fnfErr);
  });
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
  JournalCall call("FSpMakeFSRef");
  call.raw(journal_spec(source)).raw(journal_out(newRef, "FSRef"));
  return guarded<OSErr>(ioErr, [&]() -> OSErr {
    if (fault_hit("FSpMakeFSRef")) return finish(call, ioErr);
    if (!source || !newRef) return finish(call, paramErr);
    if (!volume_known(source->vRefNum)) return finish(call, nsvErr);
    std::string name = from_pascal(source->name);
    if (source->parID == fsRtParID) {
      if (name != kVolumeName) return finish(call, fnfErr);
      make_ref("/", newRef);
      return finish(call, noErr);
    }
    auto directory = directory_path(source->parID);
    if (!directory) return finish(call, dirNFErr);
    if (name.empty()) {
      make_ref(*directory, newRef);
      return finish(call, noErr);
    }
    auto found = find_in_directory(*directory, posix_name_from_mac_roman(name));
    auto canonical = found ? items::canonical(*found) : std::nullopt;
    if (!canonical) return finish(call, fnfErr);
    make_ref(*canonical, newRef);
    return finish(call, noErr);
  });
}
