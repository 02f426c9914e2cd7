/*
 * Keeps each target's handlers in a shared, newest-first stack and runs events down it. Targets,
 * handlers and calls in progress are each listed by address, and the find functions look there
 * before a client's reference is used. A send holds its target and its stack through shared
 * pointers and hands both to dispatch, which lists a CallFrame around each handler's call.
 * CallNextEventHandler finds that frame and re-enters dispatch one handler further down. Changes
 * made meanwhile go to a copy of the stack, while the removed flag reaches the sends already
 * running.
 */
#include "events/event_target.h"

#include <algorithm>
#include <unordered_set>

#include "qvr/support/journal.h"

namespace qvr::carbon::events {

namespace {

// What exists, so that a reference naming nothing is never followed. Never destroyed:
// windows, and so targets, may outlive statics.
std::unordered_set<EventTarget*>& live_targets() {
  static auto* targets = new std::unordered_set<EventTarget*>;
  return *targets;
}
std::unordered_set<Handler*>& installed_handlers() {
  static auto* handlers = new std::unordered_set<Handler*>;
  return *handlers;
}
std::vector<CallFrame*>& active_frames() {
  static auto* frames = new std::vector<CallFrame*>;
  return *frames;
}

using HandlerStack = std::vector<std::shared_ptr<Handler>>;

// A target's stack, empty when it has none.
const HandlerStack& stack(const HandlerStack* handlers) {
  // One lasting empty stack lets callers keep a reference to the result even when the target has
  // no stack of its own.
  static const HandlerStack none;
  return handlers ? *handlers : none;
}

}  // namespace

// Class and kind must match within the same entry. A handler with no types wants nothing.
bool Handler::wants(UInt32 event_class, UInt32 kind) const {
  return std::any_of(types.begin(), types.end(), [&](const EventTypeSpec& type) {
    return type.eventClass == event_class && type.eventKind == kind;
  });
}

EventTarget::EventTarget(DefaultHandling default_handling)
    : default_handling_(std::move(default_handling)) {}

std::shared_ptr<EventTarget> EventTarget::create(DefaultHandling default_handling) {
  std::shared_ptr<EventTarget> target(new EventTarget(std::move(default_handling)));
  live_targets().insert(target.get());
  return target;
}

EventTarget::~EventTarget() {
  dispose();
}

EventTarget* EventTarget::find(EventTargetRef target) {
  auto* candidate = reinterpret_cast<EventTarget*>(target);
  // The candidate is only compared as an address here, so a stale or made-up reference is not
  // dereferenced.
  return live_targets().count(candidate) ? candidate : nullptr;
}

Handler* EventTarget::find(EventHandlerRef handler) {
  auto* candidate = reinterpret_cast<Handler*>(handler);
  return installed_handlers().count(candidate) ? candidate : nullptr;
}

Handler* EventTarget::install(EventHandlerUPP procedure, std::vector<EventTypeSpec> types,
                              void* user_data) {
  // The types are not compared: the same procedure and user data with other types is still a
  // duplicate. AddEventTypesToHandler is the way to widen a handler already installed.
  for (const auto& handler : stack(handlers_.get()))
    if (handler->procedure == procedure && handler->user_data == user_data) return nullptr;
  auto handler = std::make_shared<Handler>();
  handler->procedure = procedure;
  handler->user_data = user_data;
  handler->types = std::move(types);
  // This plain pointer holds for as long as the handler can be found, because dispose takes the
  // handlers out of installed_handlers before the target goes.
  handler->target = this;
  HandlerStack& changed = own_stack();
  // The front is the newest place. A send under way holds the older stack, so it does not meet
  // this handler.
  changed.insert(changed.begin(), handler);
  try {
    installed_handlers().insert(handler.get());
  } catch (...) {
    // Without this, a handler no reference can find would stay in the stack and still be called.
    changed.erase(changed.begin());
    throw;
  }
  return handler.get();
}

void EventTarget::remove(Handler* handler) {
  // Marked first: should making a new stack fail, sends skip it where it stays.
  handler->removed = true;
  // From here the reference is no longer found, so a second RemoveEventHandler gets paramErr. The
  // handler itself lives on while some stack holds it.
  installed_handlers().erase(handler);
  support::forget_tag(handler);
  HandlerStack& changed = own_stack();
  changed.erase(std::remove_if(changed.begin(), changed.end(),
                               [&](const auto& installed) { return installed.get() == handler; }),
                changed.end());
}

// At rest the count is 1 and the stack is changed in place. During one send it is 2, so the first
// change makes a copy; the copy's count is 1 again, and a second change in that send edits it
// directly.
EventTarget::HandlerStack& EventTarget::own_stack() {
  if (!handlers_)
    handlers_ = std::make_shared<HandlerStack>();
  else if (handlers_.use_count() > 1)
    handlers_ = std::make_shared<HandlerStack>(*handlers_);  // a send keeps the one it has
  return *handlers_;
}

void EventTarget::dispose() {
  if (disposed_) return;
  // The destructor calls dispose too, so the flag makes the second call do nothing. It also tells
  // a running dispatch to leave out the default handling.
  disposed_ = true;
  for (const auto& handler : stack(handlers_.get())) {
    handler->removed = true;
    installed_handlers().erase(handler.get());
    support::forget_tag(handler.get());
  }
  handlers_ = nullptr;
  live_targets().erase(this);
  support::forget_tag(this);
}

OSStatus EventTarget::send(Event& event) {
  // A handler may cause the target's last outside owner to let go; this reference keeps it alive,
  // as dispatch reads it again after the handlers.
  std::shared_ptr<EventTarget> self = shared_from_this();
  // Sharing the stack raises its use count, which is what makes own_stack copy before a change.
  std::shared_ptr<const HandlerStack> shared = handlers_;
  return dispatch(self, stack(shared.get()), 0, event);
}

OSStatus EventTarget::notify(Event& event) {
  std::shared_ptr<EventTarget> self = shared_from_this();
  std::shared_ptr<const HandlerStack> shared = handlers_;
  return dispatch(self, stack(shared.get()), 0, event, true);
}

namespace {

// A notice's answer so far, with one more: taken beats any other answer, which beats none.
OSStatus stronger(OSStatus so_far, OSStatus status) {
  // For example, eventNotHandledErr followed by paramErr gives paramErr, a later different error
  // leaves it so, and a later noErr replaces it.
  if (so_far == noErr || status == noErr) return noErr;
  return so_far != eventNotHandledErr ? so_far : status;
}

}  // namespace

OSStatus dispatch(const std::shared_ptr<EventTarget>& target,
                  const std::vector<std::shared_ptr<Handler>>& stack, size_t first, Event& event,
                  bool to_all) {
  // A handler may release the event it was given. This reference keeps it alive for the handlers
  // below, and the local struct drops it on every way out, exceptions included.
  event.retain();
  struct Release {
    Event& event;
    ~Release() { event.release(); }
  } release{event};
  OSStatus answer = eventNotHandledErr;
  for (size_t i = first; i < stack.size(); ++i) {
    Handler& handler = *stack[i];
    // Both tests are made when the handler's turn comes, so a removal or an added type made by an
    // earlier handler in this send already counts.
    if (handler.removed || !handler.wants(event.event_class(), event.kind())) continue;
    // With three handlers, the first one's frame has next = 1, so passing on covers handlers 1 and
    // 2 and then the default handling.
    CallFrame frame{target, &stack, i + 1, &event, to_all};
    active_frames().push_back(&frame);
    OSStatus status;
    {
      support::JournalCallout callout;  // the handler's own calls are the client's
      status = handler.procedure(frame.ref(), event.ref(), handler.user_data);
    }
    // The frame is a local of this loop, so it must leave the list before it goes; a call
    // reference the handler kept then finds nothing.
    active_frames().erase(std::find(active_frames().begin(), active_frames().end(), &frame));
    // A handler that called the next one has let the rest of the stack see the event.
    if (frame.passed_on) return to_all ? stronger(answer, status) : status;
    // In a plain send an error ends the walk just as noErr does; only eventNotHandledErr lets the
    // next handler have the event.
    if (!to_all && status != eventNotHandledErr) return status;
    answer = stronger(answer, status);
  }
  // A handler may have disposed of the target during the walk, so this is read only now.
  if (target->disposed_ || !target->default_handling_) return answer;
  // In a plain send the answer is still eventNotHandledErr here, so the default handling's answer
  // becomes the result.
  return stronger(answer, target->default_handling_(event));
}

CallFrame* CallFrame::find(EventHandlerCallRef call) {
  auto* candidate = reinterpret_cast<CallFrame*>(call);
  auto& frames = active_frames();
  return std::find(frames.begin(), frames.end(), candidate) != frames.end() ? candidate : nullptr;
}

OSStatus CallFrame::pass_on(Event& given) {
  // Set before the nested dispatch, so the outer one stops after this handler even if the nested
  // one is cut short by an exception. The event passed on is the one given, which need not be the
  // frame's own, and the handlers below are matched against its class and kind.
  passed_on = true;
  return dispatch(target, *stack, next, given, to_all);
}

}  // namespace qvr::carbon::events
