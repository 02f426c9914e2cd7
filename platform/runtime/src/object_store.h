// Every live host object of a runtime: made, counted and destroyed here, and all destroyed
// when the runtime ends. Each object knows the store that made it, so that the last reference
// given back destroys it there. The store makes objects of the classes in its class table.
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include "object_memory.h"
#include "object_record.h"
#include "address_set.h"
#include "string_store.h"

namespace qvr::runtime {

class ClassTable;

class ObjectStore {
 public:
  ObjectStore(const ClassTable& classes, StringStore& strings)
      : classes_(classes), strings_(strings) {}
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  const ClassTable& classes() const { return classes_; }
  StringStore& strings() { return strings_; }

  // A new object of `cls` with zeroed instance data and one reference for the caller; no
  // constructor runs, and a built-in class's state is left to its maker.
  Object* allocate(const Class& cls);
  // The object at `address` when it is a live object of this store, else null.
  Object* live(const void* address) const;
  size_t count() const { return objects_.size(); }

  ClassFacts& facts_for(const Class& cls) {
    return &cls == last_class_ ? *last_facts_ : find_facts(cls);
  }

  // Runs for each object as it dies, after its destructors, before its memory goes.
  void on_death(std::function<void(Object*)> hook) { on_death_ = std::move(hook); }
  // Destroys every object left, whatever its count, running their destructors (when the
  // runtime ends).
  void destroy_all();

 private:
  friend void give_back_last_reference(Object* object);
  void destroy(Object* object);
  void free_memory(Object* object);
  ClassFacts& find_facts(const Class& cls);
  void run_destructors(Object* object);
  void release_standard_references(Object* object);

  const ClassTable& classes_;
  StringStore& strings_;
  ObjectMemory memory_;  // first made, last gone
  AddressSet objects_;
  std::unordered_map<const Class*, ClassFacts> facts_;  // its elements never move
  const Class* last_class_ = nullptr;                   // the class asked for last, and its facts
  ClassFacts* last_facts_ = nullptr;
  std::function<void(Object*)> on_death_;
  // Objects whose last reference went while another object was dying (see destroy).
  std::vector<Object*> waiting_to_die_;
  bool destroying_ = false;
};

// The store an object belongs to; the object must be live.
inline ObjectStore& store_of(const Object* object) {
  return object->side->store;
}

}  // namespace qvr::runtime
