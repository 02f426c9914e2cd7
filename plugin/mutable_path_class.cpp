// CGMutablePathQVR: a path built piece by piece. It works on the CGPathQVR record and has no
// instance data of its own; the CGPathQVR destructor serves it.
#include "plugin/registration.h"

// The methods Constructor, CloseSubpath, MoveToPoint, AddLineToPoint, AddQuadCurveToPoint,
// AddCurveToPoint, AddRect, AddEllipseInRect, AddPath, AddArc, AddArcToPoint and ContainsPoint
// go into a method table here, in that order, with their functions (path/).

REALclassDefinition gCGMutablePathQVRClass =
    QVR_CLASS("CGMutablePathQVR", "CGPathQVR", 0, NULL, QVR_NO_TABLE, QVR_NO_TABLE, QVR_NO_TABLE,
              QVR_NO_TABLE);
