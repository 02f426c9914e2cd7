// The Window Manager: windows of a class with attributes, their bounds in global coordinates
// (the origin at the top left of the screen, y going down), visibility, alpha, and the window
// groups that give them their level in the window order.
//
// A window's content region is where its port draws; its structure region is the content and
// the frame around it. Document, floating, utility and the movable modal and alert windows have
// a title bar 22 points high (16 for floating and utility windows) and a 1-point edge on the
// other three sides; plain, alternate plain, modal and alert windows a 1-point edge all round;
// every other class none, so that an overlay window's structure is its content.
#pragma once

#include <MacTypes.h>

#include <Carbon/HIGeometry.h>
#include <Carbon/QuickDraw.h>
#include <CoreFoundation/CFString.h>
#include <CoreGraphics/CGWindowLevel.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueWindowPtr* WindowRef;
typedef WindowRef WindowPtr;
typedef struct OpaqueWindowGroupRef* WindowGroupRef;
typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;
typedef UInt32 WindowGroupAttributes;
typedef UInt16 WindowRegionCode;
typedef UInt32 ItemCount;
typedef double EventTime;  // the Event Manager's time: seconds

enum {
  kAlertWindowClass = 1,
  kMovableAlertWindowClass = 2,
  kModalWindowClass = 3,
  kMovableModalWindowClass = 4,
  kFloatingWindowClass = 5,
  kDocumentWindowClass = 6,
  kUtilityWindowClass = 8,
  kHelpWindowClass = 10,
  kSheetWindowClass = 11,
  kToolbarWindowClass = 12,
  kPlainWindowClass = 13,
  kOverlayWindowClass = 14,
  kSheetAlertWindowClass = 15,
  kAltPlainWindowClass = 16,
  kSimpleWindowClass = 18,
  kDrawerWindowClass = 20
};
#define kAllWindowClasses ((WindowClass)0xFFFFFFFFu)

enum {
  kWindowNoAttributes = 0,
  kWindowCloseBoxAttribute = 1u << 0,
  kWindowHorizontalZoomAttribute = 1u << 1,
  kWindowVerticalZoomAttribute = 1u << 2,
  kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
  kWindowCollapseBoxAttribute = 1u << 3,
  kWindowResizableAttribute = 1u << 4,
  kWindowSideTitlebarAttribute = 1u << 5,
  kWindowToolbarButtonAttribute = 1u << 6,
  kWindowUnifiedTitleAndToolbarAttribute = 1u << 7,
  kWindowMetalAttribute = 1u << 8,
  kWindowNoTitleBarAttribute = 1u << 9,
  kWindowTexturedSquareCornersAttribute = 1u << 10,
  kWindowMetalNoContentSeparatorAttribute = 1u << 11,
  kWindowHasRoundBottomBarCornersAttribute = 1u << 12,
  kWindowDoesNotCycleAttribute = 1u << 15,
  kWindowNoUpdatesAttribute = 1u << 16,
  kWindowNoActivatesAttribute = 1u << 17,
  kWindowOpaqueForEventsAttribute = 1u << 18,
  kWindowCompositingAttribute = 1u << 19,
  kWindowFrameworkScaledAttribute = 1u << 20,
  kWindowNoShadowAttribute = 1u << 21,
  kWindowCanBeVisibleWithoutLoginAttribute = 1u << 22,
  kWindowAsyncDragAttribute = 1u << 23,
  kWindowHideOnSuspendAttribute = 1u << 24,
  kWindowStandardHandlerAttribute = 1u << 25,
  kWindowHideOnFullScreenAttribute = 1u << 26,
  kWindowInWindowMenuAttribute = 1u << 27,
  kWindowLiveResizeAttribute = 1u << 28,
  kWindowIgnoreClicksAttribute = 1u << 29,
  kWindowApplicationScaledAttribute = 1u << 30,
  kWindowStandardDocumentAttributes = 0x1F,
  kWindowStandardFloatingAttributes = 0x09
};
#define kWindowNoConstrainAttribute ((WindowAttributes)0x80000000u)

