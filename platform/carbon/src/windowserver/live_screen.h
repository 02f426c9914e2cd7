// The screen shown live in a window of the X display: the server's clock brought up to real
// time at each step, the real pointer's input handed to the server as a user's, and the
// window redrawn when the screen's picture changed.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "windowserver/screen_window.h"

namespace qvr::carbon::server {

class LiveScreen {
 public:
  // Null, with the reason in `why`, when no window can be had on the display.
  static std::unique_ptr<LiveScreen> open(std::string& why);

  // Waits up to `seconds` (at most a frame's time) for input, runs the clock on by the real
  // time gone since the last step, delivers the input and redraws. False once the window
  // has been closed.
  bool step(double seconds);

 private:
  using RealClock = std::chrono::steady_clock;
  static constexpr double kFrameTime = 1.0 / 60;

  explicit LiveScreen(std::unique_ptr<ScreenWindow> window);
  void deliver(const PointerInput& input);
  void redraw();

  std::unique_ptr<ScreenWindow> window_;
  RealClock::time_point synced_;
  std::vector<uint32_t> shown_;
};

}  // namespace qvr::carbon::server
