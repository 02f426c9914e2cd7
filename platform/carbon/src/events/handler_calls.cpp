// Handlers installed on event targets, removed, and passing events down their stack.
#include "events/calls.h"

using namespace qvr::carbon;
using namespace qvr::carbon::events;

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine) {
  Entry call("NewEventHandlerUPP", present(userRoutine, "<proc>"));
  // The UPP is the procedure pointer itself. Nothing is allocated, which is why
  // DisposeEventHandlerUPP has nothing to free.
  return userRoutine;
}

void DisposeEventHandlerUPP(EventHandlerUPP userUPP) {
  Entry call("DisposeEventHandlerUPP", present(userUPP, "<proc>"));
}

EventTargetRef GetWindowEventTarget(WindowRef inWindow) {
  Entry call("GetWindowEventTarget", inWindow);
  server::Window* window = the_server().find(inWindow);
  return call.returns(window ? window->target().ref() : nullptr);
}

OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler,
                             ItemCount inNumTypes, const EventTypeSpec* inList, void* inUserData,
                             EventHandlerRef* outRef) {
  Entry call("InstallEventHandler", inTarget, present(inHandler, "<proc>"), inNumTypes,
             lazy([&] { return journal_types(inList, inNumTypes); }),
             qvr::support::tagged(inUserData, "data"), present(outRef, "<EventHandlerRef>"));
  EventTarget* target = EventTarget::find(inTarget);
  // A null list is accepted with a count of zero. Such a handler is installed but wants no event
  // until AddEventTypesToHandler gives it types.
  if (!target || !inHandler || (inNumTypes && !inList)) return call.returns(OSStatus(paramErr));
  if (call.faulted()) return call.returns(OSStatus(memFullErr));
  // The copy of the type list is made inside guarded as well, so running out of memory there also
  // ends in memFullErr. The caller's list is not needed after the call.
  OSStatus status = guarded(OSStatus(memFullErr), [&] {
    Handler* handler = target->install(
        inHandler, std::vector<EventTypeSpec>(inList, inList + inNumTypes), inUserData);
    // Null from install means a duplicate, not a lack of memory, so it has its own status and
    // *outRef is left alone.
    if (!handler) return OSStatus(eventHandlerAlreadyInstalledErr);
    if (outRef) *outRef = handler->ref();
    return OSStatus(noErr);
  });
  if (status == noErr && outRef) return call.returns_status(status, *outRef);
  return call.returns(status);
}

OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef) {
  Entry call("RemoveEventHandler", inHandlerRef);
  Handler* handler = EventTarget::find(inHandlerRef);
  if (!handler) return call.returns(OSStatus(paramErr));
  // The handler is marked removed before the stack is touched, so it is not called again even if
  // making a new stack fails. That is why noErr follows in either case.
  guarded([&] { handler->target->remove(handler); });
  return call.returns(OSStatus(noErr));
}

OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes,
                                const EventTypeSpec* inList) {
  Entry call("AddEventTypesToHandler", inHandlerRef, inNumTypes,
             lazy([&] { return journal_types(inList, inNumTypes); }));
  Handler* handler = EventTarget::find(inHandlerRef);
  if (!handler || (inNumTypes && !inList)) return call.returns(OSStatus(paramErr));
  bool added = guarded(false, [&] {
    // Types are appended without looking for duplicates; a repeated type does not make the handler
    // run twice, as wants asks only whether one matches.
    handler->types.insert(handler->types.end(), inList, inList + inNumTypes);
    return true;
  });
  return call.returns(added ? OSStatus(noErr) : OSStatus(memFullErr));
}

OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent) {
  Entry call("CallNextEventHandler", inCallRef, inEvent);
  // A frame is found only while its handler is being called, so a call reference kept for later
  // gives paramErr.
  CallFrame* frame = CallFrame::find(inCallRef);
  Event* event = Event::find(inEvent);
  if (!frame || !event) return call.returns(OSStatus(paramErr));
  // The rest of the stack runs inside this call, and its answer goes to the handler, which may
  // return it or one of its own.
  return call.returns(guarded(OSStatus(eventInternalErr), [&] { return frame->pass_on(*event); }));
}
