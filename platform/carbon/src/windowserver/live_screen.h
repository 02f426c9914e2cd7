// The screen shown live in a window of the X display: the server's clock brought up to real
// time at each step, the real pointer's input handed to the server as a user's, and the
// window redrawn when the screen's picture changed. A press on a window's title bar drags
// the window, as the user's drag does, until the button comes up.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <Carbon/MacWindows.h>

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
  // A frame of real time while the program waits for a synchronous transition: the clock
  // brought up to real time and the screen redrawn; the pointer's input waits for the next
  // step. Once the window is closed, the clock advances by a frame at once.
  void pace();

 private:
  using RealClock = std::chrono::steady_clock;
  static constexpr double kFrameTime = 1.0 / 60;

  explicit LiveScreen(std::unique_ptr<ScreenWindow> window);
  // The clock brought up to real time.
  void sync();
  void deliver(const PointerInput& input);
  // The visible window whose title bar is at the point, if it takes clicks there and no
  // button of the bar is.
  WindowRef title_bar_at(float x, float y) const;
  void redraw();

  std::unique_ptr<ScreenWindow> window_;
  RealClock::time_point synced_;
  std::vector<uint32_t> shown_;
  std::vector<PointerInput> queued_;  // came while pacing
  WindowRef dragging_ = nullptr;      // the window a press on its title bar drags
  float drag_x_ = 0, drag_y_ = 0;     // where the pointer was at the last step of the drag
};

}  // namespace qvr::carbon::server
