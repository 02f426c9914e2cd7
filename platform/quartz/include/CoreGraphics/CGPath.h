// Paths: sequences of subpaths made of lines and Bézier curves. Every call that adds points
// takes an optional transform, applied to each point as it is added.
#pragma once

#include <CoreGraphics/CGBase.h>
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGGeometry.h>

CG_EXTERN_C_BEGIN

typedef struct CGPath* CGMutablePathRef;
typedef const struct CGPath* CGPathRef;

typedef CG_ENUM(int32_t) {
  kCGPathElementMoveToPoint = 0,
  kCGPathElementAddLineToPoint = 1,
  kCGPathElementAddQuadCurveToPoint = 2,
  kCGPathElementAddCurveToPoint = 3,
  kCGPathElementCloseSubpath = 4
} CGPathElementType;

struct CGPathElement {
  CGPathElementType type;
  CGPoint* points;  // 1 point for a move or line, 2 for a quad curve, 3 for a cubic, 0 for close
};
typedef struct CGPathElement CGPathElement;

typedef void (*CGPathApplierFunction)(void* info, const CGPathElement* element);

// How a path is painted: the fill rule, and whether it is stroked.
typedef CG_ENUM(int32_t) {
  kCGPathFill = 0,
  kCGPathEOFill = 1,
  kCGPathStroke = 2,
  kCGPathFillStroke = 3,
  kCGPathEOFillStroke = 4
} CGPathDrawingMode;

typedef CG_ENUM(int32_t) { kCGLineJoinMiter = 0, kCGLineJoinRound = 1, kCGLineJoinBevel = 2 } CGLineJoin;

typedef CG_ENUM(int32_t) { kCGLineCapButt = 0, kCGLineCapRound = 1, kCGLineCapSquare = 2 } CGLineCap;

CG_EXTERN CFTypeID CGPathGetTypeID(void);
CG_EXTERN CGMutablePathRef CGPathCreateMutable(void);
CG_EXTERN CGPathRef CGPathCreateCopy(CGPathRef path);
CG_EXTERN CGMutablePathRef CGPathCreateMutableCopy(CGPathRef path);
CG_EXTERN CGPathRef CGPathRetain(CGPathRef path);
CG_EXTERN void CGPathRelease(CGPathRef path);
CG_EXTERN bool CGPathEqualToPath(CGPathRef path1, CGPathRef path2);

CG_EXTERN void CGPathMoveToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x,
                                 CGFloat y);
CG_EXTERN void CGPathAddLineToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x,
                                    CGFloat y);
CG_EXTERN void CGPathAddQuadCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m,
                                         CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
CG_EXTERN void CGPathAddCurveToPoint(CGMutablePathRef path, const CGAffineTransform* m,
                                     CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y,
                                     CGFloat x, CGFloat y);
CG_EXTERN void CGPathCloseSubpath(CGMutablePathRef path);
CG_EXTERN void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
CG_EXTERN void CGPathAddRects(CGMutablePathRef path, const CGAffineTransform* m,
                              const CGRect rects[], size_t count);
CG_EXTERN void CGPathAddLines(CGMutablePathRef path, const CGAffineTransform* m,
                              const CGPoint points[], size_t count);
CG_EXTERN void CGPathAddEllipseInRect(CGMutablePathRef path, const CGAffineTransform* m,
                                      CGRect rect);
// An arc of the circle around (x, y), from startAngle to endAngle in radians. With clockwise
// true the angle decreases along the arc (clockwise in a space whose y axis points up).
CG_EXTERN void CGPathAddArc(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x, CGFloat y,
                            CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
// A line from the current point towards (x1, y1), then an arc of the given radius tangent to
// that line and to the line from (x1, y1) to (x2, y2); it ends at the second tangent point.
CG_EXTERN void CGPathAddArcToPoint(CGMutablePathRef path, const CGAffineTransform* m, CGFloat x1,
                                   CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
CG_EXTERN void CGPathAddPath(CGMutablePathRef path1, const CGAffineTransform* m, CGPathRef path2);

CG_EXTERN bool CGPathIsEmpty(CGPathRef path);
// True when the path is one closed rectangle, which is then written to rect.
CG_EXTERN bool CGPathIsRect(CGPathRef path, CGRect* rect);
CG_EXTERN CGPoint CGPathGetCurrentPoint(CGPathRef path);
// Every point of the path, control points included; CGRectNull for an empty path.
CG_EXTERN CGRect CGPathGetBoundingBox(CGPathRef path);
// A point on the outline counts as inside. m, when given, is applied to the point first.
CG_EXTERN bool CGPathContainsPoint(CGPathRef path, const CGAffineTransform* m, CGPoint point,
                                   bool eoFill);
CG_EXTERN void CGPathApply(CGPathRef path, void* info, CGPathApplierFunction function);

CG_EXTERN_C_END
