// The interpreter's hold on host objects: references counted through the runtime, and the
// typed slots of instances of classes written in host code.
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calls.h"
#include "host.h"
#include "threads.h"

namespace qvr::lang {

// ---- reference counting of objects, strings and arrays in slots ----

// A handle made and let go of takes or gives back one reference.
void string_retain(void* p) {
  Str::retain(p).release();
}
void string_release(void* p) {
  Str::adopt(p);
}
void array_retain(void* p) {
  Arr::retain(p).release();
}
void array_release(void* p) {
  Arr::adopt(p);
}

// ---- host-defined instances ----

namespace {

// Every record of a live instance is on one list, so that a program's end can release what
// outlives it; linked through the records, so that joining and leaving it allocate nothing.
HostRecord* first_record = nullptr;

void link(HostRecord* record) {
  record->previous = nullptr;
  record->next = first_record;
  if (first_record) first_record->previous = record;
  first_record = record;
}

void unlink(HostRecord* record) {
  (record->previous ? record->previous->next : first_record) = record->next;
  if (record->next) record->next->previous = record->previous;
  record->previous = record->next = nullptr;
}

// Gives back what the record's slots hold; it has left the list. The record reads as unused
// from then on (its memory is the object's).
void dispose(HostRecord* record) {
  ClassInfo* cls = record->cls;
  record->cls = nullptr;
  Slot* slots = record->slots();
  for (int i = 0; i < cls->slot_count; ++i) slot_release(cls->slot_types[i], slots[i]);
}

std::unordered_map<const rt::Class*, ClassInfo*>& class_infos() {
  static std::unordered_map<const rt::Class*, ClassInfo*> infos;
  return infos;
}

}  // namespace

uint32_t host_record_size(const ClassInfo* cls) {
  return static_cast<uint32_t>(sizeof(HostRecord) + size_t(cls->slot_count) * sizeof(Slot));
}

void remember_host_class(const rt::Class* cls, ClassInfo* info) {
  class_infos()[cls] = info;
}

HostRecord* start_record(void* object) {
  auto* o = static_cast<rt::Object*>(object);
  auto* record = static_cast<HostRecord*>(rt::language_area(o));
  if (!record) return nullptr;
  // Nor for one that is dying: its record has been given back for good.
  if (record->cls || rt::reference_count(o) == 0) return record->cls ? record : nullptr;
  auto info = class_infos().find(&rt::class_of(o));
  if (info == class_infos().end()) return nullptr;  // a class of a program that has ended
  return start_record(object, info->second);
}

HostRecord* start_record(void* object, ClassInfo* cls) {
  auto* record = static_cast<HostRecord*>(rt::language_area(static_cast<rt::Object*>(object)));
  // Slots past the room the class was made with are never reached (the object is one of
  // the class's runtime class).
  auto* rc = static_cast<const rt::Class*>(cls->runtime_class);
  if (!record || !rc || host_record_size(cls) > rc->language_size()) return nullptr;
  record->cls = cls;
  link(record);
  return record;
}

void finalize_host_object(rt::Object* object) {
  auto* record = static_cast<HostRecord*>(rt::language_area(object));
  if (!record) return;
  if (record->ties & kWatched) forget_weak_target(object);
  if (!record->cls) return;
  // The slots may hold the last references to other objects; they are released after the
  // record has left the list, so that their finalizers find a consistent one.
  unlink(record);
  dispose(record);
  if (record->ties & kHandled) forget_event_handlers(object);
}

namespace {
const Host* running_host = nullptr;
}

Host::Host(rt::Runtime& runtime) : runtime_(runtime), previous_(running_host) {
  running_host = this;
  // Left set: the runtime may end before the host, and with no thread alive it does nothing.
  runtime_.set_thread_yield(thread_yield);
}

Host::~Host() {
  running_host = previous_;
}

ClassInfo* host_class_info(const rt::Class* cls) {
  return running_host ? running_host->class_info(cls) : nullptr;
}

ClassInfo* Host::class_info(const rt::Class* cls) const {
  auto found = infos_.find(cls);
  return found == infos_.end() ? nullptr : found->second;
}

// Called when a program ends: the slots of instances that outlive it are released while their
// classes are still known, and the classes are forgotten. An instance is still alive here, and
// releasing its slots may end it (a cycle through its properties), taking its record with it:
// what the slots hold is moved out of the record first.
void forget_host_objects() {
  std::vector<std::pair<const Type*, Slot>> held;
  while (HostRecord* record = first_record) {
    unlink(record);
    ClassInfo* cls = record->cls;
    record->cls = nullptr;
    Slot* slots = record->slots();
    held.clear();
    for (int i = 0; i < cls->slot_count; ++i) {
      held.push_back({cls->slot_types[i], slots[i]});
      slots[i].d = 0;
    }
    for (auto& [type, slot] : held) slot_release(type, slot);
  }
  class_infos().clear();
}

}  // namespace qvr::lang
