// The overlay window itself: made, given back, shown, drawn into, placed at a level, moved and
// sized, and its attributes and transparency. The bounds are those of the content region in
// global coordinates, as a QuickDraw rectangle of 16-bit values: host integers are cut to their
// low 16 bits and sums formed in 16 bits.
#include "host/bridge.h"
#include "overlay/overlay.h"

// A new window ignores clicks until OverlayWindowSetIgnoreClicks clears the attribute. The group
// attributes make the windows of a level group move and change layer as one. The tracking region
// is a fixed square, so the size setters below need not rebuild it.
enum {
  kOverlayAttributes = kWindowIgnoreClicksAttribute,
  kLevelGroupAttributes = kWindowGroupAttrMoveTogether | kWindowGroupAttrLayerTogether,
  kTrackingSignature = 0x51565277,  // 'QVRw'
  kTrackingRegionSize = 4000,
};

// The window region handler, made once at its first use; the tracking ID counter.
static EventHandlerUPP sRegionHandler;
static SInt32 sTrackingID;

// Answers the Window Manager's request for the opaque region itself, leaving the region it
// passes as it is (empty: nothing of the window is opaque); other requests go on.
static OSStatus RegionHandler(EventHandlerCallRef next, EventRef event, void* userData) {
  (void)userData;
  // Only a request for the opaque region is answered here. Other region codes, and a request whose
  // parameters cannot be read, fall through to the next handler.
  if (GetEventClass(event) == kEventClassWindow && GetEventKind(event) == kEventWindowGetRegion) {
    WindowRegionCode code = 0;
    if (GetEventParameter(event, kEventParamWindowRegionCode, typeWindowRegionCode, NULL,
                          sizeof code, NULL, &code) == noErr &&
        code == kWindowOpaqueRgn) {
      RgnHandle region = NULL;
      // Returning noErr marks the event as handled, so no later handler fills the region in.
      if (GetEventParameter(event, kEventParamRgnHandle, typeQDRgnHandle, NULL, sizeof region, NULL,
                            &region) == noErr)
        return noErr;
    }
  }
  return CallNextEventHandler(next, event);
}

// Called before the window is disposed of, since both the handler and the tracking region belong
// to it. Clearing each field makes a second call harmless.
void OverlayWindowRemoveWindowHandlers(OverlayRecord* record) {
  if (record->eventHandler) {
    RemoveEventHandler(record->eventHandler);
    record->eventHandler = NULL;
  }
  if (record->trackingRegion) {
    ReleaseMouseTrackingRegion(record->trackingRegion);
    record->trackingRegion = NULL;
  }
}

void OverlayWindowRemoveAttachmentHandler(OverlayRecord* record) {
  if (!record->attachmentHandler) return;
  // A target window disposed of took its handlers with it: that handler is not removed again.
  // While attached the target sits in the attachment group; a window that took the disposed
  // one's place in memory does not.
  WindowRef target = record->attachmentTarget;
  // The group comparison needs record->attachmentGroup, so this must run before that group is
  // released. When the check fails, only the record's fields are cleared.
  if (IsValidWindowPtr(target) && record->attachmentGroup &&
      GetWindowGroup(target) == record->attachmentGroup)
    RemoveEventHandler(record->attachmentHandler);
  record->attachmentHandler = NULL;
  record->attachmentTarget = NULL;
}

// Right and bottom are formed from the already cut left and top. A left of 70000 becomes 4464
// (70000 - 65536). A left of 32000 with a width of 1000 gives a right of -32536, and the width
// getter still gets 1000 back from that pair.
Rect OverlayBoundsRect(long left, long top, long width, long height) {
  Rect bounds;
  bounds.top = (short)top;
  bounds.left = (short)left;
  bounds.bottom = (short)(bounds.top + (short)height);
  bounds.right = (short)(bounds.left + (short)width);
  return bounds;
}

// The release flag says whether the record owns its window. A window it does not own is only
// forgotten, but the field becomes NULL either way.
static void ForgetWindow(OverlayRecord* record) {
  if (record->window && HostBoolean(record->release)) DisposeWindow(record->window);
  record->window = NULL;
}

