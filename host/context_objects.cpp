// The makers of CGContextQVR instances. CGContextQVR is a root class, so its record (context,
// GWorld, port, status) starts right behind the object header.
#include "host/bridge.h"
#include "host/host.h"

enum { kContextField = 0, kPortField = 2 };

REALobject NewContextObject(CGContextRef context) {
  if (!context) return NULL;
  REALobject instance = HostNewInstance("CGContextQVR");
  if (!instance) {
    // Nothing else would ever give the caller's reference back.
    CGContextRelease(context);
    return NULL;
  }
  FixedInstanceWords(instance)[kContextField] = (uint32_t)(uintptr_t)context;
  return instance;
}

REALobject NewPortContextObject(CGContextRef context, CGrafPtr port) {
  if (!context) return NULL;
  REALobject instance = HostNewInstance("CGContextQVR");
  if (!instance) return NULL;
  uint32_t* record = FixedInstanceWords(instance);
  record[kContextField] = (uint32_t)(uintptr_t)context;
  record[kPortField] = (uint32_t)(uintptr_t)port;
  return instance;
}
