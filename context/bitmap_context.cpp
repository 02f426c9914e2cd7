// CGBitmapContextQVR: Quartz drawing into the bytes of a host memory block, its geometry and
// pixels, and images that read those pixels in place.
#include <stdint.h>

#include "context/context.h"
#include "host/bridge.h"
#include "host/host.h"

// Whether a block of `size` bytes (-1: not known) holds `height` rows of `bytesPerRow` bytes. A
// block of unknown size is taken as large enough.
static bool HoldsRows(long size, long height, size_t bytesPerRow) {
  if (size < 0) return true;
  return (uint64_t)(uint32_t)height * (uint64_t)bytesPerRow <= (uint64_t)size;
}

REALobject BitmapContextCreate(REALmemoryBlock data, long width, long height, long bitsPerComponent,
                               long bytesPerRow, REALobject colorSpace, long alphaInfo) {
  if (!data || !colorSpace || width <= 0 || height <= 0) return NULL;
  // Quartz takes the block to hold height rows; when the host knows the block is smaller,
  // Quartz would draw past its end. Rows of the size given can be checked before Quartz is
  // asked; for a bytesPerRow of 0 Quartz chooses the size, so the rows are checked once it has.
  long size = HostMemoryBlockGetSize(data);
  if (!HoldsRows(size, height, (size_t)(uint32_t)bytesPerRow)) return NULL;
  CGColorSpaceRef space = (CGColorSpaceRef)ForeignHandle(colorSpace);
  void* bytes = HostMemoryBlockGetPtr(data);
  CGContextRef context =
      CGBitmapContextCreate(bytes, (size_t)width, (size_t)height, (size_t)bitsPerComponent,
                            (size_t)bytesPerRow, space, (CGBitmapInfo)alphaInfo);
  if (context && !HoldsRows(size, height, CGBitmapContextGetBytesPerRow(context))) {
    CGContextRelease(context);
    return NULL;
  }
  return NewContextObjectOfClass("CGBitmapContextQVR", context);
}

long BitmapContextGetWidth(REALobject instance, long parameter) {
  (void)parameter;
  return (long)CGBitmapContextGetWidth(ContextOf(instance));
}

long BitmapContextGetHeight(REALobject instance, long parameter) {
  (void)parameter;
  return (long)CGBitmapContextGetHeight(ContextOf(instance));
}

long BitmapContextGetBitsPerComponent(REALobject instance, long parameter) {
  (void)parameter;
  return (long)CGBitmapContextGetBitsPerComponent(ContextOf(instance));
}

long BitmapContextGetBitsPerPixel(REALobject instance, long parameter) {
  (void)parameter;
  return (long)CGBitmapContextGetBitsPerPixel(ContextOf(instance));
}

long BitmapContextGetBytesPerRow(REALobject instance, long parameter) {
  (void)parameter;
  return (long)CGBitmapContextGetBytesPerRow(ContextOf(instance));
}

long BitmapContextGetAlphaInfo(REALobject instance, long parameter) {
  (void)parameter;
  return (long)CGBitmapContextGetAlphaInfo(ContextOf(instance));
}

REALmemoryBlock BitmapContextGetData(REALobject instance, long parameter) {
  (void)parameter;
  void* data = CGBitmapContextGetData(ContextOf(instance));
  // The block refers to the context's own pixels: nothing is copied and no size is given.
  return data ? HostPtrToMemoryBlock(data) : NULL;
}

REALobject BitmapContextGetColorSpace(REALobject instance, long parameter) {
  (void)parameter;
  CGColorSpaceRef space = CGBitmapContextGetColorSpace(ContextOf(instance));
  if (!space) return NULL;
  // A CGColorSpaceQVR releases what it wraps when it goes, so it gets a reference of its own.
  CGColorSpaceRetain(space);
  REALobject object = NewHandleObject("CGColorSpaceQVR", space);
  if (!object) CGColorSpaceRelease(space);
  return object;
}

REALobject BitmapContextCGImage(REALobject instance, int shouldInterpolate, long intent) {
  CGContextRef context = ContextOf(instance);
  size_t width = CGBitmapContextGetWidth(context);
  size_t height = CGBitmapContextGetHeight(context);
  size_t bitsPerComponent = CGBitmapContextGetBitsPerComponent(context);
  size_t bitsPerPixel = CGBitmapContextGetBitsPerPixel(context);
  size_t bytesPerRow = CGBitmapContextGetBytesPerRow(context);
  CGColorSpaceRef space = CGBitmapContextGetColorSpace(context);
  CGImageAlphaInfo alphaInfo = CGBitmapContextGetAlphaInfo(context);
  // The image reads the pixels in the context's byte order too: with the alpha info alone, a
  // little-endian context's pixels would be read with their components reversed.
  CGBitmapInfo byteOrder = CGBitmapContextGetBitmapInfo(context) & kCGBitmapByteOrderMask;
  void* data = CGBitmapContextGetData(context);

  // The provider reads the context's pixels in place.
  CGDataProviderRef provider = CGDataProviderCreateWithData(NULL, data, height * bytesPerRow, NULL);
  if (!provider) return NULL;
  CGImageRef image = CGImageCreate(width, height, bitsPerComponent, bitsPerPixel, bytesPerRow,
                                   space, (CGBitmapInfo)alphaInfo | byteOrder, provider, NULL,
                                   HostBoolean(shouldInterpolate), (CGColorRenderingIntent)intent);
  CGDataProviderRelease(provider);
  if (!image) return NULL;
  REALobject object = NewHandleObject("CGImageQVR", image);
  if (!object) CGImageRelease(image);
  return object;
}
