// Host objects read through their properties and methods.
#include "host/bridge.h"
#include "host/host.h"

// Reads integer properties of host objects by name and calls the host's DrawPicture method on a
// graphics object through an address found by its declaration; a failed property read gives 0.
static long ReadIntegerProperty(REALobject object, const char* name) {
  long value = 0;
  return HostGetPropValueInt(object, name, &value) ? value : 0;
}

long ReadHandleProperty(REALobject object) {
  // The object goes to the host as it is, nil included.
  return ReadIntegerProperty(object, "Handle");
}

long ReadWidthProperty(REALobject object) {
  return object ? ReadIntegerProperty(object, "Width") : 0;
}

// A nil object gives 0 without asking the host, unlike ReadHandleProperty.
long ReadHeightProperty(REALobject object) {
  return object ? ReadIntegerProperty(object, "Height") : 0;
}

// Must match the declaration string below in order and types, with the graphics instance first;
// the cast hides a mismatch from the compiler.
typedef void (*DrawPictureMethod)(REALgraphics graphics, REALpicture picture, long x, long y,
                                  long dw, long dh, long sx, long sy, long sw, long sh);

void CallDrawPicture(REALgraphics graphics, REALpicture picture, long x, long y, long dw, long dh,
                     long sx, long sy, long sw, long sh) {
  if (!graphics || !picture) return;
  // Looked up anew on each call.
  DrawPictureMethod drawPicture = (DrawPictureMethod)HostLoadObjectMethod(
      (REALobject)graphics,
      "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
      "sx as Integer, sy as Integer, sw as Integer, sh as Integer )");
  if (!drawPicture) return;
  drawPicture(graphics, picture, x, y, dw, dh, sx, sy, sw, sh);
}
