// Drawing contexts. User space has its origin at the bottom left and its y axis pointing up;
// the current transformation matrix (CTM) maps it to device space. The current path is kept in
// device space, so each point is placed by the CTM in force when it is added, and a fill, a
// stroke or a clip consumes it. The path, the text matrix and the text position are not part
// of the graphics state that CGContextSaveGState saves.
#pragma once

#include <CoreGraphics/CGBase.h>
#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGColor.h>
#include <CoreGraphics/CGColorSpace.h>
#include <CoreGraphics/CGFont.h>
#include <CoreGraphics/CGGeometry.h>
#include <CoreGraphics/CGImage.h>
#include <CoreGraphics/CGPath.h>

CG_EXTERN_C_BEGIN

typedef struct CGContext* CGContextRef;

typedef CG_ENUM(int32_t) {
  kCGInterpolationDefault = 0,
  kCGInterpolationNone = 1,
  kCGInterpolationLow = 2,
  kCGInterpolationHigh = 3
} CGInterpolationQuality;

typedef CG_ENUM(int32_t) {
  kCGBlendModeNormal = 0,
  kCGBlendModeMultiply = 1,
  kCGBlendModeScreen = 2,
  kCGBlendModeOverlay = 3,
  kCGBlendModeDarken = 4,
  kCGBlendModeLighten = 5,
  kCGBlendModeColorDodge = 6,
  kCGBlendModeColorBurn = 7,
  kCGBlendModeSoftLight = 8,
  kCGBlendModeHardLight = 9,
  kCGBlendModeDifference = 10,
  kCGBlendModeExclusion = 11,
  kCGBlendModeHue = 12,
  kCGBlendModeSaturation = 13,
  kCGBlendModeColor = 14,
  kCGBlendModeLuminosity = 15
} CGBlendMode;

typedef CG_ENUM(int32_t) {
  kCGTextFill = 0,
  kCGTextStroke = 1,
  kCGTextFillStroke = 2,
  kCGTextInvisible = 3,
  kCGTextFillClip = 4,
  kCGTextStrokeClip = 5,
  kCGTextFillStrokeClip = 6,
  kCGTextClip = 7
} CGTextDrawingMode;

CG_EXTERN CFTypeID CGContextGetTypeID(void);
CG_EXTERN CGContextRef CGContextRetain(CGContextRef c);
CG_EXTERN void CGContextRelease(CGContextRef c);
CG_EXTERN void CGContextFlush(CGContextRef c);
CG_EXTERN void CGContextSynchronize(CGContextRef c);

// Pages, for contexts that have them (PDF); other contexts ignore these calls.
CG_EXTERN void CGContextBeginPage(CGContextRef c, const CGRect* mediaBox);
CG_EXTERN void CGContextEndPage(CGContextRef c);

// Graphics state.
CG_EXTERN void CGContextSaveGState(CGContextRef c);
CG_EXTERN void CGContextRestoreGState(CGContextRef c);
CG_EXTERN void CGContextSetLineWidth(CGContextRef c, CGFloat width);
CG_EXTERN void CGContextSetLineCap(CGContextRef c, CGLineCap cap);
CG_EXTERN void CGContextSetLineJoin(CGContextRef c, CGLineJoin join);
CG_EXTERN void CGContextSetMiterLimit(CGContextRef c, CGFloat limit);
// count lengths, alternately painted and not; phase is how far into the pattern a line starts.
// No lengths (count 0 or NULL) gives solid lines.
CG_EXTERN void CGContextSetLineDash(CGContextRef c, CGFloat phase, const CGFloat lengths[],
                                    size_t count);
CG_EXTERN void CGContextSetFlatness(CGContextRef c, CGFloat flatness);
CG_EXTERN void CGContextSetAlpha(CGContextRef c, CGFloat alpha);
CG_EXTERN void CGContextSetBlendMode(CGContextRef c, CGBlendMode mode);
CG_EXTERN void CGContextSetShouldAntialias(CGContextRef c, bool shouldAntialias);
// Not part of the graphics state: it holds for the context until set again.
CG_EXTERN void CGContextSetAllowsAntialiasing(CGContextRef c, bool allowsAntialiasing);
CG_EXTERN void CGContextSetShouldSmoothFonts(CGContextRef c, bool shouldSmoothFonts);
CG_EXTERN void CGContextSetRenderingIntent(CGContextRef c, CGColorRenderingIntent intent);
CG_EXTERN void CGContextSetInterpolationQuality(CGContextRef c, CGInterpolationQuality quality);
CG_EXTERN CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef c);
// The offset is in the context's base space (the CTM does not apply). CGContextSetShadow uses
// black at one third alpha; a NULL colour turns the shadow off.
CG_EXTERN void CGContextSetShadow(CGContextRef c, CGSize offset, CGFloat blur);
CG_EXTERN void CGContextSetShadowWithColor(CGContextRef c, CGSize offset, CGFloat blur,
                                           CGColorRef color);

