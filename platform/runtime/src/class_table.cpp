/*
 * Registers the runtime's classes and global methods and finds them again by name. A class is
 * created by the table, which owns it, and is entered in both the name map and the registration
 * list; the static functions then fill it in through its own members without touching the table.
 * Global methods are kept apart from the classes, and look_up_globals answers for a name when the
 * kept lookups have no list for it.
 */
#include "class_table.h"

#include <stdexcept>

namespace qvr::runtime {

Class& ClassTable::add(std::string_view name, ClassKind kind, const Class* super,
                       const Plugin* plugin) {
  // Checked before anything is stored, so a refused name leaves the table unchanged. Names match
  // without case: "Timer" is refused once "timer" exists.
  if (by_name_.count(name)) throw std::invalid_argument("a class " + std::string(name) + " exists");
  classes_.push_back(std::unique_ptr<Class>(new Class(std::string(name), kind, super, plugin)));
  Class& cls = *classes_.back();
  by_name_.emplace(std::string(name), &cls);
  order_.push_back(&cls);
  return cls;
}

Class* ClassTable::find(std::string_view name) const {
  auto found = by_name_.find(name);
  return found == by_name_.end() ? nullptr : found->second;
}

void ClassTable::set_layout(Class& cls, uint32_t data_size, void* destructor, uint32_t flags) {
  cls.data_size_ = data_size;
  cls.destructor_ = destructor;
  cls.flags_ = flags;
}

Property& ClassTable::add_property(Class& cls, Property property) {
  return cls.adopt(std::move(property));
}

Method& ClassTable::add_method(Class& cls, Method method) {
  return cls.adopt(std::move(method));
}

Event& ClassTable::add_event(Class& cls, Event event) {
  return cls.adopt(std::move(event));
}

Constant& ClassTable::add_constant(Class& cls, Constant constant) {
  return cls.adopt(std::move(constant));
}

Method& ClassTable::add_global(Method method) {
  method.owner = nullptr;
  // globals_ is a deque because appending to it never moves its elements, so the pointers in
  // global_order_ stay valid.
  Method& added = globals_.emplace_back(std::move(method));
  global_order_.push_back(&added);
  OverloadLookups::method_added();
  return added;
}

const Overloads& ClassTable::look_up_globals(std::string_view name) const {
  // Several globals may share a name; all matches are gathered, and a name nobody registered gives
  // an empty list, not an error.
  return global_lookups_.get(name, [this](std::string_view n) {
    std::vector<const Method*> found;
    for (const Method* m : global_order_)
      if (same_name(m->name(), n)) found.push_back(m);
    return found;
  });
}

}  // namespace qvr::runtime
