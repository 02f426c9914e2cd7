// The overlay's window shown, hidden, moved or resized with one of the Window Manager's
// animated transitions, related to a parent window given as another overlay or as a host
// window. The effect and action codes go to the Window Manager unchanged, and its status comes
// back.
#include "host/bridge.h"
#include "overlay/overlay.h"

// NULL for a nil parent and also for an overlay that has no window now. TransitionWithParent then
// takes the form without a parent.
static WindowRef OverlayParent(REALobject parent) {
  return parent ? OverlayRecordOf(parent)->window : NULL;
}

// The host window's native window comes from its handle property. It is only borrowed for the
// call, and nothing here gives it back.
static WindowRef HostWindowParent(REALwindow parent) {
  return parent ? (WindowRef)ReadHandleProperty((REALobject)parent) : NULL;
}

// The forms with async and duration: TransitionWindowWithOptions, the parent in the options.
static long TransitionWithOptions(REALobject instance, WindowRef parent, long effect, long action,
                                  const HIRect* bounds, int async, double duration) {
  // The version field must be 0, the layout in use here. The parent may be NULL, so unlike
  // TransitionWithParent this path needs no second call for that case.
  TransitionWindowOptions options;
  options.version = 0;
  options.duration = duration;
  options.window = parent;
  options.userData = NULL;
  // Only the low byte of async counts: 1 gives true, while 0x100 gives false. Bounds of NULL mean
  // the caller gave none.
  return TransitionWindowWithOptions(OverlayRecordOf(instance)->window,
                                     (WindowTransitionEffect)effect, (WindowTransitionAction)action,
                                     bounds, (Boolean)(async & 0xFF), &options);
}

// The forms without: TransitionWindowAndParent with a parent, else TransitionWindow.
static long TransitionWithParent(REALobject instance, WindowRef parent, long effect, long action,
                                 const Rect* bounds) {
  WindowRef window = OverlayRecordOf(instance)->window;
  // TransitionWindowAndParent is used only when there is a parent to relate to. A nil parent, or a
  // parent overlay without a window, leads to the plain TransitionWindow.
  if (parent)
    return TransitionWindowAndParent(window, parent, (WindowTransitionEffect)effect,
                                     (WindowTransitionAction)action, bounds);
  return TransitionWindow(window, (WindowTransitionEffect)effect, (WindowTransitionAction)action,
                          bounds);
}

// Floating-point bounds for the forms with options. The coordinates are not cut to 16 bits: a left
// of 70000 stays 70000 here, whereas OverlayBoundsRect turns it into 4464.
static HIRect HIBounds(long left, long top, long width, long height) {
  HIRect bounds;
  bounds.origin.x = (CGFloat)left;
  bounds.origin.y = (CGFloat)top;
  bounds.size.width = (CGFloat)width;
  bounds.size.height = (CGFloat)height;
  return bounds;
}

// The fullest form for an overlay parent: bounds, async and duration. The rectangle lives on this
// function's stack and is handed over by address.
long OverlayWindowTransitionOverlayWithOptions(REALobject instance, REALobject parent, long effect,
                                               long action, long left, long top, long width,
                                               long height, int async, double duration) {
  HIRect bounds = HIBounds(left, top, width, height);
  return TransitionWithOptions(instance, OverlayParent(parent), effect, action, &bounds, async,
                               duration);
}

// Passes no bounds, which suits showing and hiding. Moving and resizing take their destination
// from the bounds, so they need a form that has them.
long OverlayWindowTransitionOverlayWithDuration(REALobject instance, REALobject parent, long effect,
                                                long action, int async, double duration) {
  return TransitionWithOptions(instance, OverlayParent(parent), effect, action, NULL, async,
                               duration);
}

// Takes the path without options, whose rectangle is a QuickDraw one. The bounds are therefore cut
// to 16 bits by the same rule as in OverlayWindowSetBounds.
long OverlayWindowTransitionOverlayInBounds(REALobject instance, REALobject parent, long effect,
                                            long action, long left, long top, long width,
                                            long height) {
  Rect bounds = OverlayBoundsRect(left, top, width, height);
  return TransitionWithParent(instance, OverlayParent(parent), effect, action, &bounds);
}

// Neither bounds nor timing are given, so the Window Manager uses its own duration.
long OverlayWindowTransitionOverlay(REALobject instance, REALobject parent, long effect,
                                    long action) {
  return TransitionWithParent(instance, OverlayParent(parent), effect, action, NULL);
}

// Same path as OverlayWindowTransitionOverlayWithOptions; only the way the parent is found
// differs.
long OverlayWindowTransitionWindowWithOptions(REALobject instance, REALwindow parent, long effect,
                                              long action, long left, long top, long width,
                                              long height, int async, double duration) {
  HIRect bounds = HIBounds(left, top, width, height);
  return TransitionWithOptions(instance, HostWindowParent(parent), effect, action, &bounds, async,
                               duration);
}

// Async and duration with a host window as parent; NULL bounds as in the overlay form.
long OverlayWindowTransitionWindowWithDuration(REALobject instance, REALwindow parent, long effect,
                                               long action, int async, double duration) {
  return TransitionWithOptions(instance, HostWindowParent(parent), effect, action, NULL, async,
                               duration);
}

// The host-window form with 16-bit bounds. A nil parent still works and ends in TransitionWindow.
long OverlayWindowTransitionWindowInBounds(REALobject instance, REALwindow parent, long effect,
                                           long action, long left, long top, long width,
                                           long height) {
  Rect bounds = OverlayBoundsRect(left, top, width, height);
  return TransitionWithParent(instance, HostWindowParent(parent), effect, action, &bounds);
}

// The shortest host-window form: the parent alone decides which of the two Window Manager calls is
// made.
long OverlayWindowTransitionWindow(REALobject instance, REALwindow parent, long effect,
                                   long action) {
  return TransitionWithParent(instance, HostWindowParent(parent), effect, action, NULL);
}
