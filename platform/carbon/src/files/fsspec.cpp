// FSSpecs: an item by its directory's id and its Mac Roman name, which need not exist yet.
#include <Carbon/Files.h>

#include <cstring>
#include <vector>

#include "entry.h"
#include "files/items.h"
#include "files/names.h"
#include "files/volume.h"
#include "qvr/cf/file_items.h"

using namespace qvr::carbon;
using namespace qvr::carbon::files;
namespace items = qvr::cf::files;

namespace {

constexpr size_t kLongestSpecName = 63;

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
  Entry call("FSMakeFSSpec", static_cast<int>(vRefNum), dirID,
             lazy([&] { return journal_pascal(fileName); }), present(itemSpec, "<FSSpec>"));
  return call.returns(guarded(OSErr(ioErr), [&]() -> OSErr {
    if (call.faulted()) return ioErr;
    if (!itemSpec) return paramErr;
    if (!volume_known(vRefNum)) return nsvErr;

    PathName path = split(from_pascal(fileName));
    std::optional<std::string> directory;
    size_t first = 0;
    if (path.full) {
      if (path.parts[0] != kVolumeName) return nsvErr;
      directory = "/";
      first = 1;
    } else if (dirID == fsRtParID) {
      // Only the volume's root lies in the root's parent.
      if (path.parts.empty() || path.parts[0] != kVolumeName) return dirNFErr;
      directory = "/";
      first = 1;
    } else {
      directory = directory_path(dirID);
      if (!directory) return dirNFErr;
    }

    // Every part but the last must be an existing directory.
    for (size_t i = first; i + 1 < path.parts.size(); ++i) {
      if (path.parts[i].empty()) {
        if (*directory == "/") return dirNFErr;
        directory = items::parent_of(*directory);
        continue;
      }
      auto next = find_in_directory(*directory, posix_name_from_mac_roman(path.parts[i]));
      auto canonical = next ? items::canonical(*next) : std::nullopt;
      if (!canonical || !is_directory(*canonical)) return dirNFErr;
      directory = canonical;
    }

    if (path.parts.size() <= first || path.parts.back().empty()) {
      // The name stands for a directory itself.
      if (path.parts.size() > first && *directory == "/") return dirNFErr;
      if (path.parts.size() > first) directory = items::parent_of(*directory);
      make_spec(*directory, itemSpec);
      return noErr;
    }

    const std::string& leaf = path.parts.back();
    if (leaf.size() > kLongestSpecName) return bdNamErr;
    itemSpec->vRefNum = kVolumeRefNum;
    itemSpec->parID = static_cast<long>(items::id_of(*directory));
    to_pascal(leaf, itemSpec->name, sizeof itemSpec->name);
    bool exists = find_in_directory(*directory, posix_name_from_mac_roman(leaf)).has_value();
    return exists ? noErr : fnfErr;
  }));
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
  Entry call("FSpMakeFSRef", source, present(newRef, "<FSRef>"));
  return call.returns(guarded(OSErr(ioErr), [&]() -> OSErr {
    if (call.faulted()) return ioErr;
    if (!source || !newRef) return paramErr;
    if (!volume_known(source->vRefNum)) return nsvErr;
    std::string name = from_pascal(source->name);
    if (source->parID == fsRtParID) {
      if (name != kVolumeName) return fnfErr;
      make_ref("/", newRef);
      return noErr;
    }
    auto directory = directory_path(source->parID);
    if (!directory) return dirNFErr;
    if (name.empty()) {
      make_ref(*directory, newRef);
      return noErr;
    }
    auto found = find_in_directory(*directory, posix_name_from_mac_roman(name));
    auto canonical = found ? items::canonical(*found) : std::nullopt;
    if (!canonical) return fnfErr;
    make_ref(*canonical, newRef);
    return noErr;
  }));
}
