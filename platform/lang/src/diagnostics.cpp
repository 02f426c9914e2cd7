/*
 * Formats the collected diagnostics as text, ordered by position, with each position traced back
 * to its own file and line there.
 */
#include <algorithm>

#include "source.h"

namespace qvr::lang {

std::string Diagnostics::format() const {
  std::vector<Diagnostic> sorted = list_;
  // Being stable, the sort keeps messages at the same line and column in the order list_ has them.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
  });
  std::string text;
  for (const auto& d : sorted) {
    SourceMap::Place p = files_->find(d.at.line);
    text += p.file + ":" + std::to_string(p.line) + ":" + std::to_string(d.at.column) + ": " +
            d.message + "\n";
  }
  return text;
}

std::string Diagnostics::place(Location at) const {
  return std::to_string(files_->find(at.line).line) + ":" + std::to_string(at.column);
}

}  // namespace qvr::lang
