// An event target and its stack of handlers: the newest handler first, each for a list of
// event types, and the target's default handling beneath them all. Sending an event calls the
// handlers that want it in turn until one takes it (any answer but eventNotHandledErr); a
// notice, as the Window Manager sends what a window has become, goes to each of them
// whatever they answer. A handler that called CallNextEventHandler has let the rest of the
// stack see the event, and its own answer is the send's.
//
// Handlers may be installed and removed while an event is being sent, a handler may remove
// itself, and the target's window may go: each send works on the stack as it was when it
// began, skipping what was removed since, and a target keeps its memory until no send uses
// it.
#pragma once

#include <Carbon/CarbonEvents.h>

#include <functional>
#include <memory>
#include <vector>

#include "events/event.h"
#include "qvr/support/live_objects.h"

namespace qvr::carbon::events {

class EventTarget;
struct Handler;

// Sends `event` along `stack` from `first`, then to the target's default handling. A notice
// (`to_all`) reaches each of them, whatever the ones before answered: its answer is noErr when
// any took it, else the first other answer, else eventNotHandledErr.
OSStatus dispatch(const std::shared_ptr<EventTarget>& target,
                  const std::vector<std::shared_ptr<Handler>>& stack, size_t first, Event& event,
                  bool to_all = false);

struct Handler {
  EventHandlerUPP procedure;
  void* user_data;
  std::vector<EventTypeSpec> types;
  EventTarget* target;
  bool removed = false;
  support::LiveObject live{support::live_counter("EventHandlerRef")};

  EventHandlerRef ref() { return reinterpret_cast<EventHandlerRef>(this); }
  bool wants(UInt32 event_class, UInt32 kind) const;
};

class EventTarget : public std::enable_shared_from_this<EventTarget> {
 public:
  // What the target does with an event no handler took: eventNotHandledErr or its answer.
  using DefaultHandling = std::function<OSStatus(Event&)>;

  static std::shared_ptr<EventTarget> create(DefaultHandling default_handling);
  ~EventTarget();
  EventTarget(const EventTarget&) = delete;
  EventTarget& operator=(const EventTarget&) = delete;

  // The live target an EventTargetRef names, or null.
  static EventTarget* find(EventTargetRef target);
  // The installed handler an EventHandlerRef names, or null.
  static Handler* find(EventHandlerRef handler);
  EventTargetRef ref() { return reinterpret_cast<EventTargetRef>(this); }

  // Null when the same procedure and user data are installed here already.
  Handler* install(EventHandlerUPP procedure, std::vector<EventTypeSpec> types, void* user_data);
  void remove(Handler* handler);
  // The handlers go and the target is no longer found; sends under way finish without them.
  void dispose();

  OSStatus send(Event& event);
  // Sends a notice: every handler that wants it has it, and then the default handling.
  OSStatus notify(Event& event);
  bool has_handlers() const { return handlers_ && !handlers_->empty(); }

 private:
  using HandlerStack = std::vector<std::shared_ptr<Handler>>;
  explicit EventTarget(DefaultHandling default_handling);
  // The stack to change: this target's alone, copied first when a send shares it.
  HandlerStack& own_stack();
  friend OSStatus dispatch(const std::shared_ptr<EventTarget>& target,
                           const std::vector<std::shared_ptr<Handler>>& stack, size_t first,
                           Event& event, bool to_all);

  // Newest first. A send shares the stack it began with instead of copying it: installing and
  // removing change the stack in place only while no send shares it, else make a new one.
  std::shared_ptr<HandlerStack> handlers_;
  DefaultHandling default_handling_;
  bool disposed_ = false;
  support::LiveObject live_{support::live_counter("EventTargetRef")};
};

// One handler's call: what CallNextEventHandler needs to go on from there.
struct CallFrame {
  std::shared_ptr<EventTarget> target;
  const std::vector<std::shared_ptr<Handler>>* stack;
  size_t next;
  Event* event;
  bool to_all = false;  // a notice's: those below have it whatever this one answers
  bool passed_on = false;

  EventHandlerCallRef ref() { return reinterpret_cast<EventHandlerCallRef>(this); }
  // The frame of a call in progress, or null.
  static CallFrame* find(EventHandlerCallRef call);
  // Lets the handlers from `next` on, then the default handling, have the event.
  OSStatus pass_on(Event& event);
};

}  // namespace qvr::carbon::events
