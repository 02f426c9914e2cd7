#include "quickdraw/port.h"

#include <CoreGraphics/CGBitmapContext.h>
#include <CoreGraphics/CGColorSpace.h>

#include "qvr/quartz/flush_hook.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace qvr::carbon::quickdraw {

namespace {

// The ports that exist, by their own address and by their pixel map handle, and the contexts
// still begun on window ports that are gone. Only addresses are compared: a pointer that is
// not in here is never followed.
struct Registry {
  std::unordered_set<const Port*> ports;
  std::unordered_map<PixMapHandle, Port*> pixmaps;
  std::unordered_map<CGContextRef, CGrafPtr> orphaned_contexts;
};

Registry& registry() {
  static Registry* the_registry = new Registry;  // never destroyed: ports may outlive statics
  return *the_registry;
}

const char* counted_type(PortKind kind) {
  return kind == PortKind::gworld ? "GWorld" : "CGrafPort";
}

constexpr size_t kRowAlignment = 16;

// The memory of the last large buffer given back, kept for the next buffer of its size: pixels
// of a size that comes and goes (a mask made for each call) then cost one clearing of warm
// memory instead of fresh pages from the system.
struct SpareMemory {
  uint8_t* data = nullptr;
  size_t size = 0;
};
constexpr size_t kSpareAtLeast = size_t(1) << 20;

SpareMemory& spare() {
  static SpareMemory* the_spare = new SpareMemory;  // never destroyed: buffers may outlive statics
  return *the_spare;
}

uint8_t* zeroed_memory(size_t size) {
  SpareMemory& kept = spare();
  if (kept.data && kept.size == size) {
    uint8_t* data = kept.data;
    kept = SpareMemory{};
    std::memset(data, 0, size);
    return data;
  }
  return static_cast<uint8_t*>(std::calloc(size, 1));
}

void give_back_memory(uint8_t* data, size_t size) {
  if (size < kSpareAtLeast) return std::free(data);
  SpareMemory& kept = spare();
  std::free(kept.data);
  kept = SpareMemory{data, size};
}

// A context's share of the pixels it draws into, given back when Quartz lets the context go.
void release_share(void* share, void*) {
  delete static_cast<std::shared_ptr<PixelBuffer>*>(share);
}

}  // namespace

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  uint64_t row_bytes = (uint64_t(width) * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  uint64_t size = row_bytes * uint64_t(height);
  if (size > uint64_t(std::numeric_limits<int32_t>::max())) return nullptr;
  uint8_t* data = zeroed_memory(size_t(size));
  if (!data) return nullptr;
  try {
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(data, size_t(row_bytes), width, height));
  } catch (...) {
    give_back_memory(data, size_t(size));
    throw;
  }
}

PixelBuffer::~PixelBuffer() {
  give_back_memory(data_, row_bytes_ * size_t(height_));
}

Port::Port(PortKind kind, const Rect& bounds, std::shared_ptr<PixelBuffer> pixels)
    : kind_(kind),
      bounds_(bounds),
      pixels_(std::move(pixels)),
      pixmap_record_{this},
      pixmap_master_(&pixmap_record_),
      live_(support::live_counter(counted_type(kind))) {}

Port::~Port() = default;

Port* Port::create(PortKind kind, const Rect& bounds) {
  auto pixels = PixelBuffer::create(bounds.right - bounds.left, bounds.bottom - bounds.top);
  if (!pixels) return nullptr;
  auto* port = new Port(kind, bounds, std::move(pixels));
  Registry& known = registry();
  try {
    known.ports.insert(port);
    known.pixmaps.emplace(port->pixmap(), port);
  } catch (...) {
    known.ports.erase(port);
    delete port;
    throw;
  }
  return port;
}

void Port::destroy(Port* port) {
  if (!port) return;
  Registry& known = registry();
  known.ports.erase(port);
  known.pixmaps.erase(port->pixmap());
  if (port->begun_) {
    if (port->kind_ == PortKind::window)
      known.orphaned_contexts[port->begun_] = port->graf_ptr();
    else
      CGContextRelease(port->begun_);
  }
  delete port;
}

bool Port::end_orphaned_context(CGrafPtr port, CGContextRef context) {
  Registry& known = registry();
  auto found = known.orphaned_contexts.find(context);
  if (found == known.orphaned_contexts.end() || found->second != port) return false;
  known.orphaned_contexts.erase(found);
  CGContextRelease(context);
  return true;
}

Port* Port::find(CGrafPtr port) {
  auto* candidate = reinterpret_cast<const Port*>(port);
  const Registry& known = registry();
  return known.ports.count(candidate) ? const_cast<Port*>(candidate) : nullptr;
}

Port* Port::find(PixMapHandle pixmap) {
  const Registry& known = registry();
  auto found = known.pixmaps.find(pixmap);
  return found == known.pixmaps.end() ? nullptr : found->second;
}

bool Port::resize(const Rect& bounds) {
  auto pixels = PixelBuffer::create(bounds.right - bounds.left, bounds.bottom - bounds.top);
  if (!pixels) return false;
  int rows = std::min(pixels->height(), pixels_->height());
  size_t shared_row = size_t(std::min(pixels->width(), pixels_->width())) * 4;
  for (int y = 0; y < rows; ++y) std::memcpy(pixels->row(y), pixels_->row(y), shared_row);
  pixels_ = std::move(pixels);
  bounds_ = bounds;
  return true;
}

CGContextRef Port::create_context() const {
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  if (!space) return nullptr;
  auto* share = new std::shared_ptr<PixelBuffer>(pixels_);
  CGContextRef context = CGBitmapContextCreateWithData(
      pixels_->data(), size_t(width()), size_t(height()), 8, pixels_->row_bytes(), space,
      kCGImageAlphaPremultipliedFirst, release_share, share);
  CGColorSpaceRelease(space);
  if (!context) {
    delete share;
    return nullptr;
  }
  if (context_flush_) quartz::set_context_flush_hook(context, context_flush_);
  return context;
}

}  // namespace qvr::carbon::quickdraw
