// Folder items: host objects of the built-in class `folderitem`, each naming a path that may or
// may not exist. Paths are kept absolute, without "." and ".." components, and with names as
// given (no Unicode normalisation); the file system is asked as the Mac's is, finding an entry
// under any canonically equivalent name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qvr/runtime/object.h"

namespace qvr::runtime {

// A folder item for `path`, in the current runtime; a relative path is taken from the current
// directory. "." and ".." components, doubled and trailing slashes are dropped ("/" stays).
ObjectRef make_folder_item(std::string_view path);
bool is_folder_item(const ObjectRef& object);

// For a folderitem object (std::invalid_argument for any other object or nil).
std::string folder_item_path(const ObjectRef& item);
std::string folder_item_name(const ObjectRef& item);  // the last path component
ObjectRef folder_item_parent(const ObjectRef& item);  // nil for "/"
// A name that is no component ("", or one holding "/") raises
// UnsupportedOperationException (a HostException).
ObjectRef folder_item_child(const ObjectRef& item, std::string_view name);
// The path with each existing component spelled as the file system has it.
std::string folder_item_path_on_disk(const ObjectRef& item);
bool folder_item_exists(const ObjectRef& item);
bool folder_item_is_directory(const ObjectRef& item);
int64_t folder_item_length(const ObjectRef& item);  // bytes of a file; 0 when none
// Each gives true on success.
bool folder_item_delete(const ObjectRef& item);  // a file, or an empty folder
bool folder_item_create_as_folder(const ObjectRef& item);
// What the last operation on the item left (0: it went well), as host code reads it.
int folder_item_last_error(const ObjectRef& item);
void set_folder_item_last_error(const ObjectRef& item, int code);

}  // namespace qvr::runtime
