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
#include "event_table.h"
#include "exceptions.h"
#include "object_store.h"
#include "qvr/runtime/runtime.h"

namespace qvr::runtime {

struct Runtime::State {
  State();
  ~State();

  std::string plugin_directory;
  // Strings outlive the classes, whose constants hold some.
  StringStore strings;
  ClassTable classes;
  ObjectStore objects;
  Exceptions exceptions;

  std::vector<std::unique_ptr<Plugin>> plugins;
  Plugin* loading = nullptr;  // the plug-in whose REALPluginMain runs
  std::vector<Registration> registrations;
  std::set<std::string, std::less<>> withheld;

  std::vector<std::string> message_boxes;

  EventTable events;
};

// The state of the current runtime, or null when none is current.
Runtime::State* current_state();

}  // namespace qvr::runtime
