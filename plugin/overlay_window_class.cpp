// OverlayWindowQVR: a transparent Carbon overlay window. Its record is eight words: window,
// Release flag, level group, attachment group, event handler, attachment handler, tracking
// region, and the window the attachment handler sits on.
#include "overlay/overlay.h"
#include "plugin/registration.h"

// Properties, in registration order.
static REALproperty sProperties[] = {
    QVR_STANDARD_PROPERTY("Handle", "Integer", 0),
    QVR_STANDARD_PROPERTY("Release", "Boolean", 4),
    QVR_PROPERTY("Level", "Integer", OverlayWindowGetLevel, OverlayWindowSetLevel),
    QVR_PROPERTY("Left", "Integer", OverlayWindowGetLeft, OverlayWindowSetLeft),
    QVR_PROPERTY("Top", "Integer", OverlayWindowGetTop, OverlayWindowSetTop),
    QVR_PROPERTY("Width", "Integer", OverlayWindowGetWidth, OverlayWindowSetWidth),
    QVR_PROPERTY("Height", "Integer", OverlayWindowGetHeight, OverlayWindowSetHeight),
};

// Methods, in registration order; those taking a host window are registered as the host wants
// them.
static REALmethodDefinition sMethods[] = {
    QVR_METHOD(OverlayWindowWindowLevelForKey, "WindowLevelForKey(key as integer) as integer"),
    QVR_WINDOW_OR_PICTURE_METHOD(OverlayWindowAttachToWindow,
                                 "AttachToWindow(TargetWindow as window, LiveResize as boolean)"),
    QVR_WINDOW_OR_PICTURE_METHOD(OverlayWindowAttachToWindowKeepingSize,
                                 "AttachToWindow(TargetWindow as window, LiveResize as boolean, "
                                 "KeepEqualSize as boolean)"),
    QVR_WINDOW_OR_PICTURE_METHOD(OverlayWindowAttachToWindowWithOther,
                                 "AttachToWindow(TargetWindow as window, LiveResize as boolean, "
                                 "KeepEqualSize as boolean, OtherWindow as OverlayWindowQVR)"),
    QVR_METHOD(OverlayWindowClose, "Close"),
    QVR_METHOD(OverlayWindowShow, "Show"),
    QVR_METHOD(OverlayWindowHide, "Hide"),
    QVR_METHOD(OverlayWindowFlush, "Flush"),
    QVR_METHOD(OverlayWindowContext, "Context as CGContextQVR"),
    QVR_METHOD(OverlayWindowCreate,
               "Create(left as integer, top as integer, width as integer, height as integer) as "
               "integer"),
    QVR_METHOD(OverlayWindowInstallEventHandler, "InstallEventHandler"),
    QVR_METHOD(OverlayWindowRemoveEventHandler, "RemoveEventHandler"),
    QVR_METHOD(OverlayWindowUnAttachToWindow, "UnAttachToWindow"),
    QVR_ASSIGNABLE_METHOD(OverlayWindowGetHasNoShadow, OverlayWindowSetHasNoShadow,
                          "HasNoShadow as Boolean"),
    QVR_ASSIGNABLE_METHOD(OverlayWindowGetIgnoreClicks, OverlayWindowSetIgnoreClicks,
                          "IgnoreClicks as Boolean"),
    QVR_ASSIGNABLE_METHOD(OverlayWindowGetHideOnSuspend, OverlayWindowSetHideOnSuspend,
                          "HideOnSuspend as Boolean"),
    QVR_ASSIGNABLE_METHOD(OverlayWindowGetHideOnFullScreen, OverlayWindowSetHideOnFullScreen,
                          "HideOnFullScreen as Boolean"),
    QVR_ASSIGNABLE_METHOD(OverlayWindowGetTransparency, OverlayWindowSetTransparency,
                          "Transparency as double"),
    QVR_METHOD(OverlayWindowSetBounds,
               "SetBounds(left as integer, top as integer, width as integer, height as integer)"),
    QVR_METHOD(OverlayWindowTransitionOverlayWithOptions,
               "TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as "
               "integer, left as integer, top as integer, width as integer, height as integer, "
               "async as boolean, duration as double) as integer"),
    QVR_METHOD(OverlayWindowTransitionOverlayWithDuration,
               "TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as "
               "integer, async as boolean, duration as double) as integer"),
    QVR_METHOD(OverlayWindowTransitionOverlayInBounds,
               "TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as "
               "integer, left as integer, top as integer, width as integer, height as integer) as "
               "integer"),
    QVR_METHOD(OverlayWindowTransitionOverlay,
               "TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as "
               "integer) as integer"),
    QVR_WINDOW_OR_PICTURE_METHOD(
        OverlayWindowTransitionWindowWithOptions,
        "TransitionWindow(parent as window, effect as integer, action as integer, left as "
        "integer, top as integer, width as integer, height as integer, async as boolean, "
        "duration as double) as integer"),
    QVR_WINDOW_OR_PICTURE_METHOD(OverlayWindowTransitionWindowWithDuration,
                                 "TransitionWindow(parent as window, effect as integer, action as "
                                 "integer, async as boolean, duration as double) as integer"),
    QVR_WINDOW_OR_PICTURE_METHOD(
        OverlayWindowTransitionWindowInBounds,
        "TransitionWindow(parent as window, effect as integer, action as integer, left as "
        "integer, top as integer, width as integer, height as integer) as integer"),
    QVR_WINDOW_OR_PICTURE_METHOD(
        OverlayWindowTransitionWindow,
        "TransitionWindow(parent as window, effect as integer, action as integer) as integer"),
};