enum {
  kWindowTitleBarRgn = 0,
  kWindowTitleTextRgn = 1,
  kWindowCloseBoxRgn = 2,
  kWindowZoomBoxRgn = 3,
  kWindowDragRgn = 5,
  kWindowGrowRgn = 6,
  kWindowCollapseBoxRgn = 7,
  kWindowTitleProxyIconRgn = 8,
  kWindowStructureRgn = 32,
  kWindowContentRgn = 33,
  kWindowUpdateRgn = 34,
  kWindowOpaqueRgn = 35,
  kWindowGlobalPortRgn = 40
};

// Where a point lies in a window, as mouse events report it.
typedef SInt16 WindowPartCode;
enum {
  inDesk = 0,
  inNoWindow = 0,
  inMenuBar = 1,
  inSysWindow = 2,
  inContent = 3,
  inDrag = 4,
  inGrow = 5,
  inGoAway = 6,
  inZoomIn = 7,   // the zoom box of a window in its standard state
  inZoomOut = 8,  // the zoom box of a window in its user state
  inCollapseBox = 11,
  inProxyIcon = 12,
  inToolbarButton = 13,
  inStructure = 15
};

enum {
  kWindowGroupAttrSelectAsLayer = 1u << 0,
  kWindowGroupAttrMoveTogether = 1u << 1,
  kWindowGroupAttrLayerTogether = 1u << 2,
  kWindowGroupAttrSharedActivation = 1u << 3,
  kWindowGroupAttrHideOnCollapse = 1u << 4,
  kWindowGroupAttrFixedLevel = 1u << 5,
  kWindowGroupAttrSelectable = kWindowGroupAttrSelectAsLayer,
  kWindowGroupAttrPositionFixed = kWindowGroupAttrMoveTogether,
  kWindowGroupAttrZOrderFixed = kWindowGroupAttrLayerTogether
};

// ---- Windows --------------------------------------------------------------------------------

// A new window, invisible and in front of the windows of its level, whose content region is
// *contentBounds (global coordinates). noErr; errUnrecognizedWindowClass for an unknown class;
// errUnsupportedWindowAttributesForClass for attributes the class does not offer at creation
// (and for a drawer without kWindowCompositingAttribute); windowAttributesConflictErr for
// textured with unified title and toolbar, or framework-scaled with application-scaled or
// without compositing; paramErr for a NULL argument or an empty or inverted rectangle;
// memFullErr when its backing store cannot be had. *outWindow is NULL after a failure.
// Some attributes come with the class: overlay windows have no shadow, floating, help and
// toolbar windows hide on suspend, utility windows on full screen, document windows are in
// the window menu.
extern OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                                const Rect* contentBounds, WindowRef* outWindow);
// Hides the window, then gives it, its port and its reference on its group back. A NULL or
// unknown window is ignored. A Quartz context still begun on its port stays usable until
// QDEndCGContext ends it.
extern void DisposeWindow(WindowRef window);
// Whether the window exists (was made and not disposed of).
extern Boolean IsValidWindowPtr(WindowRef possibleWindow);
extern void ShowWindow(WindowRef window);
extern void HideWindow(WindowRef window);
extern Boolean IsWindowVisible(WindowRef window);
// The window's port: its backing store, as large as the content region, with 32-bit pixels as
// a GWorld has them. Overlay windows start transparent, the others filled with their opaque
// white background. NULL for an unknown window.
extern CGrafPtr GetWindowPort(WindowRef window);
extern OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);

// The title the window's title bar shows, centred, in the system font; a window without a
// title bar keeps it all the same. Setting it sends kEventWindowTitleChanged. NULL sets the
// empty title. errInvalidWindowRef for an unknown window.
extern OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString);
// A new string the caller releases; paramErr for a NULL output.
extern OSStatus CopyWindowTitleAsCFString(WindowRef inWindow, CFStringRef* outString);

