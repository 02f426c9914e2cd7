#include "quickdraw/port.h"

#include <CoreGraphics/CGBitmapContext.h>
#include <CoreGraphics/CGColorSpace.h>

#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace qvr::carbon::quickdraw {

namespace {

// The ports that exist, by their own address and by their pixel map handle. Only addresses are
// compared: a pointer that is not in here is never followed.
struct Registry {
  std::unordered_set<const Port*> ports;
  std::unordered_map<PixMapHandle, Port*> pixmaps;
};

Registry& registry() {
  static Registry* the_registry = new Registry;  // never destroyed: ports may outlive statics
  return *the_registry;
}

const char* counted_type(PortKind kind) {
  return kind == PortKind::gworld ? "GWorld" : "CGrafPort";
}

// Rows start on 16-byte boundaries, as QuickDraw lays out off-screen pixels.
constexpr size_t kRowAlignment = 16;

}  // namespace

void Port::FreePixels::operator()(uint8_t* pixels) const {
  std::free(pixels);
}

Port::Port(PortKind kind, const Rect& bounds, uint8_t* pixels, size_t row_bytes)
    : kind_(kind),
      bounds_(bounds),
      pixels_(pixels),
      row_bytes_(row_bytes),
      pixmap_record_{this},
      pixmap_master_(&pixmap_record_),
      live_(support::live_counter(counted_type(kind))) {}

Port::~Port() = default;

Port* Port::create(PortKind kind, const Rect& bounds) {
  int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return nullptr;
  uint64_t row_bytes = (uint64_t(width) * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  uint64_t size = row_bytes * uint64_t(height);
  if (size > uint64_t(std::numeric_limits<int32_t>::max())) return nullptr;
  auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(size), 1));
  if (!pixels) return nullptr;
  Port* port;
  try {
    port = new Port(kind, bounds, pixels, size_t(row_bytes));
  } catch (...) {
    std::free(pixels);
    throw;
  }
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
  if (port->begun_) CGContextRelease(port->begun_);
  delete port;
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

CGContextRef Port::create_context() const {
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  if (!space) return nullptr;
  CGContextRef context = CGBitmapContextCreate(pixels_.get(), size_t(width()), size_t(height()), 8,
                                               row_bytes_, space, kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(space);
  return context;
}

}  // namespace qvr::carbon::quickdraw
