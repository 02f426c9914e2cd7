/*
 * Finds the spelling a path has on disk when its names may differ in Unicode normalization.
 * path_on_disk goes down from the root one component at a time, trying the exact name first and
 * searching the folder for an equivalent only when that fails.
 */
#include "file_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <utf8proc.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace qvr::runtime {
namespace {

// The canonical decomposition of a name; nothing for bytes that are not UTF-8, which only
// match themselves.
std::optional<std::string> decomposed(const std::string& name) {
  utf8proc_uint8_t* result = nullptr;
  utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                                         static_cast<utf8proc_ssize_t>(name.size()), &result,
                                         utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE));
  // utf8proc allocates the result with malloc, so it is freed with free; on failure the length is
  // negative.
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(result, &std::free);
  if (length < 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(result), static_cast<size_t>(length));
}

bool present(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a link whose target is missing still counts as present.
  return lstat(path.c_str(), &info) == 0;
}

// The entry of `folder` canonically equivalent to `name`, if any.
std::optional<std::string> equivalent_entry(const std::string& folder, const std::string& name) {
  std::optional<std::string> wanted = decomposed(name);
  if (!wanted) return std::nullopt;
  // An empty folder is the root, as path_on_disk starts with nothing matched.
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> match;
  while (dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    // Both sides are compared decomposed: é as C3 A9 and as 65 CC 81 both give the latter. A
    // candidate that is not UTF-8 gives nothing and so never equals wanted.
    if (candidate != "." && candidate != ".." && decomposed(candidate) == wanted) {
      match = std::move(candidate);
      break;
    }
  }
  closedir(dir);
  return match;
}

}  // namespace

std::string path_on_disk(const std::string& path) {
  if (path.empty() || path[0] != '/' || present(path)) return path;
  std::string found;  // the components matched so far, without a trailing slash
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    std::string exact = found + "/" + name;
    if (present(exact)) {
      found = exact;
    } else if (std::optional<std::string> entry = equivalent_entry(found, name)) {
      found += "/" + *entry;
    } else {
      // start - 1 is the slash before the unmatched component: for /a/b/new/x with /a/b found,
      // start is 5 and /new/x is appended.
      return found + path.substr(start - 1);
    }
    start = end + 1;
  }
  return found;
}

}  // namespace qvr::runtime
