// The value and handle objects of the sibling plug-in: read and made at the fixed place of
// their instance data.
#include <string.h>

#include "host/bridge.h"
#include "host/host.h"

// The fields of a sibling object, as the plug-in reads and makes them: the wrapped object in the
// first word and, for an object wrapping a Core Foundation object, the wrapper tag in the
// fourth. The sibling plug-in owns the words between.
typedef struct SiblingRecord {
  void* handle;
  uint32_t unused[2];
  uint32_t tag;
} SiblingRecord;

REAL_STATIC_ASSERT(sizeof(SiblingRecord) == 16, "the handle and the tag are words 1 and 4");

static SiblingRecord* SiblingRecordOf(REALobject object) {
  return (SiblingRecord*)FixedInstanceData(object);
}

CFTypeRef WrappedCFObject(REALobject object) {
  if (!object) return NULL;
  const SiblingRecord* record = SiblingRecordOf(object);
  if (record->tag != kCFWrapperTag) return NULL;
  return (CFTypeRef)record->handle;
}

void* ForeignHandle(REALobject object) {
  if (!object) return NULL;
  return SiblingRecordOf(object)->handle;
}

REALobject NewHandleObject(const char* className, const void* handle) {
  REALobject object = HostNewInstance(className);
  if (!object) return NULL;
  SiblingRecordOf(object)->handle = (void*)handle;
  return object;
}

// The doubles at the start of a value object, narrowed to the nearest floats.
static void ReadDoubles(REALobject object, CGFloat* values, int count) {
  double stored[6];
  memcpy(stored, FixedInstanceData(object), (size_t)count * sizeof(double));
  for (int i = 0; i < count; ++i) values[i] = (CGFloat)stored[i];
}

// A new value object of the class holding the floats, widened exactly; or nil.
static REALobject NewValueObject(const char* className, const CGFloat* values, int count) {
  REALobject object = HostNewInstance(className);
  if (!object) return NULL;
  double stored[6];
  for (int i = 0; i < count; ++i) stored[i] = (double)values[i];
  memcpy(FixedInstanceData(object), stored, (size_t)count * sizeof(double));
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
