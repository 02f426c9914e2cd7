// Quartz's basic types on 32-bit Intel: CGFloat is a float.
#pragma once

#include <float.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include <CoreFoundation/CFBase.h>

#ifdef __cplusplus
#define CG_EXTERN_C_BEGIN extern "C" {
#define CG_EXTERN_C_END }
#else
#define CG_EXTERN_C_BEGIN
#define CG_EXTERN_C_END
#endif
#define CG_EXTERN extern __attribute__((visibility("default")))

// Quartz's enumerations are 32-bit integers: a caller passes whatever value it holds, every
// 32-bit value is a value of the type, and the callee decides which values it accepts.
#ifdef __cplusplus
#define CG_ENUM(type) enum : type
#else
#define CG_ENUM(type) enum
#endif

typedef float CGFloat;
#define CGFLOAT_IS_DOUBLE 0
#define CGFLOAT_MIN FLT_MIN
#define CGFLOAT_MAX FLT_MAX
