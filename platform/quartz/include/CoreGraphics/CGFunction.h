// Functions: client code that maps input values to output values, called back by Quartz
// whenever it needs them (a shading asks for the colour at each position along its axis).
// Quartz clips every input to the domain before calling evaluate and every output to the
// range afterwards; a NULL domain or range leaves that side unclipped.
#pragma once

#include <CoreGraphics/CGBase.h>

CG_EXTERN_C_BEGIN

typedef struct CGFunction* CGFunctionRef;

// in holds domainDimension values, out has room for rangeDimension values.
typedef void (*CGFunctionEvaluateCallback)(void* info, const CGFloat* in, CGFloat* out);
// Called once, with the info pointer, when the function goes away.
typedef void (*CGFunctionReleaseInfoCallback)(void* info);

typedef struct {
  unsigned int version;  // 0
  CGFunctionEvaluateCallback evaluate;
  CGFunctionReleaseInfoCallback releaseInfo;  // may be NULL
} CGFunctionCallbacks;

CG_EXTERN CFTypeID CGFunctionGetTypeID(void);
// domain holds 2 x domainDimension values and range 2 x rangeDimension values, each a minimum
// and a maximum; both are copied. NULL when the callbacks are missing, of another version or
// without an evaluate callback, or when an interval is reversed.
CG_EXTERN CGFunctionRef CGFunctionCreate(void* info, size_t domainDimension, const CGFloat* domain,
                                         size_t rangeDimension, const CGFloat* range,
                                         const CGFunctionCallbacks* callbacks);
CG_EXTERN CGFunctionRef CGFunctionRetain(CGFunctionRef function);
CG_EXTERN void CGFunctionRelease(CGFunctionRef function);

CG_EXTERN_C_END
