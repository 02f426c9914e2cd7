/*
 * Joins a real window to the simulated server. A step gathers input, brings the server's clock up
 * to real time, delivers the input and redraws, while pace leaves out the delivery and queues the
 * input for the next step. Both measure time from the same synced_, so neither counts a span
 * twice. A press on a title bar switches delivery into a drag, which keeps the mouse events from
 * the server until it ends.
 */
#include "windowserver/live_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "windowserver/server.h"

namespace qvr::carbon::server {

std::unique_ptr<LiveScreen> LiveScreen::open(std::string& why) {
  const Screen& screen = WindowServer::shared().screen();
  std::unique_ptr<ScreenWindow> window = ScreenWindow::open(screen.width, screen.height, why);
  if (!window) return nullptr;
  return std::unique_ptr<LiveScreen>(new LiveScreen(std::move(window)));
}

LiveScreen::LiveScreen(std::unique_ptr<ScreenWindow> window)
    : window_(std::move(window)), synced_(RealClock::now()) {
  redraw();
}

bool LiveScreen::step(double seconds) {
  // What came while pacing is older than what wait returns now, so it goes first and a press stays
  // ahead of its release.
  std::vector<PointerInput> input = std::move(queued_);
  queued_.clear();
  std::vector<PointerInput> more = window_->wait(std::clamp(seconds, 0.0, kFrameTime));
  input.insert(input.end(), more.begin(), more.end());
  if (window_->closed()) return false;
  // The clock moves before delivery, so that tasks already due run ahead of the input and the
  // server handles it at the current time.
  sync();
  for (const PointerInput& in : input) deliver(in);
  redraw();
  return !window_->closed();
}

void LiveScreen::pace() {
  std::vector<PointerInput> input = window_->wait(kFrameTime);
  queued_.insert(queued_.end(), input.begin(), input.end());
  if (window_->closed()) {
    // With the window closed, simulated time still moves, by a fixed 1/60 second, so that a
    // transition being waited for can reach its end.
    WindowServer::shared().clock().advance(kFrameTime);
    return;
  }
  sync();
  redraw();
}

void LiveScreen::sync() {
  RealClock::time_point now = RealClock::now();
  WindowServer::shared().clock().advance(std::chrono::duration<double>(now - synced_).count());
  synced_ = now;
}

WindowRef LiveScreen::title_bar_at(float x, float y) const {
  Window* window = WindowServer::shared().window_under(x, y, true);
  if (!window || !window->has_title_bar()) return nullptr;
  Rect s = window->structure(), c = window->content();
  bool on_bar = y >= s.top && y < c.top && x >= s.left && x < s.right;
  // The buttons on the bar take their own presses.
  return on_bar && title_button_at(*window, x, y) == TitleButton::none ? window->ref() : nullptr;
}

void LiveScreen::deliver(const PointerInput& in) {
  WindowServer& server = WindowServer::shared();
  // The real pointer stays on the screen, as a Mac's does, even while a held button lets it
  // report places outside the window.
  float x = std::clamp(in.x, 0.0f, float(server.screen().width - 1));
  float y = std::clamp(in.y, 0.0f, float(server.screen().height - 1));
  server.set_modifiers(in.modifiers);
  if (dragging_) {
    // The window follows the pointer by whole points; the application sees the drag's own
    // events, not the mouse's, until the button comes up.
    Window* window = server.find(dragging_);
    // Only whole points are moved, and drag_x_ advances by the same amount, so the remainder
    // carries over: from 100 to 102.6 gives dx 3 and drag_x_ 103, leaving -0.4 for the next event.
    int dx = int(std::lround(x - drag_x_)), dy = int(std::lround(y - drag_y_));
    if (window && (dx || dy)) {
      server.drag(window, dx, dy);
      drag_x_ += float(dx);
      drag_y_ += float(dy);
    }
    // Looked up afresh, since the window may have gone during the move; the drag then ends without
    // a release. The server's pointer, left alone until now, catches up here.
    if (in.kind == PointerInput::Kind::release || !server.find(dragging_)) {
      dragging_ = nullptr;
      server.move_pointer(x, y);
    }
    return;
  }
  if (in.kind == PointerInput::Kind::press && in.button == kEventMouseButtonPrimary) {
    // The assignment is the test: a non-null window starts the drag and the press never reaches
    // the server.
    if ((dragging_ = title_bar_at(x, y))) {
      drag_x_ = x;
      drag_y_ = y;
      return;
    }
  }
  // Presses, releases and wheel turns carry a place too, so the pointer is brought there before
  // the switch acts.
  if (server.pointer().location.x != x || server.pointer().location.y != y)
    server.move_pointer(x, y);
  switch (in.kind) {
    case PointerInput::Kind::move:
      break;
    case PointerInput::Kind::press:
      server.press(in.button);
      break;
    case PointerInput::Kind::release:
      server.release_button();
      break;
    case PointerInput::Kind::wheel:
      server.scroll(in.axis, in.delta);
      break;
  }
}

void LiveScreen::redraw() {
  WindowServer& server = WindowServer::shared();
  server.ask_opaque_regions();
  cairo_surface_t* screen = server.composite();
  if (!screen) return;
  int width = cairo_image_surface_get_width(screen),
      height = cairo_image_surface_get_height(screen);
  const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(screen));
  size_t count = size_t(width) * size_t(height);
  // shown_ starts empty, so the first picture differs in size and is always sent.
  if (shown_.size() != count || std::memcmp(shown_.data(), pixels, count * 4) != 0) {
    shown_.assign(pixels, pixels + count);
    window_->show(pixels, width, height);
  }
  cairo_surface_destroy(screen);
}

}  // namespace qvr::carbon::server
