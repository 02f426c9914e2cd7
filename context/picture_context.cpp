// CGPictureContextQVR: a bitmap context over the pixels of a 32-bit GWorld, handed to the host
// as pictures, its alpha channel read out as a grey mask picture and written from one.
//
// A pixel of the GWorld is four bytes: alpha, red, green, blue. A mask pixel's grey is
// 255 − alpha: black where the context is opaque, white where it is transparent. Only a mask's
// red byte is read back.
#include <Carbon/Carbon.h>
#include <string.h>

#include "context/context.h"
#include "host/bridge.h"
#include "host/host.h"

// A host picture's pixels, locked for reading while a mask is applied.
typedef struct PixelView {
  long rowBytes;
  const uint8_t* pixels;  // the top row's first pixel
  long width;
  long height;
  REALpicture described;  // whose description is locked
  REALpicture held;       // on which the view holds a host reference
  REALpictureDescription description;
  PixMapHandle pixMap;  // locked while the view is
} PixelView;

static const long kGWorldDepth = 32;

// The bounds QuickDraw takes for a picture of this size: its 16-bit coordinates are the low
// 16 bits of each value.
static Rect GWorldBounds(long width, long height) {
  Rect bounds;
  bounds.top = 0;
  bounds.left = 0;
  bounds.bottom = (short)height;
  bounds.right = (short)width;
  return bounds;
}

static long BoundsWidth(const Rect* bounds) {
  return bounds->right - bounds->left;
}

static long BoundsHeight(const Rect* bounds) {
  return bounds->bottom - bounds->top;
}

void PictureContextConstructor(REALobject instance, long width, long height) {
  ContextRecord* record = ContextRecordOf(instance);
  record->status = 0;
  if (width <= 0 || height <= 0) return;
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  Rect bounds = GWorldBounds(width, height);
  GWorldPtr world = NULL;
  QDErr error = NewGWorld(&world, kGWorldDepth, &bounds, NULL, NULL, 0);
  if (error != noErr) {
    record->status = error;
    CGColorSpaceRelease(space);
    return;
  }
  record->gworld = world;
  PixMapHandle pixMap = GetGWorldPixMap(world);
  // The pixels stay locked for the life of the instance.
  if (!LockPixels(pixMap)) {
    CGColorSpaceRelease(space);
    return;
  }
  long rowBytes = GetPixRowBytes(pixMap);
  void* pixels = GetPixBaseAddr(pixMap);
  CGContextRef context =
      CGBitmapContextCreate(pixels, (size_t)width, (size_t)height, 8, (size_t)rowBytes, space,
                            kCGImageAlphaPremultipliedFirst);
  if (context) record->context = context;
  CGColorSpaceRelease(space);
}

void PictureContextDestructor(REALobject instance) {
  ContextRecord* record = ContextRecordOf(instance);
  if (record->gworld) {
    DisposeGWorld(record->gworld);
    record->gworld = NULL;
  }
}

long PictureContextGetGWorldHandle(REALobject instance, long parameter) {
  (void)parameter;
  return (long)ContextRecordOf(instance)->gworld;
}

void PictureContextSetGWorldHandle(REALobject instance, long parameter, long value) {
  (void)parameter;
  ContextRecord* record = ContextRecordOf(instance);
  if (record->gworld) record->gworld = (GWorldPtr)value;
}

REALpicture PictureContextCopyPicture(REALobject instance) {
  GWorldPtr world = ContextRecordOf(instance)->gworld;
  if (!world) return NULL;
  return HostBuildPictureFromGWorld(world, false);
}

// A mask pixel from a context pixel, both read as the 32-bit words their four bytes make on
// i386 (little-endian): the bytes 0, 255 − a, 255 − a, 255 − a, where a is the context
// pixel's byte 0, its alpha.
static uint32_t MaskPixel(uint32_t pixel) {
  uint32_t grey = 255 - (pixel & 0xFF);
  return grey << 8 | grey << 16 | grey << 24;
}

// One row of the mask; the rows do not overlap.
static void WriteMaskRow(const uint8_t* __restrict from, uint8_t* __restrict to, long width) {
  long x = 0;
  // Four pixels at a time, which the compiler turns into vector operations.
  for (; x + 4 <= width; x += 4) {
    uint32_t pixels[4];
    memcpy(pixels, from + 4 * x, 16);
    for (int i = 0; i < 4; ++i) pixels[i] = MaskPixel(pixels[i]);
    memcpy(to + 4 * x, pixels, 16);
  }
  for (; x < width; ++x) {
    uint32_t pixel;
    memcpy(&pixel, from + 4 * x, 4);
    pixel = MaskPixel(pixel);
    memcpy(to + 4 * x, &pixel, 4);
  }
}

