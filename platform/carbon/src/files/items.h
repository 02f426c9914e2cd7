// Finding items: by FSRef, by directory id, and by name inside a directory the way HFS+ finds
// them (a name matches whatever its Unicode normalisation, and an FSSpec's mangled name finds
// its item by id).
#pragma once

#include <Carbon/Files.h>

#include <optional>
#include <string>

namespace qvr::carbon::files {

// The canonical path of the existing item an FSRef stands for. nsvErr for bytes that are not
// an FSRef, fnfErr for an item that has gone.
OSErr resolve_ref(const FSRef* ref, std::string* path);
void make_ref(const std::string& canonical_path, FSRef* ref);

// The canonical path of an existing directory by its id (0: the current directory). Nothing
// for an unknown id, a directory that has gone, or fsRtParID, which is no directory.
std::optional<std::string> directory_path(long id);

// The path of the entry called `posix_name` in `directory`, or nothing.
std::optional<std::string> find_in_directory(const std::string& directory,
                                             const std::string& posix_name);

// The FSSpec for an existing item.
void make_spec(const std::string& canonical_path, FSSpec* itemSpec);

bool is_directory(const std::string& path);
// The status for a failed path lookup, from errno.
OSErr status_from_errno();

}  // namespace qvr::carbon::files
