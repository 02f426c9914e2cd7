// CGMutablePathQVR: a path built piece by piece. It works on the CGPathQVR record and has no
// instance data of its own; the CGPathQVR destructor serves it.
#include "path/path.h"
#include "plugin/registration.h"

// In registration order.
// clang-format off
static REALmethodDefinition sMethods[] = {
    QVR_METHOD(MutablePathConstructor, "Constructor"),
    QVR_METHOD(MutablePathCloseSubpath, "CloseSubpath"),
    QVR_METHOD(MutablePathMoveToPoint,
               "MoveToPoint(transform as CGAffineTransformQVR, x as double, y as double)"),
    QVR_METHOD(MutablePathAddLineToPoint,
               "AddLineToPoint(transform as CGAffineTransformQVR, x as double, y as double)"),
    QVR_METHOD(MutablePathAddQuadCurveToPoint,
               "AddQuadCurveToPoint(transform as CGAffineTransformQVR, cpx as double, cpy as double, x as double, y as double)"),
    QVR_METHOD(MutablePathAddCurveToPoint,
               "AddCurveToPoint(transform as CGAffineTransformQVR, cpx1 as double, cpy1 as double, cpx2 as double, cpy2 as double, x as double, y as double)"),
    QVR_METHOD(MutablePathAddRect, "AddRect(transform as CGAffineTransformQVR, r as CGRectQVR)"),
    QVR_METHOD(MutablePathAddEllipseInRect,
               "AddEllipseInRect(transform as CGAffineTransformQVR, r as CGRectQVR)"),
    QVR_METHOD(MutablePathAddPath,
               "AddPath(transform as CGAffineTransformQVR, path as CGPathQVR)"),
    QVR_METHOD(MutablePathAddArc,
               "AddArc(transform as CGAffineTransformQVR, x as double, y as double, radius as double, startAngle as double, endAngle as double, clockwise as boolean)"),
    QVR_METHOD(MutablePathAddArcToPoint,
               "AddArcToPoint(transform as CGAffineTransformQVR, x as double, y as double, x2 as double, y2 as double, radius as double)"),
    QVR_METHOD(MutablePathContainsPoint,
               "ContainsPoint(transform as CGAffineTransformQVR, point as CGPointQVR, eoFill as boolean) as boolean"),
};
// clang-format on

REALclassDefinition gCGMutablePathQVRClass =
    QVR_CLASS("CGMutablePathQVR", "CGPathQVR", 0, NULL, QVR_NO_TABLE, QVR_TABLE(sMethods),
              QVR_NO_TABLE, QVR_NO_TABLE);
