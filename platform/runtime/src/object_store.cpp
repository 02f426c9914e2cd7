#include "object_store.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

#include "class_table.h"
#include "qvr/support/journal.h"

namespace qvr::runtime {
namespace {

void call_destructor(void* destructor, Object* instance) {
  support::JournalCallout callout;
  reinterpret_cast<void (*)(Object*)>(destructor)(instance);
}

// An object's memory holds, in order: its class's language area (see language_area()), its
// side, the word that points at the language area, then its header and instance data. One
// allocation an object, and a plug-in writing past its instance data reaches neither the side
// nor the language's record.
constexpr size_t kAlign = ObjectMemory::kAlignment;
constexpr size_t round_up(size_t size) {
  return (size + kAlign - 1) / kAlign * kAlign;
}
constexpr size_t kSideSize = round_up(sizeof(HostSide) + sizeof(void*));

void*& language_word(Object* object) {
  return reinterpret_cast<void**>(object)[-1];
}

}  // namespace

void ObjectStore::free_memory(Object* object) {
  object->mark = 0;
  void* area = language_word(object);
  void* memory = area ? area : object->side;
  size_t size = object->side->memory_size;
  object->side->~HostSide();
  memory_.free(memory, size);
}

// Each class looks its counter up once, not with a new name for every object.
ClassFacts& ObjectStore::find_facts(const Class& cls) {
  ClassFacts& facts = facts_[&cls];
  if (!facts.counter) facts.counter = &support::live_counter("host:" + cls.name());
  last_class_ = &cls;
  last_facts_ = &facts;
  return facts;
}

Object* ObjectStore::allocate(const Class& cls) {
  // Plug-ins read the first four words behind the header of objects whose classes they do not
  // know (a handle, a Core Foundation wrapper's tag), so every object has at least those four
  // words, zeroed, even when its classes declare less.
  constexpr size_t kSmallestObject = kObjectHeaderSize + 4 * sizeof(uint32_t);
  size_t size = cls.instance_size() < kSmallestObject ? kSmallestObject : cls.instance_size();
  size_t language = round_up(cls.language_size());
  size_t whole = language + kSideSize + size;
  char* memory = static_cast<char*>(memory_.allocate(whole));
  auto* object = reinterpret_cast<Object*>(memory + language + kSideSize);
  object->cls = &cls;
  object->references = 1;
  object->side =
      new (memory + language) HostSide(*this, facts_for(cls), static_cast<uint32_t>(whole));
  language_word(object) = language ? memory : nullptr;
  object->mark = kLiveObjectMark;
  objects_.insert(object);
  return object;
}

Object* ObjectStore::live(const void* address) const {
  auto* object = static_cast<Object*>(const_cast<void*>(address));
  return object && objects_.contains(object) ? object : nullptr;
}

// Standard properties that hold a string or an object keep a reference of the host's, given
// back when the object dies. The plug-in may have written anything there: only what is live
// is given back.
void ObjectStore::release_standard_references(Object* object) {
  ClassFacts& facts = object->side->facts;
  if (!facts.held_known) {
    for (const Class* c = object->cls; c; c = c->super())
      for (const Property& p : c->properties()) {
        if (p.getter_kind != AccessorKind::Standard && p.setter_kind != AccessorKind::Standard)
          continue;
        if (p.type.kind != TypeKind::String && p.type.kind != TypeKind::Object) continue;
        facts.held.push_back({c->data_offset() + p.parameter, p.type.kind == TypeKind::String});
      }
    facts.held_known = true;
  }
  for (const ClassFacts::HeldField& f : facts.held) {
    void** field = reinterpret_cast<void**>(reinterpret_cast<char*>(object) + f.offset);
    void* held = *field;
    *field = nullptr;
    if (f.string)
      unlock_string(strings_.live(held));
    else
      unlock_object(live(held));
  }
}

void ObjectStore::run_destructors(Object* object) {
  object->side->dying = true;
  // Host code's finalizers, then the plug-in destructors, most derived class first.
  for (const Class* c = object->cls; c; c = c->super())
    if (const auto& finalizer = ClassTable::finalizer(*c)) {
      try {
        finalizer(object);
      } catch (...) {
        // A finalizer has no caller to report to.
      }
    }
  for (const Class* c = object->cls; c; c = c->super())
    if (c->destructor()) call_destructor(c->destructor(), object);
  release_standard_references(object);
  support::forget_tag(object);
}

// A death gives back what the object held, and that may end other objects in turn: a long
// chain of objects would nest a call per link and run out of native stack. The deaths that
// follow from a death wait here for their turn instead, so the stack stays flat however long
// the chain; all of them have happened by the time the first one returns.
void ObjectStore::destroy(Object* object) {
  object->side->dying = true;  // waiting to die: never queued twice
  if (destroying_) {
    waiting_to_die_.push_back(object);
    return;
  }
  destroying_ = true;
  for (Object* next = object;;) {
    run_destructors(next);
    objects_.erase(next);
    if (on_death_) on_death_(next);
    free_memory(next);
    if (waiting_to_die_.empty()) break;
    next = waiting_to_die_.back();
    waiting_to_die_.pop_back();
  }
  destroying_ = false;
}

void ObjectStore::destroy_all() {
  // Objects may still point at each other here. Each one's destructors run and what it holds
  // is given back while every object's memory stays, so that giving back a reference on one
  // that died already finds it dead, not freed; the memory goes at the end.
  // A destructor may end or make others: each round takes the members there are, skips those
  // gone since, and rounds go on until none is left.
  std::vector<Object*> dead;
  while (!objects_.empty())
    for (void* member : objects_.members()) {
      auto* object = static_cast<Object*>(member);
      if (!objects_.contains(object)) continue;
      if (object->side->dying) {  // only inside its own destructor; never loop on one
        objects_.erase(object);
        continue;
      }
      object->references = 0;
      run_destructors(object);
      objects_.erase(object);
      if (on_death_) on_death_(object);
      object->side->fields.reset();
      object->side->built_in.reset();
      dead.push_back(object);
    }
  for (Object* object : dead) free_memory(object);
}

void give_back_last_reference(Object* object) {
  if (!object || object->references == 0) return;
  if (--object->references == 0 && !object->side->dying) store_of(object).destroy(object);
}

long reference_count(const Object* object) {
  return object ? static_cast<long>(object->references) : 0;
}

const Class& class_of(const Object* object) {
  if (!object) throw std::invalid_argument("class_of: nil object");
  return *object->cls;
}

bool is_a(const Object* object, const Class& cls) {
  return object && object->cls->is_a(cls);
}

void* instance_data(Object* object, const Class& cls) {
  if (!is_a(object, cls)) return nullptr;
  return reinterpret_cast<char*>(object) + cls.data_offset();
}

const Class& ObjectRef::object_class() const {
  return class_of(get());
}
const std::string& ObjectRef::class_name() const {
  return class_of(get()).name();
}
bool ObjectRef::is_a(const Class& cls) const {
  return runtime::is_a(get(), cls);
}

}  // namespace qvr::runtime
