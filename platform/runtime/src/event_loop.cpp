/*
 * Drives the window server on behalf of host code, by letting its clock run or by handing it one
 * piece of user input. Each public call first opens a PendingScope, which sets aside an exception
 * already pending, then calls the server, then lets deliver throw what the callbacks raised. The
 * scope has to come before the server call, or an older exception would be thrown as if this call
 * had caused it. Its destructor puts the older one back, also when deliver throws.
 */
#include "event_loop.h"

#include <algorithm>
#include <chrono>

#include "host_fields.h"
#include "qvr/carbon/window_server.h"

namespace qvr::runtime {

namespace server = carbon::window_server;

namespace {

// Null for a null object or a class without a Handle property; the window calls below pass that
// null on to the server.
WindowRef window_of(const Object* window) {
  if (!window) return nullptr;
  const Property* handle = window->cls->find_property("Handle");
  if (!handle) return nullptr;
  // The handle is a 32-bit integer and may read as negative. Going through uint32_t keeps the
  // upper half of a 64-bit pointer zero: -1 becomes 0xFFFFFFFF, not sixteen F digits.
  return reinterpret_cast<WindowRef>(
      uintptr_t(uint32_t(read_host_field(window, *handle).as_integer())));
}

}  // namespace

void EventLoop::run(double seconds) {
  PendingScope scope(exceptions_);
  if (!server::screen_shown()) {
    server::run(seconds);
    scope.deliver();
    return;
  }
  using RealClock = std::chrono::steady_clock;
  // A wait past a few years is as good as forever, and keeps the arithmetic in range.
  double wait = seconds > 0 ? std::min(seconds, 1e8) : 0;
  RealClock::time_point end = RealClock::now() + std::chrono::duration_cast<RealClock::duration>(
                                                     std::chrono::duration<double>(wait));
  // One step even for no time: what is due now is delivered, as without the screen.
  do {
    // Measured afresh for each step, since a step and the host code it runs take real time
    // themselves; zero or slightly negative on a first step with no wait.
    double left = std::chrono::duration<double>(end - RealClock::now()).count();
    if (!server::live_step(left)) break;
    scope.deliver();
  } while (RealClock::now() < end);
  // Reached by the break too, where the last step's exceptions have not been delivered yet.
  scope.deliver();
}

void EventLoop::run_until_screen_closed() {
  PendingScope scope(exceptions_);
  while (server::screen_shown() && server::any_window_visible() && server::live_step(1))
    scope.deliver();
  // A live_step that returns false ends the loop without running its body, so what that step
  // raised is thrown here.
  scope.deliver();
}

void EventLoop::mouse_move(double x, double y) {
  PendingScope scope(exceptions_);
  server::mouse_move(x, y);
  scope.deliver();
}

void EventLoop::mouse_down() {
  PendingScope scope(exceptions_);
  server::mouse_down();
  scope.deliver();
}

void EventLoop::mouse_up() {
  PendingScope scope(exceptions_);
  server::mouse_up();
  scope.deliver();
}

void EventLoop::scroll(int axis, int delta) {
  PendingScope scope(exceptions_);
  server::scroll(axis, delta);
  scope.deliver();
}

void EventLoop::set_modifiers(int modifiers) {
  PendingScope scope(exceptions_);
  server::set_modifiers(uint32_t(modifiers));
  scope.deliver();
}

bool EventLoop::drag_window(const Object* window, int dx, int dy) {
  PendingScope scope(exceptions_);
  bool shown = server::drag_window(window_of(window), dx, dy);
  scope.deliver();
  return shown;
}

bool EventLoop::resize_window(const Object* window, int width, int height) {
  PendingScope scope(exceptions_);
  bool shown = server::resize_window(window_of(window), width, height);
  scope.deliver();
  return shown;
}

bool EventLoop::collapse_window(const Object* window, bool collapse) {
  PendingScope scope(exceptions_);
  bool shown = server::collapse_window(window_of(window), collapse);
  scope.deliver();
  return shown;
}

}  // namespace qvr::runtime
