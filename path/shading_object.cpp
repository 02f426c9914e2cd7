// CGShadingQVR: a Quartz shading held in the instance's Handle; the global methods that make
// axial and radial shadings from a colour space and a CGFunctionQVR; and DrawShading, which
// paints one into a context.
#include "context/context.h"
#include "host/bridge.h"
#include "host/host.h"
#include "path/path.h"

void ShadingDestructor(REALobject instance) {
  ReleaseHandleRecord* record = ShadingRecordOf(instance);
  if (HostBoolean(record->release) && record->handle)
    CGShadingRelease((CGShadingRef)record->handle);
  record->handle = NULL;
}

static CGFunctionRef FunctionOf(REALobject function) {
  return function ? (CGFunctionRef)FunctionRecordOf(function)->handle : NULL;
}

// A new CGShadingQVR that owns `shading`, or nil. The shading is released when the host cannot
// make the instance: nothing else would ever release it.
static REALobject NewShadingObject(CGShadingRef shading) {
  if (!shading) return NULL;
  REALobject object = NewOwningObject("CGShadingQVR", &gCGShadingQVRClass, (void*)shading);
  if (!object) CGShadingRelease(shading);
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
                                               HostBoolean(extendStart), HostBoolean(extendEnd)));
}

REALobject ShadingCreateRadial(REALobject colorSpace, REALobject startPoint, double startRadius,
                               REALobject endPoint, double endRadius, REALobject function,
                               int extendStart, int extendEnd) {
  CGColorSpaceRef space = (CGColorSpaceRef)ForeignHandle(colorSpace);
  CGFunctionRef quartzFunction = FunctionOf(function);
  CGPoint start = ReadPointObject(startPoint);
  CGPoint end = ReadPointObject(endPoint);
  if (!space || !quartzFunction) return NULL;
  return NewShadingObject(CGShadingCreateRadial(space, start, (CGFloat)startRadius, end,
                                                (CGFloat)endRadius, quartzFunction,
                                                HostBoolean(extendStart), HostBoolean(extendEnd)));
}

void ContextDrawShading(REALobject instance, REALobject shading) {
  CGShadingRef quartzShading = shading ? (CGShadingRef)ShadingRecordOf(shading)->handle : NULL;
  if (!quartzShading) return;
  CGContextDrawShading(ContextOf(instance), quartzShading);
}
