// Where a piece of host code came from, and the errors found in it before it runs.
#pragma once

#include <string>
#include <vector>

#include "source_map.h"

namespace qvr::lang {

struct Location {
  int line = 0;
  int column = 0;
};

struct Diagnostic {
  Location at;
  std::string message;
};

// Collects every syntax and type error of one program, in the order found.
class Diagnostics {
 public:
  explicit Diagnostics(std::string file) : own_(std::move(file)), files_(&own_) {}
  // For a program read from several files, numbered as `files` says (it outlives this).
  explicit Diagnostics(const SourceMap& files) : files_(&files) {}
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;
  void error(Location at, std::string message) {
    // The same mistake found twice (a type read by two passes) is reported once.
    for (const auto& d : list_)
      if (d.at.line == at.line && d.at.column == at.column && d.message == message) return;
    list_.push_back({at, std::move(message)});
  }
  bool any() const { return !list_.empty(); }
  const std::vector<Diagnostic>& list() const { return list_; }
  const SourceMap& files() const { return *files_; }
  // "FILE:LINE:COLUMN: message" lines, sorted by place.
  std::string format() const;
  // "LINE:COLUMN" in its own file, for a message that names another place of the same file.
  std::string place(Location at) const;

 private:
  SourceMap own_;
  const SourceMap* files_;
  std::vector<Diagnostic> list_;
};

}  // namespace qvr::lang
