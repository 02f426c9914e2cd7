// Conversions between host values and Quartz, Core Foundation and Carbon values, and the makers
// of the host objects that methods return. Stateless; nil or null in gives nil, null, 0 or a
// fixed value out, never a failure.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>
#include <REALplugin.h>
#include <stdint.h>

// Host string encodings are Core Foundation string-encoding values.
enum {
  kHostEncodingMacRoman = 0x00000000,
  kHostEncodingUTF16 = 0x00000100,  // the machine's byte order
  kHostEncodingUTF8 = 0x08000100,
};

// Objects of the sibling plug-in that wrap a Core Foundation object carry this tag ('RBCF') in
// the fourth word of their instance data.
enum { kCFWrapperTag = 0x52424346 };

// Where the instance data of a root class lies: right behind the object header. The sibling
// objects keep their fields there, and the makers of CGContextQVR instances write its record
// there, the place the host also gives for that class.
static inline void* FixedInstanceData(REALobject object) {
  return (char*)object + kREALObjectHeaderSize;
}

// ---- Strings ---------------------------------------------------------------------------------

// A new CFString (the caller releases it) from a host string, or null.
CFStringRef StringToCFString(REALstring string);
// A new UTF-8 host string holding one reference for the caller, or nil; nil also for an empty
// CFString.
REALstring CFStringToString(CFStringRef string);
// A new host string holding one reference for the caller, or nil when there are no bytes.
REALstring BuildEncodedString(const char* bytes, long count, unsigned long encoding);

// ---- Folder items ----------------------------------------------------------------------------

// A new CFURL (the caller releases it) for a folder item, also one not yet existing; or null.
CFURLRef FolderItemToCFURL(REALfolderItem item);

// ---- Objects of the sibling plug-in ----------------------------------------------------------

// The Core Foundation object a tagged wrapper holds, or null; no reference taken.
CFTypeRef WrappedCFObject(REALobject object);
// The Quartz object a handle object wraps, or null; no reference taken.
void* ForeignHandle(REALobject object);
// A new handle object of the class (CGImageQVR, CGColorSpaceQVR, ...) wrapping `handle`, whose
// reference the object owns from then on and gives back when it goes; or nil, and the
// reference is then still the caller's.
REALobject NewHandleObject(const char* className, const void* handle);

// Readers of the value objects; nil gives zeros, or the identity transform.
CGRect ReadRectObject(REALobject rect);
CGPoint ReadPointObject(REALobject point);
CGAffineTransform ReadTransformObject(REALobject transform);

// New value objects holding one reference for the caller, or nil.
REALobject NewRectObject(CGFloat x, CGFloat y, CGFloat width, CGFloat height);
REALobject NewPointObject(CGFloat x, CGFloat y);
REALobject NewTransformObject(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty);

// ---- Context objects -------------------------------------------------------------------------

// A new CGContextQVR that owns the caller's reference on `context`, or nil. A null context makes
// no instance. When the host cannot make the instance, the context is released, so the
// reference handed in is given back in every case.
REALobject NewContextObject(CGContextRef context);
// The same for an instance of `className`, CGContextQVR or a class below it that has no data of
// its own (CGBitmapContextQVR).
REALobject NewContextObjectOfClass(const char* className, CGContextRef context);
// A new CGContextQVR holding a context begun on `port` (a QuickDraw CGrafPtr), ended on that
// port when the instance goes; or nil. A null context makes no instance. When the host cannot
// make the instance the context stays begun: ending it is the caller's.
REALobject NewPortContextObject(CGContextRef context, CGrafPtr port);

// ---- Objects of the plug-in's own classes ---------------------------------------------------

// A new instance of the class (CGPathQVR, CGMutablePathQVR, CGShadingQVR) whose Release and
// Handle record, the one of `recordClass`, owns `handle`: Release is true. Nil when the host
// cannot make the instance, and the reference is then still the caller's.
REALobject NewOwningObject(const char* className, const REALclassDefinition* recordClass,
                           void* handle);

// ---- Host objects read by property and method ------------------------------------------------

// The integer property "Handle" of a host object (a window), or 0 when it cannot be read.
long ReadHandleProperty(REALobject object);
// The integer properties "Width" and "Height" of a host object (a picture), or 0.
long ReadWidthProperty(REALobject object);
long ReadHeightProperty(REALobject object);

// Calls the DrawPicture method of a host graphics object; nothing when either is nil or the
// object has no such method.
void CallDrawPicture(REALgraphics graphics, REALpicture picture, long x, long y, long dw, long dh,
                     long sx, long sy, long sw, long sh);
