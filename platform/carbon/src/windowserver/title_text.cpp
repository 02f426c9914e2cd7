#include "windowserver/title_text.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "qvr/quartz/font.h"

namespace qvr::carbon::server {

namespace {

// The system font is 13 points, the small one of utility windows 11.
constexpr double kSystemFontSize = 13;
constexpr double kSmallSystemFontSize = 11;
// The close, minimise and zoom buttons at the left take this much of a bar, and the title
// keeps as far from the right end so that it stays centred on the window.
constexpr int kWidgets = 68;
constexpr int kSmallWidgets = 22;
// The gap kept between the buttons a window shows and its title.
constexpr int kClearOfButtons = 4;
constexpr double kActiveGrey = 0.0;
constexpr double kInactiveGrey = 0.5;

// The face the quartz stand-in finds for the Mac's Lucida Grande, or cairo's own sans-serif
// where no font is installed for it. Made once: it is drawn at every look at the screen.
cairo_font_face_t* system_face() {
  static cairo_font_face_t* face = [] {
    if (auto font = quartz::Font::named("LucidaGrande"))
      return cairo_font_face_reference(font->face());
    return cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL,
                                      CAIRO_FONT_WEIGHT_NORMAL);
  }();
  return face;
}

double width_of(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// Drops whole UTF-8 characters from the end of `text`.
void drop_last_character(std::string& text) {
  while (!text.empty()) {
    unsigned char last = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((last & 0xC0) != 0x80) break;  // not a continuation byte: the character's first
  }
}

// The title as it fits in `room` points: whole, or as many of its first characters as fit
// with an ellipsis after them (the ellipsis alone when none does).
std::string fitted(cairo_t* cr, const std::string& title, double room) {
  if (width_of(cr, title) <= room) return title;
  static const std::string kEllipsis = "\xE2\x80\xA6";
  std::string shown = title;
  while (!shown.empty()) {
    drop_last_character(shown);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    if (width_of(cr, shown + kEllipsis) <= room) break;
  }
  return shown.empty() && width_of(cr, kEllipsis) > room ? std::string() : shown + kEllipsis;
}

}  // namespace

void draw_title_text(cairo_t* cr, const std::string& title, const Rect& bar, bool small,
                     bool active, int buttons) {
  if (title.empty() || bar.bottom <= bar.top || bar.right <= bar.left) return;
  cairo_save(cr);
  cairo_rectangle(cr, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
  cairo_clip(cr);
  cairo_set_font_face(cr, system_face());
  cairo_set_font_size(cr, small ? kSmallSystemFontSize : kSystemFontSize);
  int widgets = std::max(small ? kSmallWidgets : kWidgets, buttons + kClearOfButtons);
  double room = double(bar.right - bar.left) - 2.0 * widgets;
  std::string shown = room > 0 ? fitted(cr, title, room) : std::string();
  if (!shown.empty()) {
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    double x = bar.left + (bar.right - bar.left - width_of(cr, shown)) / 2;
    double baseline =
        bar.top + (bar.bottom - bar.top - (font.ascent + font.descent)) / 2 + font.ascent;
    double grey = active ? kActiveGrey : kInactiveGrey;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_move_to(cr, std::round(x), std::round(baseline));
    cairo_show_text(cr, shown.c_str());
  }
  cairo_restore(cr);
}

}  // namespace qvr::carbon::server
