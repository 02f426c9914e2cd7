// What the built-in classes are made of: kept fields, properties computed from the object,
// and methods of the host's own, each added to a class of the table.
#pragma once

#include <functional>
#include <string_view>

#include "class_table.h"
#include "object_record.h"
#include "object_store.h"
#include "string_store.h"

namespace qvr::runtime {

inline Property host_property(std::string_view name, TypeRef type, bool writable) {
  Property p;
  p.name = std::string(name);
  p.type_text = type.name();
  p.type = std::move(type);
  p.getter_kind = AccessorKind::Host;
  p.setter_kind = writable ? AccessorKind::Host : AccessorKind::None;
  return p;
}

// A kept field, with the zero of its type to start with.
inline void add_field(Class& cls, std::string_view name, TypeRef type, bool writable, Value start) {
  Property p = host_property(name, std::move(type), writable);
  p.default_value = std::move(start);
  ClassTable::add_property(cls, std::move(p));
}

inline void add_computed(Class& cls, std::string_view name, TypeRef type,
                         std::function<Value(Object*)> get,
                         std::function<void(Object*, const Value&)> set = {}) {
  Property p = host_property(name, std::move(type), static_cast<bool>(set));
  p.host_get = std::move(get);
  p.host_set = std::move(set);
  ClassTable::add_property(cls, std::move(p));
}

inline void add_host_method(Class& cls, std::string_view declaration, HostFunction body) {
  Method m;
  m.declaration = parse_declaration(declaration);
  m.host = std::move(body);
  ClassTable::add_method(cls, std::move(m));
}

inline const TypeRef kInteger = TypeRef::scalar(TypeKind::Integer);
inline const TypeRef kBoolean = TypeRef::scalar(TypeKind::Boolean);
inline const TypeRef kString = TypeRef::scalar(TypeKind::String);

inline ObjectRef self_of(Object* object) {
  return ObjectRef::retain(object);
}

inline Value text_of(Object* object, std::string_view utf8) {
  return text_value(store_of(object).strings(), utf8);
}

// The classes of the files of their own (built_in_windows.cpp, built_in_pictures.cpp).
const Class* add_window(ClassTable& classes);
const Class* add_picture(ClassTable& classes);
const Class* add_graphics(ClassTable& classes);
void add_applications(ClassTable& classes);

}  // namespace qvr::runtime
