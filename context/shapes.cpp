// The shapes of QuickDraw's drawing model: rectangles, ovals, arcs and wedges, and rounded
// rectangles in a bounding rectangle x, y, w, h, with QuickDraw's integer angles in degrees
// (clockwise from twelve o'clock). Coordinates are narrowed to floats before any arithmetic;
// only the angle conversion is done in double precision.
#include <stdint.h>

#include "context/context.h"

static const double kPi = 3.141592653589793;

// Maps the unit circle onto the ellipse inscribed in the rectangle.
static void ConcatUnitCircleTransform(CGContextRef c, CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
  CGAffineTransform t = {0.5f * w, 0, 0, 0.5f * h, x + 0.5f * w, y + 0.5f * h};
  CGContextConcatCTM(c, t);
}

static CGFloat DegreesToRadians(int32_t degrees) {
  return (CGFloat)((double)degrees * kPi / 180.0);
}

// The arc of the ellipse from startAngle over arcAngle, always drawn from the smaller Quartz
// angle to the larger one, counter-clockwise.
static void AddArcSteps(CGContextRef c, CGFloat x, CGFloat y, CGFloat w, CGFloat h,
                        int32_t startAngle, int32_t arcAngle) {
  CGContextSaveGState(c);
  ConcatUnitCircleTransform(c, x, y, w, h);
  // 90 minus a clockwise-from-twelve angle is Quartz's counter-clockwise-from-three angle; the
  // sums wrap as 32-bit integers do.
  int32_t a = (int32_t)(90u - (uint32_t)startAngle);
  int32_t b = (int32_t)(90u - (uint32_t)startAngle - (uint32_t)arcAngle);
  CGFloat radiansA = DegreesToRadians(a), radiansB = DegreesToRadians(b);
  if (arcAngle > 0)
    CGContextAddArc(c, 0, 0, 1.0f, radiansB, radiansA, 0);
  else
    CGContextAddArc(c, 0, 0, 1.0f, radiansA, radiansB, 0);
  CGContextRestoreGState(c);
}

// A new path holding just the ellipse: one full turn.
static void AddOvalSteps(CGContextRef c, CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
  CGContextSaveGState(c);
  ConcatUnitCircleTransform(c, x, y, w, h);
  CGContextBeginPath(c);
  CGContextAddArc(c, 0, 0, 1.0f, 0, (CGFloat)(2.0 * kPi), 1);
  CGContextRestoreGState(c);
}

// Corners of horizontal radius arcWidth and vertical radius arcHeight, drawn as unit arcs in a
// space scaled by them; the outline starts and ends in the middle of the edge at the largest x.
static void AddRoundedRectSteps(CGContextRef c, CGRect rect, CGFloat arcWidth, CGFloat arcHeight) {
  // Ordered equality: -0 counts as 0, a NaN takes the rounded path.
  if (arcWidth == 0 || arcHeight == 0) {
    CGContextAddRect(c, rect);
    return;
  }
  CGContextSaveGState(c);
  CGFloat minY = CGRectGetMinY(rect);
  CGFloat minX = CGRectGetMinX(rect);
  CGContextTranslateCTM(c, minX, minY);
  CGContextScaleCTM(c, arcWidth, arcHeight);
  CGFloat fw = CGRectGetWidth(rect) / arcWidth;
  CGFloat fh = CGRectGetHeight(rect) / arcHeight;
  CGContextMoveToPoint(c, fw, 0.5f * fh);
  CGContextAddArcToPoint(c, fw, fh, 0.5f * fw, fh, 1.0f);
  CGContextAddArcToPoint(c, 0, fh, 0, 0.5f * fh, 1.0f);
  CGContextAddArcToPoint(c, 0, 0, 0.5f * fw, 0, 1.0f);
  CGContextAddArcToPoint(c, fw, 0, fw, 0.5f * fh, 1.0f);
  CGContextClosePath(c);
  CGContextRestoreGState(c);
}

void ContextAddArcToPath(REALobject instance, double x, double y, double w, double h,
                         long startAngle, long arcAngle) {
  CGContextRef c = ContextOf(instance);
  if (!c) return;
  AddArcSteps(c, (CGFloat)x, (CGFloat)y, (CGFloat)w, (CGFloat)h, (int32_t)startAngle,
              (int32_t)arcAngle);
}

