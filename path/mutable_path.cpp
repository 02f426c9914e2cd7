// CGMutablePathQVR: a path built piece by piece, each piece through an affine transform. A
// nil transform is the identity, and Quartz always gets the address of a transform. On an
// instance that holds no path, nothing is called.
#include "host/bridge.h"
#include "host/host.h"
#include "path/path.h"

// The handle is kept in the same record as for CGPathQVR. The cast holds because the constructor
// and PathMutableCopy store a mutable path there.
static CGMutablePathRef MutablePathOf(REALobject instance) {
  return (CGMutablePathRef)PathRecordOf(instance)->handle;
}

void MutablePathConstructor(REALobject instance) {
  // Release stays as host code leaves it: false unless it sets it.
  PathRecordOf(instance)->handle = CGPathCreateMutable();
}

// Joins the current point to the start of its subpath with a straight line. It passes no new
// point, so it takes no transform.
void MutablePathCloseSubpath(REALobject instance) {
  CGMutablePathRef path = MutablePathOf(instance);
  if (path) CGPathCloseSubpath(path);
}

// Starts a new subpath. The transform applies to this call's point only and is not remembered:
// with a translation by (10, 20), the point (1, 2) is stored as (11, 22).
void MutablePathMoveToPoint(REALobject instance, REALobject transform, double x, double y) {
  CGMutablePathRef path = MutablePathOf(instance);
  if (!path) return;
  CGAffineTransform m = ReadTransformObject(transform);
  CGPathMoveToPoint(path, &m, (CGFloat)x, (CGFloat)y);
}

// The line begins at the current point, so a MoveToPoint has to come first. That point was stored
// already transformed, and this call's transform changes only the new end.
void MutablePathAddLineToPoint(REALobject instance, REALobject transform, double x, double y) {
  CGMutablePathRef path = MutablePathOf(instance);
  if (!path) return;
  CGAffineTransform m = ReadTransformObject(transform);
  CGPathAddLineToPoint(path, &m, (CGFloat)x, (CGFloat)y);
}

// Both the control point and the end point go through the transform; the start is the current
// point as stored.
void MutablePathAddQuadCurveToPoint(REALobject instance, REALobject transform, double cpx,
                                    double cpy, double x, double y) {
  CGMutablePathRef path = MutablePathOf(instance);
  if (!path) return;
  CGAffineTransform m = ReadTransformObject(transform);
  CGPathAddQuadCurveToPoint(path, &m, (CGFloat)cpx, (CGFloat)cpy, (CGFloat)x, (CGFloat)y);
}

// The first control point shapes the curve where it leaves the current point, the second where it
// arrives at (x, y).
void MutablePathAddCurveToPoint(REALobject instance, REALobject transform, double cpx1, double cpy1,
                                double cpx2, double cpy2, double x, double y) {
  CGMutablePathRef path = MutablePathOf(instance);
  if (!path) return;
  CGAffineTransform m = ReadTransformObject(transform);
  CGPathAddCurveToPoint(path, &m, (CGFloat)cpx1, (CGFloat)cpy1, (CGFloat)cpx2, (CGFloat)cpy2,
                        (CGFloat)x, (CGFloat)y);
}

// Adds a closed subpath of its own. Under a rotation the four corners are turned, so the piece
// need not stay upright.
void MutablePathAddRect(REALobject instance, REALobject transform, REALobject rect) {
  CGMutablePathRef path = MutablePathOf(instance);
  if (!path) return;
  CGAffineTransform m = ReadTransformObject(transform);
  CGPathAddRect(path, &m, ReadRectObject(rect));
}

void MutablePathAddEllipseInRect(REALobject instance, REALobject transform, REALobject rect) {
  CGMutablePathRef path = MutablePathOf(instance);
  if (!path) return;
  CGAffineTransform m = ReadTransformObject(transform);
  CGPathAddEllipseInRect(path, &m, ReadRectObject(rect));
}

// Either kind of path object will do as the source, since both keep their path in the same record.
// A nil object or one without a path adds nothing.
void MutablePathAddPath(REALobject instance, REALobject transform, REALobject path) {
  CGPathRef added = path ? (CGPathRef)PathRecordOf(path)->handle : NULL;
  CGMutablePathRef mine = MutablePathOf(instance);
  if (!added || !mine) return;
  CGAffineTransform m = ReadTransformObject(transform);
  CGPathAddPath(mine, &m, added);
}

// Angles are in radians. If the path has a current point, Quartz first draws a line from it to the
// start of the arc. In a flipped coordinate system clockwise appears reversed.
void MutablePathAddArc(REALobject instance, REALobject transform, double x, double y, double radius,
                       double startAngle, double endAngle, int clockwise) {
  CGMutablePathRef path = MutablePathOf(instance);
  if (!path) return;
  CGAffineTransform m = ReadTransformObject(transform);
  CGPathAddArc(path, &m, (CGFloat)x, (CGFloat)y, (CGFloat)radius, (CGFloat)startAngle,
               (CGFloat)endAngle, HostBoolean(clockwise));
}

// Rounds a corner: (x, y) is the corner and (x2, y2) gives the direction onwards. From (0, 0) with
// corner (10, 0), second point (10, 10) and radius 2, a line runs to (8, 0) and the arc ends at
// (10, 2).
void MutablePathAddArcToPoint(REALobject instance, REALobject transform, double x, double y,
                              double x2, double y2, double radius) {
  CGMutablePathRef path = MutablePathOf(instance);
  if (!path) return;
  CGAffineTransform m = ReadTransformObject(transform);
  CGPathAddArcToPoint(path, &m, (CGFloat)x, (CGFloat)y, (CGFloat)x2, (CGFloat)y2, (CGFloat)radius);
}

bool MutablePathContainsPoint(REALobject instance, REALobject transform, REALobject point,
                              int eoFill) {
  CGPathRef path = (CGPathRef)PathRecordOf(instance)->handle;
  if (!path) return false;
  CGAffineTransform m = ReadTransformObject(transform);
  // The transform is applied to the point before the test, not to the path. For two nested
  // rectangles drawn in the same direction, a point in the inner one is inside by the winding rule
  // but outside with eoFill.
  return CGPathContainsPoint(path, &m, ReadPointObject(point), HostBoolean(eoFill));
}
