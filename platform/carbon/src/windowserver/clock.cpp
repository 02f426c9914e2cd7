#include "windowserver/clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qvr::carbon::server {

void Clock::schedule(double due, Task task) {
  if (!(due >= now_)) due = now_;
  tasks_.emplace(due, std::move(task));
}

void Clock::advance(double seconds) {
  double target = now_ + (seconds > 0 && std::isfinite(seconds) ? seconds : 0);
  while (!tasks_.empty() && tasks_.begin()->first <= target) {
    auto next = tasks_.begin();
    now_ = std::max(now_, next->first);
    Task task = std::move(next->second);
    tasks_.erase(next);
    task();
  }
  now_ = target;
}

void Clock::reset() {
  now_ = 0;
  tasks_.clear();
}

}  // namespace qvr::carbon::server
