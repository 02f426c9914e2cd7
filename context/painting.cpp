// Painting the current path and rectangles, clipping, and the fill and stroke colours.
#include "context/context.h"

#include "host/bridge.h"

void ContextDrawPath(REALobject instance, long mode) {
  CGContextDrawPath(ContextOf(instance), (CGPathDrawingMode)mode);
}

void ContextFillPath(REALobject instance) {
  CGContextFillPath(ContextOf(instance));
}

void ContextEOFillPath(REALobject instance) {
  CGContextEOFillPath(ContextOf(instance));
}

void ContextStrokePath(REALobject instance) {
  CGContextStrokePath(ContextOf(instance));
}

void ContextFillRect(REALobject instance, REALobject rect) {
  CGContextFillRect(ContextOf(instance), ReadRectObject(rect));
}

void ContextStrokeRect(REALobject instance, REALobject rect) {
  CGContextStrokeRect(ContextOf(instance), ReadRectObject(rect));
}

void ContextStrokeRectWithWidth(REALobject instance, REALobject rect, double width) {
  CGContextStrokeRectWithWidth(ContextOf(instance), ReadRectObject(rect), (CGFloat)width);
}

void ContextClearRect(REALobject instance, REALobject rect) {
  CGContextClearRect(ContextOf(instance), ReadRectObject(rect));
}

void ContextFillEllipseInRect(REALobject instance, REALobject rect) {
  CGContextFillEllipseInRect(ContextOf(instance), ReadRectObject(rect));
}

void ContextStrokeEllipseInRect(REALobject instance, REALobject rect) {
  CGContextStrokeEllipseInRect(ContextOf(instance), ReadRectObject(rect));
}

void ContextClip(REALobject instance) {
  CGContextClip(ContextOf(instance));
}

void ContextEOClip(REALobject instance) {
  CGContextEOClip(ContextOf(instance));
}

void ContextClipToRect(REALobject instance, REALobject rect) {
  CGContextClipToRect(ContextOf(instance), ReadRectObject(rect));
}

void ContextSetFillColorSpace(REALobject instance, REALobject colorSpace) {
  CGContextSetFillColorSpace(ContextOf(instance), (CGColorSpaceRef)ForeignHandle(colorSpace));
}

void ContextSetStrokeColorSpace(REALobject instance, REALobject colorSpace) {
  CGContextSetStrokeColorSpace(ContextOf(instance), (CGColorSpaceRef)ForeignHandle(colorSpace));
}

void ContextSetGrayFillColor(REALobject instance, double gray, double alpha) {
  CGContextSetGrayFillColor(ContextOf(instance), (CGFloat)gray, (CGFloat)alpha);
}

void ContextSetGrayStrokeColor(REALobject instance, double gray, double alpha) {
  CGContextSetGrayStrokeColor(ContextOf(instance), (CGFloat)gray, (CGFloat)alpha);
}

void ContextSetRGBFillColor(REALobject instance, double red, double green, double blue,
                            double alpha) {
  CGContextSetRGBFillColor(ContextOf(instance), (CGFloat)red, (CGFloat)green, (CGFloat)blue,
                           (CGFloat)alpha);
}

void ContextSetRGBStrokeColor(REALobject instance, double red, double green, double blue,
                              double alpha) {
  CGContextSetRGBStrokeColor(ContextOf(instance), (CGFloat)red, (CGFloat)green, (CGFloat)blue,
                             (CGFloat)alpha);
}

void ContextSetCMYKFillColor(REALobject instance, double cyan, double magenta, double yellow,
                             double black, double alpha) {
  CGContextSetCMYKFillColor(ContextOf(instance), (CGFloat)cyan, (CGFloat)magenta, (CGFloat)yellow,
                            (CGFloat)black, (CGFloat)alpha);
}

void ContextSetCMYKStrokeColor(REALobject instance, double cyan, double magenta, double yellow,
                               double black, double alpha) {
  CGContextSetCMYKStrokeColor(ContextOf(instance), (CGFloat)cyan, (CGFloat)magenta, (CGFloat)yellow,
                              (CGFloat)black, (CGFloat)alpha);
}
