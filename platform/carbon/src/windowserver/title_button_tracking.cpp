// A title bar's buttons at work: the press on one, its tracking until the release, and what
// the close, collapse and zoom boxes then ask of the window; the zoom between the user state
// and the standard state; and the parts of a window that mouse events report.
#include <utility>

#include "windowserver/server.h"

namespace qvr::carbon::server {

namespace {

// The height of the menu bar at the top of a Mac's screen, which windows zoom to stay below.
constexpr short kMenuBarHeight = 22;

bool contains(const Rect& r, float x, float y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

UInt32 click_kind(TitleButton button) {
  switch (button) {
    case TitleButton::close:
      return kEventWindowClickCloseRgn;
    case TitleButton::minimise:
      return kEventWindowClickCollapseRgn;
    default:
      return kEventWindowClickZoomRgn;
  }
}

bool operator==(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

WindowPartCode WindowServer::part_at(const Window& window, float x, float y) const {
  switch (title_button_at(window, x, y)) {
    case TitleButton::close:
      return inGoAway;
    case TitleButton::minimise:
      return inCollapseBox;
    case TitleButton::zoom:
      return in_standard_state(window) ? inZoomIn : inZoomOut;
    case TitleButton::none:
      break;
  }
  if (contains(window.content(), x, y)) return inContent;
  Rect s = window.structure();
  if (!contains(s, x, y)) return inNoWindow;
  if (window.has_title_bar() && y < window.content().top) return inDrag;
  return inStructure;
}

void WindowServer::click_title_button(Window* window, TitleButton button) {
  events::ScopedEvent event(kEventClassWindow, click_kind(button), clock_.now());
  event->set(kEventParamDirectObject, typeWindowRef, window->ref());
  put_mouse_parameters(*event, window);
  send(window, *event);
}

void WindowServer::release_title_button() {
  ButtonPress press = std::exchange(button_press_, ButtonPress());
  pointer_.button = 0;
  pointer_.pressed_in = nullptr;
  Window* window = find(press.window);
  if (!window) return;
  float x = pointer_.location.x, y = pointer_.location.y;
  if (window_under(x, y, true) != window || title_button_at(*window, x, y) != press.button) return;
  switch (press.button) {
    case TitleButton::close:
      send_window_event(window, kEventWindowClose);
      break;
    case TitleButton::minimise:
      send_window_event(window, kEventWindowCollapse);
      break;
    case TitleButton::zoom:
      send_window_event(window, kEventWindowZoom);
      break;
    case TitleButton::none:
      break;
  }
}

TitleButtonLook WindowServer::title_button_look(const Window& window, bool active,
                                                const Window* under_pointer) const {
  TitleButtonLook look;
  look.active = active;
  float x = pointer_.location.x, y = pointer_.location.y;
  bool on_top = under_pointer == &window;
  if (find(button_press_.window) == &window) {
    // While a button is held the others do not light up; it looks pressed while on it.
    if (on_top && title_button_at(window, x, y) == button_press_.button)
      look.pressed = button_press_.button;
    look.rolled_over = true;
  } else if (!button_press_.window && on_top) {
    look.rolled_over = title_button_at(window, x, y) != TitleButton::none;
  }
  return look;
}

Rect WindowServer::standard_state(const Window& window) const {
  Rect screen = {kMenuBarHeight, 0, short(screen_.height), short(screen_.width)};
  Rect standard = window.content_for_structure(screen);
  Rect content = window.content();
  WindowAttributes zoom = window.attributes() & kWindowFullZoomAttribute;
  if (zoom == kWindowHorizontalZoomAttribute) {
    standard.top = content.top;
    standard.bottom = content.bottom;
  } else if (zoom == kWindowVerticalZoomAttribute) {
    standard.left = content.left;
    standard.right = content.right;
  }
  return standard;
}

bool WindowServer::in_standard_state(const Window& window) const {
  return window.content() == standard_state(window);
}

void WindowServer::zoom(Window* window) {
  WindowRef ref = window->ref();
  Rect content = window->content();
  Rect standard = standard_state(*window);
  Rect target = standard;
  if (content == standard) {
    target = window->user_state;
  } else {
    window->user_state = content;
  }
  if (!(target == content)) change_bounds(window, target, kWindowBoundsChangeZoom);
  if (Window* still = find(ref)) send_window_event(still, kEventWindowZoomed);
}

}  // namespace qvr::carbon::server
