// The method CGContextQVR added to the host class window: a Quartz context on the window's
// QuickDraw port, begun on the port when QuickDraw allows, else made for it.
#include <Carbon/Carbon.h>

#include "context/context.h"
#include "host/bridge.h"

REALobject WindowContext(REALwindow window) {
  WindowRef windowRef = (WindowRef)ReadHandleProperty((REALobject)window);
  if (!windowRef) return NULL;
  CGrafPtr port = GetWindowPort(windowRef);
  CGContextRef context = NULL;
  if (QDBeginCGContext(port, &context) == noErr) {
    REALobject instance = NewPortContextObject(context, port);
    // Without an instance nothing would ever end the context on its port.
    if (!instance) QDEndCGContext(port, &context);
    return instance;
  }
  // The port is asked for anew after a refused begin, so that the fallback is made for the
  // port the window has then.
  port = GetWindowPort(windowRef);
  if (CreateCGContextForPort(port, &context) != noErr) return NULL;
  return NewContextObject(context);
}
