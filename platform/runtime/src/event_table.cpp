#include "event_table.h"

#include <stdexcept>
#include <string>

namespace qvr::runtime {
namespace {

const Event& event_named(const Class& cls, std::string_view name) {
  const Event* event = cls.find_event(name);
  if (!event) throw std::invalid_argument(cls.name() + " has no event " + std::string(name));
  return *event;
}

}  // namespace

uint32_t EventTable::number(Event& event) {
  events_by_word_.push_back(&event);
  event.host_word = static_cast<uint32_t>(events_by_word_.size());
  return event.host_word;
}

const Event* EventTable::event_of_word(long host_word) const {
  if (host_word < 1 || static_cast<size_t>(host_word) > events_by_word_.size()) return nullptr;
  return events_by_word_[static_cast<size_t>(host_word) - 1];
}

void EventTable::set_implementation(const Class& cls, std::string_view event, HostFunction body) {
  const Event& declared = event_named(cls, event);
  implementations_[{&cls, &declared}].body = std::make_shared<const HostFunction>(std::move(body));
}

void EventTable::add_handler(const Object& object, std::string_view event, HostFunction body) {
  const Event& declared = event_named(*object.cls, event);
  auto shared = std::make_shared<const HostFunction>(std::move(body));
  auto& handlers = handlers_[&object];
  for (Handler& handler : handlers)
    if (handler.event == &declared) {
      // A second AddHandler replaces the first; the native function stays valid, and a run of
      // the first one under way keeps its share.
      handler.body = std::move(shared);
      return;
    }
  handlers.push_back(Handler{&declared, std::move(shared), nullptr});
}

void EventTable::remove_handler(const Object& object, std::string_view event) {
  auto found = handlers_.find(&object);
  if (found == handlers_.end()) return;
  const Event* declared = object.cls->find_event(event);
  auto& handlers = found->second;
  for (auto handler = handlers.begin(); handler != handlers.end(); ++handler)
    if (handler->event == declared) {
      // The plug-in may be running its native function right now: keep it until the end.
      retired_.splice(retired_.end(), handlers, handler);
      return;
    }
}

SharedHostFunction EventTable::body_for(const Object* object, const Event& event) {
  if (!object || !object->cls->is_a(*event.owner)) return nullptr;
  auto handlers = handlers_.find(object);
  if (handlers != handlers_.end())
    for (Handler& handler : handlers->second)
      if (handler.event == &event) return handler.body;
  for (const Class* c = object->cls; c; c = c->super()) {
    auto found = implementations_.find({c, &event});
    if (found != implementations_.end()) return found->second.body;
  }
  return nullptr;
}

void* EventTable::native_function(std::unique_ptr<NativeThunk>& thunk,
                                  const Declaration& declaration, const SharedHostFunction* body) {
  if (!thunk) thunk = std::make_unique<NativeThunk>(declaration, body, store_, exceptions_);
  return thunk->address();
}

void* EventTable::function_for(const Object* object, const Event& event) {
  if (!object || !object->cls->is_a(*event.owner)) return nullptr;
  auto handlers = handlers_.find(object);
  if (handlers != handlers_.end())
    for (Handler& handler : handlers->second)
      if (handler.event == &event)
        return native_function(handler.thunk, event.declaration, &handler.body);
  for (const Class* c = object->cls; c; c = c->super()) {
    auto found = implementations_.find({c, &event});
    if (found == implementations_.end()) continue;
    Implementation& implementation = found->second;
    return native_function(implementation.thunk, event.declaration, &implementation.body);
  }
  return nullptr;
}

void* EventTable::function_for(const Method& method) {
  MethodFunction& function = method_thunks_[&method];
  if (!function.body) function.body = SharedHostFunction(SharedHostFunction(), &method.host);
  return native_function(function.thunk, method.declaration, &function.body);
}

void EventTable::forget(const Object* object) {
  if (handlers_.empty()) return;  // most objects die with no handler, often none has one
  auto found = handlers_.find(object);
  if (found == handlers_.end()) return;
  // The bodies go once the table is whole again: what they give back may end other objects,
  // whose handlers are dropped in turn.
  std::list<Handler> dropped = std::move(found->second);
  handlers_.erase(found);
}

void EventTable::release_bodies() {
  // Implementations are found no more while the objects die.
  ending_ = std::move(implementations_);
  implementations_.clear();
  for (auto& [key, implementation] : ending_) implementation.body = nullptr;
  for (Handler& handler : retired_) handler.body = nullptr;
}

void EventTable::clear() {
  // As in forget: the table is empty before anything it held goes.
  auto handlers = std::move(handlers_);
  auto retired = std::move(retired_);
  auto ending = std::move(ending_);
  auto implementations = std::move(implementations_);
  auto method_thunks = std::move(method_thunks_);
  handlers_.clear();
  retired_.clear();
  ending_.clear();
  implementations_.clear();
  method_thunks_.clear();
}

}  // namespace qvr::runtime
