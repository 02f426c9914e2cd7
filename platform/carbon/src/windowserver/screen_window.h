// A window on a real X display that shows the simulated screen, scaled down to fit when the
// screen is larger than the display, and hands on the real pointer's input in the screen's
// coordinates with Carbon's buttons and modifier bits. Only this type knows X11.
#pragma once

#include <Carbon/CarbonEvents.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvr::carbon::server {

// What the real pointer did, where (global coordinates of the simulated screen) and with which
// modifier keys held (cmdKey, shiftKey, ... bits).
struct PointerInput {
  enum class Kind { move, press, release, wheel } kind;
  float x, y;
  UInt32 modifiers;
  EventMouseButton button;   // press: kEventMouseButtonPrimary, Secondary or Tertiary
  EventMouseWheelAxis axis;  // wheel
  SInt32 delta;              // wheel: positive up (or left)
};

class ScreenWindow {
 public:
  // A window for a screen of the size given on the display $DISPLAY names; null with the
  // reason in `why` (a few words) when there is no display or the window cannot be made.
  static std::unique_ptr<ScreenWindow> open(int screen_width, int screen_height, std::string& why);
  ~ScreenWindow();
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  // Waits up to `seconds` for the display's events and gives the pointer's input that came.
  // Once the window has been closed (by its close button or destroyed) it gives none.
  std::vector<PointerInput> wait(double seconds);
  bool closed() const;
  // Shows the screen's picture (premultiplied ARGB words, rows back to back).
  void show(const uint32_t* pixels, int width, int height);

 private:
  struct Display;
  explicit ScreenWindow(std::unique_ptr<Display> display);
  void repaint();

  std::unique_ptr<Display> display_;
};

}  // namespace qvr::carbon::server