void OverlayWindowGiveUpGroups(OverlayRecord* record) {
  if (record->levelGroup) {
    ReleaseWindowGroup(record->levelGroup);
    record->levelGroup = NULL;
  }
  // This comes before the attachment group is released and its field cleared, because the handler
  // is removed only if the target still sits in that group.
  OverlayWindowRemoveAttachmentHandler(record);
  if (record->attachmentGroup) {
    ReleaseWindowGroup(record->attachmentGroup);
    record->attachmentGroup = NULL;
  }
}

// Handlers and tracking region go first, while the window still exists, then the window, then the
// groups. Each step clears its fields, so closing twice does nothing more.
void OverlayWindowClose(REALobject instance) {
  OverlayRecord* record = OverlayRecordOf(instance);
  OverlayWindowRemoveWindowHandlers(record);
  ForgetWindow(record);
  OverlayWindowGiveUpGroups(record);
}

// Returns the Window Manager's status, noErr on success. An instance holds one window at a time:
// an earlier one is given up first, with its handlers, while the record's window groups are kept.
long OverlayWindowCreate(REALobject instance, long left, long top, long width, long height) {
  OverlayRecord* record = OverlayRecordOf(instance);
  if (record->window) {
    OverlayWindowRemoveWindowHandlers(record);
    OverlayWindowRemoveAttachmentHandler(record);
    ForgetWindow(record);
  }
  Rect bounds = OverlayBoundsRect(left, top, width, height);
  WindowRef window = NULL;
  OSStatus status = CreateNewWindow(kOverlayWindowClass, kOverlayAttributes, &bounds, &window);
  if (status != noErr) return status;
  // The window is recorded as owned before the remaining steps. If one of them fails, the caller
  // gets the error status and OverlayWindowClose can still dispose of the window.
  record->window = window;
  record->release = 1;

  // One handler pointer serves every overlay window, so it is not disposed of along with a window.
  if (!sRegionHandler) sRegionHandler = NewEventHandlerUPP(RegionHandler);
  static const EventTypeSpec kRegionType = {kEventClassWindow, kEventWindowGetRegion};
  // No handler reference is asked for, so OverlayWindowRemoveWindowHandlers does not remove this
  // one: it goes when the window is disposed of.
  status = InstallEventHandler(GetWindowEventTarget(window), sRegionHandler, 1, &kRegionType, NULL,
                               NULL);
  if (status != noErr) return status;

  // Counted up before use, so the first region gets ID 1 and a window made later gets a different
  // ID under the same signature.
  ++sTrackingID;
  RgnHandle region = NewRgn();
  SetRectRgn(region, 0, 0, kTrackingRegionSize, kTrackingRegionSize);
  MouseTrackingRegionID trackingID;
  trackingID.signature = kTrackingSignature;
  trackingID.id = sTrackingID;
  MouseTrackingRef tracking = NULL;
  // The instance travels as the region's reference constant, which lets a tracking event be led
  // back to its overlay. No reference on the instance is taken here.
  status = CreateMouseTrackingRegion(window, region, NULL, kMouseTrackingOptionsStandard,
                                     trackingID, instance, NULL, &tracking);
  record->trackingRegion = tracking;
  // The region made above is given back whether or not the tracking region could be made.
  DisposeRgn(region);
  return status;
}

void OverlayWindowShow(REALobject instance) {
  WindowRef window = OverlayRecordOf(instance)->window;
  if (window) ShowWindow(window);
}

void OverlayWindowHide(REALobject instance) {
  WindowRef window = OverlayRecordOf(instance)->window;
  if (window) HideWindow(window);
}

// Window ports are buffered, so drawing may not be on screen until the port is flushed. NULL in
// place of a region flushes whatever the port has marked as changed.
void OverlayWindowFlush(REALobject instance) {
  WindowRef window = OverlayRecordOf(instance)->window;
  if (window) QDFlushPortBuffer(GetWindowPort(window), NULL);
}

// Nil without a window or when Quartz cannot make the context. Each call makes a new context. No
// flip is applied here, so the Quartz origin at the bottom left holds, unlike the top-left origin
// of the bounds.
REALobject OverlayWindowContext(REALobject instance) {
  WindowRef window = OverlayRecordOf(instance)->window;
  if (!window) return NULL;
  CGContextRef context = NULL;
  if (CreateCGContextForPort(GetWindowPort(window), &context) != noErr) return NULL;
  return NewContextObject(context);
}

