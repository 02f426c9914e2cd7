// The pointer as the window server knows it: where it is on the screen, the button held down
// and the window the press began in, the modifier keys, and the last click, which tells a
// double click from two single ones.
#pragma once

#include <Carbon/CarbonEvents.h>

namespace qvr::carbon::server {

struct Pointer {
  // Presses of one button this close in time (seconds) and place (points) count as one more
  // click of a multiple click.
  static constexpr double kMultipleClickTime = 0.5;
  static constexpr float kMultipleClickDistance = 4;

  HIPoint location = {0, 0};
  UInt32 modifiers = 0;
  EventMouseButton button = 0;  // held down; 0 for none
  WindowRef pressed_in = nullptr;
  UInt32 click_count = 0;
  EventMouseButton last_button = 0;
  double last_click_time = -1;
  HIPoint last_click = {0, 0};
};

}  // namespace qvr::carbon::server
