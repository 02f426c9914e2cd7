// CGPathQVR: a Quartz path held in the instance's Handle, its queries and its copies.
#include "host/bridge.h"
#include "host/host.h"
#include "path/path.h"

static CGPathRef PathOf(REALobject instance) {
  return (CGPathRef)PathRecordOf(instance)->handle;
}

void PathDestructor(REALobject instance) {
  ReleaseHandleRecord* record = PathRecordOf(instance);
  if (HostBoolean(record->release) && record->handle) CGPathRelease((CGPathRef)record->handle);
  record->handle = NULL;
}

bool PathIsEmpty(REALobject instance) {
  CGPathRef path = PathOf(instance);
  return path ? CGPathIsEmpty(path) : false;
}

// A new instance of `className` that owns `copy`, or nil; the copy is released when the host
// cannot make the instance, since nothing else would ever release it.
static REALobject NewOwningPathObject(const char* className, CGPathRef copy) {
  if (!copy) return NULL;
  REALobject object = NewOwningObject(className, &gCGPathQVRClass, (void*)copy);
  if (!object) CGPathRelease(copy);
  return object;
}

REALobject PathCopy(REALobject instance) {
  CGPathRef path = PathOf(instance);
  if (!path) return NULL;
  return NewOwningPathObject("CGPathQVR", CGPathCreateCopy(path));
}

REALobject PathMutableCopy(REALobject instance) {
  CGPathRef path = PathOf(instance);
  if (!path) return NULL;
  return NewOwningPathObject("CGMutablePathQVR", CGPathCreateMutableCopy(path));
}

REALobject PathBoundingBox(REALobject instance) {
  CGPathRef path = PathOf(instance);
  if (!path) return NULL;
  CGRect box = CGPathGetBoundingBox(path);
  return NewRectObject(box.origin.x, box.origin.y, box.size.width, box.size.height);
}

REALobject PathCurrentPoint(REALobject instance) {
  CGPathRef path = PathOf(instance);
  if (!path) return NULL;
  CGPoint point = CGPathGetCurrentPoint(path);
  return NewPointObject(point.x, point.y);
}

// `rect` is the address of host code's byref variable, which owns one reference on what it
// holds: the old object is given back first, whatever follows.
bool PathIsRect(REALobject instance, REALobject* rect) {
  if (rect && *rect) {
    HostUnlockObject(*rect);
    *rect = NULL;
  }
  CGPathRef path = PathOf(instance);
  if (!path) return false;
  CGRect found = CGRectZero;
  bool isRect = CGPathIsRect(path, &found);
  // The variable gets a rectangle whatever Quartz answered.
  REALobject answer =
      NewRectObject(found.origin.x, found.origin.y, found.size.width, found.size.height);
  if (rect)
    *rect = answer;
  else if (answer)
    HostUnlockObject(answer);
  return isRect;
}

bool PathEqualToPath(REALobject instance, REALobject path) {
  CGPathRef mine = PathOf(instance);
  CGPathRef other = path ? PathOf(path) : NULL;
  if (!mine || !other) return false;
  return CGPathEqualToPath(mine, other);
}
