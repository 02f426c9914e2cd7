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

#include "events/event.h"
#include "windowserver/clock.h"
#include "windowserver/pointer.h"
#include "windowserver/screen.h"
#include "windowserver/title_buttons.h"
#include "windowserver/transition.h"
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
  // Sends the window hidden, closed and dispose events, then gives it back with its target,
  // its handlers and its tracking regions.
  void dispose_window(Window* window);
  // Each sends the window's showing and shown (hiding and hidden) events around the change.
  void show(Window* window);
  void hide(Window* window);
  // Moves and sizes the content; with kWindowGroupAttrMoveTogether the other windows of the
  // group move by as much. False when the new stores cannot be had. Sends no events.
  bool set_content(Window* window, const Rect& content);
  // The same as the Window Manager does it: the bounds-changing event first, whose handler may
  // change the bounds proposed, then the change, then the bounds-changed event. `attributes`
  // are the kWindowBoundsChange bits of a user's drag or resize; the size and origin bits are
  // added as they apply.
  bool change_bounds(Window* window, const Rect& content, UInt32 attributes = 0);
  void bring_to_front(Window* window);
  // Front to back.
  const std::vector<Window*>& order() const { return order_; }

  // ---- Events ----
  // Sends the event to the window's target; the answer of its handlers.
  OSStatus send(Window* window, events::Event& event);
  // A window event (class 'wind') with the window as its direct object, sent to the window.
  OSStatus send_window_event(Window* window, UInt32 kind);
  // The pointer, moved, pressed and scrolled as a user would, sending the mouse events
  // (clicks to the front visible window under the pointer that does not ignore clicks, the
  // others to the front visible window under it, drags to the window the press began in) and
  // the tracking regions' entered and exited events. A press of the primary button on one of
  // a title bar's buttons that no handler takes sends the button's click event
  // (kEventWindowClickCloseRgn, ClickCollapseRgn, ClickZoomRgn); unless a handler takes that
  // too, the button is tracked: it looks pressed while the pointer is on it, the pointer's
  // moves and its release send no mouse events, and a release on the button asks the window
  // to close (kEventWindowClose), to collapse (kEventWindowCollapse) or to zoom
  // (kEventWindowZoom). A release elsewhere does nothing.
  const Pointer& pointer() const { return pointer_; }
  void move_pointer(float x, float y);
  void press(EventMouseButton button);
  void release_button();
  void scroll(EventMouseWheelAxis axis, SInt32 delta);
  void set_modifiers(UInt32 modifiers) { pointer_.modifiers = modifiers; }
  // The user's own window actions: dragging the window by (dx, dy) and resizing its content,
  // each in a few steps with a bounds-changing event for each and bounds-changed at the end;
  // collapsing or expanding it (kEventWindowCollapsing or Expanding before, Collapsed or
  // Expanded after); clicking its close box (the close event; a window with the standard
  // handler is then disposed of).
  void drag(Window* window, int dx, int dy);
  void resize(Window* window, int width, int height);
  void collapse(Window* window, bool collapse);
  void close(Window* window);
  // What the zoom box does: a window in its standard state goes back to its user state; any
  // other keeps its bounds as its user state and goes to the standard state. The bounds
  // events carry kWindowBoundsChangeZoom, and kEventWindowZoomed follows.
  void zoom(Window* window);
  // The content's bounds of the window's standard state: its structure fills the screen below
  // the 22 points a Mac's menu bar keeps, in width only with kWindowHorizontalZoomAttribute
  // alone, in height only with kWindowVerticalZoomAttribute alone.
  Rect standard_state(const Window& window) const;
  bool in_standard_state(const Window& window) const;
  // The part of the window at the global point, as mouse events report it.
  WindowPartCode part_at(const Window& window, float x, float y) const;
  // The front visible window under the global point; for clicks, windows that ignore them are
  // passed over.
  Window* window_under(float x, float y, bool for_clicks) const;
  // Sends entered and exited events for the tracking regions the pointer has crossed.
  void update_tracking();
  // Asks every visible window for its opaque region, as compositing does.
  void ask_opaque_regions();

  // ---- Transitions ----
  // Starts the window's transition, ending one under way: the started event at once, the
  // steps as the clock reaches them, the completed event after the last.
  void start_transition(Window* window, const Transition& transition);
  // The clock advanced until the window's transition under way has ended: at once, or with a
  // frame pacer (the screen shown live) a frame of real time at a go.
  void finish_transition(Window* window);
  // Called in place of a frame's advance of the clock while a synchronous transition runs;
  // it runs the clock on itself. None: the clock advances at once.
  void set_frame_pacer(std::function<void()> pacer) { frame_pacer_ = std::move(pacer); }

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
  // handler and no frame pacer.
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
  // What a window's target does with an event no handler took.
  OSStatus default_handling(WindowRef window, events::Event& event);
  // The pointer's location and modifiers and the window's own mouse parameters.
  void put_mouse_parameters(events::Event& event, Window* window) const;
  // A press on a title bar's button: its click event, whose default handling tracks it.
  void click_title_button(Window* window, TitleButton button);
  // The release that ends the tracking of a button: its action when on the button still.
  void release_title_button();
  // How a visible window's title bar buttons look now; `under_pointer` is the front window
  // under the pointer.
  TitleButtonLook title_button_look(const Window& window, bool active,
                                    const Window* under_pointer) const;
  // One change of bounds: the bounds-changing event, the change, and with `changed` the
  // bounds-changed event. `original` is where a user's drag or resize began.
  bool step_bounds(Window* window, const Rect& original, Rect content, UInt32 attributes,
                   bool changed);
  // One step of a transition at `t` (0 to 1 of its time); at 1 it completes.
  void step_transition(WindowRef window, unsigned serial, const Transition& transition,
                       const Rect& from, float alpha, double t);
  void send_transition_event(Window* window, UInt32 kind, const Transition& transition);
  // Steps the window's bounds from where they are to `content`, as a user's drag or resize.
  void track_user_change(Window* window, const Rect& content, UInt32 attributes);

  Screen screen_;
  Clock clock_;
  std::unique_ptr<WindowGroup> root_;
  std::array<std::unique_ptr<WindowGroup>, kClassGroupCount> tiers_;
  std::unordered_set<WindowGroup*> client_groups_;
  std::unordered_set<Window*> windows_;
  std::vector<Window*> order_;
  PaintHandler paint_handler_;
  std::function<void()> frame_pacer_;
  Pointer pointer_;
  std::vector<MouseTrackingRef> tracking_scratch_;  // update_tracking's list, kept between moves
  // The title bar's button being tracked, from its press to the release.
  struct ButtonPress {
    WindowRef window = nullptr;
    TitleButton button = TitleButton::none;
  } button_press_;
};

}  // namespace qvr::carbon::server
