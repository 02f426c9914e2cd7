// The object model of the Cocoa stand-in. Every Cocoa object is a Core Foundation object, so an
// NSString is a CFString and retain counts, live-object counts and journal tags are those of
// Core Foundation. A class is an immortal object of its own type holding its methods; an
// instance of a class made here knows its class, and a Core Foundation object made elsewhere
// has the class that bridges its type (NSString for a CFString, NSObject for the others).
#pragma once

#include <objc/objc.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "qvr/cf/object.h"

namespace qvr::cocoa {

class ClassObject;

// An object of a class of this runtime.
class Instance : public cf::Object {
 public:
  explicit Instance(ClassObject& cls);
  ClassObject& isa() const { return *isa_; }
  std::string describe() const override;  // "<NSObject: 0x8051000>"

 private:
  ClassObject* isa_;
};

// A method's implementation, of whatever type it has, as the method tables keep it.
template <typename Function>
IMP method(Function function) {
  return reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function));
}

// What +alloc makes for a class: a new object holding one reference.
using Maker = cf::Object* (*)(ClassObject& cls);

class ClassObject final : public cf::Object {
 public:
  static const cf::TypeInfo& info();

  // Instances are counted and tagged as `name` with `tag_kind`; a null maker inherits the
  // superclass's.
  ClassObject(std::string name, ClassObject* superclass, const char* tag_kind, Maker maker);

  const std::string& name() const { return name_; }
  ClassObject* superclass() const { return superclass_; }
  const cf::TypeInfo& instance_type() const { return *instance_type_; }
  Maker maker() const;

  void add_instance_method(const char* selector, IMP imp);
  void add_class_method(const char* selector, IMP imp);
  // The implementation in this class or the nearest superclass, or null.
  IMP find_instance_method(SEL selector) const;
  IMP find_class_method(SEL selector) const;
  // This class or one of its superclasses is `other`.
  bool inherits_from(const ClassObject& other) const;

  std::string describe() const override { return name_; }

 private:
  std::string name_;
  ClassObject* superclass_;
  const cf::TypeInfo* instance_type_;
  Maker maker_;
  using MethodTable = std::unordered_map<SEL, IMP>;
  // The implementation in `methods` of this class or the nearest superclass, remembered in
  // `cache`.
  IMP find_method(MethodTable ClassObject::*methods, MethodTable& cache, SEL selector) const;

  MethodTable instance_methods_;
  MethodTable class_methods_;
  // What lookups through the superclasses found (null for none), as a runtime's method cache.
  mutable MethodTable instance_cache_;
  mutable MethodTable class_cache_;
};

// The selector of that name, as sel_registerName gives it, without a journal line.
SEL intern_selector(const char* name);

// The class of that name, or null. The classes are made on first use.
ClassObject* find_class(std::string_view name);
// A class this runtime defines; std::logic_error for another name.
ClassObject& builtin_class(std::string_view name);

// The class object `object` is, or null.
ClassObject* as_class(id object);
// The class of an object (a class object's own class is itself); null for nil.
ClassObject* class_of(id object);
// Whether `object` is an instance of `cls` or of a subclass; false for nil and for classes.
bool is_instance_of(id object, const ClassObject& cls);

inline cf::Object* object_of(id object) {
  return cf::object_of(object);
}
inline id as_id(const cf::Object* object) {
  return reinterpret_cast<id>(const_cast<cf::Object*>(object));
}
inline Class as_class_ref(const ClassObject* cls) {
  return reinterpret_cast<Class>(const_cast<ClassObject*>(cls));
}
inline ClassObject* class_object(Class cls) {
  return reinterpret_cast<ClassObject*>(cls);
}

// What %@ shows of an object: a string's text, an exception's reason, "(null)" for nil.
std::string description_of(id object);

}  // namespace qvr::cocoa
