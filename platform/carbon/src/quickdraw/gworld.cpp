// GWorlds: made, given back, and their pixels reached through the pixel map.
#include <Carbon/QuickDraw.h>

#include "qvr/support/entry.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "quickdraw/journal_args.h"
#include "quickdraw/port.h"

using namespace qvr::carbon::quickdraw;
using qvr::support::fault_hit;
using qvr::support::guarded;
using qvr::support::JournalCall;

namespace {

bool is_empty(const Rect& rect) {
  return rect.bottom <= rect.top || rect.right <= rect.left;
}

}  // namespace

QDErr NewGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags) {
  JournalCall call("NewGWorld");
  if (call.active())
    call.raw(journal_out(offscreenGWorld, "GWorldPtr"))
        .arg(int(pixelDepth))
        .raw(journal_rect(boundsRect))
        .raw(cTable ? "<CTabHandle>" : "NULL")
        .raw(aGDevice ? "<GDHandle>" : "NULL")
        .arg(flags);
  auto finish = [&](QDErr status, GWorldPtr made) {
    if (offscreenGWorld) *offscreenGWorld = made;
    if (call.active()) call.result(journal_status(status, made ? journal_port(made) : ""));
    return status;
  };
  return guarded<QDErr>(memFullErr, [&]() -> QDErr {
    if (offscreenGWorld) *offscreenGWorld = nullptr;
    if (fault_hit("NewGWorld")) return finish(memFullErr, nullptr);
    if (!offscreenGWorld || !boundsRect || is_empty(*boundsRect)) return finish(paramErr, nullptr);
    if (pixelDepth != 0 && pixelDepth != 32) return finish(paramErr, nullptr);
    Port* port = Port::create(PortKind::gworld, *boundsRect);
    if (!port) return finish(memFullErr, nullptr);
    return finish(noErr, port->graf_ptr());
  });
}

void DisposeGWorld(GWorldPtr offscreenGWorld) {
  JournalCall call("DisposeGWorld");
  if (call.active()) call.raw(journal_port(offscreenGWorld));
  guarded([&] {
    Port* port = Port::find(offscreenGWorld);
    if (!port || port->kind() != PortKind::gworld) return;
    qvr::support::forget_tag(port->pixmap());
    Port::destroy(port);
    qvr::support::forget_tag(offscreenGWorld);
  });
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld) {
  JournalCall call("GetGWorldPixMap");
  if (call.active()) call.raw(journal_port(offscreenGWorld));
  Port* port = Port::find(offscreenGWorld);
  PixMapHandle pixmap = port ? port->pixmap() : nullptr;
  if (call.active()) call.result(journal_pixmap(pixmap));
  return pixmap;
}

Boolean LockPixels(PixMapHandle pm) {
  JournalCall call("LockPixels");
  if (call.active()) call.raw(journal_pixmap(pm));
  bool locked = !fault_hit("LockPixels") && Port::find(pm) != nullptr;
  if (call.active()) call.result(locked ? "true" : "false");
  return locked;
}

void UnlockPixels(PixMapHandle pm) {
  JournalCall call("UnlockPixels");
  if (call.active()) call.raw(journal_pixmap(pm));
}

Ptr GetPixBaseAddr(PixMapHandle pm) {
  JournalCall call("GetPixBaseAddr");
  if (call.active()) call.raw(journal_pixmap(pm));
  Port* port = Port::find(pm);
  return port ? reinterpret_cast<Ptr>(port->pixels()) : nullptr;
}

long GetPixRowBytes(PixMapHandle pm) {
  JournalCall call("GetPixRowBytes");
  if (call.active()) call.raw(journal_pixmap(pm));
  Port* port = Port::find(pm);
  long row_bytes = port ? long(port->row_bytes()) : 0;
  if (call.active()) call.result(std::to_string(row_bytes));
  return row_bytes;
}

short GetPixDepth(PixMapHandle pm) {
  JournalCall call("GetPixDepth");
  if (call.active()) call.raw(journal_pixmap(pm));
  short depth = Port::find(pm) ? 32 : 0;
  if (call.active()) call.result(std::to_string(depth));
  return depth;
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
  JournalCall call("GetPortBounds");
  if (call.active()) call.raw(journal_port(port)).raw(journal_out(rect, "Rect"));
  if (!rect) return nullptr;
  Port* known = Port::find(port);
  *rect = known ? known->bounds() : Rect{0, 0, 0, 0};
  if (call.active()) call.result(journal_rect(rect));
  return rect;
}
