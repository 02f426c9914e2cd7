// The messages host code was shown with RuntimeMsgBox, in order.
#pragma once

#include <string>
#include <vector>

namespace qvr::runtime {

class MessageBoxes {
 public:
  // Keeps the message and prints it to stderr, where a user running host code sees it.
  void show(std::string text);
  const std::vector<std::string>& shown() const { return shown_; }
  void clear() { shown_.clear(); }

 private:
  std::vector<std::string> shown_;
};

}  // namespace qvr::runtime
