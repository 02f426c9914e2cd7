// A window's title as its title bar shows it: in the system font (Lucida Grande, or what
// stands in for it), centred on the bar, cut short with an ellipsis where it would reach the
// widgets at either end, dimmed while the window is not the active one.
#pragma once

#include <Carbon/MacWindows.h>
#include <cairo.h>

#include <string>

namespace qvr::carbon::server {

// `bar` is the title bar's area, between the frame's edges; `small` is the small title bar of
// floating and utility windows, whose title is in the small system font. `buttons` is how far
// into the bar the buttons at its left reach; the title keeps clear of them too.
void draw_title_text(cairo_t* cr, const std::string& title, const Rect& bar, bool small,
                     bool active, int buttons);

}  // namespace qvr::carbon::server
