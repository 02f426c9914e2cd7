// The object model under every Core Foundation and Quartz stand-in object: a reference count,
// a type with a name and a live-object counter, and value equality where the type has one.
// A CF type is a C++ class deriving from Object as its first and only base, so a CFTypeRef is
// the address of the Object itself.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <string>

#include "qvr/support/counted.h"
#include "qvr/support/live_objects.h"

namespace qvr::cf {

struct TypeInfo {
  CFTypeID id;
  std::string name;      // "CFString", "CGContext": the live-object counter's type
  std::string tag_kind;  // "str", "ctx": how journal lines tag instances
  support::LiveCounter* counter;
};

// Registers a type once; keep the result in a function-local static.
const TypeInfo& register_type(const char* name, const char* tag_kind);

class Object {
 public:
  explicit Object(const TypeInfo& type) : type_(&type) { type.counter->created(); }
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const TypeInfo& type() const { return *type_; }
  // An immortal object reports the largest count, whatever is retained or released.
  CFIndex retain_count() const { return immortal_ ? kImmortalRetainCount : retain_count_; }
  void retain() {
    if (!immortal_) ++retain_count_;
  }
  // Drops one reference; the last one deletes the object.
  void release();

  // Makes the object live for the rest of the process (constant strings, the booleans): it is
  // no longer counted as a live object, retain and release do nothing, and journal lines name
  // it by `journal_name` (e.g. "kCFBooleanTrue") instead of a numbered tag.
  void make_immortal(std::string journal_name);
  bool immortal() const { return immortal_; }
  static constexpr CFIndex kImmortalRetainCount = 0x7fffffff;

  virtual bool equals(const Object& other) const { return this == &other; }
  virtual CFHashCode hash() const { return reinterpret_cast<CFHashCode>(this); }
  virtual std::string describe() const;

  // The journal tag of this object, e.g. "ctx1".
  std::string tag() const;

 private:
  const TypeInfo* type_;
  CFIndex retain_count_ = 1;
  bool immortal_ = false;
  std::string immortal_name_;
};

inline Object* object_of(CFTypeRef ref) {
  return static_cast<Object*>(const_cast<void*>(ref));
}

// The reference a C call hands out for an object: `as_ref<CFStringRef>(new String(...))`.
template <typename Ref>
Ref as_ref(const Object* object) {
  return reinterpret_cast<Ref>(const_cast<Object*>(object));
}

// The object behind `ref` as a T, or null when ref is null or an object of another type.
template <typename T>
T* cast(CFTypeRef ref) {
  return ref ? dynamic_cast<T*>(object_of(ref)) : nullptr;
}

// Owns one reference to a CF object and gives it back when it goes. `Owned<R>(ref)` adopts
// the reference; `Owned<R>::retain(ref)` takes one of its own.
template <typename Ref>
class Owned : public support::Counted<Owned<Ref>, Ref> {
  using Base = support::Counted<Owned<Ref>, Ref>;

 public:
  Owned() = default;
  explicit Owned(Ref ref) : Base(Base::adopt(ref)) {}

 private:
  friend Base;
  static void retain_pointer(Ref ref) { CFRetain(ref); }
  static void release_pointer(Ref ref) { CFRelease(ref); }
};

}  // namespace qvr::cf
