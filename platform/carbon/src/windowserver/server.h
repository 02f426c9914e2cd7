// The window server: the screen, the clock, the windows in their order and the groups that
// give them their levels. One per process, as on the Mac; every Window Manager call reaches
// it through WindowServer::shared().
//
// The window order runs front to back: higher levels first, and within a level the order in
// which windows were brought forward, the newest first.
#pragma once

#include <Carbon/MacWindows.h>
#include <cairo.h>

#include <array>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "windowserver/clock.h"
#include "windowserver/screen.h"
#include "windowserver/window.h"
#include "windowserver/window_class.h"
#include "windowserver/window_group.h"

namespace qvr::carbon::server {

class WindowServer {
 public:
  using PaintHandler = std::function<void(WindowRef)>;

  static WindowServer& shared();

  Screen& screen() { return screen_; }
  Clock& clock() { return clock_; }

  // ---- Windows ----
  Window* find(WindowRef window) const;
  Window* window_of_port(CGrafPtr port) const;
  // A new window in its class's group, in front of the windows of its level, hidden. Null
  // when its stores cannot be had.
  Window* create_window(const WindowClassInfo& info, WindowAttributes attributes,
                        const Rect& content);
  void dispose_window(Window* window);
  void show(Window* window);
  void hide(Window* window);
  // Moves and sizes the content; with kWindowGroupAttrMoveTogether the other windows of the
  // group move by as much. False when the new stores cannot be had.
  bool set_content(Window* window, const Rect& content);
  void bring_to_front(Window* window);
  // Front to back.
  const std::vector<Window*>& order() const { return order_; }

  // ---- Groups ----
  WindowGroup* find(WindowGroupRef group) const;
  WindowGroup* root() const { return root_.get(); }
  WindowGroup* tier(ClassGroup group) const { return tiers_[size_t(group)].get(); }
  WindowGroup* create_group(WindowGroupAttributes attributes);
  // Drops a reference; the last one of a client group destroys it.
  void release_group(WindowGroup* group);
  void set_window_group(Window* window, WindowGroup* group);
  void set_group_parent(WindowGroup* group, WindowGroup* parent);
  void set_group_level(WindowGroup* group, CGWindowLevel level);

  // ---- Drawing ----
  void set_paint_handler(PaintHandler handler) { paint_handler_ = std::move(handler); }
  // Asks the window to draw, once the clock runs: its paint handler is called then, if the
  // window still exists and is visible.
  void request_paint(Window* window);
  // A new premultiplied ARGB32 surface of the screen's size with every visible window's
  // flushed pixels composited in order over the desktop; null when out of memory.
  cairo_surface_t* composite() const;

  // Every window and client group gone, the server's groups, screen and clock as new, no paint
  // handler.
  void reset();

 private:
  WindowServer();
  void sort_order();
  void insert_in_order(Window* window, bool in_front);
  void remove_from_order(Window* window);
  // Asks the visible windows behind `window` that `area` covered to draw again.
  void uncover(const Window* window, const Rect& area);
  // The windows that move with `window`: those under its outermost move-together group.
  std::vector<Window*> moving_with(Window* window) const;
  void destroy_group(WindowGroup* group);

  Screen screen_;
  Clock clock_;
  std::unique_ptr<WindowGroup> root_;
  std::array<std::unique_ptr<WindowGroup>, kClassGroupCount> tiers_;
  std::unordered_set<WindowGroup*> client_groups_;
  std::unordered_set<Window*> windows_;
  std::vector<Window*> order_;
  PaintHandler paint_handler_;
};

}  // namespace qvr::carbon::server
