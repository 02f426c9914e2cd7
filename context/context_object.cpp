// CGContextQVR itself: where its record lies, what the destructor gives back, and the
// InterpolationQuality property.
#include "context/context.h"

#include <Carbon/Carbon.h>

void ContextDestructor(REALobject instance) {
  ContextRecord* record = ContextRecordOf(instance);
  // The context goes before the GWorld whose pixels it may draw into. A port context belongs to
  // its port until it is ended there; QDEndCGContext also clears the context field.
  if (record->context) {
    if (record->port) {
      QDEndCGContext(record->port, &record->context);
      record->port = NULL;
    } else {
      CGContextRelease(record->context);
    }
  }
  // The picture context's own destructor may have disposed of the GWorld and cleared the field
  // already; the test keeps it from being disposed of twice.
  if (record->gworld) DisposeGWorld(record->gworld);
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
