// Text. Strings reach Quartz as the bytes the host stores, unconverted: Quartz maps them to
// glyphs through the encoding chosen with SelectFont.
#include "context/context.h"

#include "host/bridge.h"

// The stored bytes of a host string, zero-terminated; "" for nil or a record without a buffer.
static const char* StoredBytes(REALstring string) {
  return string && string->buffer ? REALStringBytes(string) : "";
}

static size_t StoredLength(REALstring string) {
  return string && string->buffer ? (size_t)string->length : 0;
}

void ContextSelectFont(REALobject instance, REALstring name, double size, long encoding) {
  CGContextSelectFont(ContextOf(instance), StoredBytes(name), (CGFloat)size,
                      (CGTextEncoding)encoding);
}

void ContextSetFontSize(REALobject instance, double size) {
  CGContextSetFontSize(ContextOf(instance), (CGFloat)size);
}

void ContextSetCharacterSpacing(REALobject instance, double spacing) {
  CGContextSetCharacterSpacing(ContextOf(instance), (CGFloat)spacing);
}

void ContextSetTextDrawingMode(REALobject instance, long mode) {
  CGContextSetTextDrawingMode(ContextOf(instance), (CGTextDrawingMode)mode);
}

REALobject ContextGetTextMatrix(REALobject instance) {
  CGAffineTransform t = CGContextGetTextMatrix(ContextOf(instance));
  return NewTransformObject(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

void ContextSetTextMatrix(REALobject instance, REALobject transform) {
  CGContextSetTextMatrix(ContextOf(instance), ReadTransformObject(transform));
}

REALobject ContextGetTextPosition(REALobject instance) {
  CGPoint position = CGContextGetTextPosition(ContextOf(instance));
  return NewPointObject(position.x, position.y);
}

void ContextSetTextPosition(REALobject instance, REALobject point) {
  CGPoint position = ReadPointObject(point);
  CGContextSetTextPosition(ContextOf(instance), position.x, position.y);
}

void ContextShowText(REALobject instance, REALstring text) {
  CGContextShowText(ContextOf(instance), StoredBytes(text), StoredLength(text));
}

void ContextShowTextAtPoint(REALobject instance, REALstring text, double x, double y) {
  // Nothing at all for nil: the text position stays where it was.
  if (!text) return;
  CGContextShowTextAtPoint(ContextOf(instance), (CGFloat)x, (CGFloat)y, StoredBytes(text),
                           StoredLength(text));
}
