/*
 * Works out where a title bar's buttons lie, which of them a point hits, and paints them with
 * cairo. Nothing is stored between calls: each answer comes afresh from the window's attributes,
 * frame and structure. title_button_box is the common ground, since title_button_at tests points
 * against it and draw_title_buttons paints inside it, so the drawn button and the clickable one
 * stay in step. A button the window lacks gets an empty box, which both of them pass over.
 */
#include "windowserver/title_buttons.h"

#include <cmath>

#include "windowserver/window.h"

namespace qvr::carbon::server {

namespace {

constexpr TitleButton kButtons[] = {TitleButton::close, TitleButton::minimise, TitleButton::zoom};

// Offsets in points from the structure's top-left corner; index_of gives a button's place in
// lefts.
struct Layout {
  short size, top, lefts[3];
};
constexpr Layout kStandard = {14, 4, {8, 29, 50}};
constexpr Layout kSmall = {11, 3, {5, 20, 35}};

// A frame top of 16 picks the small layout and one of 22 the standard. A window with no title bar
// would also come out small, so callers check has_title_button first.
const Layout& layout_of(const Window& window) {
  return window.frame().top < 22 ? kSmall : kStandard;
}

// TitleButton::none also lands on 2, so it must be ruled out before the call.
int index_of(TitleButton button) {
  return button == TitleButton::close ? 0 : button == TitleButton::minimise ? 1 : 2;
}

// Opaque ARGB: the rim, the body, the body pressed in, and the symbol.
struct Colours {
  uint32_t rim, body, pressed, symbol;
};
constexpr Colours kClose = {0xFFA8302B, 0xFFE24B44, 0xFFB8342E, 0xFF6E1410};
constexpr Colours kMinimise = {0xFFA87512, 0xFFE9A827, 0xFFC08514, 0xFF7A4A00};
constexpr Colours kZoom = {0xFF3D8129, 0xFF62B545, 0xFF468F2F, 0xFF1E5010};
constexpr Colours kInactive = {0xFF8E8E8E, 0xFFBEBEBE, 0xFF9E9E9E, 0xFF5A5A5A};

const Colours& colours_of(TitleButton button) {
  return button == TitleButton::close      ? kClose
         : button == TitleButton::minimise ? kMinimise
                                           : kZoom;
}

// The top byte of argb is ignored; opacity comes from the alpha argument alone.
void set_colour(cairo_t* cr, uint32_t argb, double alpha = 1) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, alpha);
}

void circle(cairo_t* cr, double cx, double cy, double radius) {
  // Without a new sub-path, cairo would join any current point to the start of the arc with a
  // line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
}

// The close box's cross, the collapse box's bar and the zoom box's plus, `reach` from the
// centre each way.
void draw_symbol(cairo_t* cr, TitleButton button, double cx, double cy, double reach) {
  switch (button) {
    case TitleButton::close:
      line(cr, cx - reach, cy - reach, cx + reach, cy + reach);
      line(cr, cx - reach, cy + reach, cx + reach, cy - reach);
      break;
    case TitleButton::zoom:
      line(cr, cx, cy - reach, cx, cy + reach);
      // The plus is the upright stroke above and then the collapse box's bar.
      [[fallthrough]];
    case TitleButton::minimise:
      line(cr, cx - reach, cy, cx + reach, cy);
      break;
    case TitleButton::none:
      break;
  }
  cairo_stroke(cr);
}

}  // namespace

bool has_title_button(const Window& window, TitleButton button) {
  if (!window.has_title_bar()) return false;
  WindowAttributes attributes = window.attributes();
  switch (button) {
    case TitleButton::close:
      return attributes & kWindowCloseBoxAttribute;
    case TitleButton::minimise:
      return attributes & kWindowCollapseBoxAttribute;
    case TitleButton::zoom:
      // This attribute is the horizontal and vertical zoom bits together, so either one is enough
      // to show the button.
      return attributes & kWindowFullZoomAttribute;
    case TitleButton::none:
      break;
  }
  return false;
}

Rect title_button_box(const Window& window, TitleButton button) {
  if (!has_title_button(window, button)) return Rect{0, 0, 0, 0};
  const Layout& layout = layout_of(window);
  Rect s = window.structure();
  // With the structure at left 100, top 50, a standard collapse box runs from 129 to 143 across
  // and from 54 to 68 down.
  short left = short(s.left + layout.lefts[index_of(button)]), top = short(s.top + layout.top);
  return Rect{top, left, short(top + layout.size), short(left + layout.size)};
}

TitleButton title_button_at(const Window& window, float x, float y) {
  for (TitleButton button : kButtons) {
    Rect box = title_button_box(window, button);
    if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) return button;
  }
  return TitleButton::none;
}

int title_buttons_reach(const Window& window) {
  int reach = 0;
  for (TitleButton button : kButtons)
    if (has_title_button(window, button)) {
      const Layout& layout = layout_of(window);
      // kButtons runs from left to right, so the last button shown sets the reach: close and zoom
      // without minimise still give 50 + 14 = 64.
      reach = layout.lefts[index_of(button)] + layout.size;
    }
  return reach;
}

void draw_title_buttons(cairo_t* cr, const Window& window, const TitleButtonLook& look) {
  cairo_save(cr);
  for (TitleButton button : kButtons) {
    Rect box = title_button_box(window, button);
    if (box.right <= box.left) continue;
    double size = box.right - box.left;
    double cx = box.left + size / 2, cy = box.top + size / 2;
    const Colours& colours = look.active || look.rolled_over ? colours_of(button) : kInactive;
    // A rim, the body within it, and a gloss on the body's upper half.
    set_colour(cr, colours.rim);
    circle(cr, cx, cy, size / 2);
    cairo_fill(cr);
    set_colour(cr, look.pressed == button ? colours.pressed : colours.body);
    // One point less in radius leaves the rim showing: 7 and 6 on a 14-point button.
    circle(cr, cx, cy, size / 2 - 1);
    cairo_fill(cr);
    cairo_save(cr);
    // At 14 points the gloss is an ellipse centred 3 above the middle, 4 by 2.5 in radius; other
    // sizes scale in proportion.
    cairo_translate(cr, cx, cy - size * 3 / 14);
    cairo_scale(cr, size * 4 / 14, size * 2.5 / 14);
    circle(cr, 0, 0, 1);
    // Cairo's path is not part of the saved state, so the ellipse outlives this restore and is
    // filled below.
    cairo_restore(cr);
    set_colour(cr, 0xFFFFFFFF, 0.45);
    cairo_fill(cr);
    if (look.rolled_over) {
      set_colour(cr, colours.symbol);
      cairo_set_line_width(cr, size * 1.5 / 14);
      draw_symbol(cr, button, cx, cy, size * 3 / 14);
    }
  }
  cairo_restore(cr);
}

}  // namespace qvr::carbon::server
