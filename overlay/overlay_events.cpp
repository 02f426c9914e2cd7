// The overlay's host events, raised by its main Carbon event handler, and its attachment to a
// host window: a shared window group, and with KeepEqualSize a handler on the target window
// that keeps the overlay's size equal to the target's.
#include "host/bridge.h"
#include "host/host.h"
#include "overlay/overlay.h"

// Passes Carbon events on the overlay window to host code and ties the overlay to a target window.
// The main handler has the host instance as its user data: it turns the event kind into an index
// into gOverlayWindowQVREvents, asks the host for the implementation and calls it with values read
// from the event. Attaching puts both windows into one window group and, when sizes are to stay
// equal, installs a second handler on the target. Handler and group references are kept in the
// instance's OverlayRecord, whose window must exist before anything is installed.
enum {
  kAttachmentGroupAttributes =
      kWindowGroupAttrMoveTogether | kWindowGroupAttrLayerTogether | kWindowGroupAttrHideOnCollapse,
};

// A kind added here also needs a case in MouseEventIndex or WindowEventIndex; without one it is
// passed on and host code never hears of it.
static const EventTypeSpec kMainEventTypes[] = {
    {kEventClassMouse, kEventMouseDown},
    {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseMoved},
    {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseWheelMoved},
    {kEventClassMouse, kEventMouseEntered},
    {kEventClassMouse, kEventMouseExited},
    {kEventClassWindow, kEventWindowClose},
    {kEventClassWindow, kEventWindowBoundsChanged},
    {kEventClassWindow, kEventWindowShown},
    {kEventClassWindow, kEventWindowHidden},
};
// Bounds changed alone, or with bounds changing for a live resize.
static const EventTypeSpec kAttachmentEventTypes[] = {
    {kEventClassWindow, kEventWindowBoundsChanged},
    {kEventClassWindow, kEventWindowBoundsChanging},
};

// The handler procedures, each made once at its first use.
static EventHandlerUPP sMainHandler;
// One procedure serves all instances, since the overlay concerned comes with each call as user
// data.
static EventHandlerUPP sAttachmentHandler;

// The host code's implementations, as the host calls them: the instance first.
typedef bool (*ClickEvent)(REALobject, double x, double y, long modifiers, long button,
                           long clicks);
typedef bool (*MoveEvent)(REALobject, double x, double y, long modifiers, double dx, double dy);
typedef bool (*DragEvent)(REALobject, double x, double y, long modifiers, double dx, double dy,
                          long button);
typedef bool (*WheelEvent)(REALobject, double x, double y, long modifiers, long axis, long delta);
typedef bool (*CrossingEvent)(REALobject, double x, double y, long modifiers);
// Gives no result, so host code cannot consume a window event.
typedef void (*WindowEvent)(REALobject);

// What the mouse events carry; a parameter the event lacks reads as 0.
typedef struct MouseParameters {
  HIPoint location;
  UInt32 modifiers;
  EventMouseButton button;
  UInt32 clicks;
  HIPoint delta;
  EventMouseWheelAxis axis;
  SInt32 wheelDelta;
} MouseParameters;

// The status is dropped, so the caller must have set the value beforehand: that is what remains
// when the parameter is absent.
static void ReadParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                          void* value) {
  GetEventParameter(event, name, type, NULL, size, NULL, value);
}

static void ReadMouseParameters(EventRef event, UInt32 kind, MouseParameters* mouse) {
  // Everything is zeroed first because ReadParameter reports no failure and the reads below depend
  // on the kind. A drag, for example, fills button and delta but leaves clicks, axis and
  // wheelDelta at 0.
  mouse->location.x = mouse->location.y = 0;
  mouse->modifiers = 0;
  mouse->button = 0;
  mouse->clicks = 0;
  mouse->delta.x = mouse->delta.y = 0;
  mouse->axis = 0;
  mouse->wheelDelta = 0;
  ReadParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof mouse->location,
                &mouse->location);
  ReadParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof mouse->modifiers,
                &mouse->modifiers);
  if (kind == kEventMouseDown || kind == kEventMouseUp || kind == kEventMouseDragged)
    ReadParameter(event, kEventParamMouseButton, typeMouseButton, sizeof mouse->button,
                  &mouse->button);
  if (kind == kEventMouseDown || kind == kEventMouseUp)
    ReadParameter(event, kEventParamClickCount, typeUInt32, sizeof mouse->clicks, &mouse->clicks);
  if (kind == kEventMouseMoved || kind == kEventMouseDragged)
    ReadParameter(event, kEventParamMouseDelta, typeHIPoint, sizeof mouse->delta, &mouse->delta);
  if (kind == kEventMouseWheelMoved) {
    ReadParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof mouse->axis,
                  &mouse->axis);
    ReadParameter(event, kEventParamMouseWheelDelta, typeLongInteger, sizeof mouse->wheelDelta,
                  &mouse->wheelDelta);
  }
}

