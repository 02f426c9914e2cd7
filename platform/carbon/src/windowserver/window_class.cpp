/*
 * Holds the fixed facts about each window class in a constant table and answers questions from it.
 * window_class_info finds a class's row, and the row's tier can then be passed to
 * class_group_level for the Quartz level. attribute_conflicts stands apart from the table: it
 * judges a set of attributes by itself, whatever the class. Nothing here changes at run time, so
 * rows can be pointed to for as long as the program runs, as Window does.
 */
#include "windowserver/window_class.h"

#include <Carbon/MacErrors.h>

namespace qvr::carbon::server {

namespace {

// Offered by every class.
constexpr WindowAttributes kAnyClass =
    kWindowDoesNotCycleAttribute | kWindowNoUpdatesAttribute | kWindowNoActivatesAttribute |
    kWindowOpaqueForEventsAttribute | kWindowCompositingAttribute |
    kWindowFrameworkScaledAttribute | kWindowNoShadowAttribute |
    kWindowCanBeVisibleWithoutLoginAttribute | kWindowAsyncDragAttribute |
    kWindowHideOnSuspendAttribute | kWindowStandardHandlerAttribute |
    kWindowHideOnFullScreenAttribute | kWindowInWindowMenuAttribute | kWindowLiveResizeAttribute |
    kWindowIgnoreClicksAttribute | kWindowApplicationScaledAttribute | kWindowNoConstrainAttribute;

// The document set takes all of these; the floating class adds just kWindowMetalAttribute to its
// own.
constexpr WindowAttributes kTextured =
    kWindowMetalAttribute | kWindowTexturedSquareCornersAttribute |
    kWindowMetalNoContentSeparatorAttribute | kWindowHasRoundBottomBarCornersAttribute;

// The one set here that offers the collapse box from creation on.
constexpr WindowAttributes kDocument =
    kAnyClass | kWindowCloseBoxAttribute | kWindowFullZoomAttribute | kWindowCollapseBoxAttribute |
    kWindowResizableAttribute | kWindowToolbarButtonAttribute |
    kWindowUnifiedTitleAndToolbarAttribute | kTextured | kWindowNoTitleBarAttribute;
// Floating and utility windows get a collapse box only after creation.
constexpr WindowAttributes kFloatingAtCreation =
    kAnyClass | kWindowCloseBoxAttribute | kWindowFullZoomAttribute | kWindowResizableAttribute |
    kWindowSideTitlebarAttribute | kWindowNoTitleBarAttribute;
// Close, zoom and resize as for documents, but no collapse box, toolbar button or textured look.
constexpr WindowAttributes kMovableModal =
    kAnyClass | kWindowCloseBoxAttribute | kWindowFullZoomAttribute | kWindowResizableAttribute;

// The first number is the top inset, and title_buttons.cpp compares it with 22 to choose the
// button layout. Changing it alters the size and places of the buttons as well as the bar's
// height.
constexpr FrameInsets kTitled = {22, 1, 1, 1};
// Any top above 1 counts as a title bar; being below 22, this one gets the small buttons.
constexpr FrameInsets kSmallTitled = {16, 1, 1, 1};
// A top of 1 is a bare edge to Window::has_title_bar, so windows with this frame show no buttons
// whatever their attributes.
constexpr FrameInsets kEdged = {1, 1, 1, 1};
// With no insets, structure and content bounds are the same rectangle.
constexpr FrameInsets kNone = {0, 0, 0, 0};

// After class, tier and frame, each row gives the attributes offered at creation and then those
// offered later. The two sets differ for the floating and utility classes alone, by the collapse
// box.
constexpr WindowClassInfo kClasses[] = {
    {kAlertWindowClass, ClassGroup::modal, kEdged, kAnyClass, kAnyClass, 0, false, false},
    {kMovableAlertWindowClass, ClassGroup::modal, kTitled, kAnyClass, kAnyClass, 0, false, false},
    {kModalWindowClass, ClassGroup::modal, kEdged, kAnyClass, kAnyClass, 0, false, false},
    {kMovableModalWindowClass, ClassGroup::modal, kTitled, kMovableModal, kMovableModal, 0, false,
     false},
    {kFloatingWindowClass, ClassGroup::floating, kSmallTitled,
     kFloatingAtCreation | kWindowMetalAttribute,
     kFloatingAtCreation | kWindowMetalAttribute | kWindowCollapseBoxAttribute,
     kWindowHideOnSuspendAttribute, false, false},
    {kDocumentWindowClass, ClassGroup::document, kTitled, kDocument, kDocument,
     kWindowInWindowMenuAttribute, false, false},
    {kUtilityWindowClass, ClassGroup::utility, kSmallTitled, kFloatingAtCreation,
     kFloatingAtCreation | kWindowCollapseBoxAttribute, kWindowHideOnFullScreenAttribute, false,
     false},
    {kHelpWindowClass, ClassGroup::help, kNone, kAnyClass, kAnyClass, kWindowHideOnSuspendAttribute,
     false, false},
    {kSheetWindowClass, ClassGroup::document, kNone, kAnyClass | kWindowResizableAttribute,
     kAnyClass | kWindowResizableAttribute, 0, false, false},
    {kToolbarWindowClass, ClassGroup::toolbar, kNone, kAnyClass, kAnyClass,
     kWindowHideOnSuspendAttribute, false, false},
    {kPlainWindowClass, ClassGroup::document, kEdged, kAnyClass, kAnyClass, 0, false, false},
    {kOverlayWindowClass, ClassGroup::overlay, kNone, kAnyClass, kAnyClass,
     kWindowNoShadowAttribute, true, false},
    {kSheetAlertWindowClass, ClassGroup::document, kNone, kAnyClass, kAnyClass, 0, false, false},
    {kAltPlainWindowClass, ClassGroup::document, kEdged, kAnyClass, kAnyClass, 0, false, false},
    {kSimpleWindowClass, ClassGroup::document, kNone, kAnyClass, kAnyClass, 0, false, false},
    {kDrawerWindowClass, ClassGroup::document, kNone, kAnyClass, kAnyClass, 0, false, true},
};

}  // namespace

// Returns a pointer into the static table, which the caller must not free, or null for a class
// with no row. Callers have to check for null before using the frame or tier.
const WindowClassInfo* window_class_info(WindowClass window_class) {
  for (const WindowClassInfo& info : kClasses)
    if (info.window_class == window_class) return &info;
  return nullptr;
}

OSStatus attribute_conflicts(WindowAttributes attributes) {
  // Both bits must be set for a match; testing for a nonzero result instead would reject a window
  // that has just one of the pair.
  auto all = [attributes](WindowAttributes both) { return (attributes & both) == both; };
  if (all(kWindowMetalAttribute | kWindowUnifiedTitleAndToolbarAttribute))
    return windowAttributesConflictErr;
  if (all(kWindowFrameworkScaledAttribute | kWindowApplicationScaledAttribute))
    return windowAttributesConflictErr;
  // This rule is one-sided: compositing without framework scaling passes, while framework scaling
  // without compositing is a conflict.
  if ((attributes & kWindowFrameworkScaledAttribute) && !(attributes & kWindowCompositingAttribute))
    return windowAttributesConflictErr;
  return noErr;
}

// The Quartz levels of the keys that name these tiers (normal, floating, modal panel, utility,
// help, overlay), as CGWindowLevelForKey gives them.
CGWindowLevel class_group_level(ClassGroup group) {
  // The levels do not follow the order of the cases: from back to front they run document 0,
  // toolbar and floating 3, modal 8, utility 19, overlay 102, help 200. Help windows therefore lie
  // above overlays.
  switch (group) {
    case ClassGroup::document:
      return 0;
    case ClassGroup::toolbar:
    case ClassGroup::floating:
      return 3;
    case ClassGroup::modal:
      return 8;
    case ClassGroup::utility:
      return 19;
    case ClassGroup::help:
      return 200;
    case ClassGroup::overlay:
      return 102;
  }
  // A value that matches no case is placed on the document level.
  return 0;
}

}  // namespace qvr::carbon::server
