// GetCurrentCGContextQVR: the current Cocoa graphics context's Quartz context, in a new
// CGContextQVR holding a reference of its own.
#include <ApplicationServices/ApplicationServices.h>

#include "cocoa_bridge/cocoa_bridge.h"
#include "context/context.h"
#include "host/bridge.h"

REALobject GetCurrentCGContext(void) {
  EnsureRuntimeSetup();

  // Nothing between the _setjmp and the end of the guarded region has a destructor: a Cocoa
  // exception jumps straight back here.
  CocoaExceptionFrame frame;
  objc_exception_try_enter(&frame);
  if (_setjmp(frame.buf) == 0) {
    REALobject result = NULL;
    id graphicsContext = SendMessage(objc_getClass("NSGraphicsContext"), "currentContext");
    if (graphicsContext) {
      CGContextRef port = (CGContextRef)SendPointerMessage(graphicsContext, "graphicsPort");
      if (port) result = NewContextObject(CGContextRetain(port));
    }
    objc_exception_try_exit(&frame);
    return result;
  }

  // The frame is gone: whatever the bridge raises, or an object thrown on, goes further out.
  id thrown = objc_exception_extract(&frame);
  if (objc_exception_match((Class)objc_getClass("NSException"), thrown)) {
    BridgeCocoaException(thrown);
    return NULL;
  }
  objc_exception_throw(thrown);
  return NULL;
}
