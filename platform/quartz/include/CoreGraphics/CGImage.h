// Images: pixels read from a data provider in a described format.
#pragma once

#include <CoreGraphics/CGBase.h>
#include <CoreGraphics/CGColorSpace.h>
#include <CoreGraphics/CGDataProvider.h>

CG_EXTERN_C_BEGIN

typedef struct CGImage* CGImageRef;

typedef CG_ENUM(int32_t) {
  kCGImageAlphaNone = 0,
  kCGImageAlphaPremultipliedLast = 1,   // RGBA, colour premultiplied by alpha
  kCGImageAlphaPremultipliedFirst = 2,  // ARGB, colour premultiplied by alpha
  kCGImageAlphaLast = 3,
  kCGImageAlphaFirst = 4,
  kCGImageAlphaNoneSkipLast = 5,   // RGBX
  kCGImageAlphaNoneSkipFirst = 6,  // XRGB
  kCGImageAlphaOnly = 7
} CGImageAlphaInfo;

// A bitmap-info value: the alpha info in its low bits, flags and the byte order above them.
// With the default byte order the components lie in memory in the order their names give.
enum {
  kCGBitmapAlphaInfoMask = 0x1F,
  kCGBitmapFloatComponents = (1 << 8),
  kCGBitmapByteOrderMask = 0x7000,
  kCGBitmapByteOrderDefault = (0 << 12),
  kCGBitmapByteOrder16Little = (1 << 12),
  kCGBitmapByteOrder32Little = (2 << 12),
  kCGBitmapByteOrder16Big = (3 << 12),
  kCGBitmapByteOrder32Big = (4 << 12)
};
typedef uint32_t CGBitmapInfo;

// This platform is little-endian.
#define kCGBitmapByteOrder16Host kCGBitmapByteOrder16Little
#define kCGBitmapByteOrder32Host kCGBitmapByteOrder32Little

CG_EXTERN CFTypeID CGImageGetTypeID(void);
// Components of 1, 2, 4, 8 or 16 bits, or 32-bit floats (kCGBitmapFloatComponents), for a
// gray, RGB or CMYK space with alpha as the info says (alpha-only with a NULL space); 16-bit
// components and floats are big-endian unless the byte order says little. `decode` (NULL for
// none) holds a (Dmin, Dmax) pair for each colour component, through which each value v in
// 0…1 is drawn as Dmin + v·(Dmax − Dmin). NULL when the format is not one Quartz reads, the
// provider is NULL, or a size does not fit.
CG_EXTERN CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bitsPerPixel, size_t bytesPerRow, CGColorSpaceRef space,
                                   CGBitmapInfo bitmapInfo, CGDataProviderRef provider,
                                   const CGFloat decode[], bool shouldInterpolate,
                                   CGColorRenderingIntent intent);
// A mask of 1, 2, 4 or 8 bits a sample: drawn, it paints the fill colour where a sample is 0
// and holds it back where it is 1 (after `decode`, one (Dmin, Dmax) pair; NULL for none).
CG_EXTERN CGImageRef CGImageMaskCreate(size_t width, size_t height, size_t bitsPerComponent,
                                       size_t bitsPerPixel, size_t bytesPerRow,
                                       CGDataProviderRef provider, const CGFloat decode[],
                                       bool shouldInterpolate);
CG_EXTERN bool CGImageIsMask(CGImageRef image);
CG_EXTERN CGImageRef CGImageRetain(CGImageRef image);
CG_EXTERN void CGImageRelease(CGImageRef image);
CG_EXTERN size_t CGImageGetWidth(CGImageRef image);
CG_EXTERN size_t CGImageGetHeight(CGImageRef image);
CG_EXTERN size_t CGImageGetBitsPerComponent(CGImageRef image);
CG_EXTERN size_t CGImageGetBitsPerPixel(CGImageRef image);
CG_EXTERN size_t CGImageGetBytesPerRow(CGImageRef image);
CG_EXTERN CGColorSpaceRef CGImageGetColorSpace(CGImageRef image);
CG_EXTERN CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image);
CG_EXTERN CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image);
CG_EXTERN CGDataProviderRef CGImageGetDataProvider(CGImageRef image);
CG_EXTERN bool CGImageGetShouldInterpolate(CGImageRef image);
CG_EXTERN CGColorRenderingIntent CGImageGetRenderingIntent(CGImageRef image);

CG_EXTERN_C_END
