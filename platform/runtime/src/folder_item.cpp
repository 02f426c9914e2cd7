/*
 * Makes folderitem objects and answers questions about the files they name. An item holds an
 * absolute, normalized path in its built-in state, fixed when make_folder_item creates it; parent
 * and child work on that text alone and make new items. Calls that touch the disk first pass the
 * path through path_on_disk, on each call, so an item may name something that does not exist yet
 * and still find it later.
 */
#include "qvr/runtime/folder_item.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <stdexcept>

#include "built_in_objects.h"
#include "exceptions.h"
#include "file_names.h"

namespace qvr::runtime {
namespace {

// The check for the whole file: an object without folderitem state throws here. The reference
// points into the item's state, so it is good only while the item lives.
const std::string& path_of(const ObjectRef& item) {
  auto* state = built_in_state<FolderItemState>(item.get());
  if (!state) throw std::invalid_argument("not a folderitem");
  return state->path;
}

// The path from the root without "." or ".." components or doubled slashes. ".." is taken
// against the path as written, as the Mac's path functions take it.
std::string absolute(std::string_view path) {
  std::string full(path);
  if (full.empty() || full[0] != '/') {
    char cwd[PATH_MAX];
    std::string base = getcwd(cwd, sizeof cwd) ? cwd : "/";
    // With / as the base this starts with two slashes; the loop below drops the empty component.
    full = base + "/" + full;
  }
  std::string normal;
  size_t start = 0;
  while (start < full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    std::string_view name(full.data() + start, end - start);
    if (name == "..") {
      // Cuts the last component, and at the root there is nothing to cut. /a/./b//../c grows to
      // /a, then /a/b, goes back to /a and ends as /a/c; /.. ends as /.
      normal.erase(normal.rfind('/') == std::string::npos ? 0 : normal.rfind('/'));
    } else if (!name.empty() && name != ".") {
      normal += '/';
      normal += name;
    }
    start = end + 1;
  }
  return normal.empty() ? "/" : normal;
}

std::string on_disk(const ObjectRef& item) {
  return path_on_disk(path_of(item));
}

}  // namespace

ObjectRef make_folder_item(ObjectStore& store, std::string_view path) {
  ObjectRef item = ObjectRef::adopt(store.allocate(*store.classes().built_ins().folder_item));
  auto folder = std::make_unique<FolderItemState>();
  folder->path = absolute(path);
  // This state is what makes the object a folderitem to is_folder_item and path_of.
  item.get()->side->built_in = std::move(folder);
  return item;
}

bool is_folder_item(const ObjectRef& object) {
  return built_in_state<FolderItemState>(object.get()) != nullptr;
}

std::string folder_item_path(const ObjectRef& item) {
  return path_of(item);
}

std::string folder_item_name(const ObjectRef& item) {
  const std::string& path = path_of(item);
  if (path == "/") return "/";
  return path.substr(path.rfind('/') + 1);
}

ObjectRef folder_item_parent(const ObjectRef& item) {
  const std::string& path = path_of(item);
  // The root has no parent, so callers must be ready for nil.
  if (path == "/") return ObjectRef();
  size_t slash = path.rfind('/');
  // The parent of /a is the root, where cutting at slash 0 would leave an empty path, which
  // absolute would take as the current directory.
  return make_folder_item(store_of(item.get()), slash == 0 ? "/" : path.substr(0, slash));
}

ObjectRef folder_item_child(const ObjectRef& item, std::string_view name) {
  const std::string& path = path_of(item);
  if (name.empty() || name.find('/') != std::string_view::npos)
    throw_exception(
        store_of(item.get()), "UnsupportedOperationException",
        "Child needs the name of an item in the folder, not \"" + std::string(name) + "\"");
  // The root already ends in a slash: child b of / is /b, of /a it is /a/b.
  return make_folder_item(store_of(item.get()),
                          path == "/" ? "/" + std::string(name) : path + "/" + std::string(name));
}

std::string folder_item_path_on_disk(const ObjectRef& item) {
  return on_disk(item);
}

bool folder_item_exists(const ObjectRef& item) {
  struct stat info;
  // stat follows links, so a link whose target is missing does not exist here, though path_on_disk
  // still matches its name.
  return stat(on_disk(item).c_str(), &info) == 0;
}

bool folder_item_is_directory(const ObjectRef& item) {
  struct stat info;
  return stat(on_disk(item).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int64_t folder_item_length(const ObjectRef& item) {
  struct stat info;
  // Missing items and folders both give 0, the same as an empty file.
  if (stat(on_disk(item).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return 0;
  return static_cast<int64_t>(info.st_size);
}

bool folder_item_delete(const ObjectRef& item) {
  std::string path = on_disk(item);
  // rmdir removes only an empty folder; one with entries stays and the result is false.
  return folder_item_is_directory(item) ? rmdir(path.c_str()) == 0 : unlink(path.c_str()) == 0;
}

bool folder_item_create_as_folder(const ObjectRef& item) {
  // The process's umask takes bits off 0777. False when the item already exists or its parent
  // folder does not.
  return mkdir(on_disk(item).c_str(), 0777) == 0;
}

int folder_item_last_error(const ObjectRef& item) {
  path_of(item);  // a folderitem, or std::invalid_argument
  return built_in_state<FolderItemState>(item.get())->last_error;
}

void set_folder_item_last_error(const ObjectRef& item, int code) {
  // Called for its check: without it, an object that is no folderitem would give a null state to
  // write through.
  path_of(item);
  built_in_state<FolderItemState>(item.get())->last_error = code;
}

}  // namespace qvr::runtime
