// The drawing-context classes CGContextQVR and CGBitmapContextQVR: one function per registered
// member, each taking the host instance first. Doubles from the host are narrowed to CGFloat,
// integers pass unchanged, and a host boolean counts by the lowest byte of its 32-bit slot.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <REALplugin.h>
#include <stdint.h>

#include "host/records.h"

// ---- CGContextQVR: the class itself ----------------------------------------------------------

void ContextDestructor(REALobject instance);
long ContextGetInterpolationQuality(REALobject instance, long parameter);
// The new value comes last, after the same `parameter` slot that the getter has.
void ContextSetInterpolationQuality(REALobject instance, long parameter, long quality);

// The current Cocoa graphics context's Quartz context, or nil (GetCurrentCGContextQVR).
REALobject GetCurrentCGContext(void);

// ---- Graphics state and transformation matrix ------------------------------------------------

void ContextSaveGState(REALobject instance);
// Quartz keeps saved states on a stack, so each restore must match an earlier save. The current
// path is not part of the saved state.
void ContextRestoreGState(REALobject instance);
void ContextSetLineWidth(REALobject instance, double width);
void ContextSetLineCap(REALobject instance, long cap);
void ContextSetLineJoin(REALobject instance, long join);
// The limit bounds the ratio of miter length to line width and matters only for miter joins;
// beyond it Quartz draws a bevel.
void ContextSetMiterLimit(REALobject instance, double limit);
// Lengths alternate between painted and unpainted, and `phase` says how far into the pattern the
// line starts. With lengths 4 and 2 and a phase of 1, a line begins with 3 painted units, then a
// gap of 2. In Quartz a count of 0 gives a solid line again.
void ContextSetLineDash(REALobject instance, double phase, REALmemoryBlock lengths, long count);
void ContextSetFlatness(REALobject instance, double flatness);
// This alpha multiplies the alpha of each colour: 0.5 here and 0.5 in the fill colour paint at
// 0.25.
void ContextSetAlpha(REALobject instance, double alpha);
void ContextSetBlendMode(REALobject instance, long mode);
// Since only the lowest byte of a boolean counts, 0x100 is false and 0x101 is true.
void ContextSetShouldAntialias(REALobject instance, int shouldAntialias);
// Quartz antialiases only when this and the ShouldAntialias setting are both on.
void ContextSetAllowsAntialiasing(REALobject instance, int allowsAntialiasing);
void ContextSetShouldSmoothFonts(REALobject instance, int shouldSmoothFonts);
void ContextSetRenderingIntent(REALobject instance, long intent);
// Quartz takes the offset in base space, so scaling or rotating the matrix does not move the
// shadow.
void ContextSetShadow(REALobject instance, double x, double y, double blur);
void ContextSetShadowWithColor(REALobject instance, double x, double y, double blur,
                               REALobject color);

// Each change applies to coordinates before the matrix already in place, so order matters. After
// translating by 10 and then scaling by 2, x = 1 lands at 12; scaling first and then translating
// gives 22.
void ContextScaleCTM(REALobject instance, double sx, double sy);
void ContextTranslateCTM(REALobject instance, double tx, double ty);
// The angle is in radians.
void ContextRotateCTM(REALobject instance, double angle);
void ContextConcatCTM(REALobject instance, REALobject transform);
REALobject ContextGetCTM(REALobject instance);

// ---- The current path ------------------------------------------------------------------------

void ContextBeginPath(REALobject instance);
void ContextMoveToPoint(REALobject instance, double x, double y);
// A line, curve or quadratic curve starts at the current point, so a move or another segment must
// come first.
void ContextAddLineToPoint(REALobject instance, double x, double y);
void ContextAddCurveToPoint(REALobject instance, double cp1x, double cp1y, double cp2x, double cp2y,
                            double x, double y);
void ContextAddQuadCurveToPoint(REALobject instance, double cpx, double cpy, double x, double y);
// Angles are in radians. If there is a current point, Quartz joins it to the start of the arc with
// a line. From 0 to π/2, `clockwise` false gives a quarter circle and true gives the other three
// quarters, in a space whose y axis points up.
void ContextAddArc(REALobject instance, double x, double y, double radius, double startAngle,
                   double endAngle, int clockwise);