// Raised by the overlay's Carbon event handler; indexed by the k...Event values.
REALevent gOverlayWindowQVREvents[] = {
    QVR_EVENT("MouseDown(x as double, y as double, ModifierKeys as integer, MouseButton as "
              "integer, ClickCount as integer) as boolean"),
    QVR_EVENT("MouseUp(x as double, y as double, ModifierKeys as integer, MouseButton as integer, "
              "ClickCount as integer) as boolean"),
    QVR_EVENT("MouseMoved(x as double, y as double, ModifierKeys as integer, MouseDeltaX as "
              "double, MouseDeltaY as double) as boolean"),
    QVR_EVENT("MouseDragged(x as double, y as double, ModifierKeys as integer, MouseDeltaX as "
              "double, MouseDeltaY as double, MouseButton as integer) as boolean"),
    QVR_EVENT("MouseWheelMoved(x as double, y as double, ModifierKeys as integer, axis as "
              "integer, delta as integer) as boolean"),
    QVR_EVENT("WindowClosed"),
    QVR_EVENT("WindowBoundsChanged"),
    QVR_EVENT("WindowShown"),
    QVR_EVENT("WindowHidden"),
    QVR_EVENT("MouseEnter(x as double, y as double, ModifierKeys as integer) as boolean"),
    QVR_EVENT("MouseExit(x as double, y as double, ModifierKeys as integer) as boolean"),
};

// The 32 bytes are the eight four-byte words of the record. Handle and Release use the host's
// standard accessor at byte places 0 and 4, so moving either field means changing its place in
// sProperties too; Level and the bounds go through functions instead. OverlayWindowClose is both
// the destructor here and the Close method, so an overlay that host code closes reaches the same
// function again when the object is destroyed. The event table's order matters beyond
// registration: WindowClosed is entry 5 and MouseExit entry 10, and an insertion before them
// shifts both away from their k...Event values.
REALclassDefinition gOverlayWindowQVRClass =
    QVR_CLASS("OverlayWindowQVR", NULL, 32, OverlayWindowClose, QVR_TABLE(sProperties),
              QVR_TABLE(sMethods), QVR_TABLE(gOverlayWindowQVREvents), QVR_NO_TABLE);
