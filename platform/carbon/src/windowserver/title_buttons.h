// The close, minimise and zoom buttons at the left end of a title bar: which of them a window
// shows (by its attributes, and only on a title bar), where each lies, and how it is drawn.
//
// On the 22-point title bar of a document window each is a round button 14 points across,
// 4 points below the window's top edge, its left edge 8, 29 and 50 points from the window's
// left edge: red, amber and green on the active window, grey on the others. The small title
// bar of floating and utility windows has buttons 11 points across, 3 points down, at 5, 20 and
// 35 points. A button keeps its place when one before it is missing.
#pragma once

#include <Carbon/MacWindows.h>
#include <cairo.h>

namespace qvr::carbon::server {

class Window;

enum class TitleButton { none, close, minimise, zoom };

// Whether the window shows the button: a title bar, and the close box, collapse box or zoom
// attribute for it.
bool has_title_button(const Window& window, TitleButton button);
// The button's box in global coordinates; the empty rectangle when the window does not show it.
Rect title_button_box(const Window& window, TitleButton button);
// The button whose box holds the global point; none when no button does.
TitleButton title_button_at(const Window& window, float x, float y);
// How far from the structure's left edge the buttons the window shows reach; 0 for none.
int title_buttons_reach(const Window& window);

struct TitleButtonLook {
  bool active = false;                      // coloured; grey otherwise
  bool rolled_over = false;                 // the pointer is over them: coloured, with symbols
  TitleButton pressed = TitleButton::none;  // held down with the pointer on it: darker
};

void draw_title_buttons(cairo_t* cr, const Window& window, const TitleButtonLook& look);

}  // namespace qvr::carbon::server
