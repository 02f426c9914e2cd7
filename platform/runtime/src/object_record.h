// The memory of a host object: the fixed header, then each plug-in class's instance data.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "native_call.h"
#include "qvr/runtime/class.h"
#include "qvr/runtime/object.h"
#include "qvr/support/live_objects.h"

namespace qvr::runtime {

// State of the built-in classes that is not a plain field (memory block bytes, a folder item's
// path, array elements).
struct BuiltInState {
  virtual ~BuiltInState() = default;
};

// A handler added to one instance.
struct InstanceHandler {
  const Event* event;
  HostFunction body;
  std::unique_ptr<NativeThunk> thunk;  // made when a plug-in first asks for it
};

// What the host keeps for an object outside its instance data.
struct HostSide {
  explicit HostSide(support::LiveCounter& counter) : live(counter) {}
  support::LiveObject live;                 // "host:" + class name
  std::map<const Property*, Value> fields;  // host fields that were written
  std::unique_ptr<BuiltInState> built_in;
  std::list<InstanceHandler> handlers;  // stay in place while others come and go
  bool dying = false;
};

constexpr uint32_t kLiveObjectMark = 0x51565231;  // 'QVR1'

struct Object {
  const Class* cls;
  uint32_t references;
  HostSide* side;
  uint32_t mark;
};
static_assert(sizeof(Object) == kObjectHeaderSize, "the object header has a fixed size");

template <typename State>
State* built_in_state(const Object* object) {
  return object && object->side ? dynamic_cast<State*>(object->side->built_in.get()) : nullptr;
}

}  // namespace qvr::runtime
