// What the checker knows about the classes and methods of a program, and the machine that
// runs it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ast.h"
#include "exec.h"

namespace qvr::lang {

struct Function;
struct ClassInfo;

struct ParamInfo {
  std::string name;
  const Type* type;
  bool by_ref = false;
  bool optional = false;
  bool param_array = false;  // the last: the rest of the arguments, made into an array
  bool assigns = false;      // the last: the value of `obj.M(args) = value`
  bool extends = false;      // the first: the method is called as a member of this argument
  const ast::Expr* default_value = nullptr;  // compiled at each call that omits it
};

// A sub, function, method, constructor or event implementation written in host code.
struct Function {
  std::string name;
  const ast::Method* decl = nullptr;
  ClassInfo* owner = nullptr;  // null for module-level methods
  std::vector<ParamInfo> params;
  const Type* result = nullptr;  // none for a Sub
  bool is_event = false;
  bool is_shared = false;
  ast::Access access = ast::Access::public_;
  int vtable_index = -1;
  // Filled in when the body is compiled.
  int frame_size = 0;
  std::vector<std::pair<int, const Type*>> counted_slots;  // released when the call ends
  std::unique_ptr<BlockStmt> body;
  Stmt* single = nullptr;  // the body's only statement, run without the block around it
  bool compiled = false;

  std::string signature() const;
};

// The same parameter types (and ByRef) and result: what an event's implementation, an
// interface's method and a delegate's method share with their signature.
inline bool same_signature(const Function& a, const Function& b) {
  if (a.params.size() != b.params.size() || a.result != b.result) return false;
  for (size_t i = 0; i < a.params.size(); ++i)
    if (a.params[i].type != b.params[i].type || a.params[i].by_ref != b.params[i].by_ref)
      return false;
  return true;
}

// The same parameter types, each taking an assigned value or not: two methods of one name
// that no call tells apart.
inline bool same_parameters(const Function& a, const Function& b) {
  if (a.params.size() != b.params.size()) return false;
  for (size_t i = 0; i < a.params.size(); ++i)
    if (a.params[i].type != b.params[i].type || a.params[i].assigns != b.params[i].assigns)
      return false;
  return true;
}

struct PropertyInfo {
  std::string name;
  const Type* type;
  int slot;                             // index into the instance's host slots
  const ast::Property* decl = nullptr;  // initial value
  const ClassInfo* owner = nullptr;     // the class that declares it
  ast::Access access = ast::Access::public_;
};

struct ConstantInfo {
  std::string name;
  const Type* type;
  Slot value{};
  Str text;  // String constants
  ast::Access access = ast::Access::public_;
  const ClassInfo* owner = nullptr;  // the class or module that declares it; none for others
};

// A computed property: its getter and setter are methods of its class (Shared ones for a
// Shared property); either may be missing.
struct ComputedInfo {
  std::string name;
  const Type* type = nullptr;
  Function* getter = nullptr;
  Function* setter = nullptr;
  bool is_shared = false;
  ast::Access access = ast::Access::public_;
  const ClassInfo* owner = nullptr;  // the class or module that declares it
};

// A class: written in host code, registered by a plug-in, or built into the runtime.
struct ClassInfo {
  std::string name;
  ast::ClassKind kind = ast::ClassKind::class_;  // a module's members are all Shared
  ClassInfo* base = nullptr;
  bool host_defined = false;
  const ast::Class* decl = nullptr;
  // The module a class or interface is declared in; its decl says who may name it.
  const ClassInfo* module = nullptr;
  // A delegate type declared in a class or module: that one, and who may name the type.
  const ClassInfo* delegate_owner = nullptr;
  ast::Access delegate_access = ast::Access::public_;
  const void* runtime_class = nullptr;  // the runtime's class, for classes it knows

  // Host-defined members; methods by folded name, overloads side by side.
  std::vector<PropertyInfo> properties;
  std::map<std::string, std::vector<Function*>> methods;
  // Shared methods, called without an instance: by folded name.
  std::map<std::string, std::vector<Function*>> shared_methods;
  Function* shared_init = nullptr;  // gives the Shared properties their initial values
  std::map<std::string, ConstantInfo> constants;
  std::map<std::string, ComputedInfo> computed;  // by folded name
  std::vector<Function*> constructors;
  std::map<std::string, Function*> events;  // implementations of a base class's events
  // Events this class defines (New Event): signatures, by folded name.
  std::map<std::string, Function*> defined_events;
  // What runs on an instance of this class for a signature: for each event a host class of
  // the chain defines, the implementation nearest the defining class (none when no class of
  // the chain implements it); for each method of an interface the chain implements, the
  // method of the most derived class that has it.
  using Bindings = std::map<const Function*, Function*>;
  Bindings bindings;
  std::vector<ClassInfo*> interfaces;  // Implements I, J: this class's own
  // A delegate type: the signature of the methods it refers to. The type of `AddressOf M` is a
  // class of its own whose signature is M: it converts to every delegate type of that shape.
  const Function* delegate_signature = nullptr;
  bool is_method_reference = false;
  // The type of `AddressOf M` when M has several versions (it has no signature then): those
  // versions, of which the delegate type it is given to takes the one of its signature.
  std::vector<Function*> versions;
  bool holds_delegates = false;  // the one class of every delegate object
  std::vector<Function*> vtable;
  int slot_count = 0;  // host slots of this class and its host-defined bases
  std::vector<const Type*> slot_types;
  bool members_ready = false;

  bool is_module() const { return kind == ast::ClassKind::module; }
  bool is_interface() const { return kind == ast::ClassKind::interface; }
  // This class or a subclass, or a class that implements the interface `other` (itself, or
  // through an interface it implements that takes `other` in); an interface that takes in
  // `other`.
  bool is_subclass_of(const ClassInfo* other) const {
    if (is_method_reference && other && other->delegate_signature && !other->is_method_reference) {
      if (!delegate_signature)
        return std::any_of(versions.begin(), versions.end(), [&](const Function* fn) {
          return same_signature(*fn, *other->delegate_signature);
        });
      return same_signature(*delegate_signature, *other->delegate_signature);
    }
    for (const ClassInfo* c = this; c; c = c->base) {
      if (c == other) return true;
      for (const ClassInfo* i : c->interfaces)
        if (i->is_subclass_of(other)) return true;
    }
    return false;
  }
  // The interfaces this class's own Implements names, and those they take in, each once.
  std::vector<const ClassInfo*> implemented() const {
    std::vector<const ClassInfo*> all(interfaces.begin(), interfaces.end());
    for (size_t n = 0; n < all.size(); ++n)
      for (const ClassInfo* taken : all[n]->interfaces)
        if (std::find(all.begin(), all.end(), taken) == all.end()) all.push_back(taken);
    return all;
  }
  // The nearest class in the chain that a plug-in or the host itself made (not host code);
  // its members are the runtime's. Null when there is none.
  const ClassInfo* runtime_ancestor() const {
    for (const ClassInfo* c = this; c; c = c->base)
      if (c->runtime_class && !c->host_defined) return c;
    return nullptr;
  }
};

// The storage of a host-defined instance: its slots, kept in the runtime object's instance data.
struct HostData {
  ClassInfo* cls;
  Slot* slots;
};

}  // namespace qvr::lang
