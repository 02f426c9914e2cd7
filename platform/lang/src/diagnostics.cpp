#include <algorithm>

#include "source.h"

namespace qvr::lang {

std::string Diagnostics::format() const {
  std::vector<Diagnostic> sorted = list_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
  });
  std::string text;
  for (const auto& d : sorted) {
    text += file_ + ":" + std::to_string(d.at.line) + ":" + std::to_string(d.at.column) + ": " +
            d.message + "\n";
  }
  return text;
}

}  // namespace qvr::lang
