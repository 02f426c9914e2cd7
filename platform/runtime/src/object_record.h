// The memory of a host object: the fixed header, then each plug-in class's instance data.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "qvr/runtime/class.h"
#include "qvr/runtime/object.h"
#include "qvr/support/live_objects.h"

namespace qvr::runtime {

class ObjectStore;

// State of the built-in classes that is not a plain field (memory block bytes, a folder item's
// path, array elements).
struct BuiltInState {
  virtual ~BuiltInState() = default;
};

// What an object store keeps of a class once asked: its live counter, and (for whoever makes
// its objects) whether it derives from a built-in class with state of its own.
struct ClassFacts {
  support::LiveCounter* counter = nullptr;
  int keeps_state = -1;  // -1 until found
  // Where its objects hold the references of standard properties (strings, objects), found
  // when the first dies: the properties are all registered by then.
  struct HeldField {
    uint32_t offset;
    bool string;
  };
  std::vector<HeldField> held;
  bool held_known = false;
};

// What the host keeps for an object outside its instance data.
struct HostSide {
  HostSide(ObjectStore& owner, ClassFacts& class_facts, uint32_t size)
      : live(*class_facts.counter), store(owner), facts(class_facts), memory_size(size) {}
  support::LiveObject live;  // "host:" + class name
  ObjectStore& store;        // the store that made the object
  ClassFacts& facts;         // what the store knows of its class
  // Host fields that were written; made when the first is (most objects have none).
  std::unique_ptr<std::map<const Property*, Value>> fields;
  std::unique_ptr<BuiltInState> built_in;
  uint32_t memory_size;  // of the whole memory the object is in
  bool dying = false;
};

constexpr uint32_t kLiveObjectMark = 0x51565231;  // 'QVR1'

static_assert(sizeof(Object) == kObjectHeaderSize, "the object header has a fixed size");

template <typename State>
State* built_in_state(const Object* object) {
  return object && object->side ? dynamic_cast<State*>(object->side->built_in.get()) : nullptr;
}

}  // namespace qvr::runtime
