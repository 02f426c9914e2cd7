/*
 * Hooks itself into Carbon's exit handler while it lives; the handler captures this, so the
 * destructor must put the earlier one back.
 */
#include "exit_path.h"

#include <cstdio>
#include <cstdlib>

#include "qvr/carbon/exit.h"

namespace qvr::runtime {

ExitPath::ExitPath() : before_(carbon::set_exit_handler([this] { take(); })) {}

ExitPath::~ExitPath() {
  carbon::set_exit_handler(std::move(before_));
}

void ExitPath::take() {
  if (path_) {
    std::function<void()> path = path_;  // it may replace itself
    path();
    return;
  }
  std::fflush(nullptr);
  std::exit(0);
}

}  // namespace qvr::runtime
