// Quartz contexts over a port's pixels: the one begun and ended on the port, and new ones of
// the caller's own.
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

OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef* outContext) {
  JournalCall call("QDBeginCGContext");
  if (call.active()) call.raw(journal_port(inPort)).raw(journal_out(outContext, "CGContextRef"));
  auto finish = [&](OSStatus status, CGContextRef begun) {
    if (call.active()) call.result(journal_status(status, begun ? journal_context(begun) : ""));
    return status;
  };
  return guarded<OSStatus>(paramErr, [&]() -> OSStatus {
    if (fault_hit("QDBeginCGContext")) return finish(paramErr, nullptr);
    Port* port = Port::find(inPort);
    if (!port || !outContext || port->begun_context()) return finish(paramErr, nullptr);
    CGContextRef context = port->create_context();
    if (!context) return finish(paramErr, nullptr);
    port->set_begun_context(context);
    *outContext = context;
    return finish(noErr, context);
  });
}

OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef* inoutContext) {
  JournalCall call("QDEndCGContext");
  if (call.active()) call.raw(journal_port(inPort)).raw(journal_context_variable(inoutContext));
  auto finish = [&](OSStatus status) {
    if (call.active()) call.result(journal_status(status));
    return status;
  };
  return guarded<OSStatus>(paramErr, [&]() -> OSStatus {
    if (fault_hit("QDEndCGContext")) return finish(paramErr);
    Port* port = Port::find(inPort);
    if (!port || !inoutContext || !port->begun_context() || *inoutContext != port->begun_context())
      return finish(paramErr);
    CGContextRef context = port->begun_context();
    port->set_begun_context(nullptr);
    *inoutContext = nullptr;
    CGContextRelease(context);
    return finish(noErr);
  });
}

OSStatus CreateCGContextForPort(CGrafPtr inPort, CGContextRef* outContext) {
  JournalCall call("CreateCGContextForPort");
  if (call.active()) call.raw(journal_port(inPort)).raw(journal_out(outContext, "CGContextRef"));
  auto finish = [&](OSStatus status, CGContextRef made) {
    if (call.active()) call.result(journal_status(status, made ? journal_context(made) : ""));
    return status;
  };
  return guarded<OSStatus>(paramErr, [&]() -> OSStatus {
    if (fault_hit("CreateCGContextForPort")) return finish(paramErr, nullptr);
    Port* port = Port::find(inPort);
    if (!port || !outContext) return finish(paramErr, nullptr);
    CGContextRef context = port->create_context();
    if (!context) return finish(paramErr, nullptr);
    *outContext = context;
    return finish(noErr, context);
  });
}