// The current transformation matrix.
CG_EXTERN void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
CG_EXTERN void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
CG_EXTERN void CGContextRotateCTM(CGContextRef c, CGFloat angle);
CG_EXTERN void CGContextConcatCTM(CGContextRef c, CGAffineTransform transform);
CG_EXTERN CGAffineTransform CGContextGetCTM(CGContextRef c);
CG_EXTERN CGAffineTransform CGContextGetUserSpaceToDeviceSpaceTransform(CGContextRef c);
CG_EXTERN CGPoint CGContextConvertPointToDeviceSpace(CGContextRef c, CGPoint point);
CG_EXTERN CGPoint CGContextConvertPointToUserSpace(CGContextRef c, CGPoint point);
CG_EXTERN CGSize CGContextConvertSizeToDeviceSpace(CGContextRef c, CGSize size);
CG_EXTERN CGSize CGContextConvertSizeToUserSpace(CGContextRef c, CGSize size);
CG_EXTERN CGRect CGContextConvertRectToDeviceSpace(CGContextRef c, CGRect rect);
CG_EXTERN CGRect CGContextConvertRectToUserSpace(CGContextRef c, CGRect rect);

// Building the current path, in user space.
CG_EXTERN void CGContextBeginPath(CGContextRef c);
CG_EXTERN void CGContextMoveToPoint(CGContextRef c, CGFloat x, CGFloat y);
CG_EXTERN void CGContextAddLineToPoint(CGContextRef c, CGFloat x, CGFloat y);
CG_EXTERN void CGContextAddCurveToPoint(CGContextRef c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                                        CGFloat cp2y, CGFloat x, CGFloat y);
CG_EXTERN void CGContextAddQuadCurveToPoint(CGContextRef c, CGFloat cpx, CGFloat cpy, CGFloat x,
                                            CGFloat y);
CG_EXTERN void CGContextClosePath(CGContextRef c);
CG_EXTERN void CGContextAddRect(CGContextRef c, CGRect rect);
CG_EXTERN void CGContextAddRects(CGContextRef c, const CGRect rects[], size_t count);
CG_EXTERN void CGContextAddLines(CGContextRef c, const CGPoint points[], size_t count);
CG_EXTERN void CGContextAddEllipseInRect(CGContextRef c, CGRect rect);
CG_EXTERN void CGContextAddArc(CGContextRef c, CGFloat x, CGFloat y, CGFloat radius,
                               CGFloat startAngle, CGFloat endAngle, int clockwise);
CG_EXTERN void CGContextAddArcToPoint(CGContextRef c, CGFloat x1, CGFloat y1, CGFloat x2,
                                      CGFloat y2, CGFloat radius);
CG_EXTERN void CGContextAddPath(CGContextRef c, CGPathRef path);
// The current path becomes the outline that stroking it with the current line settings paints.
CG_EXTERN void CGContextReplacePathWithStrokedPath(CGContextRef c);

// Questions about the current path, answered in user space.
CG_EXTERN bool CGContextIsPathEmpty(CGContextRef c);
CG_EXTERN CGPoint CGContextGetPathCurrentPoint(CGContextRef c);
CG_EXTERN CGRect CGContextGetPathBoundingBox(CGContextRef c);
CG_EXTERN bool CGContextPathContainsPoint(CGContextRef c, CGPoint point, CGPathDrawingMode mode);

