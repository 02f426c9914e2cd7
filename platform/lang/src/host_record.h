// The interpreter's record of an instance of a class written in host code, kept in the
// object's own memory (the runtime's language area of it): its class, its place on the list
// of live records, then its typed slots.
#pragma once

#include "qvr/runtime/object.h"

#include "slot.h"

namespace qvr::lang {

struct ClassInfo;

struct alignas(Slot) HostRecord {
  ClassInfo* cls;  // null until first used, and again once given back
  HostRecord* previous;
  HostRecord* next;
  // What else knows the object and must hear of its death (kWatched, kHandled): most objects
  // die with neither, and then nothing is looked up.
  uint32_t ties;
  Slot* slots() { return reinterpret_cast<Slot*>(this + 1); }
};
static_assert(sizeof(HostRecord) % alignof(Slot) == 0, "the slots follow the record aligned");
// Takes the record of an object into use: on its first use (also for an instance the runtime
// made without New, a plug-in's PluginNewInstance), with its class found from the runtime
// class; null when the object is not an instance of a class of the running program.
HostRecord* start_record(void* object);
// The same for an object just made as an instance of `cls`.
HostRecord* start_record(void* object, ClassInfo* cls);

enum : uint32_t {
  kWatched = 1,  // a WeakRef has referred to it
  kHandled = 2,  // AddHandler has given it a handler
};

// The record of an object; null when it is not an instance of a class of host code.
inline HostRecord* host_record(void* object) {
  if (!object) return nullptr;
  auto* record =
      static_cast<HostRecord*>(runtime::language_area(static_cast<runtime::Object*>(object)));
  return record && record->cls ? record : start_record(object);
}
inline Slot* host_slots(void* object) {
  HostRecord* record = host_record(object);
  return record ? record->slots() : nullptr;
}
inline ClassInfo* host_class_of(void* object) {
  HostRecord* record = host_record(object);
  return record ? record->cls : nullptr;
}
inline void tie_record(void* object, uint32_t tie) {
  if (HostRecord* record = host_record(object)) record->ties |= tie;
}

}  // namespace qvr::lang
