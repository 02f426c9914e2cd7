// Every class the runtime knows, by case-insensitive name, and the global methods.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qvr/runtime/class.h"

namespace qvr::runtime {

// The classes built into the host, looked up often.
struct BuiltInClasses {
  const Class* memory_block = nullptr;
  const Class* folder_item = nullptr;
  const Class* array = nullptr;
  const Class* window = nullptr;
  const Class* picture = nullptr;
  const Class* graphics = nullptr;
  const Class* timer = nullptr;
  const Class* exception = nullptr;  // RuntimeException, the root of the exception classes
};

class ClassTable {
 public:
  // std::invalid_argument when the name is taken.
  Class& add(std::string_view name, ClassKind kind, const Class* super, const Plugin* plugin);
  Class* find(std::string_view name) const;
  const std::vector<const Class*>& in_order() const { return order_; }
  const BuiltInClasses& built_ins() const { return built_ins_; }
  void set_built_ins(const BuiltInClasses& built_ins) { built_ins_ = built_ins; }

  // Fills in what a class record gives.
  static void set_layout(Class& cls, uint32_t data_size, void* destructor, uint32_t flags);
  static Property& add_property(Class& cls, Property property);
  static Method& add_method(Class& cls, Method method);
  static Event& add_event(Class& cls, Event event);
  static Constant& add_constant(Class& cls, Constant constant);
  static const std::function<void(Object*)>& finalizer(const Class& cls) { return cls.finalizer_; }
  static int host_field_count(const Class& cls) { return cls.host_field_count_; }

  Method& add_global(Method method);
  const std::vector<const Method*>& globals() const { return global_order_; }
  // The global methods of that name, in registration order (kept: what a call by name looks
  // up each time).
  const Overloads& global_overloads(std::string_view name) const {
    if (const Overloads* kept = global_lookups_.last(name)) return *kept;
    return look_up_globals(name);
  }

 private:
  std::deque<std::unique_ptr<Class>> classes_;
  std::vector<const Class*> order_;
  std::map<std::string, Class*, NameLess> by_name_;
  std::deque<Method> globals_;
  std::vector<const Method*> global_order_;
  const Overloads& look_up_globals(std::string_view name) const;
  OverloadLookups global_lookups_;
  BuiltInClasses built_ins_;
};

}  // namespace qvr::runtime
