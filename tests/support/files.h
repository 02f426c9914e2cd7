// Files for the tests: a temporary folder of a test's own, and reading what lies in one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

// A new, empty folder under /tmp (its path resolved, with no symbolic link in it) that goes,
// with all it holds, when the object does; folders a test made unwritable inside it included.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file of that name holding `contents`, giving its path.
  std::string make_file(const std::string& name, const std::string& contents = "") const;

 private:
  std::string path_;
};

std::string file_contents(const std::string& path);
// Everything written to a file opened for writing and reading (a tmpfile), which it closes.
std::string read_all(FILE* file);
bool file_exists(const std::string& path);
// The names in a folder, "." and ".." left out.
std::vector<std::string> directory_entries(const std::string& path);

}  // namespace test_support