// The host event a mouse event kind raises; -1 for none.
static int MouseEventIndex(UInt32 kind) {
  switch (kind) {
    case kEventMouseDown:
      return kMouseDownEvent;
    case kEventMouseUp:
      return kMouseUpEvent;
    case kEventMouseMoved:
      return kMouseMovedEvent;
    case kEventMouseDragged:
      return kMouseDraggedEvent;
    case kEventMouseWheelMoved:
      return kMouseWheelMovedEvent;
    case kEventMouseEntered:
      return kMouseEnterEvent;
    case kEventMouseExited:
      return kMouseExitEvent;
    default:
      return -1;
  }
}

// The four window kinds of kMainEventTypes have an index here; -1 makes the main handler raise
// nothing.
static int WindowEventIndex(UInt32 kind) {
  switch (kind) {
    case kEventWindowClose:
      return kWindowClosedEvent;
    case kEventWindowBoundsChanged:
      return kWindowBoundsChangedEvent;
    case kEventWindowShown:
      return kWindowShownEvent;
    case kEventWindowHidden:
      return kWindowHiddenEvent;
    default:
      return -1;
  }
}

// Raises the mouse event's host event; true when host code consumed it.
static bool RaiseMouseEvent(REALobject instance, UInt32 kind, void* implementation,
                            const MouseParameters* m) {
  double x = m->location.x, y = m->location.y;
  long modifiers = (long)m->modifiers;
  // The kind picks the function type for the cast, so it must be the kind the implementation was
  // looked up with; another pairing would call host code with the wrong arguments.
  switch (kind) {
    case kEventMouseDown:
    case kEventMouseUp:
      return ((ClickEvent)implementation)(instance, x, y, modifiers, (long)m->button,
                                          (long)m->clicks);
    case kEventMouseMoved:
      return ((MoveEvent)implementation)(instance, x, y, modifiers, m->delta.x, m->delta.y);
    case kEventMouseDragged:
      return ((DragEvent)implementation)(instance, x, y, modifiers, m->delta.x, m->delta.y,
                                         (long)m->button);
    case kEventMouseWheelMoved:
      return ((WheelEvent)implementation)(instance, x, y, modifiers, (long)m->axis,
                                          (long)m->wheelDelta);
    // Only entered and exited get here, as MainEventHandler has already passed on kinds without an
    // index.
    default:
      return ((CrossingEvent)implementation)(instance, x, y, modifiers);
  }
}

static OSStatus MainEventHandler(EventHandlerCallRef next, EventRef event, void* userData) {
  REALobject instance = (REALobject)userData;
  // Host code is called only while the host reports its runtime; otherwise the event goes on
  // untouched.
  if (!HostInRuntime()) return CallNextEventHandler(next, event);
  UInt32 eventClass = GetEventClass(event);
  UInt32 kind = GetEventKind(event);
  if (eventClass == kEventClassMouse) {
    int index = MouseEventIndex(kind);
    if (index < 0) return CallNextEventHandler(next, event);
    MouseParameters mouse;
    ReadMouseParameters(event, kind, &mouse);
    void* implementation = HostGetEventInstance(instance, &gOverlayWindowQVREvents[index]);
    // Null when the host gives no implementation for this event, or does not offer the lookup
    // itself.
    if (!implementation) return CallNextEventHandler(next, event);
    // Returning noErr without calling the next handler ends the event here, so handlers further
    // down the chain do not see it.
    if (RaiseMouseEvent(instance, kind, implementation, &mouse)) return noErr;
    return CallNextEventHandler(next, event);
  }
  if (eventClass == kEventClassWindow) {
    int index = WindowEventIndex(kind);
    if (index >= 0) {
      void* implementation = HostGetEventInstance(instance, &gOverlayWindowQVREvents[index]);
      // Host code runs before the remaining handlers, so on a close event it is called ahead of
      // their handling of the close.
      if (implementation) ((WindowEvent)implementation)(instance);
    }
  }
  return CallNextEventHandler(next, event);
}

void OverlayWindowInstallEventHandler(REALobject instance) {
  OverlayRecord* record = OverlayRecordOf(instance);
  if (!record->window) return;
  OverlayWindowRemoveEventHandler(instance);  // a second install replaces the first
  if (!sMainHandler) sMainHandler = NewEventHandlerUPP(MainEventHandler);
  // The instance is passed as a bare pointer and no host reference is taken on it, so the handler
  // has to be removed before the instance goes away.
  InstallEventHandler(GetWindowEventTarget(record->window), sMainHandler,
                      sizeof kMainEventTypes / sizeof kMainEventTypes[0], kMainEventTypes, instance,
                      &record->eventHandler);
}

void OverlayWindowRemoveEventHandler(REALobject instance) {
  OverlayRecord* record = OverlayRecordOf(instance);
  // Clearing the field lets a repeated call find nothing to remove.
  if (record->eventHandler) {
    RemoveEventHandler(record->eventHandler);
    record->eventHandler = NULL;
  }
}

// ---- Attachment ------------------------------------------------------------------------------