// Collapses the window into the Dock, off the screen, or expands it back, as the collapse
// box does: kEventWindowCollapsing or kEventWindowExpanding first, while nothing has changed
// (whatever its handlers answer), then kEventWindowCollapsed or kEventWindowExpanded, and the
// other windows of a group that hides on collapse hide or show with it. While it is collapsed
// its content region is empty; its port keeps what it holds. errInvalidWindowRef for an unknown
// window.
extern OSStatus CollapseWindow(WindowRef window, Boolean collapse);
extern Boolean IsWindowCollapsed(WindowRef window);

// Whether the window's content is in its standard state, the one its zoom box zooms out to:
// the screen below the menu bar, as far as its zoom attributes let it grow; that state's
// content bounds into outIdealStandardState when it is not NULL. The standard state does not
// depend on an ideal size here, so inIdealSize (which may be NULL) is not read. False for an
// unknown window, whose outIdealStandardState is left as it was.
extern Boolean IsWindowInStandardState(WindowRef inWindow, const Point* inIdealSize,
                                       Rect* outIdealStandardState);

// The bounds of the structure region, the content region (empty, all zero, while the window
// is collapsed), the title bar, its close, collapse and zoom boxes (empty where the window has
// none), or the port (kWindowGlobalPortRgn: where the content lies, collapsed or not).
// errInvalidWindowRef for an unknown window, paramErr for a NULL rectangle,
// errWindowRegionCodeInvalid for any other region (the rectangle is then left as it was).
extern OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds);
// The same regions, in global coordinates, into a region the caller made; the title bar or a
// box of a window without one is empty. The same statuses, paramErr for a NULL region.
extern OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode,
                                RgnHandle ioWinRgn);
// Moves and sizes the window so that the structure or content region gets the bounds; the
// backing store keeps the pixels both sizes share and shows the background elsewhere. The same
// statuses (errWindowRegionCodeInvalid for every other region), and paramErr for an empty or
// inverted rectangle.
extern OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode,
                                const Rect* globalBounds);
// Sizes the content region, its top left staying where it is. Sizes of 0 or less are ignored.
extern void SizeWindow(WindowRef window, short w, short h, Boolean fUpdate);
// Moves the content region's top left to (hGlobal, vGlobal); with front true the window also
// comes to the front of its level.
extern void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front);

extern OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
// Sets, then clears, attributes. windowAttributeImmutableErr for compositing or
// framework-scaled, which only creation gives; errUnsupportedWindowAttributesForClass for
// attributes the class does not offer (floating and utility windows may get a collapse box
// now); windowAttributesConflictErr when the result would be textured with unified title and
// toolbar. Nothing changes when the call fails.
extern OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                       WindowAttributes clearTheseAttributes);

// The alpha of the whole window, frame included, 0 (transparent) to 1 (opaque); values outside
// are clamped.
extern OSStatus SetWindowAlpha(WindowRef window, CGFloat alpha);
extern OSStatus GetWindowAlpha(WindowRef window, CGFloat* outAlpha);

// ---- Transitions ----------------------------------------------------------------------------
//
// A window shown, hidden, moved or resized with an animation over the window server's clock,
// its alpha (show and hide) or its bounds (slide) stepping 60 times a second; the window's
// shown, hidden and bounds events come as the steps make them, kEventWindowTransitionStarted
// before the first step and kEventWindowTransitionCompleted after the last. Zoom, fade, genie
// and sheet show and hide; slide moves and resizes to the given structure bounds. A sheet needs
// its parent window, a genie and a slide their rectangle; a combination the effect does not
// have gives paramErr, an unknown window errInvalidWindowRef. The zoom takes a quarter second;
// the others take the duration given, a quarter second when it is 0. A new transition of the
// window ends the one under way where it stands.

