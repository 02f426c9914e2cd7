// How the process ends when a plug-in calls ExitToShell: through the runtime's exit path, which
// flushes what host code printed and ends the process with status 0, or through one a host
// (a test) installs instead. The runtime installs it into Carbon while it lives.
#pragma once

#include <functional>

namespace qvr::runtime {

class ExitPath {
 public:
  ExitPath();
  ~ExitPath();  // Carbon's exit handler is as it was before
  ExitPath(const ExitPath&) = delete;
  ExitPath& operator=(const ExitPath&) = delete;

  // Replaces the way out; an empty function restores the runtime's own.
  void set(std::function<void()> path) { path_ = std::move(path); }
  void take();

 private:
  std::function<void()> path_;
  std::function<void()> before_;
};

}  // namespace qvr::runtime