REALpicture PictureContextCopyPictureMask(REALobject instance) {
  GWorldPtr world = ContextRecordOf(instance)->gworld;
  if (!world) return NULL;
  PixMapHandle source = GetGWorldPixMap(world);
  if (!source) return NULL;
  Rect bounds;
  GetPortBounds(world, &bounds);
  long width = BoundsWidth(&bounds), height = BoundsHeight(&bounds);
  long sourceRowBytes = GetPixRowBytes(source);
  if (width <= 0 || height <= 0) return NULL;

  Rect maskBounds = GWorldBounds(width, height);
  GWorldPtr mask = NULL;
  if (NewGWorld(&mask, kGWorldDepth, &maskBounds, NULL, NULL, 0) != noErr) return NULL;
  PixMapHandle maskPixMap = GetGWorldPixMap(mask);
  if (!maskPixMap || !LockPixels(maskPixMap)) {
    DisposeGWorld(mask);
    return NULL;
  }
  long maskRowBytes = GetPixRowBytes(maskPixMap);
  uint8_t* maskRow = (uint8_t*)GetPixBaseAddr(maskPixMap);
  if (!maskRow) {
    UnlockPixels(maskPixMap);
    DisposeGWorld(mask);
    return NULL;
  }

  const uint8_t* sourceRow = (const uint8_t*)GetPixBaseAddr(source);
  for (long y = 0; y < height; ++y) {
    WriteMaskRow(sourceRow, maskRow, width);
    sourceRow += sourceRowBytes;
    maskRow += maskRowBytes;
  }
  UnlockPixels(maskPixMap);
  return HostBuildPictureFromGWorld(mask, true);
}

// A new 32-bit picture of width × height with `picture` drawn into it, or null.
static REALpicture RedrawPicture32(REALpicture picture, long width, long height) {
  if (!picture || width <= 0 || height <= 0) return NULL;
  REALpicture copy = HostNewPicture(width, height, kGWorldDepth);
  if (!copy) return NULL;
  REALgraphics graphics = HostPictureGraphics(copy);
  if (graphics) {
    CallDrawPicture(graphics, picture, 0, 0, width, height, 0, 0, width, height);
    HostUnlockObject((REALobject)graphics);
  }
  return copy;
}

// Locks the picture's pixels into the view when it is a 32-bit GWorld; otherwise, when a
// redraw is allowed, a 32-bit copy of it. True when the view holds pixels.
static bool LockPicturePixels(PixelView* view, REALpicture picture, bool redrawAllowed) {
  memset(view, 0, sizeof *view);
  if (picture) {
    HostLockPictureDescription(picture, &view->description);
    view->described = picture;
    if (view->description.pictureType == kREALPictureGWorld) {
      GWorldPtr world = (GWorldPtr)view->description.pictureData;
      view->pixMap = GetGWorldPixMap(world);
      if (view->pixMap && GetPixDepth(view->pixMap) == kGWorldDepth && LockPixels(view->pixMap)) {
        view->rowBytes = GetPixRowBytes(view->pixMap);
        view->pixels = (const uint8_t*)GetPixBaseAddr(view->pixMap);
        if (view->pixels) {
          view->width = view->description.width;
          view->height = view->description.height;
          view->held = picture;
          HostLockObject((REALobject)picture);
          return true;
        }
        UnlockPixels(view->pixMap);
      }
      view->pixMap = NULL;
    }
    HostUnlockPictureDescription(picture);
    view->described = NULL;
  }
  if (redrawAllowed && picture) {
    long width = ReadWidthProperty((REALobject)picture);
    long height = ReadHeightProperty((REALobject)picture);
    REALpicture copy = RedrawPicture32(picture, width, height);
    if (!copy) return false;
    bool locked = LockPicturePixels(view, copy, false);
    // When locked, the view's own reference keeps the copy until the view is released.
    HostUnlockObject((REALobject)copy);
    return locked;
  }
  return false;
}

static void UnlockPicturePixels(PixelView* view) {
  if (view->described) {
    if (view->pixMap) UnlockPixels(view->pixMap);
    HostUnlockPictureDescription(view->described);
    view->described = NULL;
  }
  if (view->held) {
    HostUnlockObject((REALobject)view->held);
    view->held = NULL;
  }
}

bool PictureContextSetMask(REALobject instance, REALpicture mask) {
  GWorldPtr world = ContextRecordOf(instance)->gworld;
  if (!world) return false;
  PixMapHandle pixMap = GetGWorldPixMap(world);
  if (!pixMap) return false;
  Rect bounds;
  GetPortBounds(world, &bounds);
  long width = BoundsWidth(&bounds), height = BoundsHeight(&bounds);
  long rowBytes = GetPixRowBytes(pixMap);
  if (!mask) return false;

  PixelView view;
  if (!LockPicturePixels(&view, mask, true)) return false;
  long columns = width < view.width ? width : view.width;
  long rows = height < view.height ? height : view.height;
  uint8_t* row = (uint8_t*)GetPixBaseAddr(pixMap);
  const uint8_t* maskRow = view.pixels;
  for (long y = 0; y < rows; ++y) {
    uint8_t* to = row;
    const uint8_t* from = maskRow;
    for (long x = 0; x < columns; ++x, to += 4, from += 4) to[0] = (uint8_t)(255 - from[1]);
    row += rowBytes;
    maskRow += view.rowBytes;
  }
  UnlockPicturePixels(&view);
  return true;
}
