// Colour spaces. The device spaces here are uncalibrated: device gray, RGB and CMYK.
#pragma once

#include <CoreGraphics/CGBase.h>

CG_EXTERN_C_BEGIN

typedef struct CGColorSpace* CGColorSpaceRef;

// In C++ the enumeration is fixed at 32 signed bits, so values outside this list can still be
// held; in C the type argument is dropped.
typedef CG_ENUM(int32_t) {
  kCGColorSpaceModelUnknown = -1,
  kCGColorSpaceModelMonochrome = 0,
  kCGColorSpaceModelRGB = 1,
  kCGColorSpaceModelCMYK = 2,
  kCGColorSpaceModelLab = 3,
  kCGColorSpaceModelDeviceN = 4,
  kCGColorSpaceModelIndexed = 5,
  kCGColorSpaceModelPattern = 6
} CGColorSpaceModel;

typedef CG_ENUM(int32_t) {
  kCGRenderingIntentDefault = 0,
  kCGRenderingIntentAbsoluteColorimetric = 1,
  kCGRenderingIntentRelativeColorimetric = 2,
  kCGRenderingIntentPerceptual = 3,
  kCGRenderingIntentSaturation = 4
} CGColorRenderingIntent;

CG_EXTERN CFTypeID CGColorSpaceGetTypeID(void);
// The caller owns what the Create functions return and balances each one, and each Retain, with a
// CGColorSpaceRelease.
CG_EXTERN CGColorSpaceRef CGColorSpaceCreateDeviceGray(void);
CG_EXTERN CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
CG_EXTERN CGColorSpaceRef CGColorSpaceCreateDeviceCMYK(void);
CG_EXTERN CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space);
CG_EXTERN void CGColorSpaceRelease(CGColorSpaceRef space);
// Alpha is not counted: an RGB space has 3 components, while a CGColor in it takes 4 values.
CG_EXTERN size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);
CG_EXTERN CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);

CG_EXTERN_C_END