typedef UInt32 WindowTransitionEffect;
typedef UInt32 WindowTransitionAction;
enum {
  kWindowZoomTransitionEffect = 1,
  kWindowSheetTransitionEffect = 2,
  kWindowSlideTransitionEffect = 3,
  kWindowFadeTransitionEffect = 4,
  kWindowGenieTransitionEffect = 5
};
enum {
  kWindowShowTransitionAction = 1,
  kWindowHideTransitionAction = 2,
  kWindowMoveTransitionAction = 3,
  kWindowResizeTransitionAction = 4
};

#pragma pack(push, 2)
typedef struct TransitionWindowOptions {
  UInt32 version;  // 0; any other gives paramErr
  EventTime duration;
  WindowRef window;  // the sheet's parent
  void* userData;    // kEventParamUserData of the started and completed events
} TransitionWindowOptions;
#pragma pack(pop)

// Synchronous: the animation has ended when they return.
extern OSStatus TransitionWindow(WindowRef inWindow, WindowTransitionEffect inEffect,
                                 WindowTransitionAction inAction, const Rect* inRect);
extern OSStatus TransitionWindowAndParent(WindowRef inWindow, WindowRef inParentWindow,
                                          WindowTransitionEffect inEffect,
                                          WindowTransitionAction inAction, const Rect* inRect);
// With inAsync true it returns at once, and the animation runs as the clock advances.
extern OSStatus TransitionWindowWithOptions(WindowRef inWindow, WindowTransitionEffect inEffect,
                                            WindowTransitionAction inAction, const HIRect* inBounds,
                                            Boolean inAsync,
                                            const TransitionWindowOptions* inOptions);

// ---- Window groups --------------------------------------------------------------------------
//
// Every window is in one group; its level is that of its group's ancestor just under the root
// group. Each class has a group of its own, its level the Quartz level of the class (document
// windows normal, floating and toolbar windows floating, utility windows utility, modal and
// alert windows modal panel, help windows help, overlay windows overlay). A window holds a
// reference on its group and a group one on each group inside it; a group whose last
// reference goes is destroyed, releasing the groups it held (they go to the root group). An
// unknown group gives windowGroupInvalidErr.

// A new group with one reference for the caller, under the root group at the normal level.
extern OSStatus CreateWindowGroup(WindowGroupAttributes inAttributes, WindowGroupRef* outGroup);
extern OSStatus RetainWindowGroup(WindowGroupRef inGroup);
extern OSStatus ReleaseWindowGroup(WindowGroupRef inGroup);
// The group's reference count; 0 for an unknown group.
extern ItemCount GetWindowGroupRetainCount(WindowGroupRef inGroup);
extern OSStatus GetWindowGroupAttributes(WindowGroupRef inGroup,
                                         WindowGroupAttributes* outAttributes);
extern OSStatus ChangeWindowGroupAttributes(WindowGroupRef inGroup,
                                            WindowGroupAttributes setTheseAttributes,
                                            WindowGroupAttributes clearTheseAttributes);
// Only a group directly under the root group has a level of its own: paramErr for any other.
extern OSStatus SetWindowGroupLevel(WindowGroupRef inGroup, SInt32 inLevel);
extern OSStatus GetWindowGroupLevel(WindowGroupRef inGroup, SInt32* outLevel);
// Moves the window into the group: behind its windows when the new level is above the old
// one, in front of them when it is below. paramErr for the root group.
extern OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup);
// The window's group, without a reference for the caller; NULL for an unknown window.
extern WindowGroupRef GetWindowGroup(WindowRef inWindow);
// Moves a group that holds no windows under another; windowGroupInvalidErr when it holds
// windows, paramErr when the new parent is the group itself or inside it.
extern OSStatus SetWindowGroupParent(WindowGroupRef inGroup, WindowGroupRef inNewGroup);
extern WindowGroupRef GetWindowGroupParent(WindowGroupRef inGroup);
// The group of a class, without a reference for the caller; the root group for
// kAllWindowClasses; NULL for an unknown class.
extern WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);

#ifdef __cplusplus
}
#endif