// The arc touches the line from the current point to (x1, y1) and the line from there to (x2, y2).
// From (0, 0) with corners (10, 0) and (10, 10) and radius 2, a line runs to (8, 0) and the arc
// ends at (10, 2).
void ContextAddArcToPoint(REALobject instance, double x1, double y1, double x2, double y2,
                          double radius);
void ContextAddRect(REALobject instance, REALobject rect);
void ContextAddEllipseInRect(REALobject instance, REALobject rect);
void ContextAddRects(REALobject instance, REALarray rects);
// In Quartz the first point starts a new subpath; lines then join the rest in order, and the shape
// is not closed.
void ContextAddLines(REALobject instance, REALarray points);
void ContextAddPath(REALobject instance, REALobject path);
// Closing joins the last and first segments with the line join. Merely drawing a line back to the
// start leaves two capped ends there.
void ContextClosePath(REALobject instance);
// The outline depends on the line width, cap, join and dash at the time of the call, so those must
// be set first.
void ContextReplacePathWithStrokedPath(REALobject instance);

bool ContextIsPathEmpty(REALobject instance);
REALobject ContextGetPathCurrentPoint(REALobject instance);
// Quartz counts the control points of curves too, so the box can be larger than the visible shape.
REALobject ContextGetPathBoundingBox(REALobject instance);
bool ContextPathContainsPoint(REALobject instance, REALobject point, long mode);

// ---- Painting, clipping and colour -----------------------------------------------------------

void ContextDrawPath(REALobject instance, long mode);
// Painting uses the path up: a stroke after this finds no path. To fill and stroke one path, use
// ContextDrawPath with a mode that does both.
void ContextFillPath(REALobject instance);
// The even-odd rule leaves a hole where one rectangle lies inside another, even if both run in the
// same direction; the nonzero rule of ContextFillPath would fill it.
void ContextEOFillPath(REALobject instance);
void ContextStrokePath(REALobject instance);
void ContextFillRect(REALobject instance, REALobject rect);
// The stroke is centred on the edge, so a line width of 2 reaches 1 unit outside the rectangle.
void ContextStrokeRect(REALobject instance, REALobject rect);
void ContextStrokeRectWithWidth(REALobject instance, REALobject rect, double width);
void ContextClearRect(REALobject instance, REALobject rect);
void ContextFillEllipseInRect(REALobject instance, REALobject rect);
void ContextStrokeEllipseInRect(REALobject instance, REALobject rect);

// Clipping intersects with the clip in force, so it can only shrink it. To widen it again, save
// the state beforehand and restore it.
void ContextClip(REALobject instance);
void ContextEOClip(REALobject instance);
void ContextClipToRect(REALobject instance, REALobject rect);

// Quartz resets the fill colour to the new space's initial value, so the colour has to be set
// afterwards.
void ContextSetFillColorSpace(REALobject instance, REALobject colorSpace);
void ContextSetStrokeColorSpace(REALobject instance, REALobject colorSpace);
// Quartz also switches the fill colour space to gray here, as the RGB and CMYK setters do to
// theirs; components run from 0 to 1.
void ContextSetGrayFillColor(REALobject instance, double gray, double alpha);
void ContextSetGrayStrokeColor(REALobject instance, double gray, double alpha);
void ContextSetRGBFillColor(REALobject instance, double red, double green, double blue,
                            double alpha);
void ContextSetRGBStrokeColor(REALobject instance, double red, double green, double blue,
                              double alpha);
void ContextSetCMYKFillColor(REALobject instance, double cyan, double magenta, double yellow,
                             double black, double alpha);
void ContextSetCMYKStrokeColor(REALobject instance, double cyan, double magenta, double yellow,
                               double black, double alpha);

// ---- Text ------------------------------------------------------------------------------------

void ContextSelectFont(REALobject instance, REALstring name, double size, long encoding);
void ContextSetFontSize(REALobject instance, double size);
void ContextSetCharacterSpacing(REALobject instance, double spacing);
void ContextSetTextDrawingMode(REALobject instance, long mode);
REALobject ContextGetTextMatrix(REALobject instance);
// The text matrix is outside the graphics state: saving and restoring the state does not bring it
// back.
void ContextSetTextMatrix(REALobject instance, REALobject transform);
REALobject ContextGetTextPosition(REALobject instance);
// The position is the translation part of the text matrix, so setting either one changes what the
// other reports.
void ContextSetTextPosition(REALobject instance, REALobject point);
// Showing text moves the text position to the end of the run, so a second call continues where the
// first stopped.
void ContextShowText(REALobject instance, REALstring text);
void ContextShowTextAtPoint(REALobject instance, REALstring text, double x, double y);

