// The graphics state and the current transformation matrix.
#include "context/context.h"

#include "host/bridge.h"
#include "host/host.h"

void ContextSaveGState(REALobject instance) {
  CGContextSaveGState(ContextOf(instance));
}

void ContextRestoreGState(REALobject instance) {
  CGContextRestoreGState(ContextOf(instance));
}

void ContextSetLineWidth(REALobject instance, double width) {
  CGContextSetLineWidth(ContextOf(instance), (CGFloat)width);
}

void ContextSetLineCap(REALobject instance, long cap) {
  CGContextSetLineCap(ContextOf(instance), (CGLineCap)cap);
}

void ContextSetLineJoin(REALobject instance, long join) {
  CGContextSetLineJoin(ContextOf(instance), (CGLineJoin)join);
}

void ContextSetMiterLimit(REALobject instance, double limit) {
  CGContextSetMiterLimit(ContextOf(instance), (CGFloat)limit);
}

void ContextSetLineDash(REALobject instance, double phase, REALmemoryBlock lengths, long count) {
  const CGFloat* values = lengths ? (const CGFloat*)HostMemoryBlockGetPtr(lengths) : NULL;
  if (count < 0) count = 0;
  // Quartz reads `count` floats from the block: when the host knows the block's size, no more
  // than it holds.
  long size = lengths ? HostMemoryBlockGetSize(lengths) : -1;
  if (size >= 0 && count > size / (long)sizeof(CGFloat)) count = size / (long)sizeof(CGFloat);
  CGContextSetLineDash(ContextOf(instance), (CGFloat)phase, values, (size_t)count);
}

void ContextSetFlatness(REALobject instance, double flatness) {
  CGContextSetFlatness(ContextOf(instance), (CGFloat)flatness);
}

void ContextSetAlpha(REALobject instance, double alpha) {
  CGContextSetAlpha(ContextOf(instance), (CGFloat)alpha);
}

void ContextSetBlendMode(REALobject instance, long mode) {
  CGContextSetBlendMode(ContextOf(instance), (CGBlendMode)mode);
}

void ContextSetShouldAntialias(REALobject instance, int shouldAntialias) {
  CGContextSetShouldAntialias(ContextOf(instance), HostBoolean(shouldAntialias));
}

void ContextSetAllowsAntialiasing(REALobject instance, int allowsAntialiasing) {
  CGContextSetAllowsAntialiasing(ContextOf(instance), HostBoolean(allowsAntialiasing));
}

void ContextSetShouldSmoothFonts(REALobject instance, int shouldSmoothFonts) {
  CGContextSetShouldSmoothFonts(ContextOf(instance), HostBoolean(shouldSmoothFonts));
}

void ContextSetRenderingIntent(REALobject instance, long intent) {
  CGContextSetRenderingIntent(ContextOf(instance), (CGColorRenderingIntent)intent);
}

void ContextSetShadow(REALobject instance, double x, double y, double blur) {
  CGContextSetShadow(ContextOf(instance), CGSizeMake((CGFloat)x, (CGFloat)y), (CGFloat)blur);
}

void ContextSetShadowWithColor(REALobject instance, double x, double y, double blur,
                               REALobject color) {
  CGContextSetShadowWithColor(ContextOf(instance), CGSizeMake((CGFloat)x, (CGFloat)y),
                              (CGFloat)blur, (CGColorRef)ForeignHandle(color));
}

void ContextScaleCTM(REALobject instance, double sx, double sy) {
  CGContextScaleCTM(ContextOf(instance), (CGFloat)sx, (CGFloat)sy);
}

void ContextTranslateCTM(REALobject instance, double tx, double ty) {
  CGContextTranslateCTM(ContextOf(instance), (CGFloat)tx, (CGFloat)ty);
}

void ContextRotateCTM(REALobject instance, double angle) {
  CGContextRotateCTM(ContextOf(instance), (CGFloat)angle);
}

void ContextConcatCTM(REALobject instance, REALobject transform) {
  CGContextConcatCTM(ContextOf(instance), ReadTransformObject(transform));
}

REALobject ContextGetCTM(REALobject instance) {
  CGAffineTransform t = CGContextGetCTM(ContextOf(instance));
  return NewTransformObject(t.a, t.b, t.c, t.d, t.tx, t.ty);
}
