// The screen's picture: the desktop, then every visible window from the back to the front,
// each with its frame, its title bar's buttons, its title and its flushed content, at its
// alpha. Collapsed windows are
// in the Dock, off the screen.
#include <algorithm>

#include "windowserver/server.h"
#include "windowserver/title_text.h"

namespace qvr::carbon::server {

namespace {

void set_colour(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
}

void fill(cairo_t* cr, int left, int top, int right, int bottom) {
  if (right > left && bottom > top) cairo_rectangle(cr, left, top, right - left, bottom - top);
}

// The frame: a light title bar where the class has one, and a grey edge.
constexpr uint32_t kTitleBar = 0xFFE2E2E2;
constexpr uint32_t kEdge = 0xFF8A8A8A;

void draw_frame(cairo_t* cr, const Window& window, const TitleButtonLook& look) {
  FrameInsets frame = window.frame();
  if (!frame.top && !frame.left && !frame.bottom && !frame.right) return;
  Rect s = window.structure(), c = window.content();
  set_colour(cr, kEdge);
  fill(cr, s.left, s.top, s.right, s.top + 1);
  fill(cr, s.left, c.bottom, s.right, s.bottom);
  fill(cr, s.left, s.top, c.left, s.bottom);
  fill(cr, c.right, s.top, s.right, s.bottom);
  cairo_fill(cr);
  if (window.has_title_bar()) {
    set_colour(cr, kTitleBar);
    Rect bar = {short(s.top + 1), c.left, c.top, c.right};
    fill(cr, bar.left, bar.top, bar.right, bar.bottom);
    cairo_fill(cr);
    draw_title_buttons(cr, window, look);
    draw_title_text(cr, window.title, bar, window.info().frame.top < 22, look.active,
                    title_buttons_reach(window) - (bar.left - s.left));
  }
}

// Floating and utility windows look active whenever the application is, as their titles
// show; of the others, the front one that can be activated is the active one.
bool always_looks_active(const Window& window) {
  ClassGroup group = window.info().group;
  return group == ClassGroup::floating || group == ClassGroup::utility;
}

const Window* active_window(const std::vector<Window*>& order) {
  for (const Window* window : order) {
    if (!window->visible || window->collapsed || always_looks_active(*window)) continue;
    if (window->attributes() & kWindowNoActivatesAttribute) continue;
    if (window->has_title_bar()) return window;
  }
  return nullptr;
}

void draw_window(cairo_t* cr, const Window& window, const TitleButtonLook& look) {
  Rect s = window.structure(), c = window.content();
  float alpha = std::clamp(window.alpha, 0.0f, 1.0f);
  if (alpha <= 0) return;
  cairo_save(cr);
  bool translucent = alpha < 1;
  if (translucent) {
    cairo_rectangle(cr, s.left, s.top, s.right - s.left, s.bottom - s.top);
    cairo_clip(cr);
    cairo_push_group(cr);
  }
  draw_frame(cr, window, look);
  // The flushed store is as large as the content, and nothing lies outside it.
  cairo_set_source_surface(cr, window.flushed(), c.left, c.top);
  cairo_paint(cr);
  if (translucent) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

}  // namespace

cairo_surface_t* WindowServer::composite() const {
  cairo_surface_t* screen =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, screen_.width, screen_.height);
  if (cairo_surface_status(screen) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(screen);
    return nullptr;
  }
  cairo_t* cr = cairo_create(screen);
  set_colour(cr, screen_.desktop);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  const Window* active = active_window(order_);
  const Window* under_pointer = window_under(pointer_.location.x, pointer_.location.y, false);
  for (auto window = order_.rbegin(); window != order_.rend(); ++window)
    if ((*window)->visible && !(*window)->collapsed)
      draw_window(cr, **window,
                  title_button_look(**window, *window == active || always_looks_active(**window),
                                    under_pointer));
  cairo_destroy(cr);
  cairo_surface_flush(screen);
  return screen;
}

}  // namespace qvr::carbon::server
