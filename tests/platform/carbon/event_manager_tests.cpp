// The Carbon Event Manager: handler stacks on window targets, events and their typed
// parameters, and sending.
#include "event_test.h"

namespace {

using EventManagerTest = WindowTest;

// Shared by the handlers that want a single type; the installs below pass its address with a count
// of 1.
const EventTypeSpec kMouseDownType = {kEventClassMouse, kEventMouseDown};

// Returns a new event with time 0 and no attributes. The caller holds the one reference and has to
// pair it with ReleaseEvent, since the last test here expects an exact number of live events. A
// failed creation is reported but does not stop the test, so the result can then be null.
EventRef NewEvent(UInt32 event_class, UInt32 kind) {
  EventRef event = nullptr;
  EXPECT_EQ(CreateEvent(nullptr, event_class, kind, 0, kEventAttributeNone, &event), noErr);
  return event;
}

// One event is sent four times to the same two handlers; only the recorders' settings change
// between sends, and order is cleared so that each list shows one send alone.
TEST_F(EventManagerTest, HandlersRunNewestFirstAndPassEventsDownToTheDefaultHandling) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 40, 100, 100));
  std::vector<std::string> order;
  Recorder older{}, newer{};
  older.name = "older";
  newer.name = "newer";
  older.order = newer.order = &order;
  // Installation order is what decides the stack: the handler recorded first ends up beneath the
  // one recorded second.
  Record(window, older, {kMouseDownType});
  Record(window, newer, {kMouseDownType});
  EventRef event = NewEvent(kEventClassMouse, kEventMouseDown);

  // Neither takes it: both run, and the send says nobody handled it.
  EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(window)), eventNotHandledErr);
  EXPECT_EQ(order, (std::vector<std::string>{"newer", "older"}));

  // The newer one passes it on explicitly: the older one runs once, and its answer is the send's.
  order.clear();
  // With pass_on set, newer calls the next handler itself. The list must still hold older just
  // once, so the send may not walk down to it again after newer returns.
  newer.pass_on = true;
  older.answer = noErr;
  EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(window)), noErr);
  EXPECT_EQ(order, (std::vector<std::string>{"newer", "older"}));

  // A handler that takes the event ends the send: the one beneath never sees it.
  order.clear();
  // pass_on has to be off again, or newer would still reach older. Since older still answers
  // noErr, the result is the same as in the send before, and only the shorter list proves that
  // older was skipped.
  newer.pass_on = false;
  newer.answer = noErr;
  EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(window)), noErr);
  EXPECT_EQ(order, (std::vector<std::string>{"newer"}));

  // Any other answer ends it too, and is what the sender gets.
  order.clear();
  // Only eventNotHandledErr lets an event continue downwards; an error counts as an answer.
  // Because older would say noErr, a paramErr result can have come only from newer.
  newer.answer = paramErr;
  EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(window)), paramErr);
  EXPECT_EQ(order, (std::vector<std::string>{"newer"}));
  ReleaseEvent(event);
}

TEST_F(EventManagerTest, AHandlerSeesOnlyTheTypesItWasInstalledFor) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 40, 100, 100));
  Recorder recorder{};
  // The kind number of a mouse-up is used under the window class on purpose: kinds have meaning
  // only within their class, so a handler has to match on the pair.
  Record(window, recorder, {{kEventClassMouse, kEventMouseUp}, {kEventClassWindow, kEventMouseUp}});
  // In turn: right class with the wrong kind, a match, right kind under a class not asked for, and
  // a match. Two of the four should arrive.
  for (auto [event_class, kind] : {std::pair<UInt32, UInt32>{kEventClassMouse, kEventMouseDown},
                                   {kEventClassMouse, kEventMouseUp},
                                   {kEventClassKeyboard, kEventMouseUp},
                                   {kEventClassWindow, kEventMouseUp}}) {
    EventRef event = NewEvent(event_class, kind);
    SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
  }
  // An assertion that stops the test, because the next lines index both entries.
  ASSERT_EQ(recorder.seen.size(), 2u);
  EXPECT_EQ(recorder.seen[0].event_class, UInt32(kEventClassMouse));
  EXPECT_EQ(recorder.seen[1].event_class, UInt32(kEventClassWindow));
}

