// CGContextQVR itself: where its record lies, what the destructor gives back, and the
// InterpolationQuality property.
#include "context/context.h"

#include "plugin/registration.h"

ContextRecord* ContextRecordOf(REALobject instance) {
  // The host wrote the place of the record into the class record at registration; the
  // subclasses, having no data of their own, share it.
  return (ContextRecord*)REALClassData(instance, &gCGContextQVRClass);
}

void ContextDestructor(REALobject instance) {
  ContextRecord* record = ContextRecordOf(instance);
  // Only an owned context (port field 0) is made by the makers in this library so far: the
  // window method, which begins contexts on ports, and the picture context, which owns a
  // GWorld, bring QDEndCGContext and DisposeGWorld with them.
  if (record->context && !record->port) CGContextRelease(record->context);
  record->context = NULL;
  record->gworld = NULL;
}

long ContextGetInterpolationQuality(REALobject instance, long parameter) {
  (void)parameter;
  return (long)CGContextGetInterpolationQuality(ContextOf(instance));
}

void ContextSetInterpolationQuality(REALobject instance, long parameter, long quality) {
  (void)parameter;
  CGContextSetInterpolationQuality(ContextOf(instance), (CGInterpolationQuality)quality);
}
