// Bitmap contexts: drawing into memory. The first row in memory is the top row of the image,
// so user space's y = 0 is the last row. Formats, 8 bits per component unless said:
//   alpha only (NULL or gray space, kCGImageAlphaOnly), gray (kCGImageAlphaNone),
//   RGB 16 bits per pixel with 5 bits per component (kCGImageAlphaNoneSkipFirst),
//   RGB 32 bits with kCGImageAlphaPremultipliedFirst / PremultipliedLast / NoneSkipFirst /
//   NoneSkipLast, CMYK 32 bits (kCGImageAlphaNone);
// in the default (big-endian) byte order or the little-endian one of their pixel size.
// A NULL data pointer makes the context allocate (and own) its memory.
#pragma once

#include <CoreGraphics/CGBase.h>
#include <CoreGraphics/CGColorSpace.h>
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGImage.h>

CG_EXTERN_C_BEGIN

CG_EXTERN CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height,
                                             size_t bitsPerComponent, size_t bytesPerRow,
                                             CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
// The same over memory the caller keeps: releaseCallback(releaseInfo, data) runs once the
// context is gone (never when the context could not be made; NULL for no callback).
typedef void (*CGBitmapContextReleaseDataCallback)(void* releaseInfo, void* data);
CG_EXTERN CGContextRef CGBitmapContextCreateWithData(
    void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,
    CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
    CGBitmapContextReleaseDataCallback releaseCallback, void* releaseInfo);
CG_EXTERN void* CGBitmapContextGetData(CGContextRef c);
CG_EXTERN size_t CGBitmapContextGetWidth(CGContextRef c);
CG_EXTERN size_t CGBitmapContextGetHeight(CGContextRef c);
CG_EXTERN size_t CGBitmapContextGetBitsPerComponent(CGContextRef c);
CG_EXTERN size_t CGBitmapContextGetBitsPerPixel(CGContextRef c);
CG_EXTERN size_t CGBitmapContextGetBytesPerRow(CGContextRef c);
CG_EXTERN CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef c);
CG_EXTERN CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef c);
CG_EXTERN CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c);
// A copy of the context's pixels as an image; later drawing does not change it.
CG_EXTERN CGImageRef CGBitmapContextCreateImage(CGContextRef c);

CG_EXTERN_C_END