TEST_F(EventManagerTest, InstallingAndRemovingRefuseWhatTheyCannotDo) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 40, 100, 100));
  EventTargetRef target = GetWindowEventTarget(window);
  ASSERT_NE(target, nullptr);
  // Asking twice gives the same target, so handlers installed through separate calls share one
  // stack.
  EXPECT_EQ(GetWindowEventTarget(window), target);
  EXPECT_EQ(GetWindowEventTarget(nullptr), nullptr);
  EventHandlerUPP procedure = NewEventHandlerUPP(RecordingHandler);
  Recorder recorder{};
  EventHandlerRef ref = nullptr;
  // Each of these three calls has exactly one bad argument (target, procedure, then type list), so
  // each refusal is tied to a single cause.
  EXPECT_EQ(InstallEventHandler(nullptr, procedure, 1, &kMouseDownType, &recorder, &ref), paramErr);
  EXPECT_EQ(InstallEventHandler(target, nullptr, 1, &kMouseDownType, &recorder, &ref), paramErr);
  EXPECT_EQ(InstallEventHandler(target, procedure, 1, nullptr, &recorder, &ref), paramErr);
  ASSERT_EQ(InstallEventHandler(target, procedure, 1, &kMouseDownType, &recorder, &ref), noErr);
  // The same procedure with the same user data once per target; other user data is another
  // handler.
  EventHandlerRef again = nullptr;
  EXPECT_EQ(InstallEventHandler(target, procedure, 1, &kMouseDownType, &recorder, &again),
            eventHandlerAlreadyInstalledErr);
  Recorder other{};
  // The same procedure is accepted here because &other differs from &recorder: the duplicate check
  // covers procedure and user data together.
  EXPECT_EQ(InstallEventHandler(target, procedure, 1, &kMouseDownType, &other, &again), noErr);
  EXPECT_NE(again, ref);
  EXPECT_EQ(RemoveEventHandler(ref), noErr);
  EXPECT_EQ(RemoveEventHandler(ref), paramErr);  // gone already
  EXPECT_EQ(RemoveEventHandler(again), noErr);
  // Outside a handler there is no next handler to call.
  EventRef event = NewEvent(kEventClassMouse, kEventMouseDown);
  // The null call reference stands for being outside a dispatch; the event itself is valid, so the
  // refusal is about the reference.
  EXPECT_EQ(CallNextEventHandler(nullptr, event), paramErr);
  EXPECT_EQ(SendEventToEventTarget(event, nullptr), paramErr);
  EXPECT_EQ(SendEventToEventTarget(nullptr, target), paramErr);
  ReleaseEvent(event);
}

// A handler that removes itself, then passes the event on.
struct SelfRemoving {
  // Filled in by InstallEventHandler and read back inside the callback, so the struct must stay at
  // one address while the handler is installed.
  EventHandlerRef ref = nullptr;
  int calls = 0;
};
// Removal comes before the call to the next handler, so next must remain usable after the entry it
// was handed to has left the stack.
OSStatus RemoveSelf(EventHandlerCallRef next, EventRef event, void* data) {
  auto* self = static_cast<SelfRemoving*>(data);
  ++self->calls;
  EXPECT_EQ(RemoveEventHandler(self->ref), noErr);
  return CallNextEventHandler(next, event);
}

TEST_F(EventManagerTest, AHandlerMayRemoveItselfAndStillPassTheEventOn) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 40, 100, 100));
  // Installed first so that it lies beneath RemoveSelf, and answering noErr so that a successful
  // send shows the event got down to it.
  Recorder below{};
  below.answer = noErr;
  Record(window, below, {kMouseDownType});
  SelfRemoving self;
  ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(RemoveSelf), 1,
                                &kMouseDownType, &self, &self.ref),
            noErr);
  EventRef event = NewEvent(kEventClassMouse, kEventMouseDown);
  // The first send runs RemoveSelf, which uninstalls itself and forwards to below; the second
  // finds only below. That gives one call for self and two events seen by below.
  EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(window)), noErr);
  EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(window)), noErr);
  EXPECT_EQ(self.calls, 1);
  EXPECT_EQ(below.seen.size(), 2u);
  ReleaseEvent(event);
}

