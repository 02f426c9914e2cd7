// The state behind a Runtime, shared by the entry points and the C++ interface.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "built_in_classes.h"
#include "class_table.h"
#include "object_record.h"
#include "qvr/runtime/runtime.h"

namespace qvr::runtime {

// Host code's implementation of an event for a class, with its native function once asked for.
struct EventImplementation {
  HostFunction body;
  std::unique_ptr<NativeThunk> thunk;
};

struct Runtime::State {
  State();
  ~State();

  std::string plugin_directory;
  ClassTable classes;
  std::vector<std::unique_ptr<Plugin>> plugins;
  Plugin* loading = nullptr;  // the plug-in whose REALPluginMain runs
  std::vector<Registration> registrations;
  std::set<std::string, std::less<>> withheld;

  std::unordered_set<Object*> objects;        // every live object
  std::unordered_set<StringRecord*> strings;  // every live string
  bool tearing_down = false;

  std::vector<std::string> message_boxes;
  ObjectRef pending_exception;

  std::vector<Event*> events_by_word;  // host word n is events_by_word[n - 1]
  std::map<std::pair<const Class*, const Event*>, EventImplementation> implementations;
  std::list<InstanceHandler> retired_handlers;  // removed while a plug-in may still run them
  // Native functions of host-defined methods, for REALLoadObjectMethod.
  std::map<const Method*, std::unique_ptr<NativeThunk>> method_thunks;

  BuiltInClasses built_ins;
};

// The state of the current runtime, or null when none is current.
Runtime::State* current_state();
// The same; std::logic_error when none is current.
Runtime::State& state_of_current();

// Makes a pending exception (replacing any pending one).
void set_pending_exception(ObjectRef exception);
// Throws the pending exception, if any, as a HostException.
void throw_pending_exception();

}  // namespace qvr::runtime
