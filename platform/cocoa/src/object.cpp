/*
 * Ties objects to classes and classes to their methods. A class is itself a Core Foundation
 * object, told from an instance by its type. The builtin classes are made together on the first
 * lookup by name and then stay for the process. A message goes from receiver to class through
 * as_class and class_of, then from class to method through a walk up the superclasses, whose
 * result is cached per class. Class definitions must therefore be complete before messages are
 * sent.
 */
#include "qvr/cocoa/object.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "classes.h"
#include "qvr/cf/string.h"

namespace qvr::cocoa {
namespace {

const ClassTable& table() {
  static const ClassTable* classes = [] {
    auto* made = new ClassTable;  // classes live for the process
    // NSObject comes first because define throws when a named superclass is not in the table yet.
    // None of these calls may reach table(), for example through find_class, as its static is
    // still being initialised here.
    add_object_class(*made);
    add_string_class(*made);
    add_exception_class(*made);
    add_autorelease_pool_class(*made);
    add_application_class(*made);
    add_graphics_context_class(*made);
    return made;
  }();
  return *classes;
}

}  // namespace

Instance::Instance(ClassObject& cls) : cf::Object(cls.instance_type()), isa_(&cls) {}

std::string Instance::describe() const {
  char address[16];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return "<" + isa_->name() + ": " + address + ">";
}

const cf::TypeInfo& ClassObject::info() {
  static const cf::TypeInfo& type = cf::register_type("Class", "class");
  return type;
}

// The instance type is registered under the class's own name, which is how class_of_type later
// gets from an object's type back to its class.
ClassObject::ClassObject(std::string name, ClassObject* superclass, const char* tag_kind,
                         Maker maker)
    : cf::Object(info()),
      name_(std::move(name)),
      superclass_(superclass),
      instance_type_(&cf::register_type(name_.c_str(), tag_kind)),
      maker_(maker) {
  make_immortal(name_);
}

// The nearest maker up the chain wins, so a class defined without one is allocated by its
// superclass's maker. Null means that no class in the chain has one.
Maker ClassObject::maker() const {
  for (const ClassObject* cls = this; cls; cls = cls->superclass_)
    if (cls->maker_) return cls->maker_;
  return nullptr;
}

// Methods are added while the classes are defined, before any message is sent, so no cache
// holds a lookup that a new method would change.
void ClassObject::add_instance_method(const char* selector, IMP imp) {
  instance_methods_[intern_selector(selector)] = imp;
}

void ClassObject::add_class_method(const char* selector, IMP imp) {
  class_methods_[intern_selector(selector)] = imp;
}

// The first class in the chain that has the selector wins, so NSString's description hides
// NSObject's. Sending retain to a string misses in NSString's own table, hits in NSObject's, and
// is then kept in NSString's cache.
IMP ClassObject::find_method(MethodTable ClassObject::*methods, MethodTable& cache,
                             SEL selector) const {
  auto cached = cache.find(selector);
  if (cached != cache.end()) return cached->second;
  IMP found = nullptr;
  for (const ClassObject* cls = this; cls && !found; cls = cls->superclass_) {
    auto own = (cls->*methods).find(selector);
    if (own != (cls->*methods).end()) found = own->second;
  }
  // A miss is cached as null, so asking again for a method that does not exist costs no second
  // walk.
  cache.emplace(selector, found);
  return found;
}

IMP ClassObject::find_instance_method(SEL selector) const {
  return find_method(&ClassObject::instance_methods_, instance_cache_, selector);
}

IMP ClassObject::find_class_method(SEL selector) const {
  return find_method(&ClassObject::class_methods_, class_cache_, selector);
}

bool ClassObject::inherits_from(const ClassObject& other) const {
  for (const ClassObject* cls = this; cls; cls = cls->superclass_)
    if (cls == &other) return true;
  return false;
}

ClassObject& ClassTable::define(const char* name, const char* superclass, const char* tag_kind,
                                Maker maker) {
  ClassObject* super = superclass ? find(superclass) : nullptr;
  if (superclass && !super) throw std::logic_error(std::string("no class ") + superclass);
  auto* cls = new ClassObject(name, super, tag_kind, maker);
  classes_.emplace(name, cls);
  return *cls;
}

ClassObject* ClassTable::find(std::string_view name) const {
  auto found = classes_.find(name);
  return found == classes_.end() ? nullptr : found->second;
}

ClassObject* find_class(std::string_view name) {
  return table().find(name);
}

ClassObject& builtin_class(std::string_view name) {
  ClassObject* cls = find_class(name);
  if (!cls) throw std::logic_error("no class " + std::string(name));
  return *cls;
}

ClassObject* as_class(id object) {
  // Asked for every message: the type is looked up once.
  static const cf::TypeInfo& class_type = ClassObject::info();
  if (!object) return nullptr;
  cf::Object* base = object_of(object);
  return &base->type() == &class_type ? static_cast<ClassObject*>(base) : nullptr;
}

// The class of each Core Foundation type, by type ID: a class's own instances have the type it
// registered, a CFString is an NSString, and any other type is an NSObject. Filled as types are
// first met, so a message finds its receiver's class without a cast.
ClassObject* class_of_type(const cf::TypeInfo& type) {
  static auto* classes = new std::vector<ClassObject*>;
  if (type.id >= classes->size()) classes->resize(type.id + 1, nullptr);
  // The reference is taken after the resize, which may move the elements. Nothing below grows the
  // vector while it is in use.
  ClassObject*& cls = (*classes)[type.id];
  if (!cls) {
    cls = find_class(type.name);
    // A matching name is not enough: the class must have registered this very type, or the type
    // falls back to a builtin class.
    if (!cls || &cls->instance_type() != &type)
      cls = &builtin_class(type.name == cf::String::info().name ? "NSString" : "NSObject");
  }
  return cls;
}

// A class is its own answer here, as there are no metaclass objects. Callers that treat classes
// and instances differently must ask as_class as well.
ClassObject* class_of(id object) {
  if (!object) return nullptr;
  if (ClassObject* cls = as_class(object)) return cls;
  return class_of_type(object_of(object)->type());
}

// A class object is an instance of nothing here, not even of NSObject.
bool is_instance_of(id object, const ClassObject& cls) {
  if (!object || as_class(object)) return false;
  return class_of(object)->inherits_from(cls);
}

std::string description_of(id object) {
  if (!object) return "(null)";
  return object_of(object)->describe();
}

}  // namespace qvr::cocoa
