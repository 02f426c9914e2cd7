// The plug-in's own classes as the rest of the plug-in reaches them: their registration records
// (filled in with their tables in plugin/), the instance-data records they share, where an
// instance's record lies, and the one reading of a host boolean.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <Carbon/Carbon.h>
#include <REALplugin.h>
#include <stdint.h>

// ---- The registration records ----------------------------------------------------------------

// The class records, in registration order. At registration the host writes into each where
// that class's instance data lies inside an instance; the ...RecordOf functions below find an
// instance's record there.
extern REALclassDefinition gCGContextQVRClass;
extern REALclassDefinition gOverlayWindowQVRClass;
extern REALclassDefinition gCGBitmapContextQVRClass;
extern REALclassDefinition gCGPictureContextQVRClass;
extern REALclassDefinition gCGShadingQVRClass;
extern REALclassDefinition gCGFunctionQVRClass;
extern REALclassDefinition gCGPathQVRClass;
extern REALclassDefinition gCGMutablePathQVRClass;

// The event entries whose host words GetEventInstance takes back, indexed as below.
extern REALevent gOverlayWindowQVREvents[];
enum {
  kMouseDownEvent,
  kMouseUpEvent,
  kMouseMovedEvent,
  kMouseDraggedEvent,
  kMouseWheelMovedEvent,
  kWindowClosedEvent,
  kWindowBoundsChangedEvent,
  kWindowShownEvent,
  kWindowHiddenEvent,
  kMouseEnterEvent,
  kMouseExitEvent,
};
extern REALevent gCGFunctionQVREvents[];
enum { kEvaluateEvent };

// ---- Host booleans ---------------------------------------------------------------------------

// A host boolean, as an argument or as a Boolean field, is true when the lowest byte of its
// 32-bit slot is non-zero; the other bytes may hold anything.
static inline bool HostBoolean(int32_t slot) {
  return (slot & 0xFF) != 0;
}

// ---- CGContextQVR, CGBitmapContextQVR, CGPictureContextQVR ----------------------------------

// The CGContextQVR record, which the bitmap and picture context classes share.
typedef struct ContextRecord {
  CGContextRef context;  // the property Handle; 0 for none
  GWorldPtr gworld;      // an off-screen GWorld whose pixels back the context, owned; 0 for none
  CGrafPtr port;         // the QuickDraw port the context was begun on; 0 for an owned context
  int32_t status;
} ContextRecord;

REAL_STATIC_ASSERT(sizeof(ContextRecord) == 16, "the CGContextQVR record is four 32-bit words");

// The subclasses, having no data of their own, use this record.
static inline ContextRecord* ContextRecordOf(REALobject instance) {
  return (ContextRecord*)REALClassData(instance, &gCGContextQVRClass);
}
static inline CGContextRef ContextOf(REALobject instance) {
  return ContextRecordOf(instance)->context;
}

// ---- CGPathQVR, CGMutablePathQVR, CGFunctionQVR, CGShadingQVR -------------------------------

// The record at the start of the instance data of CGPathQVR, CGFunctionQVR and CGShadingQVR
// (each class announces four words). Host code reads and writes both fields through the host's
// standard accessors.
typedef struct ReleaseHandleRecord {
  int32_t release;  // a host Boolean: when true, the destructor releases what Handle holds
  void* handle;     // the Quartz path, function or shading; 0 for none
} ReleaseHandleRecord;

REAL_STATIC_ASSERT(sizeof(ReleaseHandleRecord) == 8, "Release and Handle are two 32-bit words");

// The CGShadingQVR record: Release and Handle, then the CGFunctionQVR instance whose function the
// shading calls. The shading holds a host reference on that instance, so that the instance
// outlives host code's own references for as long as the shading may be drawn.
typedef struct ShadingRecord {
  ReleaseHandleRecord quartz;
  REALobject function;  // 0 for none
} ShadingRecord;

REAL_STATIC_ASSERT(sizeof(ShadingRecord) <= 16, "the CGShadingQVR record fits its four words");

// The records of an instance of each class (a CGMutablePathQVR uses its CGPathQVR record).
static inline ReleaseHandleRecord* PathRecordOf(REALobject instance) {
  return (ReleaseHandleRecord*)REALClassData(instance, &gCGPathQVRClass);
}
static inline ReleaseHandleRecord* FunctionRecordOf(REALobject instance) {
  return (ReleaseHandleRecord*)REALClassData(instance, &gCGFunctionQVRClass);
}
static inline ShadingRecord* ShadingRecordOf(REALobject instance) {
  return (ShadingRecord*)REALClassData(instance, &gCGShadingQVRClass);
}

// ---- OverlayWindowQVR ------------------------------------------------------------------------

// The OverlayWindowQVR record: eight words. Host code reads and writes the first two through the
// host's standard accessors (Handle and Release).
typedef struct OverlayRecord {
  WindowRef window;                   // the property Handle; 0 for none
  int32_t release;                    // a host Boolean: when true, the instance disposes of window
  WindowGroupRef levelGroup;          // made by the first assignment to Level; one reference
  WindowGroupRef attachmentGroup;     // shared with the target window; one reference
  EventHandlerRef eventHandler;       // the main event handler on window; 0 when not installed
  EventHandlerRef attachmentHandler;  // the attachment handler on attachmentTarget
  MouseTrackingRef trackingRegion;    // made by Create
  // The window the attachment handler was installed on: a target disposed of since (no longer
  // a window, or not the one in the attachment group) took its handlers with it, and the
  // handler is then not removed again.
  WindowRef attachmentTarget;
} OverlayRecord;

REAL_STATIC_ASSERT(sizeof(OverlayRecord) == 32, "the OverlayWindowQVR record is eight words");

static inline OverlayRecord* OverlayRecordOf(REALobject instance) {
  return (OverlayRecord*)REALClassData(instance, &gOverlayWindowQVRClass);
}
