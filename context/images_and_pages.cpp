// Images, pages and output.
#include "context/context.h"

#include "host/bridge.h"

void ContextDrawPicture(REALobject instance, REALobject image, REALobject rect) {
  CGRect bounds = ReadRectObject(rect);
  if (!image) return;
  CGContextDrawImage(ContextOf(instance), bounds, (CGImageRef)ForeignHandle(image));
}

void ContextBeginPage(REALobject instance, REALobject mediaBox) {
  // Always a rectangle, all zero for nil: never a null media box.
  CGRect box = ReadRectObject(mediaBox);
  CGContextBeginPage(ContextOf(instance), &box);
}

void ContextEndPage(REALobject instance) {
  CGContextEndPage(ContextOf(instance));
}

void ContextFlush(REALobject instance) {
  CGContextFlush(ContextOf(instance));
}

void ContextSynchronize(REALobject instance) {
  CGContextSynchronize(ContextOf(instance));
}
