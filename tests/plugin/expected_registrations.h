// What libqvr.so registers, in full and in order: every class with its members, the two class
// extensions and the global methods. What is registered is exactly this, in this order, but for
// the records named in kNotYetRegistered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qvr/runtime/class.h"

namespace expected {

using qvr::runtime::AccessorKind;

// One callable member, filled by position in the tables below. The declaration carries the name,
// the parameters and the result together, so no separate field repeats them: {"SetAlpha(alpha as
// double)", 4, false} is a method with one parameter and no result.
struct Method {
  // The whole text tells records apart, not the name before the parenthesis, because overloads
  // share a name: AttachToWindow is listed with two, three and four parameters. A record without
  // parentheses takes no arguments, as EndPage does, and one that does not end in a result type
  // gives nothing back.
  const char* declaration;
  // The tables use two values. The records with 0 take or give a window or a picture, such as
  // AttachToWindow and CopyPicture, or extend window; the others have 4, those that extend
  // folderitem included. Don't leave the value out: {"EndPage", false} still compiles, with false
  // converted to flags 0 and assignable left false.
  uint32_t flags;
  // True for seven members, among them TextMatrix, TextPosition and Transparency. Each of them
  // takes no parameter and gives a value, but that shape does not decide it: TextPosition is true
  // while GetTextPosition, with the same result type, is false. The value has to be stated for
  // each record.
  bool assignable;
};

// A property's accessors: the host's standard ones, reading and writing the instance data at
// a byte place, or functions of the plug-in.
struct Property {
  const char* name;
  // A type name as the declarations write it, either a basic type such as Integer or a class such
  // as MemoryBlock or CGColorSpaceQVR.
  const char* type;
  // Getter and setter have the same type and stand side by side, so swapping them compiles without
  // a word. BitmapWidth is F, N, which is readable only; N, F would describe a property that can
  // be written and not read. Every property listed here has a getter.
  AccessorKind getter;
  AccessorKind setter;  // None: read-only
  // Means something only beside a standard accessor. Properties served by functions all hold 0
  // here, so Level and Left do not share a place. The place belongs to the class and not to the
  // name: Handle is at 0 in CGContextQVR and OverlayWindowQVR, but at 4 in the classes that use
  // kReleaseAndHandle.
  uint32_t parameter;   // the byte place of a standard accessor
};

// Stated for each class, since it does not follow from the superclass: CGBitmapContextQVR has None
// below a class with a registered destructor, and CGPictureContextQVR, one level further down,
// registers its own. Being a scoped enum, it accepts neither a number nor a bool in its place in a
// class record.
enum class Destructor { None, Registered };

// One class with only the members it registers itself; inherited ones stay with the superclass.
// CGMutablePathQVR therefore has an empty property list, although Release and Handle reach it from
// CGPathQVR. The eight fields are filled by position, and an empty list is written as {} to keep
// the later ones in place. The vectors are copies, while the strings in them point to literals
// that last as long as the program.
struct Class {
  const char* name;
  // A superclass comes earlier in kClasses than the classes that name it: CGContextQVR, then
  // CGBitmapContextQVR, then CGPictureContextQVR. Keep that when adding or moving a class, so that
  // a reader going through the list in order has already met the superclass.
  const char* super_name;  // "" for none
  // The size of the instance data, in which the standard accessors' byte places must lie:
  // OverlayWindowQVR has 32, with Handle at 0 and Release at 4. The three classes with a
  // superclass give 0 here and have no standard accessors of their own.
  uint32_t size;
  Destructor destructor;
  std::vector<Property> properties;
  // A constructor has no field of its own, unlike the destructor. It is listed here as a method
  // named Constructor, without parameters for CGMutablePathQVR and with a width and a height for
  // CGPictureContextQVR.
  std::vector<Method> methods;
  // Declarations alone, with neither flags nor an assignable mark. Only OverlayWindowQVR and
  // CGFunctionQVR have any. This list and the next have the same type, so events written in the
  // place of constants would compile.
  std::vector<const char*> events;
  // Each entry holds name and value in one string, "kCGPathStroke=2", so a changed value shows up
  // as a different text. Only CGContextQVR lists constants; the classes derived from it leave the
  // list empty.
  std::vector<const char*> constants;
};

// Short names that keep a property on one line of the tables. The first of a pair is the getter
// and the second the setter: S, S reads and writes the instance data, F, F calls the plug-in both
// ways, and F, N is read-only through a function.
constexpr auto S = AccessorKind::Standard;
constexpr auto F = AccessorKind::Function;
constexpr auto N = AccessorKind::None;

// Values start again at 0 in each group, so a number alone does not identify a constant:
// kCGLineJoinRound and kCGLineCapRound are both 1. Keep the comma after each string, because two
// neighbouring literals without one join into a single entry and the list silently loses a
// constant. This list and the member lists after it must stay above kClasses, which copies them
// while it is initialised; inline variables of one header are initialised in the order they are
// defined.
inline const std::vector<const char*> kContextConstants = {
    "kCGLineJoinMiter=0",
    "kCGLineJoinRound=1",
    "kCGLineJoinBevel=2",
    "kCGLineCapButt=0",
    "kCGLineCapRound=1",
    "kCGLineCapSquare=2",
    "kCGPathFill=0",
    "kCGPathEOFill=1",
    "kCGPathStroke=2",
    "kCGPathFillStroke=3",
    "kCGPathEOFillStroke=4",
    "kCGTextFill=0",
    "kCGTextStroke=1",
    "kCGTextFillStroke=2",
    "kCGTextInvisible=3",
    "kCGTextFillClip=4",
    "kCGTextStrokeClip=5",
    "kCGTextFillStrokeClip=6",
    "kCGTextClip=7",
    "kCGEncodingFontSpecific=0",
    "kCGEncodingMacRoman=1",
    "kCGInterpolationDefault=0",
    "kCGInterpolationNone=1",
    "kCGInterpolationLow=2",
    "kCGInterpolationHigh=3",
    "kCGBlendModeNormal=0",
    "kCGBlendModeMultiply=1",
    "kCGBlendModeScreen=2",
    "kCGBlendModeOverlay=3",
    "kCGBlendModeDarken=4",
    "kCGBlendModeLighten=5",
    "kCGBlendModeColorDodge=6",
    "kCGBlendModeColorBurn=7",
    "kCGBlendModeSoftLight=8",
    "kCGBlendModeHardLight=9",
    "kCGBlendModeDifference=10",
    "kCGBlendModeExclusion=11",
    "kCGBlendModeHue=12",
    "kCGBlendModeSaturation=13",
    "kCGBlendModeColor=14",
    "kCGBlendModeLuminosity=15",
};

// The drawing members shared by all context classes, listed once for CGContextQVR and not repeated
// for the two classes derived from it. The order counts, and it is neither alphabetical nor by
// topic throughout: AddRects and AddLines, which take arrays, stand at the end and not beside
// AddRect. TextMatrix and TextPosition are the only assignable ones. Put a new record where it is
// registered, not where it reads best.
inline const std::vector<Method> kContextMethods = {
    {"SetShadowWithColor(x as double, y as double, blur as double, colorvalue as CGColorQVR)", 4,
     false},
    {"SetShadow(x as double, y as double, blur as double)", 4, false},
    {"addArcToPath(x as double, y as double, w as double, h as double, startAngle as integer, "
     "arcAngle as integer)",
     4, false},
    {"addOvalToPath(x as double, y as double, w as double, h as double)", 4, false},
    {"addRoundedRectToPath(x as double, y as double, w as double, h as double, arcWidth as double, "
     "arcHeight as double)",
     4, false},
    {"paintArc(x as double, y as double, w as double, h as double, startAngle as integer, arcAngle "
     "as integer)",
     4, false},
    {"frameArc(x as double, y as double, w as double, h as double, startAngle as integer, arcAngle "
     "as integer)",
     4, false},
    {"frameOval(x as double, y as double, w as double, h as double)", 4, false},
    {"paintOval(x as double, y as double, w as double, h as double)", 4, false},
    {"frameRect(x as double, y as double, w as double, h as double)", 4, false},
    {"paintRect(x as double, y as double, w as double, h as double)", 4, false},
    {"fillRoundedRect(x as double, y as double, w as double, h as double, arcWidth as double, "
     "arcHeight as double)",
     4, false},
    {"strokeRoundedRect(x as double, y as double, w as double, h as double, arcWidth as double, "
     "arcHeight as double)",
     4, false},
    {"DrawShading(shading as CGShadingQVR)", 4, false},
    {"TextMatrix as CGAffineTransformQVR", 4, true},
    {"SetLineDash(phase as double, lengths as memoryblock, count as integer)", 4, false},
    {"TextPosition as CGPointQVR", 4, true},
    {"GetCTM as CGAffineTransformQVR", 4, false},
    {"ConcatCTM(transform as CGAffineTransformQVR)", 4, false},
    {"SetFillColorSpace(colorspace as CGColorSpaceQVR)", 4, false},
    {"SetStrokeColorSpace(colorspace as CGColorSpaceQVR)", 4, false},
    {"GetTextPosition as CGPointQVR", 4, false},
    {"SetBlendMode(BlendMode as integer)", 4, false},
    {"SetShouldAntialias(shouldAntialias as boolean)", 4, false},
    {"SetShouldSmoothFonts(shouldSmoothFonts as boolean)", 4, false},
    {"SetAllowsAntialiasing(allowsAntialiasing as boolean)", 4, false},
    {"DrawCGPDFDocument(pdf as CGPDFDocumentQVR, rect as CGRectQVR, page as integer)", 4, false},
    {"BeginPage(mediabox as CGRectQVR)", 4, false},
    {"EndPage", 4, false},
    {"ShowTextAtPoint(text as string, x as double, y as double)", 4, false},
    {"ShowText(text as string)", 4, false},
    {"SelectFont(name as string, size as double, fontencoding as integer)", 4, false},
    {"SetFontSize(size as double)", 4, false},
    {"SetTextDrawingMode(mode as integer)", 4, false},
    {"SetCharacterSpacing(spacing as double)", 4, false},
    {"DrawPicture(pic as CGImageQVR, rect as CGRectQVR)", 4, false},
    {"SetRenderingIntent(intent as integer)", 4, false},
    {"SetCMYKStrokeColor(cyan as double, magenta as double, yellow as double, black as double, "
     "alpha as double)",
     4, false},
    {"SetCMYKFillColor(cyan as double, magenta as double, yellow as double, black as double, alpha "
     "as double)",
     4, false},
    {"SetGrayFillColor(gray as double, alpha as double)", 4, false},
    {"SetRGBFillColor(red as double, green as double, blue as double, alpha as double)", 4, false},
    {"SetGrayStrokeColor(gray as double, alpha as double)", 4, false},
    {"SetRGBStrokeColor(red as double, green as double, blue as double, alpha as double)", 4,
     false},
    {"ClipToRect(rect as CGRectQVR)", 4, false},
    {"EOClip", 4, false},
    {"Clip", 4, false},
    {"StrokeRectWithWidth(rect as CGRectQVR, width as double)", 4, false},
    {"ClearRect(rect as CGRectQVR)", 4, false},
    {"StrokeRect(rect as CGRectQVR)", 4, false},
    {"FillRect(rect as CGRectQVR)", 4, false},
    {"FillEllipseInRect(rect as CGRectQVR)", 4, false},
    {"StrokeEllipseInRect(rect as CGRectQVR)", 4, false},
    {"StrokePath", 4, false},
    {"EOFillPath", 4, false},
    {"FillPath", 4, false},
    {"DrawPath(mode as integer)", 4, false},
    {"GetPathCurrentPoint as CGPointQVR", 4, false},
    {"GetPathBoundingBox as CGRectQVR", 4, false},
    {"IsPathEmpty as boolean", 4, false},
    {"AddArcToPoint(x1 as double, y1 as double, x2 as double, y2 as double, radius as double)", 4,
     false},
    {"AddArc(x as double, y as double, radius as double, startangle as double, endangle as double, "
     "clockwise as boolean)",
     4, false},
    {"AddRect(r as CGRectQVR)", 4, false},
    {"AddEllipseInRect(r as CGRectQVR)", 4, false},
    {"AddPath(path as CGPathQVR)", 4, false},
    {"ReplacePathWithStrokedPath", 4, false},
    {"PathContainsPoint(point as CGPointQVR, mode as integer) as boolean", 4, false},
    {"ClosePath", 4, false},
    {"AddQuadCurveToPoint(cpx as double, cpy as double, x as double, y as double)", 4, false},
    {"AddCurveToPoint(cp1x as double, cp1y as double, cp2x as double, cp2y as double, x as double, "
     "y as double)",
     4, false},
    {"MoveToPoint(x as double, y as double)", 4, false},
    {"AddLineToPoint(x as double, y as double)", 4, false},
    {"BeginPath", 4, false},
    {"SetFlatness(flatness as double)", 4, false},
    {"SetAlpha(alpha as double)", 4, false},
    {"SetMiterLimit(limit as double)", 4, false},
    {"SetLineJoin(join as integer)", 4, false},
    {"SetLineCap(cap as integer)", 4, false},
    {"SetLineWidth(width as double)", 4, false},
    {"RotateCTM(angle as double)", 4, false},
    {"TranslateCTM(tx as double, ty as double)", 4, false},
    {"ScaleCTM(sx as double, sy as double)", 4, false},
    {"SaveGState", 4, false},
    {"RestoreGState", 4, false},
    {"Flush", 4, false},
    {"Synchronize", 4, false},
    {"AddRects(r() as CGRectQVR)", 4, false},
    {"AddLines(p() as CGPointQVR)", 4, false},
};

// Overloads make up much of this list. TransitionOverlay and TransitionWindow each come in four
// forms, in the same order: nine, five, seven and three parameters. Parent, effect and action are
// in all of them; the four bounds, and async with duration, are each added as a group. The two
// families differ in the parent's type, and with it in the flags: 4 for an OverlayWindowQVR, 0 for
// a window. The three forms of AttachToWindow have 0 too.
inline const std::vector<Method> kOverlayWindowMethods = {
    {"WindowLevelForKey(key as integer) as integer", 4, false},
    {"AttachToWindow(TargetWindow as window, LiveResize as boolean)", 0, false},
    {"AttachToWindow(TargetWindow as window, LiveResize as boolean, KeepEqualSize as boolean)", 0,
     false},
    {"AttachToWindow(TargetWindow as window, LiveResize as boolean, KeepEqualSize as boolean, "
     "OtherWindow as OverlayWindowQVR)",
     0, false},
    {"Close", 4, false},
    {"Show", 4, false},
    {"Hide", 4, false},
    {"Flush", 4, false},
    {"Context as CGContextQVR", 4, false},
    {"Create(left as integer, top as integer, width as integer, height as integer) as integer", 4,
     false},
    {"InstallEventHandler", 4, false},
    {"RemoveEventHandler", 4, false},
    {"UnAttachToWindow", 4, false},
    {"HasNoShadow as Boolean", 4, true},
    {"IgnoreClicks as Boolean", 4, true},
    {"HideOnSuspend as Boolean", 4, true},
    {"HideOnFullScreen as Boolean", 4, true},
    {"Transparency as double", 4, true},
    {"SetBounds(left as integer, top as integer, width as integer, height as integer)", 4, false},
    {"TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as integer, left as "
     "integer, top as integer, width as integer, height as integer, async as boolean, duration as "
     "double) as integer",
     4, false},
    {"TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as integer, async "
     "as boolean, duration as double) as integer",
     4, false},
    {"TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as integer, left as "
     "integer, top as integer, width as integer, height as integer) as integer",
     4, false},
    {"TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as integer) as "
     "integer",
     4, false},
    {"TransitionWindow(parent as window, effect as integer, action as integer, left as integer, "
     "top as integer, width as integer, height as integer, async as boolean, duration as double) "
     "as integer",
     0, false},
    {"TransitionWindow(parent as window, effect as integer, action as integer, async as boolean, "
     "duration as double) as integer",
     0, false},
    {"TransitionWindow(parent as window, effect as integer, action as integer, left as integer, "
     "top as integer, width as integer, height as integer) as integer",
     0, false},
    {"TransitionWindow(parent as window, effect as integer, action as integer) as integer", 0,
     false},
};

// Long declarations are split over two literals that the compiler joins, so the commas between
// entries, not the line ends, separate the events: sixteen literals make eleven events. The space
// at the end of a first half belongs to the text, as in "MouseButton as integer, " before
// "ClickCount as integer". The mouse events give a boolean, and the four about the window give
// nothing.
inline const std::vector<const char*> kOverlayWindowEvents = {
    "MouseDown(x as double, y as double, ModifierKeys as integer, MouseButton as integer, "
    "ClickCount as integer) as boolean",
    "MouseUp(x as double, y as double, ModifierKeys as integer, MouseButton as integer, "
    "ClickCount as integer) as boolean",
    "MouseMoved(x as double, y as double, ModifierKeys as integer, MouseDeltaX as double, "
    "MouseDeltaY as double) as boolean",
    "MouseDragged(x as double, y as double, ModifierKeys as integer, MouseDeltaX as double, "
    "MouseDeltaY as double, MouseButton as integer) as boolean",
    "MouseWheelMoved(x as double, y as double, ModifierKeys as integer, axis as integer, delta as "
    "integer) as boolean",
    "WindowClosed",
    "WindowBoundsChanged",
    "WindowShown",
    "WindowHidden",
    "MouseEnter(x as double, y as double, ModifierKeys as integer) as boolean",
    "MouseExit(x as double, y as double, ModifierKeys as integer) as boolean",
};

// These also serve CGMutablePathQVR, which inherits them and lists only what it adds. IsRect
// answers in two ways, by its boolean result and through the byref rect, and byref is part of the
// declaration text. Copy and MutableCopy differ in the class of the path they give.
inline const std::vector<Method> kPathMethods = {
    {"IsEmpty as boolean", 4, false},
    {"Copy as CGPathQVR", 4, false},
    {"MutableCopy as CGMutablePathQVR", 4, false},
    {"BoundingBox as CGRectQVR", 4, false},
    {"CurrentPoint as CGPointQVR", 4, false},
    {"IsRect(byref rect as CGRectQVR) as boolean", 4, false},
    {"EqualToPath(path as CGPathQVR) as boolean", 4, false},
};

// Apart from Constructor and CloseSubpath, every method here takes the transform as its first
// parameter. The context's methods of the same names have none, so a declaration cannot be carried
// over from kContextMethods: MoveToPoint has two parameters there and three here.
inline const std::vector<Method> kMutablePathMethods = {
    {"Constructor", 4, false},
    {"CloseSubpath", 4, false},
    {"MoveToPoint(transform as CGAffineTransformQVR, x as double, y as double)", 4, false},
    {"AddLineToPoint(transform as CGAffineTransformQVR, x as double, y as double)", 4, false},
    {"AddQuadCurveToPoint(transform as CGAffineTransformQVR, cpx as double, cpy as double, x as "
     "double, y as double)",
     4, false},
    {"AddCurveToPoint(transform as CGAffineTransformQVR, cpx1 as double, cpy1 as double, cpx2 as "
     "double, cpy2 as double, x as double, y as double)",
     4, false},
    {"AddRect(transform as CGAffineTransformQVR, r as CGRectQVR)", 4, false},
    {"AddEllipseInRect(transform as CGAffineTransformQVR, r as CGRectQVR)", 4, false},
    {"AddPath(transform as CGAffineTransformQVR, path as CGPathQVR)", 4, false},
    {"AddArc(transform as CGAffineTransformQVR, x as double, y as double, radius as double, "
     "startAngle as double, endAngle as double, clockwise as boolean)",
     4, false},
    {"AddArcToPoint(transform as CGAffineTransformQVR, x as double, y as double, x2 as double, y2 "
     "as double, radius as double)",
     4, false},
    {"ContainsPoint(transform as CGAffineTransformQVR, point as CGPointQVR, eoFill as boolean) as "
     "boolean",
     4, false},
};

// Shared by CGShadingQVR, CGFunctionQVR and CGPathQVR, each of which gets its own copy of the
// list. The places depend on each other: Release is at byte 0 and Handle at byte 4 of the 16 bytes
// these classes have. OverlayWindowQVR has the same two properties in the opposite order and at
// swapped places, so it cannot use this list.
inline const std::vector<Property> kReleaseAndHandle = {
    {"Release", "Boolean", S, S, 0},
    {"Handle", "Integer", S, S, 4},
};

// The eight classes, in registration order.
inline const std::vector<Class> kClasses = {
    {"CGContextQVR",
     "",
     16,
     Destructor::Registered,
     {{"Handle", "Integer", S, S, 0}, {"InterpolationQuality", "Integer", F, F, 0}},
     kContextMethods,
     {},
     kContextConstants},
    {"OverlayWindowQVR",
     "",
     32,
     Destructor::Registered,
     {{"Handle", "Integer", S, S, 0},
      {"Release", "Boolean", S, S, 4},
      {"Level", "Integer", F, F, 0},
      {"Left", "Integer", F, F, 0},
      {"Top", "Integer", F, F, 0},
      {"Width", "Integer", F, F, 0},
      {"Height", "Integer", F, F, 0}},
     kOverlayWindowMethods,
     kOverlayWindowEvents,
     {}},
    {"CGBitmapContextQVR",
     "CGContextQVR",
     0,
     Destructor::None,
     {{"BitmapWidth", "Integer", F, N, 0},
      {"BitmapHeight", "Integer", F, N, 0},
      {"BitmapBitsPerComponent", "Integer", F, N, 0},
      {"BitmapBitsPerPixel", "Integer", F, N, 0},
      {"BitmapBytesPerRow", "Integer", F, N, 0},
      {"BitmapData", "MemoryBlock", F, N, 0},
      {"BitmapColorSpace", "CGColorSpaceQVR", F, N, 0},
      {"BitmapAlphaInfo", "Integer", F, N, 0}},
     {{"CGImage(shouldInterpolate as boolean, intent as integer) as CGImageQVR", 4, false}},
     {},
     {}},
    {"CGPictureContextQVR",
     "CGBitmapContextQVR",
     0,
     Destructor::Registered,
     {{"GWorldHandle", "Integer", F, F, 0}},
     {{"SetMask(mask as picture) as boolean", 0, false},
      {"CopyPictureMask as picture", 0, false},
      {"CopyPicture as picture", 0, false},
      {"Constructor(width as integer, height as integer)", 4, false}},
     {},
     {}},
    {"CGShadingQVR", "", 16, Destructor::Registered, kReleaseAndHandle, {}, {}, {}},
    {"CGFunctionQVR",
     "",
     16,
     Destructor::Registered,
     kReleaseAndHandle,
     {{"Create(domainDimension as integer, domain as memoryblock, rangeDimenstion as integer, "
       "range as memoryblock)",
       4, false}},
     {"Evaluate(Input as memoryblock, Output as memoryblock)"},
     {}},
    {"CGPathQVR", "", 16, Destructor::Registered, kReleaseAndHandle, kPathMethods, {}, {}},
    {"CGMutablePathQVR", "CGPathQVR", 0, Destructor::None, {}, kMutablePathMethods, {}, {}},
};

// Records meant to be registered that are not yet, each named by its class or extension
// ("CGContextQVR"), a member as "CLASS.DECLARATION", a property as "CLASS.NAME" (registered
// with null accessors meanwhile) or a global method by its declaration. The list shrinks as
// they arrive; a record missing without being named here fails the registration tests.
inline const std::vector<std::string> kNotYetRegistered = {};

// Members added to a class that the host already has. It needs no superclass, size or destructor,
// and only methods are added here, so a name and a method list are enough.
struct Extension {
  // Written in lower case, window and folderitem, whereas the bad-argument test meets the same
  // classes as Window and FolderItem. Don't expect the two spellings to match letter for letter.
  const char* name;
  // Records of the same form as a class's own, with their own flags: 0 for the one added to
  // window, 4 for the four added to folderitem. Three of those four share the name
  // NewCGPDFDocumentQVR and differ in how many parameters follow creator: none, six or seven, the
  // last being KeyLength.
  std::vector<Method> methods;
};

// The class extensions, in registration order.
inline const std::vector<Extension> kExtensions = {
    {"window", {{"CGContextQVR as CGContextQVR", 0, false}}},
    {"folderitem",
     {{"NewCGPDFDocumentQVR(MediaBox as CGRectQVR, title as string, author as string, creator as "
       "string) as CGContextQVR",
       4, false},
      {"NewCGPDFDocumentQVR(MediaBox as CGRectQVR, title as string, author as string, creator as "
       "string, subject as string, keywords as string, OwnerPassword as string, UserPassword as "
       "string, AllowsPrinting as boolean, AllowsCopy as boolean) as CGContextQVR",
       4, false},
      {"NewCGPDFDocumentQVR(MediaBox as CGRectQVR, title as string, author as string, creator as "
       "string, subject as string, keywords as string, OwnerPassword as string, UserPassword as "
       "string, AllowsPrinting as boolean, AllowsCopy as boolean, KeyLength as integer) as "
       "CGContextQVR",
       4, false},
      {"NewCGPDFDocumentWithInfoQVR(MediaBox as CGRectQVR, info as object) as CGContextQVR", 4,
       false}}},
};

// The global methods, in registration order.
inline const std::vector<Method> kGlobalMethods = {
    {"GetCurrentCGContextQVR as CGContextQVR", 4, false},
    {"CGShadingCreateAxialQVR(colorspace as CGColorSpaceQVR, startPoint as CGPointQVR, endPoint "
     "as CGPointQVR, func as CGFunctionQVR, extendStart as boolean, extendEnd as boolean) as "
     "CGShadingQVR",
     4, false},
    {"CGShadingCreateRadialQVR(colorspace as CGColorSpaceQVR, startPoint as CGPointQVR, "
     "startRadius as double, endPoint as CGPointQVR, endRadius as double, func as CGFunctionQVR, "
     "extendStart as boolean, extendEnd as boolean) as CGShadingQVR",
     4, false},
    {"CGNewPDFDocumentQVR(consumer as CGDataConsumerQVR, MediaBox as CGRectQVR, title as string, "
     "author as string, creator as string) as CGContextQVR",
     4, false},
    {"CGNewPDFDocumentQVR(file as folderitem, MediaBox as CGRectQVR, title as string, author as "
     "string, creator as string) as CGContextQVR",
     4, false},
    {"CGNewPDFDocumentQVR(file as folderitem, MediaBox as CGRectQVR, title as string, author as "
     "string, creator as string, subject as string, keywords as string, OwnerPassword as string, "
     "UserPassword as string, AllowsPrinting as boolean, AllowsCopy as boolean) as CGContextQVR",
     4, false},
    {"CGNewPDFDocumentQVR(file as folderitem, MediaBox as CGRectQVR, title as string, author as "
     "string, creator as string, subject as string, keywords as string, OwnerPassword as string, "
     "UserPassword as string, AllowsPrinting as boolean, AllowsCopy as boolean, KeyLength as "
     "integer) as CGContextQVR",
     4, false},
    {"CGBitmapContextCreateQVR(data as memoryblock, width as integer, height as integer, "
     "bitsPerComponent as integer, bytesPerRow as integer, colorspace as CGColorSpaceQVR, "
     "alphaInfo as integer) as CGBitmapContextQVR",
     4, false},
};

}  // namespace expected
