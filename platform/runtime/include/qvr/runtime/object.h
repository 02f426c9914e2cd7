// Host objects. Every host object (an instance of a plug-in class, of a class defined by host
// code, or of a built-in class such as memoryblock, folderitem, array or an exception class) is
// a block of memory that starts with a header of kObjectHeaderSize bytes, followed by the
// instance data of each plug-in class in its chain, root class first. A root class's data
// therefore always starts at byte kObjectHeaderSize of the object; a plug-in relies on it.
//
// Objects are reference-counted. The last reference given back runs each class's destructor,
// from the most derived class to the root, and frees the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "qvr/support/counted.h"

namespace qvr::runtime {

constexpr int kObjectHeaderSize = 16;

class Class;
struct HostSide;  // the runtime's own, out of the plug-in's reach

// The header, at the address a plug-in sees as its REALobject. Its fields are the runtime's:
// they are here so that counting a reference costs no call.
struct Object {
  const Class* cls;
  uint32_t references;
  HostSide* side;
  uint32_t mark;
};

// Reference counting by hand, as a plug-in does it: nil is ignored, anything else is a live
// object (the entry points check what a plug-in hands them). The last reference given back
// destroys the object.
void give_back_last_reference(Object* object);
inline void lock_object(Object* object) {
  if (object) ++object->references;
}
inline void unlock_object(Object* object) {
  if (object && object->references > 1)
    --object->references;
  else
    give_back_last_reference(object);
}

// A counted reference to a host object, or nil, given back before the object's runtime ends.
// Copying takes a reference, destruction gives one back; adopt takes over a reference the
// caller holds (e.g. a plug-in's result), release hands it to the caller, who must give it
// back (e.g. a result for a plug-in).
class ObjectRef : public support::Counted<ObjectRef, Object*> {
 public:
  using Counted::Counted;

  // Class of the object and its name; the object must not be nil.
  const Class& object_class() const;
  const std::string& class_name() const;
  bool is_a(const Class& cls) const;  // false for nil

  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.get() == b.get(); }
  friend bool operator!=(const ObjectRef& a, const ObjectRef& b) { return a.get() != b.get(); }

 private:
  friend class support::Counted<ObjectRef, Object*>;
  static void retain_pointer(Object* object) { lock_object(object); }
  static void release_pointer(Object* object) { unlock_object(object); }
};

// The current number of references; 0 for nil.
long reference_count(const Object* object);

// The class an object was made as (nil must not be passed).
const Class& class_of(const Object* object);
// True when `object` is an instance of `cls` or of one of its subclasses; false for nil.
bool is_a(const Object* object, const Class& cls);
// Where the instance data of `cls` lies inside `object` (the object must be a `cls`): the
// address of the object plus the class's data offset. Null when the object is not a `cls`.
void* instance_data(Object* object, const Class& cls);
// True when `address` is a live host object made by the current runtime.
bool is_live_object(const void* address);
// The host language's own record of the object (the typed slots of a class written in host
// code): the class's language_size() bytes in the object's memory, zeroed when it is made;
// null when its class reserves none. The word just before the header points there, so that
// the language reaches its record without a call. The language gives back what the record
// holds before the object goes (its class's finalizer).
inline void* language_area(const Object* object) {
  return reinterpret_cast<void* const*>(object)[-1];
}

}  // namespace qvr::runtime
