// The files a program is read from. A project's items share one numbering of lines: each
// file's lines follow those of the files before it, so a Location's line names the file as
// well as the line in it, and everything that carries a Location carries its file too.
#pragma once

#include <string>
#include <vector>

namespace qvr::lang {

class SourceMap {
 public:
  SourceMap() = default;
  explicit SourceMap(std::string file) { add(std::move(file), 0); }

  // Adds a file of `line_count` lines; its line L is numbered first_line + L - 1, where
  // first_line is what this returns.
  int add(std::string file, int line_count);

  struct Place {
    const std::string& file;
    int line;  // in that file
  };
  // The file a line belongs to; a single file's lines are its own.
  Place find(int line) const;

 private:
  struct Entry {
    int first_line;
    std::string file;
  };
  std::vector<Entry> files_;
  int next_line_ = 1;
};

}  // namespace qvr::lang
