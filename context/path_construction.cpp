// The current path: construction and questions about it.
#include <stdint.h>
#include <stdlib.h>

#include "context/context.h"
#include "host/bridge.h"
#include "host/host.h"
#include "path/path.h"

void ContextBeginPath(REALobject instance) {
  CGContextBeginPath(ContextOf(instance));
}

void ContextMoveToPoint(REALobject instance, double x, double y) {
  CGContextMoveToPoint(ContextOf(instance), (CGFloat)x, (CGFloat)y);
}

void ContextAddLineToPoint(REALobject instance, double x, double y) {
  CGContextAddLineToPoint(ContextOf(instance), (CGFloat)x, (CGFloat)y);
}

void ContextAddCurveToPoint(REALobject instance, double cp1x, double cp1y, double cp2x, double cp2y,
                            double x, double y) {
  CGContextAddCurveToPoint(ContextOf(instance), (CGFloat)cp1x, (CGFloat)cp1y, (CGFloat)cp2x,
                           (CGFloat)cp2y, (CGFloat)x, (CGFloat)y);
}

void ContextAddQuadCurveToPoint(REALobject instance, double cpx, double cpy, double x, double y) {
  CGContextAddQuadCurveToPoint(ContextOf(instance), (CGFloat)cpx, (CGFloat)cpy, (CGFloat)x,
                               (CGFloat)y);
}

void ContextAddArc(REALobject instance, double x, double y, double radius, double startAngle,
                   double endAngle, int clockwise) {
  CGContextAddArc(ContextOf(instance), (CGFloat)x, (CGFloat)y, (CGFloat)radius, (CGFloat)startAngle,
                  (CGFloat)endAngle, HostBoolean(clockwise) ? 1 : 0);
}

void ContextAddArcToPoint(REALobject instance, double x1, double y1, double x2, double y2,
                          double radius) {
  CGContextAddArcToPoint(ContextOf(instance), (CGFloat)x1, (CGFloat)y1, (CGFloat)x2, (CGFloat)y2,
                         (CGFloat)radius);
}

void ContextAddRect(REALobject instance, REALobject rect) {
  CGContextAddRect(ContextOf(instance), ReadRectObject(rect));
}

void ContextAddEllipseInRect(REALobject instance, REALobject rect) {
  CGContextAddEllipseInRect(ContextOf(instance), ReadRectObject(rect));
}

// A zero-filled buffer for every element of a host array, or NULL; *last gets the upper bound.
static void* NewElementBuffer(REALarray array, size_t elementSize, long* last) {
  *last = HostArrayUBound(array);
  if (*last < 0 || (unsigned long)*last >= SIZE_MAX / elementSize) return NULL;
  return calloc((size_t)*last + 1, elementSize);
}

void ContextAddRects(REALobject instance, REALarray rects) {
  if (!rects) return;
  long last;
  CGRect* buffer = (CGRect*)NewElementBuffer(rects, sizeof(CGRect), &last);
  if (!buffer) return;
  size_t count = 0;
  for (long i = 0; i <= last; ++i) {
    REALobject element = HostReadObjectArray(rects, i);
    if (!element) continue;
    buffer[count++] = ReadRectObject(element);
    HostUnlockObject(element);
  }
  if (count) CGContextAddRects(ContextOf(instance), buffer, count);
  free(buffer);
}

void ContextAddLines(REALobject instance, REALarray points) {
  if (!points) return;
  long last;
  CGPoint* buffer = (CGPoint*)NewElementBuffer(points, sizeof(CGPoint), &last);
  if (!buffer) return;
  size_t count = 0;
  for (long i = 0; i <= last; ++i) {
    REALobject element = HostReadObjectArray(points, i);
    if (!element) continue;
    buffer[count++] = ReadPointObject(element);
    HostUnlockObject(element);
  }
  if (count) CGContextAddLines(ContextOf(instance), buffer, count);
  free(buffer);
}

void ContextAddPath(REALobject instance, REALobject path) {
  // The path object's Handle; a nil path still makes the call, with a null path.
  CGPathRef quartzPath = path ? (CGPathRef)PathRecordOf(path)->handle : NULL;
  CGContextAddPath(ContextOf(instance), quartzPath);
}

void ContextClosePath(REALobject instance) {
  CGContextClosePath(ContextOf(instance));
}

void ContextReplacePathWithStrokedPath(REALobject instance) {
  CGContextReplacePathWithStrokedPath(ContextOf(instance));
}

bool ContextIsPathEmpty(REALobject instance) {
  return CGContextIsPathEmpty(ContextOf(instance));
}

REALobject ContextGetPathCurrentPoint(REALobject instance) {
  CGPoint point = CGContextGetPathCurrentPoint(ContextOf(instance));
  return NewPointObject(point.x, point.y);
}

REALobject ContextGetPathBoundingBox(REALobject instance) {
  CGRect box = CGContextGetPathBoundingBox(ContextOf(instance));
  return NewRectObject(box.origin.x, box.origin.y, box.size.width, box.size.height);
}

bool ContextPathContainsPoint(REALobject instance, REALobject point, long mode) {
  return CGContextPathContainsPoint(ContextOf(instance), ReadPointObject(point),
                                    (CGPathDrawingMode)mode);
}
