/*
 * Turns successive pictures of the screen into animation frames. Each look composites the screen,
 * compares it with last_ and hands the writer only the rectangle that differs. The constructor
 * takes the opening full frame, tick adds the passing time, and finish must come last, since it
 * writes the file.
 */
#include "windowserver/recorder.h"

#include <algorithm>
#include <cstring>

#include "windowserver/server.h"

namespace qvr::carbon::server {

namespace {

// The smallest rectangle holding every pixel that differs; false when none does.
bool changed_area(const uint32_t* a, const uint32_t* b, int width, int height, int& x, int& y,
                  int& w, int& h) {
  // The bounds start inside out and bottom stays -1 if no row differs. Differences in columns 3 to
  // 7 of rows 2 to 5 give x 3, y 2, w 5, h 4.
  int left = width, right = -1, top = height, bottom = -1;
  for (int row = 0; row < height; ++row) {
    const uint32_t* pa = a + size_t(row) * size_t(width);
    const uint32_t* pb = b + size_t(row) * size_t(width);
    if (std::memcmp(pa, pb, size_t(width) * 4) == 0) continue;
    top = std::min(top, row);
    bottom = row;
    // Neither scan needs a bounds check: memcmp has shown that the row holds a differing pixel.
    int first = 0;
    while (pa[first] == pb[first]) ++first;
    int last = width - 1;
    while (pa[last] == pb[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0) return false;
  x = left, y = top, w = right - left + 1, h = bottom - top + 1;
  return true;
}

}  // namespace

Recorder::Recorder(std::string path, int frames_per_second)
    : path_(std::move(path)),
      width_(WindowServer::shared().screen().width),
      height_(WindowServer::shared().screen().height),
      writer_(width_, height_, frames_per_second) {
  look(false);
}

void Recorder::tick() {
  look(true);
}

void Recorder::look(bool after_tick) {
  // The tick just past belongs to the frame that was showing, so it is credited before a new one
  // is added.
  if (after_tick) writer_.extend_last(1);
  WindowServer& server = WindowServer::shared();
  server.ask_opaque_regions();
  cairo_surface_t* screen = server.composite();
  // A screen that cannot be had, or that changed its size under the recording, leaves the
  // last frame showing.
  if (!screen || cairo_image_surface_get_width(screen) != width_ ||
      cairo_image_surface_get_height(screen) != height_) {
    if (!screen) failed_ = true;
    cairo_surface_destroy(screen);
    return;
  }
  const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(screen));
  int x = 0, y = 0, w = width_, h = height_;
  bool first = last_.empty();
  if (first || changed_area(pixels, last_.data(), width_, height_, x, y, w, h)) {
    // last_ changes only when the frame was added, so after a failure the next look still finds
    // the difference.
    if (writer_.add_frame(pixels, width_, x, y, w, h))
      last_.assign(pixels, pixels + size_t(width_) * size_t(height_));
    else
      failed_ = true;
  }
  cairo_surface_destroy(screen);
}

bool Recorder::finish() {
  look(false);
  return writer_.write(path_) && !failed_;
}

}  // namespace qvr::carbon::server
