// OverlayWindowQVR: a transparent Carbon overlay window. Its record is eight words: window,
// Release flag, level group, attachment group, event handler, attachment handler, tracking
// region, and one unused.
#include "plugin/registration.h"

// Properties, in registration order. The accessor functions of Level, Left, Top, Width and
// Height join when they are written (overlay/).
static REALproperty sProperties[] = {
    QVR_STANDARD_PROPERTY("Handle", "Integer", 0), QVR_STANDARD_PROPERTY("Release", "Boolean", 4),
    QVR_PROPERTY("Level", "Integer", NULL, NULL),  QVR_PROPERTY("Left", "Integer", NULL, NULL),
    QVR_PROPERTY("Top", "Integer", NULL, NULL),    QVR_PROPERTY("Width", "Integer", NULL, NULL),
    QVR_PROPERTY("Height", "Integer", NULL, NULL),
};

// The methods (WindowLevelForKey ... the TransitionWindow forms) go into a method table here, in
// their registration order, each entry with the function that implements it (overlay/); the
// attachment and transition methods taking a host window use QVR_WINDOW_OR_PICTURE_METHOD, the
// five assignable ones QVR_ASSIGNABLE_METHOD. The destructor goes into the record likewise.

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

REALclassDefinition gOverlayWindowQVRClass =
    QVR_CLASS("OverlayWindowQVR", NULL, 32, NULL, QVR_TABLE(sProperties), QVR_NO_TABLE,
              QVR_TABLE(gOverlayWindowQVREvents), QVR_NO_TABLE);
