// The Carbon Event Manager: events of a class and kind with typed parameters, sent to event
// targets (one per window) whose handlers form a stack, the newest on top and the target's
// default handling at the bottom; and mouse tracking regions, which make a window's target
// receive mouse-entered and mouse-exited events.
//
// Four-character codes are written as their numbers, with the characters beside them.
#pragma once

#include <MacTypes.h>

#include <Carbon/MacWindows.h>
#include <Carbon/QuickDraw.h>
#include <CoreFoundation/CoreFoundation.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 EventParamName;
typedef UInt32 EventParamType;
typedef UInt32 EventAttributes;
typedef UInt16 EventMouseButton;
typedef UInt16 EventMouseWheelAxis;

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueMouseTrackingRef* MouseTrackingRef;

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent,
                                        void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;

typedef struct EventTypeSpec {
  OSType eventClass;
  UInt32 eventKind;
} EventTypeSpec;

enum {
  eventAlreadyPostedErr = -9860,
  eventTargetBusyErr = -9861,
  eventHandlerAlreadyInstalledErr = -9866,
  eventInternalErr = -9868,
  eventParameterNotFoundErr = -9870,
  eventNotHandledErr = -9874,
  eventPassToNextTargetErr = -9880,
  errAECoercionFail = -1700  // GetEventParameter: the parameter has another type
};

enum {
  kEventClassMouse = 0x6D6F7573,        // 'mous'
  kEventClassKeyboard = 0x6B657962,     // 'keyb'
  kEventClassWindow = 0x77696E64,       // 'wind'
  kEventClassApplication = 0x6170706C,  // 'appl'
  kEventClassCommand = 0x636D6473       // 'cmds'
};

enum {
  kEventMouseDown = 1,
  kEventMouseUp = 2,
  kEventMouseMoved = 5,
  kEventMouseDragged = 6,
  kEventMouseEntered = 8,
  kEventMouseExited = 9,
  kEventMouseWheelMoved = 10
};

enum {
  kEventWindowShowing = 22,
  kEventWindowHiding = 23,
  kEventWindowShown = 24,
  kEventWindowHidden = 25,
  kEventWindowBoundsChanging = 26,
  kEventWindowBoundsChanged = 27,
  kEventWindowClickCollapseRgn = 34,
  kEventWindowClickCloseRgn = 35,
  kEventWindowClickZoomRgn = 36,
  kEventWindowCollapse = 66,
  kEventWindowCollapsed = 67,
  kEventWindowExpanded = 70,
  kEventWindowClose = 72,
  kEventWindowClosed = 73,
  kEventWindowZoom = 75,
  kEventWindowZoomed = 76,
  kEventWindowCollapsing = 86,
  kEventWindowExpanding = 87,
  kEventWindowTransitionStarted = 88,
  kEventWindowTransitionCompleted = 89,
  kEventWindowGetRegion = 1002,
  kEventWindowDispose = 1005,
  kEventWindowTitleChanged = 1020
};

// Parameter names.
enum {
  kEventParamDirectObject = 0x2D2D2D2D,            // '----'
  kEventParamMouseLocation = 0x6D6C6F63,           // 'mloc'
  kEventParamWindowMouseLocation = 0x776D6F75,     // 'wmou'
  kEventParamKeyModifiers = 0x6B6D6F64,            // 'kmod'
  kEventParamMouseButton = 0x6D62746E,             // 'mbtn'
  kEventParamClickCount = 0x63636E74,              // 'ccnt'
  kEventParamMouseDelta = 0x6D647461,              // 'mdta'
  kEventParamMouseWheelAxis = 0x6D776178,          // 'mwax'
  kEventParamMouseWheelDelta = 0x6D77646C,         // 'mwdl'
  kEventParamMouseTrackingRef = 0x6D747266,        // 'mtrf'
  kEventParamWindowRef = 0x77696E64,               // 'wind'
  kEventParamWindowPartCode = 0x77706172,          // 'wpar'
  kEventParamCurrentBounds = 0x63726374,           // 'crct'
  kEventParamOriginalBounds = 0x6F726374,          // 'orct'
  kEventParamPreviousBounds = 0x70726374,          // 'prct'
  kEventParamAttributes = 0x61747472,              // 'attr'
  kEventParamWindowRegionCode = 0x77736870,        // 'wshp'
  kEventParamWindowContentBounds = 0x7763626E,     // 'wcbn'
  kEventParamRgnHandle = 0x72676E68,               // 'rgnh'
  kEventParamUserData = 0x75737264,                // 'usrd'
  kEventParamWindowTransitionAction = 0x77746163,  // 'wtac'
  kEventParamWindowTransitionEffect = 0x77746566   // 'wtef'
};

