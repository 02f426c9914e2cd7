#include "source_map.h"

#include <algorithm>

namespace qvr::lang {

int SourceMap::add(std::string file, int line_count) {
  int first = next_line_;
  files_.push_back({first, std::move(file)});
  // A line between files, so that the end of one is never the start of the next.
  next_line_ += std::max(line_count, 0) + 1;
  return first;
}

SourceMap::Place SourceMap::find(int line) const {
  static const std::string kNone = "(no file)";
  if (files_.empty()) return {kNone, line};
  auto after = std::upper_bound(files_.begin(), files_.end(), line,
                                [](int l, const Entry& e) { return l < e.first_line; });
  const Entry& e = after == files_.begin() ? files_.front() : *(after - 1);
  return {e.file, line - e.first_line + 1};
}

}  // namespace qvr::lang
