// One window of the server: its class and attributes, its content bounds in global
// coordinates (the structure is the content with the class's frame around it), visibility,
// alpha, group, and two stores of pixels: the backing store, the port that Quartz and
// QuickDraw draw into, and what was last flushed from it, which is what the screen shows.
#pragma once

#include <Carbon/MacWindows.h>
#include <cairo.h>

#include <memory>
#include <string>

#include "events/event_target.h"
#include "qvr/support/live_objects.h"
#include "quickdraw/port.h"
#include "windowserver/window_class.h"
#include "windowserver/window_group.h"

namespace qvr::carbon::server {

class Window {
 public:
  // Null when the backing store cannot be had. `content` must not be empty.
  static Window* create(const WindowClassInfo& info, WindowAttributes attributes,
                        const Rect& content, WindowGroup* group);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowRef ref() { return reinterpret_cast<WindowRef>(this); }
  const WindowClassInfo& info() const { return *info_; }

  WindowAttributes attributes() const { return attributes_; }
  void set_attributes(WindowAttributes attributes) { attributes_ = attributes; }

  // The class's frame, with only the edge where kWindowNoTitleBarAttribute takes the title bar
  // away.
  FrameInsets frame() const;
  bool has_title_bar() const { return frame().top > 1; }

  const Rect& content() const { return content_; }
  Rect structure() const;
  // The content bounds whose structure is `structure`.
  Rect content_for_structure(const Rect& structure) const;
  // Moves the content to `content`; a new size gets new stores that keep what both sizes
  // share and show the background elsewhere. False, with nothing changed, when the memory
  // cannot be had.
  bool set_content(const Rect& content);
  void move_by(int dx, int dy);

  // UTF-8, as SetWindowTitleWithCFString gave it.
  std::string title;
  bool visible = false;
  float alpha = 1;
  bool paint_pending = false;
  bool collapsed = false;
  // Its handlers are being told it is about to collapse or expand.
  bool announcing_collapse = false;
  // The content's bounds the zoom box goes back to from the standard state: where the window
  // was made, then where it was when it was last zoomed out.
  Rect user_state = {0, 0, 0, 0};
  // Hidden because a window of a group that hides on collapse was collapsed.
  bool hidden_by_collapse = false;
  // Counts the window's transitions: a step of an earlier one than the last does nothing.
  unsigned transition_serial = 0;
  bool in_transition = false;

  // The window's event target, which lives as long as the window (longer only while an event
  // sent to it is still being handled).
  events::EventTarget& target() const { return *target_; }
  void set_target(std::shared_ptr<events::EventTarget> target) { target_ = std::move(target); }

  WindowGroup* group() const { return group_; }
  void set_group(WindowGroup* group);

  quickdraw::Port& port() const { return *port_; }
  // Copies the backing store's pixels within `area` (port coordinates) to the flushed store.
  void flush(const Rect& area);
  // What the screen shows of the content: premultiplied ARGB32, as large as the content.
  cairo_surface_t* flushed() const { return flushed_; }
  // The background colour where nothing was drawn, as a premultiplied ARGB word.
  uint32_t background() const { return info_->transparent ? 0 : 0xFFFFFFFFu; }

 private:
  Window(const WindowClassInfo& info, WindowAttributes attributes, const Rect& content,
         quickdraw::Port* port, cairo_surface_t* flushed);

  const WindowClassInfo* info_;
  WindowAttributes attributes_;
  Rect content_;
  WindowGroup* group_ = nullptr;
  std::shared_ptr<events::EventTarget> target_;
  quickdraw::Port* port_;
  cairo_surface_t* flushed_;
  support::LiveObject live_;
};

}  // namespace qvr::carbon::server