// Painting.
CG_EXTERN void CGContextDrawPath(CGContextRef c, CGPathDrawingMode mode);
CG_EXTERN void CGContextFillPath(CGContextRef c);
CG_EXTERN void CGContextEOFillPath(CGContextRef c);
CG_EXTERN void CGContextStrokePath(CGContextRef c);
CG_EXTERN void CGContextFillRect(CGContextRef c, CGRect rect);
CG_EXTERN void CGContextFillRects(CGContextRef c, const CGRect rects[], size_t count);
CG_EXTERN void CGContextStrokeRect(CGContextRef c, CGRect rect);
CG_EXTERN void CGContextStrokeRectWithWidth(CGContextRef c, CGRect rect, CGFloat width);
// Paints the rectangle transparent, whatever the colour, alpha and blend mode.
CG_EXTERN void CGContextClearRect(CGContextRef c, CGRect rect);
CG_EXTERN void CGContextFillEllipseInRect(CGContextRef c, CGRect rect);
CG_EXTERN void CGContextStrokeEllipseInRect(CGContextRef c, CGRect rect);
// count points, taken in pairs: each pair is one line segment.
CG_EXTERN void CGContextStrokeLineSegments(CGContextRef c, const CGPoint points[], size_t count);

// Clipping: each call intersects the clip with a new area.
CG_EXTERN void CGContextClip(CGContextRef c);
CG_EXTERN void CGContextEOClip(CGContextRef c);
CG_EXTERN void CGContextClipToRect(CGContextRef c, CGRect rect);
CG_EXTERN void CGContextClipToRects(CGContextRef c, const CGRect rects[], size_t count);
CG_EXTERN CGRect CGContextGetClipBoundingBox(CGContextRef c);

// Colour.
CG_EXTERN void CGContextSetFillColorSpace(CGContextRef c, CGColorSpaceRef space);
CG_EXTERN void CGContextSetStrokeColorSpace(CGContextRef c, CGColorSpaceRef space);
// The components of the current colour space, then alpha.
CG_EXTERN void CGContextSetFillColor(CGContextRef c, const CGFloat components[]);
CG_EXTERN void CGContextSetStrokeColor(CGContextRef c, const CGFloat components[]);
CG_EXTERN void CGContextSetGrayFillColor(CGContextRef c, CGFloat gray, CGFloat alpha);
CG_EXTERN void CGContextSetGrayStrokeColor(CGContextRef c, CGFloat gray, CGFloat alpha);
CG_EXTERN void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                                        CGFloat alpha);
CG_EXTERN void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue,
                                          CGFloat alpha);
CG_EXTERN void CGContextSetCMYKFillColor(CGContextRef c, CGFloat cyan, CGFloat magenta,
                                         CGFloat yellow, CGFloat black, CGFloat alpha);
CG_EXTERN void CGContextSetCMYKStrokeColor(CGContextRef c, CGFloat cyan, CGFloat magenta,
                                           CGFloat yellow, CGFloat black, CGFloat alpha);
CG_EXTERN void CGContextSetFillColorWithColor(CGContextRef c, CGColorRef color);
CG_EXTERN void CGContextSetStrokeColorWithColor(CGContextRef c, CGColorRef color);

// Images.
CG_EXTERN void CGContextDrawImage(CGContextRef c, CGRect rect, CGImageRef image);

// Text. The text matrix maps text space to user space; its translation is the text position,
// which each shown glyph advances.
CG_EXTERN void CGContextSelectFont(CGContextRef c, const char* name, CGFloat size,
                                   CGTextEncoding textEncoding);
CG_EXTERN void CGContextSetFontSize(CGContextRef c, CGFloat size);
CG_EXTERN void CGContextSetCharacterSpacing(CGContextRef c, CGFloat spacing);
CG_EXTERN void CGContextSetTextDrawingMode(CGContextRef c, CGTextDrawingMode mode);
CG_EXTERN void CGContextSetTextMatrix(CGContextRef c, CGAffineTransform t);
CG_EXTERN CGAffineTransform CGContextGetTextMatrix(CGContextRef c);
CG_EXTERN void CGContextSetTextPosition(CGContextRef c, CGFloat x, CGFloat y);
CG_EXTERN CGPoint CGContextGetTextPosition(CGContextRef c);
CG_EXTERN void CGContextShowText(CGContextRef c, const char* string, size_t length);
CG_EXTERN void CGContextShowTextAtPoint(CGContextRef c, CGFloat x, CGFloat y, const char* string,
                                        size_t length);
CG_EXTERN void CGContextShowGlyphs(CGContextRef c, const CGGlyph glyphs[], size_t count);
CG_EXTERN void CGContextShowGlyphsAtPoint(CGContextRef c, CGFloat x, CGFloat y,
                                          const CGGlyph glyphs[], size_t count);

CG_EXTERN_C_END
