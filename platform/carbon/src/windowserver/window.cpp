#include "windowserver/window.h"

#include "windowserver/server.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace qvr::carbon::server {

namespace {

Rect local_bounds(const Rect& content) {
  return Rect{0, 0, short(content.bottom - content.top), short(content.right - content.left)};
}

// Fills the pixels of `buffer` that lie outside its top-left width × height with `argb`,
// stored in the port's byte order (alpha, red, green, blue).
void fill_outside(const quickdraw::PixelBuffer& buffer, int width, int height, uint32_t argb) {
  if (argb == 0) return;  // new pixels are zero already
  const uint8_t bytes[4] = {uint8_t(argb >> 24), uint8_t(argb >> 16), uint8_t(argb >> 8),
                            uint8_t(argb)};
  for (int y = 0; y < buffer.height(); ++y) {
    uint8_t* row = buffer.row(y);
    for (int x = y < height ? width : 0; x < buffer.width(); ++x)
      std::memcpy(row + 4 * x, bytes, 4);
  }
}

// A flushed store of that size holding what `old` (if any) holds where both lie.
cairo_surface_t* new_flushed_store(int width, int height, cairo_surface_t* old) {
  cairo_surface_t* store = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(store) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(store);
    return nullptr;
  }
  if (old) {
    cairo_t* cr = cairo_create(store);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, old, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return store;
}

// Reverses the bytes of `count` 32-bit words, four at a time with SSE2 (bytes swapped within
// each 16-bit half, then the halves swapped).
void swap_words(const uint8_t* from, uint32_t* to, int count) {
  int x = 0;
  for (; x + 4 <= count; x += 4) {
    __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * x));
    words = _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8));
    words = _mm_shufflehi_epi16(_mm_shufflelo_epi16(words, 0xB1), 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), words);
  }
  for (; x < count; ++x) {
    uint32_t word;
    std::memcpy(&word, from + 4 * x, 4);
    to[x] = word << 24 | (word & 0xFF00) << 8 | (word >> 8 & 0xFF00) | word >> 24;
  }
}

}  // namespace

Window::Window(const WindowClassInfo& info, WindowAttributes attributes, const Rect& content,
               quickdraw::Port* port, cairo_surface_t* flushed)
    : user_state(content),
      info_(&info),
      attributes_(attributes),
      content_(content),
      port_(port),
      flushed_(flushed),
      live_(support::live_counter("Window")) {}

Window* Window::create(const WindowClassInfo& info, WindowAttributes attributes,
                       const Rect& content, WindowGroup* group) {
  quickdraw::Port* port =
      quickdraw::Port::create(quickdraw::PortKind::window, local_bounds(content));
  if (!port) return nullptr;
  cairo_surface_t* flushed = new_flushed_store(port->width(), port->height(), nullptr);
  if (!flushed) {
    quickdraw::Port::destroy(port);
    return nullptr;
  }
  Window* window;
  try {
    window = new Window(info, attributes, content, port, flushed);
  } catch (...) {
    quickdraw::Port::destroy(port);
    cairo_surface_destroy(flushed);
    throw;
  }
  fill_outside(port->pixel_buffer(), 0, 0, window->background());
  window->flush(local_bounds(content));
  // Flushing a context on the port shows the port, as QDFlushPortBuffer does. The context may
  // outlive the window: the port is looked for anew each time.
  CGrafPtr graf_ptr = port->graf_ptr();
  port->set_context_flush([graf_ptr] {
    if (Window* shown = WindowServer::shared().window_of_port(graf_ptr))
      shown->flush(shown->port().bounds());
  });
  window->set_group(group);
  return window;
}

Window::~Window() {
  if (target_) target_->dispose();
  set_group(nullptr);
  quickdraw::Port::destroy(port_);
  cairo_surface_destroy(flushed_);
}

FrameInsets Window::frame() const {
  FrameInsets frame = info_->frame;
  if ((attributes_ & kWindowNoTitleBarAttribute) && frame.top > 1) frame.top = frame.left;
  return frame;
}

Rect Window::structure() const {
  FrameInsets frame = this->frame();
  return Rect{short(content_.top - frame.top), short(content_.left - frame.left),
              short(content_.bottom + frame.bottom), short(content_.right + frame.right)};
}

Rect Window::content_for_structure(const Rect& structure) const {
  FrameInsets frame = this->frame();
  return Rect{short(structure.top + frame.top), short(structure.left + frame.left),
              short(structure.bottom - frame.bottom), short(structure.right - frame.right)};
}

bool Window::set_content(const Rect& content) {
  int old_width = port_->width(), old_height = port_->height();
  int width = content.right - content.left, height = content.bottom - content.top;
  if (width != old_width || height != old_height) {
    cairo_surface_t* flushed = new_flushed_store(width, height, flushed_);
    if (!flushed) return false;
    if (!port_->resize(local_bounds(content))) {
      cairo_surface_destroy(flushed);
      return false;
    }
    cairo_surface_destroy(flushed_);
    flushed_ = flushed;
    fill_outside(port_->pixel_buffer(), old_width, old_height, background());
    // The screen shows the background where the window grew until the window draws there.
    Rect all = local_bounds(content);
    if (width > old_width) flush(Rect{0, short(old_width), all.bottom, all.right});
    if (height > old_height) flush(Rect{short(old_height), 0, all.bottom, all.right});
  }
  content_ = content;
  return true;
}

void Window::move_by(int dx, int dy) {
  content_ = Rect{short(content_.top + dy), short(content_.left + dx), short(content_.bottom + dy),
                  short(content_.right + dx)};
}

void Window::set_group(WindowGroup* group) {
  if (group_) {
    --group_->window_count;
  }
  group_ = group;
  if (group_) ++group_->window_count;
}

void Window::flush(const Rect& area) {
  int left = std::max<int>(area.left, 0), top = std::max<int>(area.top, 0);
  int right = std::min<int>(area.right, port_->width());
  int bottom = std::min<int>(area.bottom, port_->height());
  if (right <= left || bottom <= top) return;
  cairo_surface_flush(flushed_);
  uint8_t* store = cairo_image_surface_get_data(flushed_);
  size_t stride = size_t(cairo_image_surface_get_stride(flushed_));
  const quickdraw::PixelBuffer& pixels = port_->pixel_buffer();
  // The port holds each pixel's bytes in the order alpha, red, green, blue: a big-endian word,
  // which the flushed store holds in the machine's order (little-endian).
  for (int y = top; y < bottom; ++y) {
    const uint8_t* from = pixels.row(y) + 4 * left;
    auto* to = reinterpret_cast<uint32_t*>(store + size_t(y) * stride) + left;
    swap_words(from, to, right - left);
  }
  cairo_surface_mark_dirty_rectangle(flushed_, left, top, right - left, bottom - top);
}

}  // namespace qvr::carbon::server
