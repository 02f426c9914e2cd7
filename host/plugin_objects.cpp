// The makers of instances of the plug-in's own classes: CGContextQVR instances holding a
// context, and instances owning a Quartz object through their Release and Handle record.
#include "host/bridge.h"
#include "host/host.h"
#include "host/records.h"

// CGContextQVR is a root class, so its record lies where the host puts every root class's
// instance data; the makers write it there.
static ContextRecord* FixedContextRecord(REALobject instance) {
  return (ContextRecord*)FixedInstanceData(instance);
}

REALobject NewContextObject(CGContextRef context) {
  return NewContextObjectOfClass("CGContextQVR", context);
}

REALobject NewContextObjectOfClass(const char* className, CGContextRef context) {
  if (!context) return NULL;
  REALobject instance = HostNewInstance(className);
  if (!instance) {
    // Nothing else would ever give the caller's reference back.
    CGContextRelease(context);
    return NULL;
  }
  FixedContextRecord(instance)->context = context;
  return instance;
}

REALobject NewPortContextObject(CGContextRef context, CGrafPtr port) {
  if (!context) return NULL;
  REALobject instance = HostNewInstance("CGContextQVR");
  if (!instance) return NULL;
  ContextRecord* record = FixedContextRecord(instance);
  record->context = context;
  record->port = port;
  return instance;
}

REALobject NewOwningObject(const char* className, const REALclassDefinition* recordClass,
                           void* handle) {
  REALobject object = HostNewInstance(className);
  if (!object) return NULL;
  ReleaseHandleRecord* record = (ReleaseHandleRecord*)REALClassData(object, recordClass);
  record->handle = handle;
  record->release = 1;
  return object;
}
