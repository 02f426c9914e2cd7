// Host code's event implementations and handlers, and the native functions GetEventInstance
// gives the plug-ins for them.
#include <stdexcept>

#include "native_call.h"
#include "objects.h"
#include "qvr/runtime/runtime.h"
#include "state.h"

namespace qvr::runtime {
namespace {

const Event& event_named(const Class& cls, std::string_view name) {
  const Event* event = cls.find_event(name);
  if (!event) throw std::invalid_argument(cls.name() + " has no event " + std::string(name));
  return *event;
}

}  // namespace

// The implementation that runs for `event` on `object`: a handler added to the instance, else
// that of the most derived class in its chain that implements the event. Null when none.
const HostFunction* find_event_body(Runtime::State& state, Object* object, const Event& event,
                                    NativeThunk** thunk_out) {
  if (!object || !object->cls->is_a(*event.owner)) return nullptr;
  for (InstanceHandler& handler : object->side->handlers)
    if (handler.event == &event) {
      if (thunk_out) {
        if (!handler.thunk)
          handler.thunk = std::make_unique<NativeThunk>(event.declaration, &handler.body);
        *thunk_out = handler.thunk.get();
      }
      return &handler.body;
    }
  for (const Class* c = object->cls; c; c = c->super()) {
    auto found = state.implementations.find({c, &event});
    if (found == state.implementations.end()) continue;
    EventImplementation& implementation = found->second;
    if (thunk_out) {
      if (!implementation.thunk)
        implementation.thunk =
            std::make_unique<NativeThunk>(event.declaration, &implementation.body);
      *thunk_out = implementation.thunk.get();
    }
    return &implementation.body;
  }
  return nullptr;
}

void Runtime::set_event_implementation(const Class& cls, std::string_view event,
                                       HostFunction body) {
  const Event& declared = event_named(cls, event);
  EventImplementation& implementation = state_->implementations[{&cls, &declared}];
  implementation.body = std::move(body);
}

void Runtime::add_handler(const ObjectRef& object, std::string_view event, HostFunction body) {
  if (!object) throw std::invalid_argument("add_handler: nil object");
  const Event& declared = event_named(object.object_class(), event);
  auto& handlers = object.get()->side->handlers;
  for (InstanceHandler& handler : handlers)
    if (handler.event == &declared) {
      // A second AddHandler replaces the first; the native function stays valid.
      handler.body = std::move(body);
      return;
    }
  handlers.push_back(InstanceHandler{&declared, std::move(body), nullptr});
}

void Runtime::remove_handler(const ObjectRef& object, std::string_view event) {
  if (!object) return;
  const Event* declared = object.object_class().find_event(event);
  auto& handlers = object.get()->side->handlers;
  for (auto handler = handlers.begin(); handler != handlers.end(); ++handler)
    if (handler->event == declared) {
      // The plug-in may be running its native function right now: keep it until the end.
      state_->retired_handlers.splice(state_->retired_handlers.end(), handlers, handler);
      return;
    }
}

std::optional<Value> Runtime::raise_event(const ObjectRef& object, std::string_view event,
                                          std::vector<Value>& args) {
  if (!object) return std::nullopt;
  const Event& declared = event_named(object.object_class(), event);
  const HostFunction* body = find_event_body(*state_, object.get(), declared, nullptr);
  if (!body || !*body) return std::nullopt;
  HostFunction keep = *body;  // the handler may remove itself
  return keep(object, args);
}

void* Runtime::event_function(const ObjectRef& object, const Event& event) {
  NativeThunk* thunk = nullptr;
  if (!find_event_body(*state_, object.get(), event, &thunk) || !thunk) return nullptr;
  return thunk->address();
}

}  // namespace qvr::runtime
