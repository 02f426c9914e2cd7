// Host code's event implementations and the handlers added to instances, the host words that
// number the registered events, and the native functions that run host code for plug-ins:
// what GetEventInstance and REALLoadObjectMethod give.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "native_call.h"

namespace qvr::runtime {

class EventTable {
 public:
  // Native functions read their arguments from `store` and leave host code's exceptions
  // pending in `exceptions`.
  EventTable(ObjectStore& store, Exceptions& exceptions) : store_(store), exceptions_(exceptions) {}
  EventTable(const EventTable&) = delete;
  EventTable& operator=(const EventTable&) = delete;

  // Gives a registered event its host word, 1 for the first.
  uint32_t number(Event& event);
  // The event of a host word; null for a word never given.
  const Event* event_of_word(long host_word) const;

  // Host code's implementation of an event for a class and its subclasses (unless they
  // implement it themselves). std::invalid_argument when no class in the chain declares it.
  void set_implementation(const Class& cls, std::string_view event, HostFunction body);
  // A handler for one instance; it comes before any class implementation, and a second one
  // for the same event replaces the first.
  void add_handler(const Object& object, std::string_view event, HostFunction body);
  void remove_handler(const Object& object, std::string_view event);

  // What runs for `event` on `object`: its handler, else the implementation of the most
  // derived class in its chain that has one. Null when none. The caller shares the body, so
  // that host code replacing or removing its handler while it runs leaves it whole.
  SharedHostFunction body_for(const Object* object, const Event& event);
  // The native function that runs that body, made when first asked for; null when none.
  void* function_for(const Object* object, const Event& event);
  // The native function of a method of host code.
  void* function_for(const Method& method);

  // Drops the handlers of an object that dies.
  void forget(const Object* object);
  // When the runtime ends: host code's bodies give back what they hold before the objects
  // die; the native functions go after them.
  void release_bodies();
  void clear();

 private:
  struct Implementation {
    SharedHostFunction body;
    std::unique_ptr<NativeThunk> thunk;
  };
  struct Handler {
    const Event* event;
    SharedHostFunction body;
    std::unique_ptr<NativeThunk> thunk;
  };
  void* native_function(std::unique_ptr<NativeThunk>& thunk, const Declaration& declaration,
                        const SharedHostFunction* body);

  ObjectStore& store_;
  Exceptions& exceptions_;
  std::vector<Event*> events_by_word_;  // host word n is events_by_word_[n - 1]
  std::map<std::pair<const Class*, const Event*>, Implementation> implementations_;
  // Each list stays in place while others come and go, so that native functions keep their
  // bodies.
  std::unordered_map<const Object*, std::list<Handler>> handlers_;
  std::list<Handler> retired_;  // removed while a plug-in may still run them
  std::map<std::pair<const Class*, const Event*>, Implementation> ending_;
  // A method's body lives as long as its class: shared without being owned.
  struct MethodFunction {
    SharedHostFunction body;
    std::unique_ptr<NativeThunk> thunk;
  };
  std::map<const Method*, MethodFunction> method_thunks_;
};

}  // namespace qvr::runtime