TEST_F(EventManagerTest, AWindowsHandlersGoWithItAfterItsHiddenClosedAndDisposeEvents) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 40, 100, 100));
  // The window must be visible for its disposal to hide it and so produce the hidden event.
  ShowWindow(window);
  Recorder recorder{};
  EventHandlerRef ref = Record(window, recorder,
                               {{kEventClassWindow, kEventWindowHidden},
                                {kEventClassWindow, kEventWindowClosed},
                                {kEventClassWindow, kEventWindowDispose}});
  // The recorder is declared after the window but is still in scope here, which matters because
  // disposal calls the handler with it as user data.
  DisposeWindow(window);
  EXPECT_EQ(recorder.kinds(),
            (std::vector<UInt32>{kEventWindowHidden, kEventWindowClosed, kEventWindowDispose}));
  EXPECT_EQ(RemoveEventHandler(ref), paramErr);  // went with its window
  // The count is asked for by type name, not by window, so the zero also requires that no other
  // handler is still installed.
  EXPECT_EQ(qvr::support::live_count("EventHandlerRef"), 0);
}

TEST_F(EventManagerTest, ParametersAreReadAsTheirTypeOrOneThatConverts) {
  EventRef event = NewEvent(kEventClassWindow, kEventWindowBoundsChanged);
  EXPECT_EQ(GetEventClass(event), UInt32(kEventClassWindow));
  EXPECT_EQ(GetEventKind(event), UInt32(kEventWindowBoundsChanged));
  // A Rect is top, left, bottom, right, so this one is 300 wide and 200 high, with its origin at x
  // 10, y 20.
  Rect bounds = {20, 10, 220, 310};
  ASSERT_EQ(
      SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof bounds, &bounds),
      noErr);
  UInt16 code = kWindowOpaqueRgn;
  SetEventParameter(event, kEventParamWindowRegionCode, typeWindowRegionCode, sizeof code, &code);

  Rect read{};
  EventParamType type = 0;
  ByteCount size = 0;
  EXPECT_EQ(GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, &type, sizeof read,
                              &size, &read),
            noErr);
  EXPECT_EQ(type, EventParamType(typeQDRectangle));
  EXPECT_EQ(size, ByteCount(8));
  EXPECT_EQ(read.right, 310);
  // As an HIRect: origin and size.
  HIRect rect{};
  // Converted from edges to origin and size: x is the left edge, 10, and the height is 220 - 20 =
  // 200. The reported type is the one delivered, not the one stored.
  EXPECT_EQ(GetEventParameter(event, kEventParamCurrentBounds, typeHIRect, &type, sizeof rect,
                              &size, &rect),
            noErr);
  EXPECT_EQ(type, EventParamType(typeHIRect));
  EXPECT_EQ(rect.origin.x, 10);
  EXPECT_EQ(rect.size.height, 200);
  // The type and size alone.
  EXPECT_EQ(
      GetEventParameter(event, kEventParamCurrentBounds, typeWildCard, &type, 0, &size, nullptr),
      noErr);
  EXPECT_EQ(type, EventParamType(typeQDRectangle));
  EXPECT_EQ(size, ByteCount(8));
  // A region code reads as a 32-bit integer, but not as a point.
  UInt32 wide = 0;
  // The code was stored as 16 bits; reading it into 32 widens the value rather than copying two
  // bytes into a larger buffer.
  EXPECT_EQ(GetEventParameter(event, kEventParamWindowRegionCode, typeUInt32, nullptr, sizeof wide,
                              nullptr, &wide),
            noErr);
  EXPECT_EQ(wide, 35u);
  HIPoint point{};
  EXPECT_EQ(GetEventParameter(event, kEventParamWindowRegionCode, typeHIPoint, nullptr,
                              sizeof point, nullptr, &point),
            errAECoercionFail);
  // This name was not set on the event, so the answer differs from the failed conversion just
  // above, where the parameter exists.
  EXPECT_EQ(GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof point,
                              nullptr, &point),
            eventParameterNotFoundErr);
  // A null buffer is accepted with size 0, as in the wildcard query, but not when the call claims
  // it has 8 bytes.
  EXPECT_EQ(GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, 8, nullptr,
                              nullptr),
            paramErr);
  // A buffer too small gets what fits and learns the whole size.
  SInt16 top = 0;
  // Two bytes of the eight are copied, which are the rectangle's first field, top. The result is
  // still noErr, so a caller detects the cut only by comparing the returned size with its buffer.
  EXPECT_EQ(GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof top,
                              &size, &top),
            noErr);
  EXPECT_EQ(top, 20);
  EXPECT_EQ(size, ByteCount(8));
  // A value that does not fit the narrower type does not convert.
  SInt32 large = 70000;
  // 70000 is above 32767, the largest SInt16. A short buffer truncates bytes, but a number is not
  // truncated to fit: the read fails instead.
  SetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, sizeof large, &large);
  SInt16 narrow = 0;
  EXPECT_EQ(GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt16, nullptr, sizeof narrow,
                              nullptr, &narrow),
            errAECoercionFail);
  EXPECT_EQ(SetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, 4, nullptr), paramErr);
  EXPECT_EQ(GetEventParameter(nullptr, kEventParamCurrentBounds, typeQDRectangle, nullptr,
                              sizeof read, nullptr, &read),
            paramErr);
  ReleaseEvent(event);
  // The class was checked as kEventClassWindow earlier, so 0 here means that no event was found
  // behind the reference.
  EXPECT_EQ(GetEventClass(event), 0u);  // an event given back is no longer read
}

