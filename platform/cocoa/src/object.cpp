#include "qvr/cocoa/object.h"

#include <cstdio>
#include <stdexcept>

#include "classes.h"
#include "qvr/cf/string.h"

namespace qvr::cocoa {
namespace {

const ClassTable& table() {
  static const ClassTable* classes = [] {
    auto* made = new ClassTable;  // classes live for the process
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

ClassObject::ClassObject(std::string name, ClassObject* superclass, const char* tag_kind,
                         Maker maker)
    : cf::Object(info()),
      name_(std::move(name)),
      superclass_(superclass),
      instance_type_(&cf::register_type(name_.c_str(), tag_kind)),
      maker_(maker) {
  make_immortal(name_);
}

Maker ClassObject::maker() const {
  for (const ClassObject* cls = this; cls; cls = cls->superclass_)
    if (cls->maker_) return cls->maker_;
  return nullptr;
}

void ClassObject::add_instance_method(const char* selector, IMP imp) {
  instance_methods_[intern_selector(selector)] = imp;
}

void ClassObject::add_class_method(const char* selector, IMP imp) {
  class_methods_[intern_selector(selector)] = imp;
}

IMP ClassObject::find_instance_method(SEL selector) const {
  for (const ClassObject* cls = this; cls; cls = cls->superclass_) {
    auto found = cls->instance_methods_.find(selector);
    if (found != cls->instance_methods_.end()) return found->second;
  }
  return nullptr;
}

IMP ClassObject::find_class_method(SEL selector) const {
  for (const ClassObject* cls = this; cls; cls = cls->superclass_) {
    auto found = cls->class_methods_.find(selector);
    if (found != cls->class_methods_.end()) return found->second;
  }
  return nullptr;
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
  return object ? dynamic_cast<ClassObject*>(object_of(object)) : nullptr;
}

ClassObject* class_of(id object) {
  if (!object) return nullptr;
  cf::Object* base = object_of(object);
  if (auto* cls = dynamic_cast<ClassObject*>(base)) return cls;
  if (auto* instance = dynamic_cast<Instance*>(base)) return &instance->isa();
  if (dynamic_cast<cf::String*>(base)) return &builtin_class("NSString");
  return &builtin_class("NSObject");
}

bool is_instance_of(id object, const ClassObject& cls) {
  if (!object || as_class(object)) return false;
  return class_of(object)->inherits_from(cls);
}

std::string description_of(id object) {
  if (!object) return "(null)";
  return object_of(object)->describe();
}

}  // namespace qvr::cocoa
