// Shadings: a smooth blend of colours computed by a function of one input, painted with
// CGContextDrawShading. An axial shading varies along the line from start to end; a radial
// shading is the family of circles blended from the start circle to the end circle. The input
// runs from 0 at the start to 1 at the end; extending an end keeps painting past it with the
// colour at that end. The function returns the components of the colour space, optionally
// followed by alpha.
#pragma once

#include <CoreGraphics/CGBase.h>
#include <CoreGraphics/CGColorSpace.h>
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGFunction.h>
#include <CoreGraphics/CGGeometry.h>

CG_EXTERN_C_BEGIN

typedef struct CGShading* CGShadingRef;

CG_EXTERN CFTypeID CGShadingGetTypeID(void);
// Both retain the colour space and the function. NULL for a missing colour space or function,
// a function that does not take one input or gives fewer values than the colour space has
// components, or a negative radius.
CG_EXTERN CGShadingRef CGShadingCreateAxial(CGColorSpaceRef space, CGPoint start, CGPoint end,
                                            CGFunctionRef function, bool extendStart,
                                            bool extendEnd);
CG_EXTERN CGShadingRef CGShadingCreateRadial(CGColorSpaceRef space, CGPoint start,
                                             CGFloat startRadius, CGPoint end, CGFloat endRadius,
                                             CGFunctionRef function, bool extendStart,
                                             bool extendEnd);
CG_EXTERN CGShadingRef CGShadingRetain(CGShadingRef shading);
CG_EXTERN void CGShadingRelease(CGShadingRef shading);

// Paints the shading through the current clip, with the CTM, alpha and blend mode in force,
// evaluating its function during the call. The function is sampled (at most 1,024 inputs per
// drawing) and the colours between samples interpolated, so that the number of evaluations
// does not grow with the painted area.
CG_EXTERN void CGContextDrawShading(CGContextRef c, CGShadingRef shading);

CG_EXTERN_C_END