// Needs no window. The result is a level number fit for OverlayWindowSetLevel; the key for normal
// windows, for instance, gives 0.
long OverlayWindowWindowLevelForKey(REALobject instance, long key) {
  (void)instance;
  return CGWindowLevelForKey((CGWindowLevelKey)key);
}

// ---- Level -----------------------------------------------------------------------------------

long OverlayWindowGetLevel(REALobject instance, long parameter) {
  (void)parameter;
  OverlayRecord* record = OverlayRecordOf(instance);
  // 0 stands for no group as well as for a failed read, and it is also the normal window level.
  if (!record->levelGroup) return 0;
  SInt32 level = 0;
  if (GetWindowGroupLevel(record->levelGroup, &level) != noErr) return 0;
  return level;
}

void OverlayWindowSetLevel(REALobject instance, long parameter, long level) {
  (void)parameter;
  OverlayRecord* record = OverlayRecordOf(instance);
  // The group is made at the first call and reused afterwards. Success is judged by the group
  // pointer, and the attributes are set only once.
  if (!record->levelGroup) {
    CreateWindowGroup(0, &record->levelGroup);
    if (!record->levelGroup) return;
    ChangeWindowGroupAttributes(record->levelGroup, kLevelGroupAttributes, 0);
  }
  SetWindowGroupLevel(record->levelGroup, (SInt32)level);
  // The window joins on every call, so one created after the group enters it the next time a level
  // is set. Without a window the group still keeps the level.
  if (record->window) SetWindowGroup(record->window, record->levelGroup);
}

// ---- Bounds ----------------------------------------------------------------------------------

// The content bounds; false without a window or when they cannot be read.
static bool ReadBounds(OverlayRecord* record, Rect* bounds) {
  // On false the rectangle may be unset, so callers must not use it.
  return record->window && GetWindowBounds(record->window, kWindowContentRgn, bounds) == noErr;
}

// Does not check for a window. Callers make sure of one first, through ReadBounds or their own
// test.
static void WriteBounds(OverlayRecord* record, const Rect* bounds) {
  SetWindowBounds(record->window, kWindowContentRgn, bounds);
}

long OverlayWindowGetLeft(REALobject instance, long parameter) {
  (void)parameter;
  Rect bounds;
  return ReadBounds(OverlayRecordOf(instance), &bounds) ? bounds.left : 0;
}

void OverlayWindowSetLeft(REALobject instance, long parameter, long left) {
  (void)parameter;
  OverlayRecord* record = OverlayRecordOf(instance);
  Rect bounds;
  if (!ReadBounds(record, &bounds)) return;
  // The right edge is worked out while the old left is still there, which keeps the width. With
  // left 100 and right 300, a new left of 150 gives right 350, still 200 wide.
  bounds.right = (short)(bounds.right - bounds.left + (short)left);
  bounds.left = (short)left;
  WriteBounds(record, &bounds);
}

long OverlayWindowGetTop(REALobject instance, long parameter) {
  (void)parameter;
  Rect bounds;
  return ReadBounds(OverlayRecordOf(instance), &bounds) ? bounds.top : 0;
}

void OverlayWindowSetTop(REALobject instance, long parameter, long top) {
  (void)parameter;
  OverlayRecord* record = OverlayRecordOf(instance);
  Rect bounds;
  if (!ReadBounds(record, &bounds)) return;
  // Bottom before top, for the same reason: top 40 and bottom 140 moved to top 10 give bottom 110.
  bounds.bottom = (short)(bounds.bottom - bounds.top + (short)top);
  bounds.top = (short)top;
  WriteBounds(record, &bounds);
}

long OverlayWindowGetWidth(REALobject instance, long parameter) {
  (void)parameter;
  Rect bounds;
  // The subtraction is done in int, and the cast brings it back to 16 bits. Left 32000 and right
  // -32536 differ by -64536, which becomes 1000.
  return ReadBounds(OverlayRecordOf(instance), &bounds) ? (short)(bounds.right - bounds.left) : 0;
}

