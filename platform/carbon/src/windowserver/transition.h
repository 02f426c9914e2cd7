// A window transition as the window server runs it: what it does, to which bounds, how long it
// takes, and the user data its events carry.
#pragma once

#include <Carbon/MacWindows.h>

namespace qvr::carbon::server {

struct Transition {
  static constexpr double kDefaultDuration = 0.25;
  static constexpr double kFrameTime = 1.0 / 60;

  WindowTransitionEffect effect;
  WindowTransitionAction action;
  Rect structure;  // the slide's new structure bounds
  double duration;
  void* user_data;
};

}  // namespace qvr::carbon::server
