// The window server's clock: simulated time in seconds, advanced only when asked, and the work
// that falls due as it advances. Deterministic: work due at the same moment runs in the order
// it was scheduled.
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
  void reset();

 private:
  double now_ = 0;
  std::multimap<double, Task> tasks_;
};

}  // namespace qvr::carbon::server
