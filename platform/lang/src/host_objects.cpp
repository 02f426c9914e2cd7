// The interpreter's hold on host objects: references counted through the runtime, and the
// typed slots of instances of classes written in host code.
#include <memory>
#include <unordered_map>

#include "calls.h"
#include "host.h"
#include "threads.h"

namespace qvr::lang {

// ---- reference counting of objects, strings and arrays in slots ----

void object_retain_live(void* object) {
  rt::lock_object(static_cast<rt::Object*>(object));
}
void object_release_live(void* object) {
  rt::unlock_object(static_cast<rt::Object*>(object));
}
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

// The typed slots of a host-defined instance, reached from the object itself (the runtime
// keeps host fields as values of its own; the interpreter keeps typed slots so that
// properties read directly). One allocation holds the record and its slots after it.
struct HostRecord {
  ClassInfo* cls;
  void** holder;  // the object's word that points here
  // Every record of a live instance is on one list, so that a program's end can release what
  // outlives it; linked through the records, so that joining and leaving it allocate nothing.
  HostRecord* previous;
  HostRecord* next;
  size_t slot_count;
  Slot* slots() { return reinterpret_cast<Slot*>(this + 1); }
};
static_assert(sizeof(HostRecord) % alignof(Slot) == 0, "the slots follow the record aligned");

HostRecord* first_record = nullptr;

HostRecord* new_record(ClassInfo* cls, void** holder) {
  size_t count = cls->slot_count;
  void* memory = ::operator new(sizeof(HostRecord) + count * sizeof(Slot));
  auto* record = new (memory) HostRecord{cls, holder, nullptr, first_record, count};
  std::uninitialized_fill_n(record->slots(), count, Slot{});
  if (first_record) first_record->previous = record;
  first_record = record;
  return record;
}

void unlink(HostRecord* record) {
  (record->previous ? record->previous->next : first_record) = record->next;
  if (record->next) record->next->previous = record->previous;
  record->previous = record->next = nullptr;
}

// Gives back the record's slots and the record; it has left the list.
void dispose(HostRecord* record) {
  *record->holder = nullptr;
  Slot* slots = record->slots();
  for (size_t i = 0; i < record->slot_count; ++i)
    slot_release(record->cls->slot_types[i], slots[i]);
  record->~HostRecord();
  ::operator delete(record);
}
void* last_object = nullptr;
HostRecord* last_record = nullptr;

std::unordered_map<const rt::Class*, ClassInfo*>& class_infos() {
  static std::unordered_map<const rt::Class*, ClassInfo*> infos;
  return infos;
}

HostRecord* find_record(void* object) {
  if (object == last_object) return last_record;
  void*& held = rt::language_record(static_cast<rt::Object*>(object));
  auto* record = static_cast<HostRecord*>(held);
  if (!record) {
    // Made on first use, also for an instance the runtime made without New (a plug-in's
    // PluginNewInstance): its slots start empty.
    auto info = class_infos().find(&rt::class_of(static_cast<rt::Object*>(object)));
    if (info == class_infos().end()) return nullptr;
    record = new_record(info->second, &held);
    held = record;
  }
  last_object = object;
  last_record = record;
  return record;
}

}  // namespace

void remember_host_class(const rt::Class* cls, ClassInfo* info) {
  class_infos()[cls] = info;
}

void finalize_host_object(rt::Object* object) {
  forget_weak_target(object);
  auto* record = static_cast<HostRecord*>(rt::language_record(object));
  if (!record) return;
  if (last_object == object) last_object = last_record = nullptr;
  if (host_slot_cache.object == object) host_slot_cache = {};
  // The slots may hold the last references to other objects; they are released after the
  // record has left the table, so that their finalizers find a consistent one.
  unlink(record);
  dispose(record);
  forget_event_handlers(object);
}

HostSlotCache host_slot_cache;

Slot* find_host_slots(void* object) {
  HostRecord* r = object ? find_record(object) : nullptr;
  if (!r) return nullptr;
  host_slot_cache = {object, r->slots()};
  return r->slots();
}

ClassInfo* host_class_of(void* object) {
  HostRecord* r = object ? find_record(object) : nullptr;
  return r ? r->cls : nullptr;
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
// classes are still known, and the classes are forgotten.
void forget_host_objects() {
  while (HostRecord* record = first_record) {
    unlink(record);
    last_object = last_record = nullptr;
    host_slot_cache = {};
    dispose(record);
  }
  last_object = last_record = nullptr;
  host_slot_cache = {};
  class_infos().clear();
}

}  // namespace qvr::lang