// An event holds any number of parameters of any size: more than the few held in place, and
// one set again keeps its place with the new value.
TEST_F(EventManagerTest, AnEventHoldsManyParametersAndOneSetAgainTakesItsNewValue) {
  EventRef event = NewEvent(kEventClassMouse, kEventMouseMoved);
  // The names only need to be distinct, not readable: the last byte counts up from '0', so index
  // 10 ends in ':' and index 19 in 'C'.
  auto name = [](UInt32 i) { return EventParamName(0x70303030 + i); };  // 'p000' on
  const EventParamType kText = 0x74657874;                              // 'text'
  // Each call passes the address of the same loop variable, so the distinct values read back later
  // depend on the event having copied the bytes.
  for (UInt32 i = 0; i < 20; ++i)
    ASSERT_EQ(SetEventParameter(event, name(i), typeUInt32, sizeof i, &i), noErr);
  for (UInt32 again : {3u, 15u}) {
    UInt32 value = 1000 + again;
    SetEventParameter(event, name(again), typeUInt32, sizeof value, &value);
  }
  char text[40] = "a value larger than the ones in place";
  // Index 12 changes type and grows from 4 to 40 bytes in one call, which must leave its
  // neighbours intact.
  SetEventParameter(event, name(12), kText, sizeof text, text);
  for (UInt32 i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    // Index 12 now holds text and is checked separately after the loop.
    if (i == 12) continue;
    UInt32 read = 0;
    EXPECT_EQ(GetEventParameter(event, name(i), typeUInt32, nullptr, sizeof read, nullptr, &read),
              noErr);
    // Indexes 3 and 15 give 1003 and 1015; the others give their own index, such as 7 for 7.
    EXPECT_EQ(read, i == 3 || i == 15 ? 1000 + i : i);
  }
  char read_text[40] = {};
  ByteCount size = 0;
  EXPECT_EQ(GetEventParameter(event, name(12), kText, nullptr, sizeof read_text, &size, read_text),
            noErr);
  // The whole array was stored, 37 characters and the zeros after them, so the copy is terminated
  // for the string comparison.
  EXPECT_EQ(size, ByteCount(sizeof text));
  EXPECT_STREQ(read_text, text);
  ReleaseEvent(event);
}

TEST_F(EventManagerTest, EventsAreCountedAndLiveUntilTheirLastRelease) {
  EventRef event = NewEvent(kEventClassMouse, kEventMouseMoved);
  // Retaining returns the same reference and raises the count from 1 to 2, so the first release
  // below leaves the event alive and the second ends it.
  EXPECT_EQ(RetainEvent(event), event);
  EXPECT_EQ(GetEventRetainCount(event), 2u);
  ReleaseEvent(event);
  EXPECT_EQ(qvr::support::live_count("EventRef"), 1);
  ReleaseEvent(event);
  EXPECT_EQ(qvr::support::live_count("EventRef"), 0);
  EventRef* none = nullptr;
  // With nowhere to put the new event, creation is refused.
  EXPECT_EQ(CreateEvent(nullptr, kEventClassMouse, 1, 0, 0, none), paramErr);
}

}  // namespace
