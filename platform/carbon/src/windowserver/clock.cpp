/*
 * Drives scheduled tasks and the ticker in time order: advance goes from tick to tick, draining
 * the task map up to each one before calling the ticker, then drains the rest up to its target.
 */
#include "windowserver/clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qvr::carbon::server {

void Clock::schedule(double due, Task task) {
  // Written as a negation so that NaN, which would upset the map's ordering, becomes now_ too.
  if (!(due >= now_)) due = now_;
  tasks_.emplace(due, std::move(task));
}

void Clock::run_due(double until) {
  while (!tasks_.empty() && tasks_.begin()->first <= until) {
    auto next = tasks_.begin();
    now_ = std::max(now_, next->first);
    // Moved out and erased before it runs, since the task may itself schedule work or reset the
    // clock.
    Task task = std::move(next->second);
    tasks_.erase(next);
    task();
  }
}

double Clock::next_tick() const {
  // Multiplied, not summed, so rounding does not build up: origin 2, period 0.5 and ticks_ 3 give
  // 4.
  return tick_origin_ + double(ticks_ + 1) * tick_period_;
}

void Clock::advance(double seconds) {
  double target = now_ + (seconds > 0 && std::isfinite(seconds) ? seconds : 0);
  while (ticker_ && next_tick() <= target) {
    double tick = next_tick();
    run_due(tick + kTickSlack);
    if (!ticker_ || next_tick() != tick) continue;  // the work changed the ticker
    now_ = std::max(now_, tick);
    ++ticks_;
    Task ticker = ticker_;  // the tick may clear or replace itself
    ticker();
  }
  run_due(target);
  // Work within the slack may already have carried now_ just past the target; time must not go
  // back.
  now_ = std::max(now_, target);
}

void Clock::set_ticker(double period, Task tick) {
  ticker_ = std::move(tick);
  tick_origin_ = now_;
  tick_period_ = period > 0 && std::isfinite(period) ? period : 1;
  ticks_ = 0;
}

void Clock::clear_ticker() {
  ticker_ = nullptr;
}

void Clock::reset() {
  now_ = 0;
  tasks_.clear();
  ticker_ = nullptr;
}

}  // namespace qvr::carbon::server