// On the target window: the overlay (user data) takes the size of the target's new bounds and
// keeps its position; the target's own handling goes on.
static OSStatus AttachmentHandler(EventHandlerCallRef next, EventRef event, void* userData) {
  // The user data is the overlay's WindowRef, not the host instance that MainEventHandler
  // receives.
  WindowRef overlay = (WindowRef)userData;
  UInt32 kind = GetEventKind(event);
  if (GetEventClass(event) == kEventClassWindow &&
      (kind == kEventWindowBoundsChanging || kind == kEventWindowBoundsChanged)) {
    Rect bounds;
    // Width and height are differences of the edges: bounds with left 100, top 50, right 500 and
    // bottom 350 size the overlay to 400 by 300. If the parameter cannot be read, the size stays
    // as it is.
    if (GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, NULL, sizeof bounds,
                          NULL, &bounds) == noErr)
      SizeWindow(overlay, (short)(bounds.right - bounds.left), (short)(bounds.bottom - bounds.top),
                 false);
  }
  return CallNextEventHandler(next, event);
}

// Keeps the sizes equal and shares no other overlay's group.
void OverlayWindowAttachToWindow(REALobject instance, REALwindow target, int liveResize) {
  OverlayWindowAttachToWindowWithOther(instance, target, liveResize, 1, NULL);
}

void OverlayWindowAttachToWindowKeepingSize(REALobject instance, REALwindow target, int liveResize,
                                            int keepEqualSize) {
  OverlayWindowAttachToWindowWithOther(instance, target, liveResize, keepEqualSize, NULL);
}

// Attaching again replaces the earlier attachment: the old handler and group reference are given
// up before new ones are stored, as the record has room for one of each.
void OverlayWindowAttachToWindowWithOther(REALobject instance, REALwindow target, int liveResize,
                                          int keepEqualSize, REALobject otherWindow) {
  if (!target) return;
  OverlayRecord* record = OverlayRecordOf(instance);
  WindowRef targetWindow = (WindowRef)ReadHandleProperty((REALobject)target);
  // Both checks come before any change, so a call that cannot attach leaves an existing attachment
  // in place.
  if (!targetWindow || !record->window) return;

  WindowGroupRef shared = NULL;
  if (otherWindow && OverlayRecordOf(otherWindow)->attachmentGroup) {
    shared = OverlayRecordOf(otherWindow)->attachmentGroup;
    // Retained before the record's own group is released below. If otherWindow already shares this
    // instance's group, or is the instance itself, that release could otherwise drop the last
    // reference: a count of 1 goes to 2 here and back to 1.
    RetainWindowGroup(shared);
  }
  // Only the lowest byte counts: 1 is true, while 256 is false.
  bool keepSize = HostBoolean(keepEqualSize);
  // The overlay first takes the target's position as well as its size; from then on the handler
  // maintains only the size.
  if (keepSize) {
    Rect bounds;
    if (GetWindowBounds(targetWindow, kWindowContentRgn, &bounds) == noErr)
      SetWindowBounds(record->window, kWindowContentRgn, &bounds);
  }
  // Done even when sizes are not kept equal, so attaching again without that option ends the
  // earlier resizing.
  OverlayWindowRemoveAttachmentHandler(record);
  if (keepSize) {
    if (!sAttachmentHandler) sAttachmentHandler = NewEventHandlerUPP(AttachmentHandler);
    EventHandlerRef handler = NULL;
    // The count takes the table from its start, so bounds changed must stay the first entry: a
    // true liveResize installs 2 entries, a false one just 1.
    InstallEventHandler(GetWindowEventTarget(targetWindow), sAttachmentHandler,
                        HostBoolean(liveResize) ? 2 : 1, kAttachmentEventTypes, record->window,
                        &handler);
    record->attachmentHandler = handler;
    // Set only along with a handler, so a failed installation leaves both fields null.
    record->attachmentTarget = handler ? targetWindow : NULL;
  }
  if (record->attachmentGroup) {
    ReleaseWindowGroup(record->attachmentGroup);
    record->attachmentGroup = NULL;
  }
  // The reference retained above passes to the record, so it is not retained again.
  if (shared) {
    SetWindowGroup(record->window, shared);
    SetWindowGroup(targetWindow, shared);
    record->attachmentGroup = shared;
    return;
  }
  WindowGroupRef group = NULL;
  // The target's current group becomes the parent and must be read before the target moves into
  // the new group. Each step runs only if the one before succeeded, and the target moves last.
  if (CreateWindowGroup(kAttachmentGroupAttributes, &group) == noErr &&
      SetWindowGroupParent(group, GetWindowGroup(targetWindow)) == noErr &&
      SetWindowGroup(record->window, group) == noErr)
    SetWindowGroup(targetWindow, group);
  // Stored even when a step after the creation failed, so that the reference from
  // CreateWindowGroup can still be released later; null if no group was made.
  record->attachmentGroup = group;
}

// Needs no target argument, as attaching left the handler, its target and the group in the record.
void OverlayWindowUnAttachToWindow(REALobject instance) {
  // Neither window leaves the group it is in: only the instance's references go.
  OverlayWindowGiveUpGroups(OverlayRecordOf(instance));
}