// Parameter types.
enum {
  typeWildCard = 0x2A2A2A2A,                // '****'
  typeHIPoint = 0x68697074,                 // 'hipt', an HIPoint
  typeHIRect = 0x68697263,                  // 'hirc', an HIRect
  typeQDPoint = 0x51447074,                 // 'QDpt', a Point {v, h}
  typeQDRectangle = 0x71647274,             // 'qdrt', a Rect
  typeUInt32 = 0x6D61676E,                  // 'magn'
  typeSInt32 = 0x6C6F6E67,                  // 'long'
  typeLongInteger = 0x6C6F6E67,             // 'long'
  typeSInt16 = 0x73686F72,                  // 'shor'
  typeUInt16 = 0x75736872,                  // 'ushr'
  typeBoolean = 0x626F6F6C,                 // 'bool'
  typeMouseButton = 0x6D62746E,             // 'mbtn', an EventMouseButton
  typeMouseWheelAxis = 0x6D776178,          // 'mwax', an EventMouseWheelAxis
  typeMouseTrackingRef = 0x6D747266,        // 'mtrf'
  typeWindowRef = 0x77696E64,               // 'wind'
  typeWindowPartCode = 0x77706172,          // 'wpar', a WindowPartCode
  typeWindowRegionCode = 0x77736870,        // 'wshp', a WindowRegionCode
  typeQDRgnHandle = 0x72676E68,             // 'rgnh', a RgnHandle
  typeVoidPtr = 0x766F6964,                 // 'void'
  typeWindowTransitionAction = 0x77746163,  // 'wtac'
  typeWindowTransitionEffect = 0x77746566   // 'wtef'
};

// Modifier keys, mouse buttons and wheel axes.
enum {
  activeFlag = 0x0001,
  btnState = 0x0080,
  cmdKey = 0x0100,
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,
  controlKey = 0x1000
};
enum {
  kEventMouseButtonPrimary = 1,
  kEventMouseButtonSecondary = 2,
  kEventMouseButtonTertiary = 3
};
enum { kEventMouseWheelAxisX = 0, kEventMouseWheelAxisY = 1 };

// The bits of kEventParamAttributes in the bounds events.
enum {
  kWindowBoundsChangeUserDrag = 1u << 0,
  kWindowBoundsChangeUserResize = 1u << 1,
  kWindowBoundsChangeSizeChanged = 1u << 2,
  kWindowBoundsChangeOriginChanged = 1u << 3,
  kWindowBoundsChangeZoom = 1u << 4  // the zoom box's change between user and standard state
};

enum { kEventAttributeNone = 0, kEventAttributeUserEvent = 1 };

// ---- Handlers -------------------------------------------------------------------------------

// A handler procedure as the Event Manager calls it; here the procedure itself.
extern EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine);
extern void DisposeEventHandlerUPP(EventHandlerUPP userUPP);

// The window's target; NULL for an unknown window. It lives as long as the window, and its
// handlers with it.
extern EventTargetRef GetWindowEventTarget(WindowRef inWindow);

// Puts the handler on top of the target's stack for the listed event types, with userData
// handed to each call; *outRef (when not NULL) receives its reference. paramErr for an unknown
// target, a NULL procedure, or a count without a list; eventHandlerAlreadyInstalledErr when the
// same procedure with the same user data is installed on the target already.
extern OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler,
                                    ItemCount inNumTypes, const EventTypeSpec* inList,
                                    void* inUserData, EventHandlerRef* outRef);
// Takes the handler off its target, also from inside the handler itself. paramErr for a
// reference that names no installed handler (one removed already, or one whose window went).
extern OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
extern OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes,
                                       const EventTypeSpec* inList);

