// The window server as the host runtime and tests see it: the screen, the clock, paint
// requests and screenshots. (The plug-in sees windows only through the Window Manager.)
#pragma once

#include <Carbon/MacWindows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qvr::carbon::window_server {

// A picture of the whole screen: one pixel a point, the top row first, each pixel an opaque
// ARGB word (0xAARRGGBB).
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::shared_ptr<const uint32_t> pixels;  // width × height words, rows back to back

  uint32_t at(int x, int y) const { return pixels.get()[size_t(y) * size_t(width) + size_t(x)]; }
  // False when the file cannot be written.
  bool write_png(const std::string& path) const;
};

int screen_width();
int screen_height();
// std::invalid_argument unless both are 1 to 32767.
void set_screen_size(int width, int height);
uint32_t desktop_colour();  // opaque ARGB
void set_desktop_colour(uint32_t argb);

// The simulated clock, in seconds since the server started or was reset.
double now();
// Advances the clock by `seconds`, running what falls due on the way: paint requests are due
// at once, so run(0) delivers those pending.
void run(double seconds);
// Runs `task` once the clock has advanced by `seconds` from now.
void schedule(double seconds, std::function<void()> task);

// Called for each paint request of a visible window, with the window, while the clock runs.
using PaintHandler = std::function<void(WindowRef)>;
void set_paint_handler(PaintHandler handler);
// Asks the window to draw (as a refresh does); ignored for an unknown window.
void request_paint(WindowRef window);

// Every visible window's flushed pixels in the window order over the desktop colour. An
// empty image (width 0) when out of memory.
ScreenImage screenshot();
// The same, straight into a PNG file; false when it cannot be made or written.
bool write_screenshot(const std::string& path);

// Front to back, hidden windows included.
std::vector<WindowRef> windows_in_order();

// Disposes of every window and group that clients made, and sets the screen, the clock and
// the server's groups back as they were at the start, with no paint handler.
void reset();

}  // namespace qvr::carbon::window_server
