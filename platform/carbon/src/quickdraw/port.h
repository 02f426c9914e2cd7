// A QuickDraw port: bounds and 32-bit pixels (alpha, red, green, blue in memory, top row
// first), and the Quartz context begun on it, if any. GWorlds are ports; window ports are made
// the same way with their own kind, so that the live-object counts tell them apart.
//
// Ports are known by the addresses handed out (the port itself and its pixel map handle):
// anything else passed in is not a port and is refused, never read.
//
// The pixels are shared by the port and every Quartz context made over them, and live until
// the last of these goes: a context drawing into a window that was resized or disposed of
// draws into memory that is still there, only no longer shown.
#pragma once

#include <Carbon/QuickDraw.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "qvr/support/live_objects.h"

namespace qvr::carbon::quickdraw {
class Port;
}

// The record behind a PixMapHandle: it leads back to its port.
struct PixMap {
  qvr::carbon::quickdraw::Port* port;
};

namespace qvr::carbon::quickdraw {

enum class PortKind { gworld, window };

// Zeroed pixels of one size, rows on 16-byte boundaries as QuickDraw lays out off-screen
// pixels.
class PixelBuffer {
 public:
  // Null when the size is empty or the memory cannot be had.
  static std::shared_ptr<PixelBuffer> create(int width, int height);
  ~PixelBuffer();
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  uint8_t* data() const { return data_; }
  uint8_t* row(int y) const { return data_ + size_t(y) * row_bytes_; }
  size_t row_bytes() const { return row_bytes_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  PixelBuffer(uint8_t* data, size_t row_bytes, int width, int height)
      : data_(data), row_bytes_(row_bytes), width_(width), height_(height) {}
  uint8_t* data_;
  size_t row_bytes_;
  int width_, height_;
};

class Port {
 public:
  // A port over zeroed pixels of the bounds' size; null when the memory cannot be had. The
  // bounds must not be empty.
  static Port* create(PortKind kind, const Rect& bounds);
  // Frees the port and its share of the pixels. A context begun on a GWorld is ended with it;
  // one begun on a window port stays alive, begun, until QDEndCGContext ends it
  // (end_orphaned_context).
  static void destroy(Port* port);
  // Ends a context that was begun on `port` before the port was destroyed; false when
  // `context` is no such context.
  static bool end_orphaned_context(CGrafPtr port, CGContextRef context);

  // The port behind a pointer a caller handed in, or null when it is none of ours.
  static Port* find(CGrafPtr port);
  static Port* find(PixMapHandle pixmap);

  CGrafPtr graf_ptr() { return reinterpret_cast<CGrafPtr>(this); }
  PixMapHandle pixmap() { return &pixmap_master_; }
  PortKind kind() const { return kind_; }
  const Rect& bounds() const { return bounds_; }
  int width() const { return bounds_.right - bounds_.left; }
  int height() const { return bounds_.bottom - bounds_.top; }
  uint8_t* pixels() const { return pixels_->data(); }
  size_t row_bytes() const { return pixels_->row_bytes(); }
  const PixelBuffer& pixel_buffer() const { return *pixels_; }

  // New pixels of the size of `bounds` (at the same origin), holding what the two sizes share;
  // the rest is zero. Contexts made before keep drawing into the old pixels. False, with
  // nothing changed, when the memory cannot be had or the bounds are empty.
  bool resize(const Rect& bounds);

  // A new Quartz context over the pixels, y up from the bottom left; null when Quartz cannot
  // make one.
  CGContextRef create_context() const;
  CGContextRef begun_context() const { return begun_; }
  // What every context made over the port does when it is flushed (a window's port: show the
  // pixels on the screen).
  void set_context_flush(std::function<void()> flush) { context_flush_ = std::move(flush); }
  void set_begun_context(CGContextRef context) { begun_ = context; }

  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

 private:
  Port(PortKind kind, const Rect& bounds, std::shared_ptr<PixelBuffer> pixels);
  ~Port();

  PortKind kind_;
  Rect bounds_;
  std::shared_ptr<PixelBuffer> pixels_;
  CGContextRef begun_ = nullptr;
  std::function<void()> context_flush_;
  PixMap pixmap_record_;
  PixMapPtr pixmap_master_;
  qvr::support::LiveObject live_;
};

}  // namespace qvr::carbon::quickdraw
