// Events made, read and sent by the Event Manager's clients.
#include "events/calls.h"

using namespace qvr::carbon;
using namespace qvr::carbon::events;

OSStatus CreateEvent(CFAllocatorRef inAllocator, UInt32 inClassID, UInt32 kind, EventTime when,
                     EventAttributes flags, EventRef* outEvent) {
  (void)inAllocator;
  Entry call("CreateEvent", Code{inClassID}, kind, when, flags, present(outEvent, "<EventRef>"));
  // Nothing can be handed back without outEvent, so this comes first. From here on *outEvent is
  // null until the event exists, and a caller that ignores memFullErr finds null, not a stale
  // reference.
  if (!outEvent) return call.returns(OSStatus(paramErr));
  *outEvent = nullptr;
  if (call.faulted()) return call.returns(OSStatus(memFullErr));
  // A null event means the work inside guarded did not finish, which is reported as memFullErr.
  Event* event = guarded(nullptr, [&] { return Event::create(inClassID, kind, when, flags); });
  if (!event) return call.returns(OSStatus(memFullErr));
  *outEvent = event->ref();
  return call.returns_status(OSStatus(noErr), *outEvent);
}

EventRef RetainEvent(EventRef inEvent) {
  Entry call("RetainEvent", inEvent);
  // The reference goes back unchanged whether or not it named a live event, so the result does not
  // tell the caller that a reference was added.
  if (Event* event = Event::find(inEvent)) event->retain();
  return inEvent;
}

void ReleaseEvent(EventRef inEvent) {
  Entry call("ReleaseEvent", inEvent);
  // The lookup comes first, so a reference that names no live event changes nothing. When this
  // drops the last reference, the event is destroyed before the call returns.
  if (Event* event = Event::find(inEvent)) event->release();
}

UInt32 GetEventRetainCount(EventRef inEvent) {
  Entry call("GetEventRetainCount", inEvent);
  Event* event = Event::find(inEvent);
  // Zero stands for an unknown reference, since a new event starts at one. A handler may see more
  // than its client holds, because dispatch retains the event while it runs: a fresh event with a
  // count of 1 reads 2 inside its first handler.
  return call.returns(event ? event->retain_count() : UInt32(0));
}

UInt32 GetEventClass(EventRef inEvent) {
  Entry call("GetEventClass", inEvent);
  Event* event = Event::find(inEvent);
  UInt32 event_class = event ? event->event_class() : 0;
  call.result(Code{event_class});
  return event_class;
}

UInt32 GetEventKind(EventRef inEvent) {
  Entry call("GetEventKind", inEvent);
  Event* event = Event::find(inEvent);
  return call.returns(event ? event->kind() : UInt32(0));
}

EventTime GetEventTime(EventRef inEvent) {
  Entry call("GetEventTime", inEvent);
  Event* event = Event::find(inEvent);
  // An unknown reference gives 0.0, the same answer as an event made with that time.
  return call.returns(event ? event->time() : 0.0);
}

EventTime GetCurrentEventTime(void) {
  Entry call("GetCurrentEventTime");
  return call.returns(the_server().clock().now());
}

OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType,
                           ByteCount inSize, const void* inDataPtr) {
  Entry call("SetEventParameter", inEvent, Code{inName}, Code{inType}, inSize,
             present(inDataPtr, "<data>"));
  Event* event = Event::find(inEvent);
  // Null data is accepted only with a size of zero, which sets a parameter with no bytes.
  if (!event || (inSize && !inDataPtr)) return call.returns(OSStatus(paramErr));
  // The lambda gives true only after set has returned, so false means the value was not stored.
  bool stored = guarded(false, [&] {
    event->set(inName, inType, inDataPtr, inSize);
    return true;
  });
  return call.returns(stored ? OSStatus(noErr) : OSStatus(memFullErr));
}

OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize,
                           ByteCount* outActualSize, void* outData) {
  Entry call("GetEventParameter", inEvent, Code{inName}, Code{inDesiredType},
             present(outActualType, "<EventParamType>"), inBufferSize,
             present(outActualSize, "<ByteCount>"), present(outData, "<data>"));
  Event* event = Event::find(inEvent);
  if (!event) return call.returns(OSStatus(paramErr));
  OSStatus status = guarded(OSStatus(memFullErr), [&] {
    // The status get gives is passed on as it is; memFullErr here is only the fallback for work
    // that did not finish.
    return event->get(inName, inDesiredType, outActualType, inBufferSize, outActualSize, outData);
  });
  return call.returns(status);
}

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget) {
  Entry call("SendEventToEventTarget", inEvent, inTarget);
  Event* event = Event::find(inEvent);
  EventTarget* target = EventTarget::find(inTarget);
  // Both references are checked before a handler runs, so paramErr from here means that nothing
  // was called.
  if (!event || !target) return call.returns(OSStatus(paramErr));
  // The answer is the send's own, so eventNotHandledErr can come back when neither a handler nor
  // the default handling took the event.
  return call.returns(guarded(OSStatus(eventInternalErr), [&] { return target->send(*event); }));
}
