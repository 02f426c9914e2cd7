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

// Every visible window's flushed pixels in the window order over the desktop colour, after
// each visible window was asked for its opaque region (kEventWindowGetRegion), as compositing
// does. An empty image (width 0) when out of memory.
ScreenImage screenshot();
// The same, straight into a PNG file; false when it cannot be made or written.
bool write_screenshot(const std::string& path);

// ---- Input, as a user gives it ----
// The pointer moves to the global point, sending the mouse-moved event (mouse-dragged while a
// button is down) and the tracking regions' entered and exited events.
void mouse_move(double x, double y);
double mouse_x();
double mouse_y();
// A button (1 primary, 2 secondary, 3 tertiary) goes down, or the one down comes up: the
// mouse-down and mouse-up events, with the click count of a multiple click.
void mouse_down(int button = 1);
void mouse_up();
// The wheel turns on an axis (0 horizontal, 1 vertical) by `delta` (positive: up).
void scroll(int axis, int delta);
// The modifier keys held from now on, as Carbon's modifier bits (cmdKey 0x100, shiftKey
// 0x200, ...).
void set_modifiers(uint32_t modifiers);
uint32_t modifiers();
// The user's own window actions; each false, doing nothing, for an unknown window. A drag or
// resize takes a few steps, each sending a bounds-changing event, and sends bounds-changed at
// its end; sizes below 1 are refused.
bool drag_window(WindowRef window, int dx, int dy);
bool resize_window(WindowRef window, int width, int height);
bool collapse_window(WindowRef window, bool collapse = true);
// A click on the close box: the window's close event.
bool close_window(WindowRef window);

// Front to back, hidden windows included.
std::vector<WindowRef> windows_in_order();
// Whether any window is visible.
bool any_window_visible();

// ---- The screen on a real display ----
// Opens a window on the X display $DISPLAY names that shows the screen (scaled down to fit
// a smaller display) and takes the real pointer's input; from then on the clock is run by
// live_step, in real time. "" when the screen is shown (or already was); otherwise why it
// cannot be, in a few words ("$DISPLAY is not set"), and the server stays as it was.
std::string show_screen();
bool screen_shown();
// Whether the window that showed the screen was closed by its user (by its close button or
// by destroying it); the screen is then no longer shown.
bool screen_closed();
// Waits up to `seconds` of real time (at most a frame's time) for the pointer, runs the
// clock on by the real time gone since the last step, delivers the pointer's input as a
// user's and redraws what changed. False when the screen is not (or no longer) shown.
bool live_step(double seconds);

// ---- Recording ----
// Records the screen into an animated PNG file: the screen as it is now, then at each tick of
// `frames_per_second` (1 to 1000) of the clock a frame when the screen changed. A recording
// under way is finished first (its result is lost; stop it first to know it).
// std::invalid_argument for a rate out of range.
void start_recording(const std::string& path, int frames_per_second);
bool recording();
// Ends the recording under way with a last look at the screen and writes its file: false
// when that cannot be written. True when there is none.
bool stop_recording();
// The file of the recording under way, "" when none.
std::string recording_path();

// Disposes of every window and group that clients made, and sets the screen, the clock and
// the server's groups back as they were at the start, with no paint handler, no recording
// (unwritten) and the screen not shown.
void reset();

}  // namespace qvr::carbon::window_server