// From inside a handler: lets the handlers below it on the stack, then the target's default
// handling, have the event, and gives their answer (eventNotHandledErr when none takes it).
// paramErr outside a handler's call.
extern OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent);

// ---- Events ---------------------------------------------------------------------------------

// A new event with one reference for the caller; paramErr for a NULL output.
extern OSStatus CreateEvent(CFAllocatorRef inAllocator, UInt32 inClassID, UInt32 kind,
                            EventTime when, EventAttributes flags, EventRef* outEvent);
extern EventRef RetainEvent(EventRef inEvent);
extern void ReleaseEvent(EventRef inEvent);
extern UInt32 GetEventRetainCount(EventRef inEvent);
// 0 for an unknown event.
extern UInt32 GetEventClass(EventRef inEvent);
extern UInt32 GetEventKind(EventRef inEvent);
extern EventTime GetEventTime(EventRef inEvent);
// The window server's clock.
extern EventTime GetCurrentEventTime(void);

// Stores inSize bytes as the parameter's value of that type, replacing an earlier one. paramErr
// for an unknown event, or data missing for a non-zero size.
extern OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType,
                                  ByteCount inSize, const void* inDataPtr);
// Copies the parameter's value as inDesiredType (typeWildCard: as stored) into outData, at most
// inBufferSize bytes; *outActualType and *outActualSize (when not NULL) tell the type and the
// full size. eventParameterNotFoundErr when the event has no such parameter; errAECoercionFail
// when it is of another type that does not convert (QuickDraw points and rectangles convert to
// and from their HI forms, and 16- and 32-bit integers into each other when the value fits);
// paramErr for an unknown event, or NULL data with a non-zero buffer size.
extern OSStatus GetEventParameter(EventRef inEvent, EventParamName inName,
                                  EventParamType inDesiredType, EventParamType* outActualType,
                                  ByteCount inBufferSize, ByteCount* outActualSize, void* outData);

// Hands the event to the target's handlers, the newest first, down to the default handling.
// Their answer; eventNotHandledErr when none takes the event; paramErr for an unknown event or
// target.
extern OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget);

// ---- Mouse tracking regions -----------------------------------------------------------------

typedef UInt32 MouseTrackingOptions;
enum {
  kMouseTrackingOptionsLocalClip = 0,   // window-local, clipped to the content region
  kMouseTrackingOptionsGlobalClip = 1,  // global, clipped to the structure region
  kMouseTrackingOptionsStandard = kMouseTrackingOptionsLocalClip
};

typedef struct MouseTrackingRegionID {
  OSType signature;
  SInt32 id;
} MouseTrackingRegionID;

// A region of the window, taken from inRegion as it is now and clipped to inClip (NULL: the
// window's content region for LocalClip, its structure for GlobalClip, as the window is now),
// that sends kEventMouseEntered and kEventMouseExited to inTargetToNotify (NULL: the window's
// target) when the pointer crosses it while the window is visible. It starts enabled, with one
// reference for the caller, and goes at the latest with its window. paramErr for an unknown
// window, a NULL region or output, or options other than the two.
extern OSStatus CreateMouseTrackingRegion(WindowRef inWindow, RgnHandle inRegion, RgnHandle inClip,
                                          MouseTrackingOptions inOptions,
                                          MouseTrackingRegionID inID, void* inRefCon,
                                          EventTargetRef inTargetToNotify,
                                          MouseTrackingRef* outTrackingRef);
extern OSStatus RetainMouseTrackingRegion(MouseTrackingRef inMouseRef);
// paramErr for a reference that names no region.
extern OSStatus ReleaseMouseTrackingRegion(MouseTrackingRef inMouseRef);
extern OSStatus GetMouseTrackingRegionID(MouseTrackingRef inMouseRef, MouseTrackingRegionID* outID);
extern OSStatus GetMouseTrackingRegionRefCon(MouseTrackingRef inMouseRef, void** outRefCon);
extern OSStatus SetMouseTrackingRegionEnabled(MouseTrackingRef inMouseRef, Boolean inEnabled);

#ifdef __cplusplus
}
#endif
