/*
 * Turns FSRefs, directory ids and names into paths, and paths back into FSRefs and FSSpecs. The
 * link between the two sides is the item id: id_of gives one for a path and path_of leads back
 * from it. An id can outlive its item, so the lookups here check the file system before they hand
 * out a path. The names written by make_spec, mangled ones included, are those find_in_directory
 * can search for later.
 */
#include "files/items.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "files/names.h"
#include "files/volume.h"
#include "qvr/cf/file_items.h"
#include "qvr/cf/text.h"

namespace qvr::carbon::files {

namespace items = qvr::cf::files;

bool is_directory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

OSErr status_from_errno() {
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
      return fnfErr;
    case EACCES:
      return permErr;
    case ENAMETOOLONG:
      return bdNamErr;
    default:
      return ioErr;
  }
}

// The path is written only on success; callers must not use it after any other status.
OSErr resolve_ref(const FSRef* ref, std::string* path) {
  auto id = items::read_ref(ref);
  if (!id) return nsvErr;
  auto known = items::path_of(*id);
  struct stat info;
  if (!known || stat(known->c_str(), &info) != 0) return fnfErr;
  *path = *known;
  return noErr;
}

void make_ref(const std::string& canonical_path, FSRef* ref) {
  items::write_ref(ref, items::id_of(canonical_path));
}

// Id 0 is the current directory. Negative ids and those up to kRootParentId match neither branch
// and give nothing.
std::optional<std::string> directory_path(long id) {
  std::optional<std::string> path;
  if (id == 0)
    path = items::canonical(".");
  else if (id > static_cast<long>(items::kRootParentId))
    path = items::path_of(static_cast<UInt32>(id));
  if (!path || !is_directory(*path)) return std::nullopt;
  return path;
}

// Tries three ways in order of cost and certainty: the exact name, then each entry compared in
// decomposed form, then the id in a mangled name.
std::optional<std::string> find_in_directory(const std::string& directory,
                                             const std::string& posix_name) {
  // These names would lead out of the directory or back to it instead of naming an entry inside
  // it.
  if (posix_name.empty() || posix_name == "." || posix_name == ".." ||
      posix_name.find('/') != std::string::npos)
    return std::nullopt;
  std::string exact = items::joined(directory, posix_name);
  struct stat info;
  // lstat does not follow links, so a symbolic link is found even when its target is gone.
  if (lstat(exact.c_str(), &info) == 0) return exact;

  // HFS+ keeps names decomposed and finds them in any normalisation form.
  auto wanted = cf::normalized_utf8(posix_name, kCFStringNormalizationFormD);
  if (wanted) {
    // If opendir fails the pointer is null: the loop is skipped and closedir is not called.
    std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(directory.c_str()), &closedir);
    while (entries) {
      dirent* entry = readdir(entries.get());
      if (!entry) break;
      auto name = cf::normalized_utf8(entry->d_name, kCFStringNormalizationFormD);
      // The path returned has the spelling stored on disk, which may differ in bytes from the name
      // asked for.
      if (name && *name == *wanted) return items::joined(directory, entry->d_name);
    }
  }

  // An ordinary name may also end in '#' and hex digits, so the id counts only if its item still
  // exists and lies directly in this directory.
  if (auto id = id_in_mangled_name(posix_name)) {
    auto path = items::path_of(*id);
    if (path && *path != "/" && items::parent_of(*path) == directory &&
        lstat(path->c_str(), &info) == 0)
      return path;
  }
  return std::nullopt;
}

void make_spec(const std::string& canonical_path, FSSpec* itemSpec) {
  itemSpec->vRefNum = kVolumeRefNum;
  // The root is handled apart because its FSSpec pairs the volume's name with fsRtParID instead of
  // a parent directory's id.
  if (canonical_path == "/") {
    itemSpec->parID = fsRtParID;
    to_pascal(kVolumeName, itemSpec->name, sizeof itemSpec->name);
    return;
  }
  itemSpec->parID = static_cast<long>(items::id_of(items::parent_of(canonical_path)));
  std::string leaf = items::leaf_of(canonical_path);
  auto roman = mac_roman_name_from_posix(leaf);
  // Mac Roman has one byte per character, so the limit is 31 characters. A name of 32, or one that
  // cannot be converted, is replaced by its mangled form.
  if (!roman || roman->size() > 31) roman = mangled_name(leaf, items::id_of(canonical_path));
  to_pascal(*roman, itemSpec->name, sizeof itemSpec->name);
}

}  // namespace qvr::carbon::files
