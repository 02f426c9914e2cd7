/*
 * Gives canonical paths numeric ids and packs an id into a fixed-size opaque reference. One
 * process-wide table maps both ways: id_of fills the two maps together, and path_of and read_ref
 * look ids up. Callers should pass paths through canonical first, since the table compares them as
 * plain text. An id stays tied to its path text and is never reused.
 */
#include "qvr/cf/file_items.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace qvr::cf::files {
namespace {

constexpr UInt32 kFirstItemId = 16;  // ids below are reserved, as on HFS
constexpr char kRefMark[4] = {'q', 'v', 'r', 'F'};

struct ItemTable {
  std::unordered_map<std::string, UInt32> ids;
  std::unordered_map<UInt32, std::string> paths;
  UInt32 next = kFirstItemId;

  ItemTable() {
    ids["/"] = kRootId;
    paths[kRootId] = "/";
  }
};

ItemTable& table() {
  // Never freed, so the table stays usable while other static objects are being destroyed.
  static auto* items = new ItemTable;
  return *items;
}

}  // namespace

UInt32 id_of(const std::string& canonical_path) {
  auto& items = table();
  auto found = items.ids.find(canonical_path);
  if (found != items.ids.end()) return found->second;
  UInt32 id = items.next++;
  items.ids.emplace(canonical_path, id);
  items.paths.emplace(id, canonical_path);
  return id;
}

std::optional<std::string> path_of(UInt32 id) {
  auto& items = table();
  auto found = items.paths.find(id);
  if (found == items.paths.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> canonical(const std::string& path) {
  // Sets errno so that callers can read the reason just as after a failing realpath.
  if (path.empty()) {
    errno = ENOENT;
    return std::nullopt;
  }
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::string parent_of(const std::string& canonical_path) {
  size_t slash = canonical_path.rfind('/');
  // "/a" has its slash at 0 and belongs to "/", not to an empty path.
  if (slash == std::string::npos || slash == 0) return "/";
  return canonical_path.substr(0, slash);
}

std::string leaf_of(const std::string& canonical_path) {
  size_t slash = canonical_path.rfind('/');
  // For "/" the leaf is empty.
  return slash == std::string::npos ? canonical_path : canonical_path.substr(slash + 1);
}

std::string joined(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

void write_ref(void* ref, UInt32 id) {
  auto* bytes = static_cast<unsigned char*>(ref);
  std::memset(bytes, 0, kRefSize);
  std::memcpy(bytes, kRefMark, sizeof kRefMark);
  // Lowest byte first: id 16 is stored as 16, 0, 0, 0 after the mark.
  for (int k = 0; k < 4; ++k) bytes[4 + k] = static_cast<unsigned char>(id >> (8 * k));
}

std::optional<UInt32> read_ref(const void* ref) {
  const auto* bytes = static_cast<const unsigned char*>(ref);
  if (std::memcmp(bytes, kRefMark, sizeof kRefMark) != 0) return std::nullopt;
  UInt32 id = 0;
  for (int k = 0; k < 4; ++k) id |= static_cast<UInt32>(bytes[4 + k]) << (8 * k);
  // The mark alone is not enough; the id must also be one this process has handed out.
  if (!path_of(id)) return std::nullopt;
  return id;
}

}  // namespace qvr::cf::files
