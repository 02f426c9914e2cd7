// Classes as the runtime knows them: registered by a plug-in (read from its class record),
// built into the host (memoryblock, folderitem, window, picture, graphics, array and the
// exception classes), or defined by host code (`Class X Inherits Y`). Names compare
// case-insensitively. Members are listed per class in registration order; lookups that say
// "with inherited" walk the superclass chain from this class to the root.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qvr/runtime/declaration.h"
#include "qvr/runtime/object.h"
#include "qvr/runtime/value.h"
#include "qvr/support/function_ref.h"

namespace qvr::runtime {

class Plugin;
class CallPlan;
class OverloadChoices;

enum class ClassKind {
  Plugin,      // registered by a plug-in with PluginRegisterClass
  BuiltIn,     // part of the host
  HostDefined  // defined by host code through define_class
};

// How a property is read or written.
enum class AccessorKind {
  None,      // not readable / read-only
  Standard,  // the host's accessor: the field at byte place `parameter` in the class's data
  Function,  // the plug-in's accessor function: getter(instance, parameter) / setter(.., value)
  Host       // a field kept by the host (built-in classes, host-defined fields)
};

// Host code that implements an event, a host-defined method or an added handler. `self` is
// the instance; `args` are the declared parameters (byref ones may be written); the result is
// the declared result (ignored for none).
using HostFunction = std::function<Value(const ObjectRef& self, std::vector<Value>& args)>;

struct Property {
  const Class* owner = nullptr;
  std::string name;
  std::string type_text;  // as registered, e.g. "Integer"
  TypeRef type;
  uint32_t flags = 0;
  AccessorKind getter_kind = AccessorKind::None;
  AccessorKind setter_kind = AccessorKind::None;
  void* getter = nullptr;  // Function accessors only
  void* setter = nullptr;
  uint32_t parameter = 0;  // Standard: byte place in the class's data; Function: passed along
  int host_field = -1;     // Host: index of the field among its owner class's host fields
  Value default_value;     // Host fields: the value a new object starts with
  // Host properties computed from the object instead of kept (folderitem Name, memoryblock
  // Size); when set they replace the kept field.
  std::function<Value(Object*)> host_get;
  std::function<void(Object*, const Value&)> host_set;
  bool readable() const { return getter_kind != AccessorKind::None; }
  bool writable() const { return setter_kind != AccessorKind::None; }
};

struct Method {
  const Class* owner = nullptr;  // the class it was registered on or extends; null for globals
  Declaration declaration;
  uint32_t flags = 0;
  void* function = nullptr;  // plug-in function; null for a method of host code
  void* setter = nullptr;    // non-null: assignable, assigned through setter(instance, value)
  HostFunction host;         // for methods host code defines (define_method)
  bool from_extension = false;
  const Plugin* plugin = nullptr;  // who registered it; null for host methods
  // How the runtime calls `function`, worked out on the first call and kept.
  mutable std::shared_ptr<CallPlan> call_plan;
  const std::string& name() const { return declaration.name; }
  bool assignable() const { return setter != nullptr; }
  bool is_global() const { return owner == nullptr; }
  // Constructors are the methods named "Constructor".
  bool is_constructor() const;
};

struct Event {
  const Class* owner = nullptr;
  Declaration declaration;
  uint32_t host_word = 0;  // what the runtime wrote into the entry's host word
  const std::string& name() const { return declaration.name; }
};

struct Constant {
  const Class* owner = nullptr;
  std::string declaration;  // "kCGLineJoinMiter=0"
  std::string name;
  Value value;  // Integer, Double or String ("text" in quotes in the declaration)
};

// The methods a call by one name chooses among, in the order the rule ranks equals, and the
// overloads earlier calls chose for the kinds of their arguments (made by the first call that
// has to choose; see overload_choices.h).
struct Overloads {
  std::vector<const Method*> methods;
  mutable std::shared_ptr<OverloadChoices> choices;
};

// Overloads found by name as written, kept until a method is added to any class or to the
// globals of any runtime (a method added anywhere may be one a subclass inherits, or one more
// overload a kept choice knows nothing of). The name looked up last is found without hashing:
// a call in a loop asks for it again.
class OverloadLookups {
 public:
  // What `name` found when it was the last name looked up, or null.
  const Overloads* last(std::string_view name) const {
    if (last_ && methods_added_ == methods_added_anywhere_ && same_bytes(last_name_, name))
      return last_;
    return nullptr;
  }
  // What `name` found, kept, or found now with `find`.
  using Find = support::FunctionRef<std::vector<const Method*>(std::string_view)>;
  const Overloads& get(std::string_view name, Find find) const;
  static void method_added() { ++methods_added_anywhere_; }

