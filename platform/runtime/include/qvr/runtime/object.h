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
#include <utility>

namespace qvr::runtime {

constexpr int kObjectHeaderSize = 16;

struct Object;  // opaque; the address a plug-in sees as its REALobject
class Class;

// A counted reference to a host object, or nil. Copying takes a reference, destruction gives
// one back.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  // Takes over a reference the caller already holds (e.g. a plug-in's result).
  static ObjectRef adopt(Object* object);
  // Takes a reference of its own on `object`.
  static ObjectRef retain(Object* object);

  ObjectRef(const ObjectRef& other);
  ObjectRef(ObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ObjectRef& operator=(ObjectRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ObjectRef();

  Object* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Hands the reference to the caller, who must give it back (e.g. a result for a plug-in).
  Object* release() { return std::exchange(object_, nullptr); }
  void reset() { *this = ObjectRef(); }

  // Class of the object; the object must not be nil.
  const Class& object_class() const;
  bool is_a(const Class& cls) const;  // false for nil

  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.object_ == b.object_; }
  friend bool operator!=(const ObjectRef& a, const ObjectRef& b) { return a.object_ != b.object_; }

 private:
  Object* object_ = nullptr;
};

// Reference counting by hand, as a plug-in does it (nil is ignored).
void lock_object(Object* object);
void unlock_object(Object* object);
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

}  // namespace qvr::runtime
