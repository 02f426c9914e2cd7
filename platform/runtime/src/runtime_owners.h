// What a Runtime is made of: one owner for each concern. The parts of the runtime are handed
// the owners they need; only the runtime's set-up and its C entry points see them all.
#pragma once

#include <string>

#include "class_table.h"
#include "event_loop.h"
#include "event_table.h"
#include "exit_path.h"
#include "exceptions.h"
#include "message_boxes.h"
#include "object_store.h"
#include "plugins.h"
#include "registry.h"
#include "string_store.h"
#include "timers.h"
#include "windows.h"

namespace qvr::runtime {

struct RuntimeOwners {
  explicit RuntimeOwners(const std::string& plugin_directory);
  RuntimeOwners(const RuntimeOwners&) = delete;
  RuntimeOwners& operator=(const RuntimeOwners&) = delete;

  // Declared in the order they are made; each is handed only those above it. Strings outlive
  // the classes, whose constants hold some.
  StringStore strings;
  ClassTable classes;
  ObjectStore objects;
  Exceptions exceptions;
  EventTable events;
  Plugins plugins;
  Registry registry;
  MessageBoxes message_boxes;
  Windows windows;
  Timers timers;
  std::function<void()> thread_yield;  // see Runtime::set_thread_yield
  ExitPath exit_path;
  EventLoop event_loop;
};

}  // namespace qvr::runtime
