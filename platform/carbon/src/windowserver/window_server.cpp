// The window server's C++ face for the host runtime and tests.
#include "qvr/carbon/window_server.h"

#include <cstring>
#include <stdexcept>

#include "windowserver/server.h"

namespace qvr::carbon::window_server {

namespace {

server::WindowServer& the_server() {
  return server::WindowServer::shared();
}

}  // namespace

bool ScreenImage::write_png(const std::string& path) const {
  if (width <= 0 || height <= 0) return false;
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
  if (width < 1 || height < 1 || width > 32767 || height > 32767)
    throw std::invalid_argument("the screen's size must be 1 to 32767 pixels each way");
  the_server().screen().width = width;
  the_server().screen().height = height;
}

uint32_t desktop_colour() {
  return the_server().screen().desktop;
}

void set_desktop_colour(uint32_t argb) {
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
  clock.schedule(clock.now() + (seconds > 0 ? seconds : 0), std::move(task));
}

void set_paint_handler(PaintHandler handler) {
  the_server().set_paint_handler(std::move(handler));
}

void request_paint(WindowRef window) {
  if (server::Window* known = the_server().find(window)) the_server().request_paint(known);
}

ScreenImage screenshot() {
  ScreenImage image;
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
  cairo_surface_t* screen = the_server().composite();
  if (!screen) return false;
  bool written = cairo_surface_write_to_png(screen, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(screen);
  return written;
}

std::vector<WindowRef> windows_in_order() {
  std::vector<WindowRef> windows;
  for (server::Window* window : the_server().order()) windows.push_back(window->ref());
  return windows;
}

void reset() {
  the_server().reset();
}

}  // namespace qvr::carbon::window_server