 private:
  // The same bytes, compared a word at a time: names are short, and libc's comparison is made
  // for long blocks.
  static bool same_bytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    for (; i + 4 <= a.size(); i += 4) {
      uint32_t x, y;
      std::memcpy(&x, a.data() + i, 4);
      std::memcpy(&y, b.data() + i, 4);
      if (x != y) return false;
    }
    for (; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  mutable std::unordered_map<std::string, Overloads> by_name_;
  mutable uint64_t methods_added_ = 0;
  mutable std::string last_name_;
  mutable const Overloads* last_ = nullptr;
  static uint64_t methods_added_anywhere_;
};

class Class {
 public:
  Class(const Class&) = delete;
  Class& operator=(const Class&) = delete;

  const std::string& name() const { return name_; }
  ClassKind kind() const { return kind_; }
  const Class* super() const { return super_; }
  const Plugin* plugin() const { return plugin_; }  // the registering plug-in, or null
  uint32_t flags() const { return flags_; }

  // This class's own instance data: its size and where it starts inside an object (the value
  // written into the class record's host word). The whole object's size is instance_size().
  uint32_t data_size() const { return data_size_; }
  uint32_t data_offset() const { return data_offset_; }
  uint32_t instance_size() const { return data_offset_ + data_size_; }
  bool has_destructor() const { return destructor_ != nullptr; }
  void* destructor() const { return destructor_; }

  // This class or a subclass of `other`.
  bool is_a(const Class& other) const;
  bool is_exception() const;  // a RuntimeException
  // The chain from the root down to this class.
  std::vector<const Class*> chain() const;

  // Own members, in registration order (extension methods included, after the class's own).
  // Elements keep their addresses for the life of the runtime.
  const std::deque<Property>& properties() const { return properties_; }
  const std::deque<Method>& methods() const { return methods_; }
  const std::deque<Event>& events() const { return events_; }
  const std::deque<Constant>& constants() const { return constants_; }

  // With inherited; the most derived match first.
  const Property* find_property(std::string_view name) const;
  std::vector<const Method*> methods_named(std::string_view name) const;
  // The same, kept: what a call by name looks up each time.
  const Overloads& overloads(std::string_view name) const {
    if (const Overloads* kept = lookups_.last(name)) return *kept;
    return look_up_overloads(name);
  }
  const Event* find_event(std::string_view name) const;
  const Constant* find_constant(std::string_view name) const;
  // A method whose declaration is exactly `declaration` (as REALLoadObjectMethod matches).
  const Method* find_declaration(std::string_view declaration) const;
  bool has_constructor() const { return !methods_named("Constructor").empty(); }
  // The Constructors that `New` chooses among: those of the most derived class in the chain
  // that has any (none when no class has one). Kept like overloads().
  const Overloads& constructors() const;

  // ---- Host-defined classes only (std::logic_error for other kinds) ----
  // A field kept per object by the host, readable and writable by name like a property.
  const Property& add_field(std::string_view name, TypeRef type, Value default_value = {});
  // A method of host code; callable through call_method and found by REALLoadObjectMethod.
  const Method& define_method(std::string_view declaration, HostFunction body);
  // An event the class raises (Runtime::raise_event), implemented by subclasses or handlers.
  const Event& define_event(std::string_view declaration);
  // A constant of the class, written Class.Name.
  const Constant& define_constant(std::string_view name, Value value);
  // Runs when an object of this class (or a subclass) dies, before the plug-in destructors of
  // its chain; the object is still intact. One hook per class; subclass hooks run first.
  void set_finalizer(std::function<void(Object*)> finalizer);
  // Bytes each object of this class keeps for the host language's record of it, in the
  // object's own memory (see language_area()); 0 when the language keeps none.
  void set_language_size(uint32_t size);
  uint32_t language_size() const { return language_size_; }

 private:
  friend class ClassTable;
  Class(std::string name, ClassKind kind, const Class* super, const Plugin* plugin);
  // Adds a member of this class's own, in registration order.
  Property& adopt(Property property);
  Method& adopt(Method method);
  Event& adopt(Event event);
  Constant& adopt(Constant constant);

  std::string name_;
  ClassKind kind_;
  const Class* super_;
  const Plugin* plugin_;
  uint32_t flags_ = 0;
  uint32_t data_size_ = 0;
  uint32_t data_offset_ = kObjectHeaderSize;
  uint32_t language_size_ = 0;
  void* destructor_ = nullptr;
  int host_field_count_ = 0;
  std::deque<Property> properties_;
  std::deque<Method> methods_;
  // Own methods by name, so that a call finds its overloads without a scan.
  std::map<std::string, std::vector<const Method*>, NameLess> methods_by_name_;
  const Overloads& look_up_overloads(std::string_view name) const;
  OverloadLookups lookups_;              // overloads()
  OverloadLookups constructor_lookups_;  // constructors()
  std::deque<Event> events_;
  std::deque<Constant> constants_;
  std::function<void(Object*)> finalizer_;
};

}  // namespace qvr::runtime
