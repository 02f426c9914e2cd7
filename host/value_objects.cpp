// The value and handle objects of the sibling plug-in: read and made at the fixed place of
// their instance data.
#include <string.h>

#include "host/bridge.h"
#include "host/host.h"

// The 32-bit words of a sibling object's instance data.
static uint32_t* FixedInstanceWords(REALobject object) {
  return (uint32_t*)FixedInstanceData(object);
}

CFTypeRef WrappedCFObject(REALobject object) {
  if (!object) return NULL;
  const uint32_t* words = FixedInstanceWords(object);
  if (words[3] != kCFWrapperTag) return NULL;
  return (CFTypeRef)(uintptr_t)words[0];
}

void* ForeignHandle(REALobject object) {
  if (!object) return NULL;
  return (void*)(uintptr_t)FixedInstanceWords(object)[0];
}

REALobject NewHandleObject(const char* className, const void* handle) {
  REALobject object = HostNewInstance(className);
  if (!object) return NULL;
  FixedInstanceWords(object)[0] = (uint32_t)(uintptr_t)handle;
  return object;
}

// The doubles at the start of a value object, narrowed to the nearest floats.
static void ReadDoubles(REALobject object, CGFloat* values, int count) {
  double stored[6];
  memcpy(stored, FixedInstanceWords(object), (size_t)count * sizeof(double));
  for (int i = 0; i < count; ++i) values[i] = (CGFloat)stored[i];
}

// A new value object of the class holding the floats, widened exactly; or nil.
static REALobject NewValueObject(const char* className, const CGFloat* values, int count) {
  REALobject object = HostNewInstance(className);
  if (!object) return NULL;
  double stored[6];
  for (int i = 0; i < count; ++i) stored[i] = (double)values[i];
  memcpy(FixedInstanceWords(object), stored, (size_t)count * sizeof(double));
  return object;
}

CGRect ReadRectObject(REALobject rect) {
  CGFloat v[4] = {0, 0, 0, 0};
  if (rect) ReadDoubles(rect, v, 4);
  return CGRectMake(v[0], v[1], v[2], v[3]);
}

CGPoint ReadPointObject(REALobject point) {
  CGFloat v[2] = {0, 0};
  if (point) ReadDoubles(point, v, 2);
  return CGPointMake(v[0], v[1]);
}

CGAffineTransform ReadTransformObject(REALobject transform) {
  if (!transform) return CGAffineTransformIdentity;
  CGFloat v[6];
  ReadDoubles(transform, v, 6);
  return CGAffineTransformMake(v[0], v[1], v[2], v[3], v[4], v[5]);
}

REALobject NewRectObject(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  const CGFloat v[4] = {x, y, width, height};
  return NewValueObject("CGRectQVR", v, 4);
}

REALobject NewPointObject(CGFloat x, CGFloat y) {
  const CGFloat v[2] = {x, y};
  return NewValueObject("CGPointQVR", v, 2);
}

REALobject NewTransformObject(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
  const CGFloat v[6] = {a, b, c, d, tx, ty};
  return NewValueObject("CGAffineTransformQVR", v, 6);
}
