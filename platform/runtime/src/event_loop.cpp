#include "event_loop.h"

#include <algorithm>
#include <chrono>

#include "host_fields.h"
#include "qvr/carbon/window_server.h"

namespace qvr::runtime {

namespace server = carbon::window_server;

namespace {

WindowRef window_of(const Object* window) {
  if (!window) return nullptr;
  const Property* handle = window->cls->find_property("Handle");
  if (!handle) return nullptr;
  return reinterpret_cast<WindowRef>(
      uintptr_t(uint32_t(read_host_field(window, *handle).as_integer())));
}

}  // namespace

void EventLoop::run(double seconds) {
  if (!server::screen_shown()) {
    server::run(seconds);
    exceptions_.throw_pending();
    return;
  }
  using RealClock = std::chrono::steady_clock;
  // A wait past a few years is as good as forever, and keeps the arithmetic in range.
  double wait = seconds > 0 ? std::min(seconds, 1e8) : 0;
  RealClock::time_point end = RealClock::now() + std::chrono::duration_cast<RealClock::duration>(
                                                     std::chrono::duration<double>(wait));
  // One step even for no time: what is due now is delivered, as without the screen.
  do {
    double left = std::chrono::duration<double>(end - RealClock::now()).count();
    if (!server::live_step(left)) break;
    exceptions_.throw_pending();
  } while (RealClock::now() < end);
  exceptions_.throw_pending();
}

void EventLoop::run_until_screen_closed() {
  while (server::screen_shown() && server::any_window_visible() && server::live_step(1))
    exceptions_.throw_pending();
  exceptions_.throw_pending();
}

void EventLoop::mouse_move(double x, double y) {
  server::mouse_move(x, y);
  exceptions_.throw_pending();
}

void EventLoop::mouse_down() {
  server::mouse_down();
  exceptions_.throw_pending();
}

void EventLoop::mouse_up() {
  server::mouse_up();
  exceptions_.throw_pending();
}

void EventLoop::scroll(int axis, int delta) {
  server::scroll(axis, delta);
  exceptions_.throw_pending();
}

void EventLoop::set_modifiers(int modifiers) {
  server::set_modifiers(uint32_t(modifiers));
  exceptions_.throw_pending();
}

bool EventLoop::drag_window(const Object* window, int dx, int dy) {
  return done(server::drag_window(window_of(window), dx, dy));
}

bool EventLoop::resize_window(const Object* window, int width, int height) {
  return done(server::resize_window(window_of(window), width, height));
}

bool EventLoop::collapse_window(const Object* window, bool collapse) {
  return done(server::collapse_window(window_of(window), collapse));
}

}  // namespace qvr::runtime