void ContextFrameArc(REALobject instance, double x, double y, double w, double h, long startAngle,
                     long arcAngle) {
  CGContextRef c = ContextOf(instance);
  if (!c) return;
  CGContextBeginPath(c);
  AddArcSteps(c, (CGFloat)x, (CGFloat)y, (CGFloat)w, (CGFloat)h, (int32_t)startAngle,
              (int32_t)arcAngle);
  CGContextStrokePath(c);
}

void ContextPaintArc(REALobject instance, double x, double y, double w, double h, long startAngle,
                     long arcAngle) {
  CGContextRef c = ContextOf(instance);
  if (!c) return;
  CGFloat fx = (CGFloat)x, fy = (CGFloat)y, fw = (CGFloat)w, fh = (CGFloat)h;
  CGContextBeginPath(c);
  CGContextMoveToPoint(c, fx + 0.5f * fw, fy + 0.5f * fh);
  AddArcSteps(c, fx, fy, fw, fh, (int32_t)startAngle, (int32_t)arcAngle);
  CGContextClosePath(c);
  CGContextFillPath(c);
}

void ContextAddOvalToPath(REALobject instance, double x, double y, double w, double h) {
  CGContextRef c = ContextOf(instance);
  if (!c) return;
  AddOvalSteps(c, (CGFloat)x, (CGFloat)y, (CGFloat)w, (CGFloat)h);
}

void ContextFrameOval(REALobject instance, double x, double y, double w, double h) {
  CGContextRef c = ContextOf(instance);
  if (!c) return;
  AddOvalSteps(c, (CGFloat)x, (CGFloat)y, (CGFloat)w, (CGFloat)h);
  CGContextStrokePath(c);
}

void ContextPaintOval(REALobject instance, double x, double y, double w, double h) {
  CGContextRef c = ContextOf(instance);
  if (!c) return;
  AddOvalSteps(c, (CGFloat)x, (CGFloat)y, (CGFloat)w, (CGFloat)h);
  CGContextFillPath(c);
}

void ContextFrameRect(REALobject instance, double x, double y, double w, double h) {
  CGContextRef c = ContextOf(instance);
  if (!c) return;
  CGContextStrokeRect(c, CGRectMake((CGFloat)x, (CGFloat)y, (CGFloat)w, (CGFloat)h));
}

void ContextPaintRect(REALobject instance, double x, double y, double w, double h) {
  CGContextRef c = ContextOf(instance);
  if (!c) return;
  CGContextFillRect(c, CGRectMake((CGFloat)x, (CGFloat)y, (CGFloat)w, (CGFloat)h));
}

void ContextAddRoundedRectToPath(REALobject instance, double x, double y, double w, double h,
                                 double arcWidth, double arcHeight) {
  CGContextRef c = ContextOf(instance);
  if (!c) return;
  AddRoundedRectSteps(c, CGRectMake((CGFloat)x, (CGFloat)y, (CGFloat)w, (CGFloat)h),
                      (CGFloat)arcWidth, (CGFloat)arcHeight);
}

void ContextFillRoundedRect(REALobject instance, double x, double y, double w, double h,
                            double arcWidth, double arcHeight) {
  CGContextRef c = ContextOf(instance);
  if (!c) return;
  CGContextBeginPath(c);
  AddRoundedRectSteps(c, CGRectMake((CGFloat)x, (CGFloat)y, (CGFloat)w, (CGFloat)h),
                      (CGFloat)arcWidth, (CGFloat)arcHeight);
  CGContextFillPath(c);
}

void ContextStrokeRoundedRect(REALobject instance, double x, double y, double w, double h,
                              double arcWidth, double arcHeight) {
  CGContextRef c = ContextOf(instance);
  if (!c) return;
  CGContextBeginPath(c);
  AddRoundedRectSteps(c, CGRectMake((CGFloat)x, (CGFloat)y, (CGFloat)w, (CGFloat)h),
                      (CGFloat)arcWidth, (CGFloat)arcHeight);
  CGContextStrokePath(c);
}