// ---- Images, pages and output ----------------------------------------------------------------

void ContextDrawPicture(REALobject instance, REALobject image, REALobject rect);
// Each page begun must be ended before the next begins.
void ContextBeginPage(REALobject instance, REALobject mediaBox);
void ContextEndPage(REALobject instance);
// Flushing pushes pending drawing to the destination at once, while synchronizing only marks it
// for the next update.
void ContextFlush(REALobject instance);
void ContextSynchronize(REALobject instance);

// ---- QuickDraw-style shapes ------------------------------------------------------------------

void ContextAddArcToPath(REALobject instance, double x, double y, double w, double h,
                         long startAngle, long arcAngle);
// The angles are whole numbers here, unlike the fractional radians of ContextAddArc.
void ContextFrameArc(REALobject instance, double x, double y, double w, double h, long startAngle,
                     long arcAngle);
void ContextPaintArc(REALobject instance, double x, double y, double w, double h, long startAngle,
                     long arcAngle);
void ContextAddOvalToPath(REALobject instance, double x, double y, double w, double h);
void ContextFrameOval(REALobject instance, double x, double y, double w, double h);
void ContextPaintOval(REALobject instance, double x, double y, double w, double h);
void ContextFrameRect(REALobject instance, double x, double y, double w, double h);
void ContextPaintRect(REALobject instance, double x, double y, double w, double h);
void ContextAddRoundedRectToPath(REALobject instance, double x, double y, double w, double h,
                                 double arcWidth, double arcHeight);
void ContextFillRoundedRect(REALobject instance, double x, double y, double w, double h,
                            double arcWidth, double arcHeight);
void ContextStrokeRoundedRect(REALobject instance, double x, double y, double w, double h,
                              double arcWidth, double arcHeight);

// ---- CGBitmapContextQVR ----------------------------------------------------------------------

// The global method CGBitmapContextCreateQVR.
REALobject BitmapContextCreate(REALmemoryBlock data, long width, long height, long bitsPerComponent,
                               long bytesPerRow, REALobject colorSpace, long alphaInfo);

// The bitmap getters ignore `parameter` and ask Quartz each time, so they report what the context
// really uses.
long BitmapContextGetWidth(REALobject instance, long parameter);
long BitmapContextGetHeight(REALobject instance, long parameter);
long BitmapContextGetBitsPerComponent(REALobject instance, long parameter);
long BitmapContextGetBitsPerPixel(REALobject instance, long parameter);
// For a context created with a bytesPerRow of 0, this is the row size Quartz chose, not 0.
long BitmapContextGetBytesPerRow(REALobject instance, long parameter);
// The block returned aliases the context's pixels, so writing to it changes the bitmap, and it
// must not be used once that memory is gone. Without a data pointer the result is NULL.
REALmemoryBlock BitmapContextGetData(REALobject instance, long parameter);
REALobject BitmapContextGetColorSpace(REALobject instance, long parameter);
// The byte order is not included: for a context made with 0x2002 this returns 2.
long BitmapContextGetAlphaInfo(REALobject instance, long parameter);
// The image shares the context's memory instead of copying it, so the pixels must stay alive as
// long as the image, and drawing in between can show up in it. NULL comes back if the provider,
// the image or the host object cannot be made.
REALobject BitmapContextCGImage(REALobject instance, int shouldInterpolate, long intent);

// ---- CGPictureContextQVR ---------------------------------------------------------------------

void PictureContextConstructor(REALobject instance, long width, long height);
void PictureContextDestructor(REALobject instance);
long PictureContextGetGWorldHandle(REALobject instance, long parameter);
void PictureContextSetGWorldHandle(REALobject instance, long parameter, long value);
REALpicture PictureContextCopyPicture(REALobject instance);
REALpicture PictureContextCopyPictureMask(REALobject instance);
bool PictureContextSetMask(REALobject instance, REALpicture mask);

// ---- The window method -----------------------------------------------------------------------

// "CGContextQVR as CGContextQVR" of the host class window.
REALobject WindowContext(REALwindow window);
