// QuickDraw: ports, off-screen graphics worlds (GWorlds) and Quartz contexts over a port's
// pixels.
//
// A GWorld here always has 32-bit pixels laid out as on the Mac: four bytes per pixel in the
// memory order alpha, red, green, blue (colour premultiplied by alpha), the top row first, rows
// at GetPixRowBytes from each other. The pixels never move, so locking them always succeeds
// (unless a test makes LockPixels fail).
//
// A Quartz context over a port's pixels has its user-space origin at the bottom left of the
// port's bounds, y going up, one unit a pixel.
#pragma once

#include <MacTypes.h>

#include <CoreGraphics/CGContext.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef short QDErr;
typedef unsigned long GWorldFlags;

typedef struct Rect {
  short top;
  short left;
  short bottom;
  short right;
} Rect;

typedef struct Point {
  short v;
  short h;
} Point;

typedef struct OpaqueGrafPtr* GrafPtr;
typedef GrafPtr CGrafPtr;
typedef CGrafPtr GWorldPtr;

typedef struct PixMap PixMap;
typedef PixMap* PixMapPtr;
typedef PixMapPtr* PixMapHandle;

// A region: here always a rectangle (or empty), which is all the system needs of regions.
typedef struct MacRegion {
  UInt16 rgnSize;
  Rect rgnBBox;
} MacRegion;
typedef MacRegion* RgnPtr;
typedef RgnPtr* RgnHandle;

typedef struct ColorTable ColorTable;
typedef ColorTable** CTabHandle;
typedef struct GDevice GDevice;
typedef GDevice** GDHandle;

// ---- GWorlds --------------------------------------------------------------------------------

// A new GWorld of boundsRect's size, its pixels zero (transparent black). pixelDepth is 32, or
// 0 for the deepest depth, which is 32 as well; cTable, aGDevice and flags are not used.
// noErr; paramErr for a NULL offscreenGWorld or boundsRect, an empty or inverted rectangle, or
// another depth; memFullErr when the pixels cannot be allocated. *offscreenGWorld is NULL
// after a failure.
extern QDErr NewGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect,
                       CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
// Gives the GWorld and its pixels back; NULL is ignored. A context still begun on it with
// QDBeginCGContext is ended with it.
extern void DisposeGWorld(GWorldPtr offscreenGWorld);

// The pixel map of a GWorld, NULL for none.
extern PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
// True when the pixels can be read and written through GetPixBaseAddr until UnlockPixels.
extern Boolean LockPixels(PixMapHandle pm);
extern void UnlockPixels(PixMapHandle pm);
// The address of the top-left pixel, NULL for a NULL pixel map.
extern Ptr GetPixBaseAddr(PixMapHandle pm);
// The distance between rows in bytes (a multiple of 16), 0 for a NULL pixel map.
extern long GetPixRowBytes(PixMapHandle pm);
// Bits per pixel: 32, or 0 for a NULL pixel map.
extern short GetPixDepth(PixMapHandle pm);

// Copies the port's bounds into *rect and returns rect; a NULL port gives the empty rectangle.
extern Rect* GetPortBounds(CGrafPtr port, Rect* rect);

// ---- Quartz contexts over a port ------------------------------------------------------------

// A Quartz context drawing into the port's pixels, owned by the port until QDEndCGContext:
// the caller does not release it. A port has one begun context at a time: paramErr for a NULL
// or unknown port, a NULL outContext, or a port already begun and not yet ended.
extern OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef* outContext);
// Ends the context begun on inPort: *inoutContext must be that context. It is released and
// *inoutContext set to NULL. paramErr, with nothing changed, for any other context or a port
// not begun. A context begun on a window's port is ended so even after the window is gone.
extern OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef* inoutContext);
// A new context over the port's pixels, independent of QDBeginCGContext; the caller releases
// it with CGContextRelease, before the port goes. noErr, or paramErr.
extern OSStatus CreateCGContextForPort(CGrafPtr inPort, CGContextRef* outContext);

// ---- Window ports ---------------------------------------------------------------------------

// Shows what was drawn into a window's port within the region (port coordinates; NULL for the
// whole port) on the screen from the next screenshot on. Ports that are not windows' are
// ignored.
extern void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

// ---- Regions --------------------------------------------------------------------------------

// A new empty region; NULL when out of memory.
extern RgnHandle NewRgn(void);
// NULL and unknown regions are ignored.
extern void DisposeRgn(RgnHandle rgn);
// The rectangle (left, top) to (right, bottom); an empty or inverted one makes the region empty.
extern void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom);
extern void RectRgn(RgnHandle rgn, const Rect* r);
// Copies the region's bounding rectangle into *bounds and returns bounds; an unknown region
// gives the empty rectangle.
extern Rect* GetRegionBounds(RgnHandle region, Rect* bounds);
extern Boolean EmptyRgn(RgnHandle rgn);

#ifdef __cplusplus
}
#endif
