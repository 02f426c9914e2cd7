// A QuickDraw port: bounds and 32-bit pixels (alpha, red, green, blue in memory, top row
// first), and the Quartz context begun on it, if any. GWorlds are ports; window ports are made
// the same way with their own kind, so that the live-object counts tell them apart.
//
// Ports are known by the addresses handed out (the port itself and its pixel map handle):
// anything else passed in is not a port and is refused, never read.
#pragma once

#include <Carbon/QuickDraw.h>

#include <cstddef>
#include <cstdint>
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

class Port {
 public:
  // A port over zeroed pixels of the bounds' size; null when the memory cannot be had. The
  // bounds must not be empty.
  static Port* create(PortKind kind, const Rect& bounds);
  // Ends a begun context, then frees the pixels and the port.
  static void destroy(Port* port);

  // The port behind a pointer a caller handed in, or null when it is none of ours.
  static Port* find(CGrafPtr port);
  static Port* find(PixMapHandle pixmap);

  CGrafPtr graf_ptr() { return reinterpret_cast<CGrafPtr>(this); }
  PixMapHandle pixmap() { return &pixmap_master_; }
  PortKind kind() const { return kind_; }
  const Rect& bounds() const { return bounds_; }
  int width() const { return bounds_.right - bounds_.left; }
  int height() const { return bounds_.bottom - bounds_.top; }
  uint8_t* pixels() const { return pixels_.get(); }
  size_t row_bytes() const { return row_bytes_; }

  // A new Quartz context over the pixels, y up from the bottom left; null when Quartz cannot
  // make one.
  CGContextRef create_context() const;
  CGContextRef begun_context() const { return begun_; }
  void set_begun_context(CGContextRef context) { begun_ = context; }

  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

 private:
  struct FreePixels {
    void operator()(uint8_t* pixels) const;
  };

  Port(PortKind kind, const Rect& bounds, uint8_t* pixels, size_t row_bytes);
  ~Port();

  PortKind kind_;
  Rect bounds_;
  std::unique_ptr<uint8_t, FreePixels> pixels_;
  size_t row_bytes_;
  CGContextRef begun_ = nullptr;
  PixMap pixmap_record_;
  PixMapPtr pixmap_master_;
  qvr::support::LiveObject live_;
};

}  // namespace qvr::carbon::quickdraw
