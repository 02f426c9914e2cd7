// CGShadingQVR: a Quartz shading held in the instance's Handle; the global methods that make
// axial and radial shadings from a colour space and a CGFunctionQVR; and DrawShading, which
// paints one into a context.
#include "context/context.h"
#include "host/bridge.h"
#include "host/host.h"
#include "path/path.h"

void ShadingDestructor(REALobject instance) {
  ShadingRecord* record = ShadingRecordOf(instance);
  if (HostBoolean(record->quartz.release) && record->quartz.handle) {
    CGShadingRelease((CGShadingRef)record->quartz.handle);
    // The function object goes after the shading that calls its function; it may go with this
    // reference, and its function with it. A shading left alive (Release false) may still be
    // drawn, so its function object stays too.
    if (record->function) HostUnlockObject(record->function);
    record->function = NULL;
  }
  record->quartz.handle = NULL;
}

static CGFunctionRef FunctionOf(REALobject function) {
  return function ? (CGFunctionRef)FunctionRecordOf(function)->handle : NULL;
}

// A new CGShadingQVR that owns `shading`, made with the function of `function`, or nil. The
// instance holds a reference on the function object, whose Evaluate the shading raises, until
// it releases the shading. The shading is released when the host cannot make the instance:
// nothing else would ever release it.
static REALobject NewShadingObject(CGShadingRef shading, REALobject function) {
  if (!shading) return NULL;
  REALobject object = NewOwningObject("CGShadingQVR", &gCGShadingQVRClass, (void*)shading);
  if (!object) {
    CGShadingRelease(shading);
    return NULL;
  }
  HostLockObject(function);
  ShadingRecordOf(object)->function = function;
  return object;
}

REALobject ShadingCreateAxial(REALobject colorSpace, REALobject startPoint, REALobject endPoint,
                              REALobject function, int extendStart, int extendEnd) {
  CGColorSpaceRef space = (CGColorSpaceRef)ForeignHandle(colorSpace);
  CGFunctionRef quartzFunction = FunctionOf(function);
  CGPoint start = ReadPointObject(startPoint);
  CGPoint end = ReadPointObject(endPoint);
  if (!space || !quartzFunction) return NULL;
  return NewShadingObject(CGShadingCreateAxial(space, start, end, quartzFunction,
                                               HostBoolean(extendStart), HostBoolean(extendEnd)),
                          function);
}

REALobject ShadingCreateRadial(REALobject colorSpace, REALobject startPoint, double startRadius,
                               REALobject endPoint, double endRadius, REALobject function,
                               int extendStart, int extendEnd) {
  CGColorSpaceRef space = (CGColorSpaceRef)ForeignHandle(colorSpace);
  CGFunctionRef quartzFunction = FunctionOf(function);
  CGPoint start = ReadPointObject(startPoint);
  CGPoint end = ReadPointObject(endPoint);
  if (!space || !quartzFunction) return NULL;
  return NewShadingObject(
      CGShadingCreateRadial(space, start, (CGFloat)startRadius, end, (CGFloat)endRadius,
                            quartzFunction, HostBoolean(extendStart), HostBoolean(extendEnd)),
      function);
}

void ContextDrawShading(REALobject instance, REALobject shading) {
  CGShadingRef quartzShading =
      shading ? (CGShadingRef)ShadingRecordOf(shading)->quartz.handle : NULL;
  if (!quartzShading) return;
  CGContextDrawShading(ContextOf(instance), quartzShading);
}
