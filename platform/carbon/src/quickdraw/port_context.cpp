// Quartz contexts over a port's pixels: the one begun and ended on the port, and new ones of
// the caller's own.
#include <Carbon/QuickDraw.h>

#include "entry.h"
#include "quickdraw/port.h"

using namespace qvr::carbon;
using namespace qvr::carbon::quickdraw;

// Starts the one context that a port can have begun at a time; a second call before QDEndCGContext
// gets paramErr. *outContext is written only on success.
OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef* outContext) {
  Entry call("QDBeginCGContext", inPort, present(outContext, "<CGContextRef>"));
  auto finish = [&](OSStatus status, CGContextRef begun) {
    return call.returns_status(status, begun);
  };
  return guarded(OSStatus(paramErr), [&]() -> OSStatus {
    if (call.faulted()) return finish(paramErr, nullptr);
    Port* port = Port::find(inPort);
    if (!port || !outContext || port->begun_context()) return finish(paramErr, nullptr);
    CGContextRef context = port->create_context();
    if (!context) return finish(paramErr, nullptr);
    // The port remembers the context so that QDEndCGContext can tell it from others made over the
    // same pixels.
    port->set_begun_context(context);
    *outContext = context;
    return finish(noErr, context);
  });
}

// Ends only the very context that QDBeginCGContext gave for this port, and sets the caller's
// variable to null.
OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef* inoutContext) {
  Entry call("QDEndCGContext", inPort, static_cast<const CGContextRef*>(inoutContext));
  auto finish = [&](OSStatus status) { return call.returns(status); };
  return guarded(OSStatus(paramErr), [&]() -> OSStatus {
    if (call.faulted()) return finish(paramErr);
    Port* port = Port::find(inPort);
    // A port already destroyed is no longer found, but its context may still be begun;
    // inoutContext is tested before it is followed.
    if (!port && inoutContext && Port::end_orphaned_context(inPort, *inoutContext)) {
      *inoutContext = nullptr;  // begun on a window that has been disposed of since
      return finish(noErr);
    }
    if (!port || !inoutContext || !port->begun_context() || *inoutContext != port->begun_context())
      return finish(paramErr);
    CGContextRef context = port->begun_context();
    // Forgotten before the release, so that the port is not left pointing at a context that may be
    // gone.
    port->set_begun_context(nullptr);
    *inoutContext = nullptr;
    CGContextRelease(context);
    return finish(noErr);
  });
}

// Records nothing on the port, so several such contexts can exist beside a begun one. The caller
// owns the result and releases it; QDEndCGContext does not accept it.
OSStatus CreateCGContextForPort(CGrafPtr inPort, CGContextRef* outContext) {
  Entry call("CreateCGContextForPort", inPort, present(outContext, "<CGContextRef>"));
  auto finish = [&](OSStatus status, CGContextRef made) {
    return call.returns_status(status, made);
  };
  return guarded(OSStatus(paramErr), [&]() -> OSStatus {
    if (call.faulted()) return finish(paramErr, nullptr);
    Port* port = Port::find(inPort);
    if (!port || !outContext) return finish(paramErr, nullptr);
    CGContextRef context = port->create_context();
    if (!context) return finish(paramErr, nullptr);
    *outContext = context;
    return finish(noErr, context);
  });
}
