// The window server's clock: simulated time in seconds, advanced only when asked, and the work
// that falls due as it advances. Deterministic: work due at the same moment runs in the order
// it was scheduled. A ticker, when set, is called at every multiple of its period from when it
// was set, after the work due at that moment has run: what it sees is the state at the tick.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace qvr::carbon::server {

class Clock {
 public:
  using Task = std::function<void()>;

  double now() const { return now_; }
  // Runs `task` once the clock reaches `due` (at once, on the next advance, when it is past).
  void schedule(double due, Task task);
  // Moves the clock on by `seconds` (negative or NaN count as 0), running each task that falls
  // due on the way with the clock at its time; tasks that those schedule within the span run
  // too.
  void advance(double seconds);
  // `tick` runs every `period` seconds (> 0) of the clock from now on, until cleared.
  void set_ticker(double period, Task tick);
  void clear_ticker();
  void reset();

 private:
  // Work due this little after a tick counts as due at it: a step computed as a fraction of
  // a duration and a tick as a multiple of a period meet at the same moment only within the
  // rounding of doubles.
  static constexpr double kTickSlack = 1e-9;

  double next_tick() const;
  void run_due(double until);

  double now_ = 0;
  std::multimap<double, Task> tasks_;
  Task ticker_;
  double tick_origin_ = 0;
  double tick_period_ = 0;
  uint64_t ticks_ = 0;
};

}  // namespace qvr::carbon::server
