#include "objects.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "native_call.h"
#include "qvr/support/journal.h"

namespace qvr::runtime {
namespace {

support::LiveCounter& counter_for(const Class& cls) {
  return support::live_counter("host:" + cls.name());
}

// Standard properties that hold a string or an object keep a reference of the host's, given
// back when the object dies.
void release_standard_references(Object* object) {
  for (const Class* c = object->cls; c; c = c->super())
    for (const Property& p : c->properties()) {
      if (p.getter_kind != AccessorKind::Standard && p.setter_kind != AccessorKind::Standard)
        continue;
      if (p.type.kind != TypeKind::String && p.type.kind != TypeKind::Object) continue;
      void** field = reinterpret_cast<void**>(reinterpret_cast<char*>(object) + c->data_offset() +
                                              p.parameter);
      void* held = *field;
      *field = nullptr;
      if (p.type.kind == TypeKind::String)
        unlock_string(static_cast<StringRecord*>(held));
      else
        unlock_object(static_cast<Object*>(held));
    }
}

void destroy(Runtime::State& state, Object* object) {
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
  state.objects.erase(object);
  object->mark = 0;
  delete object->side;
  std::free(object);
}

}  // namespace

Object* allocate_object(Runtime::State& state, const Class& cls) {
  // Plug-ins read the first four words behind the header of objects whose classes they do not
  // know (a handle, a Core Foundation wrapper's tag), so every object has at least those four
  // words, zeroed, even when its classes declare less.
  constexpr size_t kSmallestObject = kObjectHeaderSize + 4 * sizeof(uint32_t);
  size_t size = cls.instance_size() < kSmallestObject ? kSmallestObject : cls.instance_size();
  auto* object = static_cast<Object*>(std::calloc(1, size));
  if (!object) throw std::bad_alloc();
  object->cls = &cls;
  object->references = 1;
  object->side = new HostSide(counter_for(cls));
  object->mark = kLiveObjectMark;
  state.objects.insert(object);
  return object;
}

Object* live_object(const void* address) {
  auto* state = current_state();
  if (!address || !state) return nullptr;
  auto* object = static_cast<Object*>(const_cast<void*>(address));
  return state->objects.count(object) ? object : nullptr;
}

void destroy_all_objects(Runtime::State& state) {
  // A destructor may give back references on other objects, which then die on their own.
  while (!state.objects.empty()) {
    Object* object = *state.objects.begin();
    if (object->side->dying) {  // cannot happen outside a destructor; never loop on one
      state.objects.erase(object);
      continue;
    }
    object->references = 0;
    destroy(state, object);
  }
}

const char* tag_kind(const Object* object) {
  auto* state = current_state();
  if (!object || !state) return "obj";
  if (object->cls == state->built_ins.memory_block) return "mb";
  if (object->cls == state->built_ins.folder_item) return "fi";
  if (object->cls == state->built_ins.array) return "arr";
  return "obj";
}

void lock_object(Object* object) {
  if (Object* live = live_object(object)) ++live->references;
}

void unlock_object(Object* object) {
  Object* live = live_object(object);
  if (!live || live->references == 0) return;
  if (--live->references == 0 && !live->side->dying) destroy(*current_state(), live);
}

long reference_count(const Object* object) {
  Object* live = live_object(object);
  return live ? static_cast<long>(live->references) : 0;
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

bool is_live_object(const void* address) {
  return live_object(address) != nullptr;
}

const Class& ObjectRef::object_class() const {
  return class_of(get());
}
const std::string& ObjectRef::class_name() const {
  return class_of(object_).name();
}
bool ObjectRef::is_a(const Class& cls) const {
  return runtime::is_a(get(), cls);
}

}  // namespace qvr::runtime