void OverlayWindowSetWidth(REALobject instance, long parameter, long width) {
  (void)parameter;
  OverlayRecord* record = OverlayRecordOf(instance);
  Rect bounds;
  if (!ReadBounds(record, &bounds)) return;
  // The left edge stays put and only the right one moves: left 100 with a width of 300 gives right
  // 400.
  bounds.right = (short)(bounds.left + (short)width);
  WriteBounds(record, &bounds);
}

long OverlayWindowGetHeight(REALobject instance, long parameter) {
  (void)parameter;
  Rect bounds;
  return ReadBounds(OverlayRecordOf(instance), &bounds) ? (short)(bounds.bottom - bounds.top) : 0;
}

void OverlayWindowSetHeight(REALobject instance, long parameter, long height) {
  (void)parameter;
  OverlayRecord* record = OverlayRecordOf(instance);
  Rect bounds;
  if (!ReadBounds(record, &bounds)) return;
  // The top edge stays where it is, so the window grows or shrinks downwards.
  bounds.bottom = (short)(bounds.top + (short)height);
  WriteBounds(record, &bounds);
}

// Replaces all four values in one window call, without reading the old bounds, so no in-between
// position or size appears.
void OverlayWindowSetBounds(REALobject instance, long left, long top, long width, long height) {
  OverlayRecord* record = OverlayRecordOf(instance);
  if (!record->window) return;
  Rect bounds = OverlayBoundsRect(left, top, width, height);
  WriteBounds(record, &bounds);
}

// ---- Attributes and transparency -------------------------------------------------------------

static bool HasAttribute(REALobject instance, WindowAttributes attribute) {
  WindowRef window = OverlayRecordOf(instance)->window;
  WindowAttributes attributes = 0;
  // A missing window or a failed read counts as the attribute being off.
  if (!window || GetWindowAttributes(window, &attributes) != noErr) return false;
  return (attributes & attribute) != 0;
}

static void ChangeAttribute(REALobject instance, WindowAttributes attribute, int value) {
  WindowRef window = OverlayRecordOf(instance)->window;
  if (!window) return;
  // ChangeWindowAttributes takes the attributes to set first and those to clear second. The other
  // attributes keep their state.
  if (HostBoolean(value))
    ChangeWindowAttributes(window, attribute, 0);
  else
    ChangeWindowAttributes(window, 0, attribute);
}

// The sense is negative: true means the window has no shadow.
bool OverlayWindowGetHasNoShadow(REALobject instance) {
  return HasAttribute(instance, kWindowNoShadowAttribute);
}
void OverlayWindowSetHasNoShadow(REALobject instance, int value) {
  ChangeAttribute(instance, kWindowNoShadowAttribute, value);
}
bool OverlayWindowGetIgnoreClicks(REALobject instance) {
  // True for a freshly created window, which starts with this attribute.
  return HasAttribute(instance, kWindowIgnoreClicksAttribute);
}
void OverlayWindowSetIgnoreClicks(REALobject instance, int value) {
  ChangeAttribute(instance, kWindowIgnoreClicksAttribute, value);
}
bool OverlayWindowGetHideOnSuspend(REALobject instance) {
  return HasAttribute(instance, kWindowHideOnSuspendAttribute);
}
void OverlayWindowSetHideOnSuspend(REALobject instance, int value) {
  ChangeAttribute(instance, kWindowHideOnSuspendAttribute, value);
}
bool OverlayWindowGetHideOnFullScreen(REALobject instance) {
  return HasAttribute(instance, kWindowHideOnFullScreenAttribute);
}
void OverlayWindowSetHideOnFullScreen(REALobject instance, int value) {
  ChangeAttribute(instance, kWindowHideOnFullScreenAttribute, value);
}

// The value is the window's alpha, so 1.0 is fully opaque and 0.0 fully clear. Without a window,
// the answer is 1.0.
double OverlayWindowGetTransparency(REALobject instance) {
  WindowRef window = OverlayRecordOf(instance)->window;
  if (!window) return 1.0;
  CGFloat alpha = 1;
  GetWindowAlpha(window, &alpha);
  return alpha;
}

// The value is passed on without being limited to the range 0 to 1.
void OverlayWindowSetTransparency(REALobject instance, double alpha) {
  WindowRef window = OverlayRecordOf(instance)->window;
  if (window) SetWindowAlpha(window, (CGFloat)alpha);
}
