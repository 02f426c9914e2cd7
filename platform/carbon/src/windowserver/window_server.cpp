// The window server's C++ face for the host runtime and tests.
#include "qvr/carbon/window_server.h"

#include <cstring>
#include <stdexcept>

#include "windowserver/live_screen.h"
#include "windowserver/recorder.h"
#include "windowserver/server.h"

namespace qvr::carbon::window_server {

namespace {

server::WindowServer& the_server() {
  return server::WindowServer::shared();
}

// The screen shown on the display, and whether its window was closed by its user.
struct Live {
  std::unique_ptr<server::LiveScreen> screen;
  bool closed = false;
};

Live& live() {
  static Live* the_live = new Live;  // never destroyed, as the server
  return *the_live;
}

// Shared: a handler that the recording's look at the screen calls may end the recording.
std::shared_ptr<server::Recorder>& the_recording() {
  static auto* recording = new std::shared_ptr<server::Recorder>;
  return *recording;
}

}  // namespace

bool ScreenImage::write_png(const std::string& path) const {
  if (width <= 0 || height <= 0) return false;
  // Cairo wraps the pixels without copying them. It wants a pointer it could write through, hence
  // the cast, but writing the PNG only reads.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.get())), CAIRO_FORMAT_ARGB32,
      width, height, width * 4);
  bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

int screen_width() {
  return the_server().screen().width;
}

int screen_height() {
  return the_server().screen().height;
}

void set_screen_size(int width, int height) {
  // QuickDraw's coordinates are signed 16-bit numbers, so 32767 is the furthest edge a Rect can
  // hold.
  if (width < 1 || height < 1 || width > 32767 || height > 32767)
    throw std::invalid_argument("the screen's size must be 1 to 32767 pixels each way");
  the_server().screen().width = width;
  the_server().screen().height = height;
}

uint32_t desktop_colour() {
  return the_server().screen().desktop;
}

void set_desktop_colour(uint32_t argb) {
  // The desktop is made opaque whatever alpha is passed: 0x00336699 becomes 0xFF336699.
  the_server().screen().desktop = argb | 0xFF000000u;
}

double now() {
  return the_server().clock().now();
}

void run(double seconds) {
  the_server().clock().advance(seconds);
}

void schedule(double seconds, std::function<void()> task) {
  server::Clock& clock = the_server().clock();
  // A negative delay counts as none: the task is due at the present time, never in the past.
  clock.schedule(clock.now() + (seconds > 0 ? seconds : 0), std::move(task));
}

void set_paint_handler(PaintHandler handler) {
  the_server().set_paint_handler(std::move(handler));
}

void request_paint(WindowRef window) {
  // A ref the server does not know is ignored.
  if (server::Window* known = the_server().find(window)) the_server().request_paint(known);
}

ScreenImage screenshot() {
  ScreenImage image;
  // Asked before the picture is put together, as handlers run here and may change what is on the
  // screen.
  the_server().ask_opaque_regions();
  cairo_surface_t* screen = the_server().composite();
  if (!screen) return image;
  image.width = cairo_image_surface_get_width(screen);
  image.height = cairo_image_surface_get_height(screen);
  // ARGB32 rows are whole 32-bit words, so the surface's rows lie back to back; the image keeps
  // the surface rather than a copy of it.
  image.pixels = std::shared_ptr<const uint32_t>(
      reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(screen)),
      [screen](const uint32_t*) { cairo_surface_destroy(screen); });
  return image;
}

