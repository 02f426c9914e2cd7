// The identities of file-system items, shared by CFURL and the File Manager: every item the
// process has named gets a number that stays its own for the life of the process, as a node id
// does on HFS. The root directory is 2; other items count up from 16. An FSRef holds the number
// of an existing item.
#pragma once

#include <MacTypes.h>

#include <optional>
#include <string>

namespace qvr::cf::files {

constexpr UInt32 kRootId = 2;
constexpr UInt32 kRootParentId = 1;
constexpr size_t kRefSize = 80;  // the bytes of an FSRef

// The id of the item at a canonical path (absolute, no "." or ".." or symbolic links, no
// trailing slash except for "/"), made on first use.
UInt32 id_of(const std::string& canonical_path);
// The canonical path an id was made for, or nothing for an id never made.
std::optional<std::string> path_of(UInt32 id);

// The canonical path of an existing item (symbolic links followed); nothing, with errno set,
// when there is none.
std::optional<std::string> canonical(const std::string& path);
// "/a/b" gives "/a" and "b"; "/" gives "/" and "".
std::string parent_of(const std::string& canonical_path);
std::string leaf_of(const std::string& canonical_path);
std::string joined(const std::string& directory, const std::string& name);

// Writes the FSRef bytes for an id, and reads them back; nothing for bytes not made here.
void write_ref(void* ref, UInt32 id);
std::optional<UInt32> read_ref(const void* ref);

}  // namespace qvr::cf::files
