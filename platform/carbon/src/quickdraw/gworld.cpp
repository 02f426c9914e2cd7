// GWorlds: made, given back, and their pixels reached through the pixel map.
#include <Carbon/QuickDraw.h>

#include "entry.h"
#include "quickdraw/port.h"

using namespace qvr::carbon;
using namespace qvr::carbon::quickdraw;

namespace {

// Port::create also returns null for an empty rectangle; testing here first lets NewGWorld answer
// paramErr instead of memFullErr.
bool is_empty(const Rect& rect) {
  return rect.bottom <= rect.top || rect.right <= rect.left;
}

}  // namespace

QDErr NewGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags) {
  Entry call("NewGWorld", present(offscreenGWorld, "<GWorldPtr>"), int(pixelDepth), boundsRect,
             present(cTable, "<CTabHandle>"), present(aGDevice, "<GDHandle>"), flags);
  // The ways out of the body go through here, so the caller's variable and the journal get the
  // same result.
  auto finish = [&](QDErr status, GWorldPtr made) {
    if (offscreenGWorld) *offscreenGWorld = made;
    return call.returns_status(status, made);
  };
  return guarded(QDErr(memFullErr), [&]() -> QDErr {
    // Cleared before Port::create, which can throw, so that the caller is not left with an old
    // pointer.
    if (offscreenGWorld) *offscreenGWorld = nullptr;
    if (call.faulted()) return finish(memFullErr, nullptr);
    if (!offscreenGWorld || !boundsRect || is_empty(*boundsRect)) return finish(paramErr, nullptr);
    // Pixels are stored in four bytes each, so 32 is the one explicit depth accepted; 0 leaves the
    // choice to this code and gives the same.
    if (pixelDepth != 0 && pixelDepth != 32) return finish(paramErr, nullptr);
    Port* port = Port::create(PortKind::gworld, *boundsRect);
    // Null also means too large: 30000 by 30000 pixels need 3,600,000,000 bytes, above the
    // 2,147,483,647 that PixelBuffer::create allows.
    if (!port) return finish(memFullErr, nullptr);
    return finish(noErr, port->graf_ptr());
  });
}

void DisposeGWorld(GWorldPtr offscreenGWorld) {
  Entry call("DisposeGWorld", offscreenGWorld);
  guarded([&] {
    Port* port = Port::find(offscreenGWorld);
    // A window's port is left alone, and a GWorld already disposed of is no longer registered, so
    // a second call does nothing.
    if (!port || port->kind() != PortKind::gworld) return;
    // The pixel map handle must be read before destroy deletes the port it comes from.
    qvr::support::forget_tag(port->pixmap());
    Port::destroy(port);
    qvr::support::forget_tag(offscreenGWorld);
  });
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld) {
  Entry call("GetGWorldPixMap", offscreenGWorld);
  Port* port = Port::find(offscreenGWorld);
  return call.returns(port ? port->pixmap() : nullptr);
}

// No lock is taken or counted; the answer only says whether the handle belongs to an existing
// port.
Boolean LockPixels(PixMapHandle pm) {
  Entry call("LockPixels", pm);
  return call.returns(!call.faulted() && Port::find(pm) != nullptr);
}

void UnlockPixels(PixMapHandle pm) {
  Entry call("UnlockPixels", pm);
}

Ptr GetPixBaseAddr(PixMapHandle pm) {
  Entry call("GetPixBaseAddr", pm);
  Port* port = Port::find(pm);
  // Port::resize replaces the buffer, so an address fetched before it must not be used afterwards.
  return port ? reinterpret_cast<Ptr>(port->pixels()) : nullptr;
}

long GetPixRowBytes(PixMapHandle pm) {
  Entry call("GetPixRowBytes", pm);
  Port* port = Port::find(pm);
  // Rows are padded to 16 bytes: 10 pixels take 40 bytes but a row is 48. Callers must step by
  // this value, not by width times 4.
  return call.returns(port ? long(port->row_bytes()) : 0L);
}

short GetPixDepth(PixMapHandle pm) {
  Entry call("GetPixDepth", pm);
  return call.returns(short(Port::find(pm) ? 32 : 0));
}

// An unknown port gives an all-zero rectangle rather than leaving the caller's unchanged.
Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
  Entry call("GetPortBounds", port, present(rect, "<Rect>"));
  if (!rect) return nullptr;
  Port* known = Port::find(port);
  *rect = known ? known->bounds() : Rect{0, 0, 0, 0};
  return call.returns(rect);
}