bool write_screenshot(const std::string& path) {
  the_server().ask_opaque_regions();
  cairo_surface_t* screen = the_server().composite();
  if (!screen) return false;
  // Written straight from the surface, with no ScreenImage between. False covers both no surface
  // and a file that could not be written.
  bool written = cairo_surface_write_to_png(screen, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(screen);
  return written;
}

void mouse_move(double x, double y) {
  the_server().move_pointer(float(x), float(y));
}

double mouse_x() {
  return the_server().pointer().location.x;
}

double mouse_y() {
  return the_server().pointer().location.y;
}

void mouse_down(int button) {
  // Must not be 0, which the pointer's state uses for no button held.
  the_server().press(EventMouseButton(button));
}

void mouse_up() {
  the_server().release_button();
}

void scroll(int axis, int delta) {
  the_server().scroll(EventMouseWheelAxis(axis), SInt32(delta));
}

void set_modifiers(uint32_t modifiers) {
  the_server().set_modifiers(modifiers);
}

uint32_t modifiers() {
  return the_server().pointer().modifiers;
}

// The answer says whether the window was known, not whether it moved: handlers may have changed or
// refused the bounds. The same holds for resizing and collapsing below.
bool drag_window(WindowRef window, int dx, int dy) {
  server::Window* known = the_server().find(window);
  if (known) the_server().drag(known, dx, dy);
  return known != nullptr;
}

bool resize_window(WindowRef window, int width, int height) {
  server::Window* known = the_server().find(window);
  if (known) the_server().resize(known, width, height);
  return known != nullptr;
}

bool collapse_window(WindowRef window, bool collapse) {
  server::Window* known = the_server().find(window);
  if (known) the_server().collapse(known, collapse);
  return known != nullptr;
}

// True means the window was found and asked to close; it may still be open afterwards.
bool close_window(WindowRef window) {
  server::Window* known = the_server().find(window);
  if (known) the_server().close(known);
  return known != nullptr;
}

std::vector<WindowRef> windows_in_order() {
  std::vector<WindowRef> windows;
  for (server::Window* window : the_server().order()) windows.push_back(window->ref());
  return windows;
}

bool any_window_visible() {
  for (server::Window* window : the_server().order())
    if (window->visible) return true;
  return false;
}

// An empty string means the screen is shown, also when it was already; otherwise the text says why
// it could not be opened.
std::string show_screen() {
  if (live().screen) return "";
  std::string why;
  live().screen = server::LiveScreen::open(why);
  if (!live().screen) return why;
  live().closed = false;
  the_server().set_frame_pacer([] {
    // Checked at each call, since the screen may have gone while the pacer is still set.
    if (live().screen) live().screen->pace();
  });
  return "";
}

bool screen_shown() {
  return live().screen != nullptr;
}

bool screen_closed() {
  return live().closed;
}

// False when there is no screen, or when this step was its last. In the second case the screen is
// let go, the pacer is taken off, and screen_closed() answers true until the screen is shown again
// or all is reset.
bool live_step(double seconds) {
  if (!live().screen) return false;
  if (live().screen->step(seconds)) return true;
  live().screen.reset();
  live().closed = true;
  the_server().set_frame_pacer(nullptr);
  return false;
}

void start_recording(const std::string& path, int frames_per_second) {
  // Checked before the running recording is stopped, so a bad rate leaves that one going.
  if (frames_per_second < 1 || frames_per_second > 1000)
    throw std::invalid_argument("a recording takes 1 to 1000 frames a second");
  stop_recording();
  auto& recording = the_recording();
  recording = std::make_shared<server::Recorder>(path, frames_per_second);
  // The rate becomes a period on the server's clock: 25 frames a second tick every 0.04 seconds.
  the_server().clock().set_ticker(1.0 / frames_per_second, [] {
    // The local pointer keeps the recorder alive through its tick, even if a handler called from
    // it stops the recording.
    if (std::shared_ptr<server::Recorder> going = the_recording()) going->tick();
  });
}

bool recording() {
  return the_recording() != nullptr;
}

std::string recording_path() {
  return the_recording() ? the_recording()->path() : "";
}

bool stop_recording() {
  auto& recording = the_recording();
  // Nothing to stop counts as success, so start_recording() can call this every time.
  if (!recording) return true;
  the_server().clock().clear_ticker();
  // The move empties the shared pointer before finish() runs, so recording() is already false and
  // a nested stop finds nothing to end.
  std::shared_ptr<server::Recorder> ending = std::move(recording);
  return ending->finish();
}

void reset() {
  // The recording and the screen are let go before the server is reset; a tick that came in
  // between would find no recorder and do nothing.
  the_recording().reset();
  live().screen.reset();
  live().closed = false;
  the_server().reset();
}

}  // namespace qvr::carbon::window_server
