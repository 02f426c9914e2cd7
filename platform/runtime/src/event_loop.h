// The host's event loop as host code and tests drive it: the window server's clock run on, and
// the user's input (the pointer moved, pressed and scrolled, modifier keys held, windows
// dragged, resized and collapsed) handed to the window server, which sends the Carbon events
// that the windows' handlers, the plug-ins' among them, turn into host events.
#pragma once

#include <Carbon/Carbon.h>

#include "exceptions.h"
#include "object_record.h"

namespace qvr::runtime {

// What host code raises in the events one of these calls causes is thrown by that call, once
// it is done (the clock's at its first); one pending from the call around waits meanwhile.
class EventLoop {
 public:
  explicit EventLoop(Exceptions& exceptions) : exceptions_(exceptions) {}

  // Runs the clock on by `seconds`, delivering what falls due (paint requests, transitions).
  // While the screen is shown on the display that takes as many seconds of real time, with
  // the real pointer's input delivered on the way; it ends early when the user closes the
  // screen's window.
  void run(double seconds);
  // While the screen is shown: runs in real time until no window is visible or the user
  // closes the screen's window.
  void run_until_screen_closed();

  void mouse_move(double x, double y);
  void mouse_down();
  void mouse_up();
  // axis 0 horizontal, 1 vertical; a positive delta scrolls up.
  void scroll(int axis, int delta);
  void set_modifiers(int modifiers);
  // The window a host Window object shows (its Handle); false when it has none.
  bool drag_window(const Object* window, int dx, int dy);
  bool resize_window(const Object* window, int width, int height);
  bool collapse_window(const Object* window, bool collapse);

 private:
  Exceptions& exceptions_;
};

}  // namespace qvr::runtime
