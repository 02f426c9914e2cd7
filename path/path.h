// The path, function and shading classes: CGPathQVR, CGMutablePathQVR, CGFunctionQVR and
// CGShadingQVR, one function per registered member, each taking the host instance first;
// the two global shading makers; and the context method DrawShading.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <REALplugin.h>
#include <stdint.h>

#include "host/records.h"

// ---- CGPathQVR -------------------------------------------------------------------------------

void PathDestructor(REALobject instance);
// False also when the instance holds no path, so false alone does not prove there is something to
// draw.
bool PathIsEmpty(REALobject instance);
// The result is a new instance that owns its copy, or nil.
REALobject PathCopy(REALobject instance);
// Gives a CGMutablePathQVR; adding to it leaves the original path unchanged.
REALobject PathMutableCopy(REALobject instance);
// The box encloses curve control points too, so it can be larger than the drawn shape. Nil without
// a path.
REALobject PathBoundingBox(REALobject instance);
// Nil without a path; Quartz answers (0, 0) for a path with no elements.
REALobject PathCurrentPoint(REALobject instance);
// Gives back the object the variable held before. Without a path the variable ends up nil;
// otherwise it gets a rectangle even when the answer is false.
bool PathIsRect(REALobject instance, REALobject* rect);
// False if either side has no path, even when both lack one.
bool PathEqualToPath(REALobject instance, REALobject path);

// ---- CGMutablePathQVR ------------------------------------------------------------------------

void MutablePathConstructor(REALobject instance);
void MutablePathCloseSubpath(REALobject instance);
// In this group a nil transform means identity, and a call on an instance without a path does
// nothing.
void MutablePathMoveToPoint(REALobject instance, REALobject transform, double x, double y);
void MutablePathAddLineToPoint(REALobject instance, REALobject transform, double x, double y);
// The control point (cpx, cpy) comes before the end point.
void MutablePathAddQuadCurveToPoint(REALobject instance, REALobject transform, double cpx,
                                    double cpy, double x, double y);
void MutablePathAddCurveToPoint(REALobject instance, REALobject transform, double cpx1, double cpy1,
                                double cpx2, double cpy2, double x, double y);
// The rectangle is a host object, read during the call.
void MutablePathAddRect(REALobject instance, REALobject transform, REALobject rect);
void MutablePathAddEllipseInRect(REALobject instance, REALobject transform, REALobject rect);
// The other path is only read and stays owned by its own object.
void MutablePathAddPath(REALobject instance, REALobject transform, REALobject path);
void MutablePathAddArc(REALobject instance, REALobject transform, double x, double y, double radius,
                       double startAngle, double endAngle, int clockwise);
// Here (x, y) is the corner being rounded, not a centre as in MutablePathAddArc.
void MutablePathAddArcToPoint(REALobject instance, REALobject transform, double x, double y,
                              double x2, double y2, double radius);
// A query: it changes nothing and answers false without a path.
bool MutablePathContainsPoint(REALobject instance, REALobject transform, REALobject point,
                              int eoFill);

// ---- CGFunctionQVR ---------------------------------------------------------------------------

void FunctionDestructor(REALobject instance);
// Each block holds a lower and an upper bound per dimension. One input and four outputs need 2 and
// 8 CGFloats. The old function is released first, so a block known to be too short leaves the
// instance without one.
void FunctionCreate(REALobject instance, long domainDimension, REALmemoryBlock domain,
                    long rangeDimension, REALmemoryBlock range);

// ---- CGShadingQVR and its makers -------------------------------------------------------------

void ShadingDestructor(REALobject instance);
// The global methods CGShadingCreateAxialQVR and CGShadingCreateRadialQVR.
REALobject ShadingCreateAxial(REALobject colorSpace, REALobject startPoint, REALobject endPoint,
                              REALobject function, int extendStart, int extendEnd);
// Each circle is given as a centre followed by its radius, where ShadingCreateAxial takes two bare
// points.
REALobject ShadingCreateRadial(REALobject colorSpace, REALobject startPoint, double startRadius,
                               REALobject endPoint, double endRadius, REALobject function,
                               int extendStart, int extendEnd);

// The CGContextQVR method DrawShading.
void ContextDrawShading(REALobject instance, REALobject shading);
