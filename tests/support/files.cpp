/*
 * Gives tests a scratch folder on disk and small readers for what lies in it. The folder is made
 * and resolved in the constructor, filled through make_file, and removed by the destructor in two
 * walks: one opens folders to their owner, the other deletes from the bottom up. The free
 * functions work on any path or open stream and keep no state.
 */
#include "files.h"

#include <dirent.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {

namespace {

// mkdtemp replaces the six X in place, hence the writable copy in the constructor. The destructor
// looks for "/qvr-test-" in the path, so the two must change together.
constexpr char kPattern[] = "/tmp/qvr-test-XXXXXX";

// Returning 0 keeps nftw walking, even after a chmod that failed.
int make_writable(const char* path, const struct stat* info, int kind, FTW*) {
  if (kind == FTW_D || kind == FTW_DNR) chmod(path, info->st_mode | S_IRWXU);
  return 0;
}

int remove_entry(const char* path, const struct stat*, int kind, FTW*) {
  // With FTW_DEPTH a folder comes as FTW_DP, after its contents, when rmdir can succeed.
  if (kind == FTW_DP)
    rmdir(path);
  else
    unlink(path);
  return 0;
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
  char pattern[sizeof kPattern];
  std::copy(kPattern, kPattern + sizeof kPattern, pattern);
  if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
  char* resolved = realpath(pattern, nullptr);
  path_ = resolved ? resolved : pattern;
  free(resolved);
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.find("/qvr-test-") == std::string::npos) return;  // only ever what mkdtemp made
  // Folders first opened for their owner, so that the second walk can empty them; neither walk
  // follows a symbolic link out of the folder.
  nftw(path_.c_str(), make_writable, 16, FTW_PHYS);
  nftw(path_.c_str(), remove_entry, 16, FTW_PHYS | FTW_DEPTH);
}

std::string TemporaryFolder::make_file(const std::string& name, const std::string& contents) const {
  std::string path = file(name);
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

std::string file_contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string read_all(FILE* file) {
  std::string text;
  // The position stands behind the last write, so reading without this would find nothing.
  std::rewind(file);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

bool file_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> directory_entries(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

}  // namespace test_support
