// Declarations: classes, their members, module methods, globals and constants.
#include <algorithm>
#include <set>

#include "calls.h"
#include "checker.h"
#include "class_paths.h"
#include "host.h"
#include "machine.h"
#include "names.h"
#include "nodes.h"
#include "wide_nodes.h"

namespace qvr::lang {

Checker::Checker(ast::Program& program, CompiledProgram& out, Diagnostics& diagnostics,
                 Machine& machine, Host& host)
    : program_(program), out_(out), diagnostics_(diagnostics), machine_(machine), host_(host) {}

// Reporting does not stop the check. Callers carry on with a null pointer, an error type or an
// error node, and code further on tests for these so that one mistake does not give a second
// message.
void Checker::error(Location at, const std::string& message) {
  diagnostics_.error(at, message);
}

// An undotted name is tried first as a class of the module whose code is being read: inside module
// Geo, "Shape" is looked up as "geo.shape" and then as "shape". A Private class of another module
// comes back as null, just like an unknown name, so callers that want to tell the two apart ask
// hidden_class next.
ClassInfo* Checker::find_class(const std::string& name) const {
  std::string key = fold(name);
  if (const ClassInfo* module = code_module(); module && key.find('.') == std::string::npos) {
    auto own = classes_.find(fold(module->name) + "." + key);
    // Delegate types sit in classes_ under the same Module.Name keys, but name_delegates leaves
    // their module unset. The comparison passes over them here, and scoped_class finds them by
    // their full name.
    if (own != classes_.end() && own->second->module == module) return own->second;
  }
  auto found = classes_.find(key);
  if (found == classes_.end()) return nullptr;
  ClassInfo* cls = found->second;
  if (cls->module && cls->decl->access == ast::Access::private_ && code_module() != cls->module)
    return nullptr;
  return cls;
}

// Comparing the declaration's address matters when two classes share a name: only the first is
// entered in classes_, so the second gets null here and not the first one's ClassInfo.
ClassInfo* Checker::declared_class(const ast::Class& c) const {
  auto found = classes_.find(fold(c.name));
  return found != classes_.end() && found->second->decl == &c ? found->second : nullptr;
}

// A module counts as its own code module, a class declared in a module gives that module, and
// anything else gives null.
const ClassInfo* Checker::code_module() const {
  const ClassInfo* here = code_class();
  return here && here->is_module() ? here : here ? here->module : nullptr;
}

// Meant to be asked after a lookup has failed. It returns true once it has reported why the name
// is out of sight, and the caller then leaves out its own "unknown" message; false means that
// nothing was reported.
bool Checker::hidden_class(Location at, const std::string& name) {
  const ClassInfo* inside = code_module();
  // A Protected enumeration or delegate type of another module, named without the module.
  auto protected_in = [&](const ClassInfo* owner, ast::Access access, const std::string& full) {
    if (!owner || !owner->is_module() || owner == inside || access != ast::Access::protected_)
      return false;
    // The full name is Owner.Name, so the owner's length plus one skips the dot too: with owner
    // "Shapes" and "Shapes.Kind", substr(7) leaves "Kind".
    std::string own = full.substr(owner->name.size() + 1);
    if (!same_name(own, name)) return false;
    error(at, "'" + own + "' is Protected in module " + owner->name + ": write " + full);
    return true;
  };
  for (const auto& [t, scope] : owned_enums_) {
    auto owner = classes_.find(scope.owner);
    if (owner != classes_.end() && protected_in(owner->second, scope.access, t->enumeration->name))
      return true;
  }
  for (const auto& [key, cls] : classes_)
    if (protected_in(cls->delegate_owner, cls->delegate_access, cls->name)) return true;
  for (const auto& [key, cls] : classes_) {
    // Classes outside any module, and those of the module being read, are not hidden from this
    // code, so they cannot be the reason the lookup failed.
    if (!cls->module || cls->module == inside || !cls->decl) continue;
    const ast::Class& c = *cls->decl;
    bool whole = same_name(c.name, name);
    if (!whole && !same_name(c.own_name(), name)) continue;
    if (c.access == ast::Access::private_) {
      error(at, "'" + c.own_name() + "' is Private to module " + c.module);
      return true;
    }
    // A Protected class written with its module's name is found in the ordinary way. The hint is
    // therefore only for the bare name.
    if (!whole && c.access == ast::Access::protected_) {
      error(at, "'" + c.own_name() + "' is Protected in module " + c.module + ": write " + c.name);
      return true;
    }
  }
  return false;
}

const Type* Checker::object_type(const char* class_name) {
  ClassInfo* cls = find_class(class_name);
  return cls ? types().object(cls) : nullptr;
}

// Expects a name that is already folded and gives null for anything that is not an integer type.
// Integer and Int32 share the one type from integer(), so two parameters written either way
// compare equal where types are compared by pointer, as in declare_members.
const Type* Checker::integer_type(const std::string& folded) {
  if (folded == "integer" || folded == "int32") return types().integer();
  struct Sized {
    const char* name;
    int bits;
    bool is_unsigned;
  };
  static const Sized kSized[] = {{"int8", 8, false},   {"int16", 16, false}, {"int64", 64, false},
                                 {"uint8", 8, true},   {"uint16", 16, true}, {"uint32", 32, true},
                                 {"uint64", 64, true}, {"byte", 8, true}};
  for (const Sized& k : kSized)
    if (folded == k.name) return types().sized(k.bits, k.is_unsigned);
  return nullptr;
}

// Never gives null: an empty name is the none type, and a name that cannot be used is reported and
// becomes the error type. Built-in names are tested before classes, and classes before
// enumerations, so a class named like a built-in type does not replace it here.
const Type* Checker::resolve(const ast::TypeRef& ref) {
  if (ref.name.empty()) return types().none();
  if (ClassInfo* cls = find_class(ref.name); cls && cls->is_module()) {
    error(ref.at, "'" + cls->name + "' is a module, not a type");
    return types().error();
  }
  std::string key = fold(ref.name);
  const Type* t = nullptr;
  if (const Type* sized = integer_type(key))
    t = sized;
  else if (key == "currency")
    t = types().currency();
  else if (key == "double")
    t = types().double_();
  else if (key == "single")
    t = types().single();
  else if (key == "boolean")
    t = types().boolean();
  else if (key == "string")
    t = types().string();
  else if (key == "color")
    t = types().color();
  else if (key == "object")
    t = types().object(nullptr);
  else if (ClassInfo* cls = find_class(ref.name))
    t = types().object(cls);
  else if (ClassInfo* scoped = scoped_class(ref.name))
    t = types().object(scoped);
  else
    t = find_enum(ref.name);
  if (!t) {
    if (!hidden_class(ref.at, ref.name)) error(ref.at, "unknown type '" + ref.name + "'");
    return types().error();
  }
  // This may report that the type is Private or Protected, yet the type is still returned, so the
  // declaration keeps its real type and its later uses are checked as usual.
  type_out_of_reach(ref.at, t);
  if (ref.array && ref.dims > 2) {
    error(ref.at, "arrays of more than two dimensions are not supported");
    return types().error();
  }
  return ref.array ? types().array_of(t, ref.dims) : t;
}

// ---- enumerations ----

void Checker::declare_enums() {
  // A module's Public enumeration is also known by its own name, as the module's methods are.
  auto declare_in = [&](const ast::Enum& e, const std::string& owner) {
    // The enumeration is stored under Owner.Name, and find_enum builds the same key from the class
    // or module it is searching.
    const Type* t = declare_enum(e, owner + "." + e.name);
    if (!t) return;
    // The owner is kept as a folded name because run declares enumerations before classes, so
    // there is no ClassInfo to point to yet. hidden_class and type_out_of_reach look the name up
    // in classes_ when they need it.
    owned_enums_[t] = {fold(owner), e.access};
    if (!e.module.empty() && e.access == ast::Access::public_ && !enums_.count(fold(e.name)))
      enums_[fold(e.name)] = t;
  };
  for (const auto& e : program_.enums) {
    if (e.module.empty())
      declare_enum(e, e.name);
    else
      declare_in(e, e.module);
  }
  for (const auto& c : program_.classes)
    for (const auto& e : c.enums) declare_in(e, c.name);
}

// Gives null, after reporting, when the name is taken or the underlying type is not a plain
// integer type. The enumeration is entered in enums_ only at the end, so the values of its members
// are worked out before its own name can be found.
const Type* Checker::declare_enum(const ast::Enum& e, const std::string& qualified) {
  std::string key = fold(qualified);
  if (enums_.count(key)) {
    error(e.at, "enumeration '" + qualified + "' is already defined");
    return nullptr;
  }
  const Type* integer = types().integer();
  if (!e.type.name.empty()) {
    integer = integer_type(fold(e.type.name));
    if (!integer || e.type.array) {
      error(e.type.at, "an enumeration's type is an integer type, not " + e.type.name);
      return nullptr;
    }
  }
  std::vector<EnumInfo::Member> members;
  // A member without a value takes the one before it plus one: A, B = 5, C become 0, 5 and 6.
  // Counting in 64 bits lets the step past the largest Integer be seen: after 2147483647 the next
  // value is 2147483648, which is reported and replaced by 0, so the member after that gets 1.
  int64_t next = 0;
  for (const auto& m : e.members) {
    for (const auto& seen : members)
      if (same_name(seen.name, m.name))
        error(m.at, "enumeration member '" + m.name + "' is already defined");
    int64_t value = next;
    if (m.value) {
      ExprPtr v = expr(*m.value);
      auto* k = dynamic_cast<IntConst*>(v.get());
      // IntConst nodes also carry Booleans, colors and enumeration members, as constant_node
      // shows, so the type is tested along with the node. An expression that already has the error
      // type was reported where it failed, and the member then keeps the running number.
      if (!k || v->type->kind != Kind::integer) {
        if (v->type->kind != Kind::error)
          error(m.value->at, "the value of an enumeration member must be a whole number");
      } else {
        value = k->value;
      }
    }
    if (value > INT32_MAX) {
      error(m.at, "enumeration member '" + m.name + "' is past the largest Integer");
      value = 0;
    }
    members.push_back({m.name, static_cast<int32_t>(value)});
    next = value + 1;
  }
  const Type* t = types().new_enum(qualified, integer, std::move(members));
  enums_[key] = t;
  return t;
}

// The nearest meaning wins: the class being read and its bases, then the module around it, then
// the plain name. In a class Car with base Vehicle, "Kind" is tried as "car.kind", "vehicle.kind"
// and last as "kind".
const Type* Checker::find_enum(const std::string& name) const {
  std::string key = fold(name);
  // Inside a class (or a subclass), its enumerations are named without the class.
  const ClassInfo* scope = declaring_ ? declaring_ : shared_scope();
  for (const ClassInfo* c = scope; c && c->host_defined; c = c->base) {
    auto found = enums_.find(fold(c->name) + "." + key);
    if (found != enums_.end()) return found->second;
  }
  // Inside a class of a module, the module's enumerations too.
  if (const ClassInfo* module = code_module(); module && module != scope) {
    auto found = enums_.find(fold(module->name) + "." + key);
    if (found != enums_.end()) return found->second;
  }
  auto found = enums_.find(key);
  return found == enums_.end() ? nullptr : found->second;
}

// The text is used in messages and in the names of AddressOf types. A ParamArray parameter is held
// as an array, but its element type is printed, as the declaration writes it.
std::string Function::signature() const {
  // The methods the checker makes itself are named for what they do, starting with a space.
  if (!name.empty() && name[0] == ' ') return "the" + name + " of " + owner->name;
  std::string s = (owner ? owner->name + "." : std::string()) + name + "(";
  for (size_t i = 0; i < params.size(); ++i) {
    if (i) s += ", ";
    const ParamInfo& p = params[i];
    if (p.by_ref) s += "ByRef ";
    if (p.extends) s += "Extends ";
    if (p.assigns) s += "Assigns ";
    if (p.param_array) s += "ParamArray ";
    s += p.name + " As " + type_name(p.param_array ? p.type->element : p.type);
  }
  s += ")";
  if (result && result->kind != Kind::none) s += " As " + type_name(result);
  return s;
}

// The order matters. Host classes come first so that the program's classes can be matched against
// them, enumerations come before the members that use them as types, and bodies are compiled only
// after the methods and globals are declared, so a body may use what is written further down.
void Checker::run() {
  join_class_paths(program_);
  host_.declare_classes(*this, out_, classes_);
  declare_enums();
  declare_classes();
  for (auto& m : program_.methods) {
    Function* fn = declare_method(m, nullptr);
    if (fn) functions_[fold(fn->name)].push_back(fn);
  }
  declare_globals();
  // This has to follow declare_globals, which hands out the slots and gives machine_.globals its
  // size: implicit_instance takes the address of an element in that vector.
  for (const auto& [cls, slot] : implicit_slots_)
    out_.implicit_instances[fold(cls->name)] = implicit_instance(cls->decl->at, cls);
  // Functions that are only signatures, such as interface methods, event definitions and delegate
  // signatures, were marked compiled when they were declared, which keeps them out of this loop.
  for (auto& fn : out_.functions)
    if (!fn->compiled && fn.get() != out_.main) compile_function(*fn);
  compile_main();
  // Functions of classes declared by the prelude or on demand may have been added since.
  for (size_t i = 0; i < out_.functions.size(); ++i)
    if (!out_.functions[i]->compiled && out_.functions[i].get() != out_.main)
      compile_function(*out_.functions[i]);
}

// Works in passes over the classes accepted in the first one. Each pass finishes for all of them
// before the next begins, because bases, interfaces and member types may name a class written
// later. Names come first, then modules, delegates, bases, interfaces, members, links between
// methods, and registration with the host.
void Checker::declare_classes() {
  std::vector<ClassInfo*> mine;
  for (auto& c : program_.classes) {
    std::string key = fold(c.name);
    // A second class of the same name gets no ClassInfo and does not enter mine, so the later
    // passes do not see it.
    if (classes_.count(key)) {
      error(c.at, "class '" + c.name + "' is already defined");
      continue;
    }
    auto info = std::make_unique<ClassInfo>();
    info->name = c.name;
    info->kind = c.kind;
    info->host_defined = true;
    info->decl = &c;
    classes_[key] = info.get();
    mine.push_back(info.get());
    // out_.classes owns the ClassInfo through a unique_ptr. When that vector grows the object
    // itself stays where it is, so the raw pointers in classes_ and mine remain valid.
    out_.classes.push_back(std::move(info));
  }
  // A Public class of a module is also named by its own name, everywhere.
  for (ClassInfo* cls : mine) {
    const ast::Class& c = *cls->decl;
    if (c.module.empty()) continue;
    // at throws when the key is absent, so a class that names a module relies on that module
    // having been entered by the first pass.
    ClassInfo* module = classes_.at(fold(c.module));
    cls->module = module;
    if (c.access != ast::Access::public_) continue;
    std::string own = fold(c.own_name());
    if (classes_.count(own))
      error(c.at,
            "class '" + c.own_name() + "' of module " + c.module + " is already a global class");
    else
      classes_[own] = cls;
  }
  // Only the names are entered here, so that later passes can resolve a delegate type. The
  // signatures wait for sign_delegates.
  std::vector<DelegateDecl> delegates = name_delegates();
  for (ClassInfo* cls : mine) {
    // With the class set as the one being declared, code_module answers for it, and a base written
    // without a dot is looked for in the class's own module first.
    Declaring declaring(declaring_, cls);
    const ast::TypeRef& base = cls->decl->base;
    if (base.name.empty() || cls->kind != ast::ClassKind::class_) continue;
    ClassInfo* b = find_class(base.name);
    if (!b) {
      if (!hidden_class(base.at, base.name))
        error(base.at, "class '" + cls->name + "' inherits unknown class '" + base.name + "'");
      continue;
    }
    cls->base = b;
  }
  for (ClassInfo* cls : mine)
    for (const auto& ref : cls->decl->interfaces) {
      Declaring declaring(declaring_, cls);
      // hidden_class is asked only when the lookup failed. If it has explained why, the interface
      // is skipped; otherwise the code below reports it as unknown or as not an interface.
      if (!find_class(ref.name) && hidden_class(ref.at, ref.name)) continue;
      ClassInfo* i = find_class(ref.name);
      if (!i || !i->is_interface())
        error(ref.at, (cls->is_interface() ? "interface '" + cls->name + "' takes in "
                                           : "class '" + cls->name + "' implements ") +
                          (i ? "'" + ref.name + "', which is not an interface"
                             : "unknown interface '" + ref.name + "'"));
      else
        cls->interfaces.push_back(i);
    }
  // Nor may an interface take itself in.
  for (ClassInfo* cls : mine) {
    if (!cls->is_interface()) continue;
    // The interface reaches itself when it appears among those it takes in. Clearing its list
    // breaks the circle: if A takes in B and B takes in A, A is reported and emptied, and B then
    // no longer leads back to itself.
    std::vector<const ClassInfo*> taken = cls->implemented();
    if (std::find(taken.begin(), taken.end(), cls) == taken.end()) continue;
    error(cls->decl->at, "interface '" + cls->name + "' takes itself in");
    cls->interfaces.clear();
  }
  // A class may not be its own ancestor.
  for (ClassInfo* cls : mine) {
    // Many loops in this file follow base until it is null and would not end on a circle. With A
    // inheriting B and B inheriting A, the walk from A meets A again, reports it and clears A's
    // base; the walk from B then ends at A. This must be done before the first member is declared.
    std::set<const ClassInfo*> seen;
    for (ClassInfo* c = cls; c; c = c->base) {
      if (!seen.insert(c).second) {
        error(cls->decl->at, "class '" + cls->name + "' inherits from itself");
        cls->base = nullptr;
        break;
      }
    }
  }
  // Members: bases first, so slots and method tables extend those of the base.
  std::function<void(ClassInfo*)> ready = [&](ClassInfo* cls) {
    // The flag is set before the work starts, so a class reached both as a base and through the
    // list is declared once. Calling declare_members twice would hand out its slots a second time.
    if (cls->members_ready) return;
    cls->members_ready = true;
    if (cls->base && cls->base->host_defined) ready(cls->base);
    declare_members(*cls);
  };
  // By now the program's class names and bases are known, so a delegate's parameters may use a
  // class that is written after it.
  sign_delegates(delegates);
  for (ClassInfo* cls : mine) ready(cls);
  // Both links read tables that declare_members fills for whole chains of classes, so they wait
  // until the members of every class in the list are declared.
  link_events(mine);
  link_interfaces(mine);
  // The runtime knows a base class before its subclasses, wherever each is written.
  std::set<const ClassInfo*> registered;
  std::function<void(ClassInfo*)> define = [&](ClassInfo* cls) {
    // Interfaces and modules are not registered with the host. The set lets each class through
    // once, although a base can be reached from several subclasses as well as from the list.
    if (cls->kind != ast::ClassKind::class_ || !registered.insert(cls).second) return;
    if (cls->base && cls->base->host_defined) define(cls->base);
    host_.register_class(*this, *cls);
  };
  for (ClassInfo* cls : mine) define(cls);
  // Publishing comes after the members are declared, because it copies constants and slots and
  // takes pointers to methods and computed properties that declare_members creates.
  for (ClassInfo* cls : mine)
    if (cls->is_module()) publish_module(*cls);
}

// A module's Public members are reached without its name, from everywhere, as the program's
// own globals are; its Protected ones only as Module.Member, its Private ones only inside it.
void Checker::publish_module(ClassInfo& module) {
  for (const auto& p : module.decl->properties) {
    if (p.access != ast::Access::public_) continue;
    // Null means that the property was refused when it was declared, which has been reported
    // already.
    Local* s = shared_property(&module, p.name);
    if (!s) continue;
    if (globals_.count(fold(p.name))) {
      error(p.at, "'" + p.name + "' is already a global of another module");
      continue;
    }
    // The copied Local holds the same slot number, so the bare name and Module.Name reach one
    // variable. As the entry is made before declare_globals runs, a top-level Dim of the same name
    // is reported there as already declared.
    globals_[fold(p.name)] = *s;
  }
  for (const auto& [key, k] : module.constants) {
    if (k.access != ast::Access::public_) continue;
    if (constants_.count(key)) {
      error(module.decl->at,
            "constant '" + k.name + "' of module " + module.name + " is already a global constant");
      continue;
    }
    constants_[key] = k;
  }
  // global_computed_ points at the module's own entries, so nothing may be removed from
  // module.computed after this.
  for (const auto& [key, c] : module.computed)
    if (c.access == ast::Access::public_) global_computed_[key] = &c;
  // Versions of one name from several modules are gathered in a single list. run declares the
  // global methods after this, so declare_method compares them with these and reports one that
  // repeats a version's parameters.
  for (const auto& [key, fns] : module.shared_methods)
    for (Function* fn : fns)
      if (fn->access == ast::Access::public_) functions_[key].push_back(fn);
}

// Looks through the properties, constants, computed properties and methods of each module. For a
// method, one Protected version is enough. Null means that no module has a Protected member of
// that name.
const ClassInfo* Checker::module_of_protected(const std::string& name) const {
  std::string key = fold(name);
  for (const auto& [k, cls] : classes_) {
    if (!cls->is_module() || !cls->decl) continue;
    for (const auto& p : cls->decl->properties)
      if (p.access == ast::Access::protected_ && same_name(p.name, name)) return cls;
    auto k2 = cls->constants.find(key);
    if (k2 != cls->constants.end() && k2->second.access == ast::Access::protected_) return cls;
    auto c = cls->computed.find(key);
    if (c != cls->computed.end() && c->second.access == ast::Access::protected_) return cls;
    auto m = cls->shared_methods.find(key);
    if (m != cls->shared_methods.end())
      for (Function* fn : m->second)
        if (fn->access == ast::Access::protected_) return cls;
  }
  return nullptr;
}

// Returns true only after reporting the error, so the caller just has to stop. Code of the module
// itself is let through at once, and so is a name the module does not have, which the caller must
// deal with.
bool Checker::private_outside(Location at, const ClassInfo* cls, const std::string& name) {
  if (!cls || !cls->is_module() || !cls->decl || shared_scope() == cls) return false;
  std::string key = fold(name);
  bool hidden = false;
  for (const auto& p : cls->decl->properties)
    if (same_name(p.name, name)) hidden = p.access == ast::Access::private_;
  auto computed = cls->computed.find(key);
  if (computed != cls->computed.end()) hidden = computed->second.access == ast::Access::private_;
  auto k = cls->constants.find(key);
  if (k != cls->constants.end()) hidden = k->second.access == ast::Access::private_;
  auto m = cls->shared_methods.find(key);
  if (m != cls->shared_methods.end()) {
    // A method counts as hidden only if each of its versions is Private. With one Public and one
    // Private version the name stays visible here, and address_of_expr later drops the versions
    // that are out of reach.
    hidden = true;
    for (Function* fn : m->second) hidden = hidden && fn->access == ast::Access::private_;
  }
  if (hidden) error(at, "'" + name + "' is Private to module " + cls->name);
  return hidden;
}

// The class whose declaration is being read takes precedence over the one whose method is being
// compiled. Lookups of types and checks of access both start from this answer.
const ClassInfo* Checker::code_class() const {
  return declaring_ ? declaring_ : shared_scope();
}

// Private asks for the very same class, while Protected also accepts one whose chain of bases
// leads to the owner. If B inherits A, code in B reaches A's Protected members but not its Private
// ones. Owners that are modules or interfaces pass here; private_outside and type_out_of_reach
// deal with the Private members and types of modules.
bool Checker::reaches(const ClassInfo* owner, ast::Access access) const {
  if (access == ast::Access::public_ || !owner || owner->kind != ast::ClassKind::class_)
    return true;
  const ClassInfo* here = code_class();
  if (access == ast::Access::private_) return here == owner;
  for (const ClassInfo* c = here; c; c = c->base)
    if (c == owner) return true;
  return false;
}

// Mind the sense of the result: true means that access was refused and the message is already out.
bool Checker::out_of_reach(Location at, const std::string& name, const ClassInfo* owner,
                           ast::Access access) {
  if (reaches(owner, access)) return false;
  if (access == ast::Access::private_)
    error(at, "'" + name + "' is Private to class " + owner->name);
  else
    error(at, "'" + name + "' is Protected in class " + owner->name + ": only " + owner->name +
                  " and its subclasses reach it");
  return true;
}

// Only delegate types and enumerations declared inside a class or module have an owner to check.
// For other types owner stays null and nothing is reported.
void Checker::type_out_of_reach(Location at, const Type* t) {
  const ClassInfo* owner = nullptr;
  ast::Access access = ast::Access::public_;
  std::string name;
  if (t->kind == Kind::object && t->cls && t->cls->delegate_owner) {
    owner = t->cls->delegate_owner;
    access = t->cls->delegate_access;
    name = t->cls->name.substr(owner->name.size() + 1);
  } else if (auto scope = owned_enums_.find(t); scope != owned_enums_.end()) {
    auto found = classes_.find(scope->second.owner);
    // The owner's name leads to no ClassInfo if its class was not entered in classes_. The check
    // is then skipped.
    owner = found == classes_.end() ? nullptr : found->second;
    access = scope->second.access;
    name = t->enumeration->name;
    if (owner) name = name.substr(owner->name.size() + 1);
  }
  if (!owner) return;
  // A module's Protected enumeration or delegate type is named with the module, so it is
  // reached wherever it is found; a Private one only inside the module.
  if (owner->is_module()) {
    if (access == ast::Access::private_ && code_module() != owner)
      error(at, "'" + name + "' is Private to module " + owner->name);
    return;
  }
  // Declared in a Private class of a module, it is no more reachable than its class.
  if (owner->module && owner->decl->access == ast::Access::private_ &&
      code_module() != owner->module) {
    error(at, "'" + owner->decl->own_name() + "' is Private to module " + owner->module->name);
    return;
  }
  out_of_reach(at, name, owner, access);
}

// Null means that the access was refused and reported, so callers must test the result before
// using it. The property is reached by its slot; the name goes along with it.
PlacePtr Checker::property_place(Location at, ExprPtr self, const PropertyInfo& p) {
  if (out_of_reach(at, p.name, p.owner, p.access)) return nullptr;
  return std::make_unique<HostProperty>(p.type, at, std::move(self), p.slot, p.name);
}

// Null means that the class has no implicit instance. The object is made through new_of with a
// type reference built here, so it goes through the same checks as an instance the program makes
// by name.
ExprPtr Checker::implicit_instance(Location at, const ClassInfo* cls) {
  auto found = implicit_slots_.find(cls);
  if (found == implicit_slots_.end()) return nullptr;
  ast::TypeRef type;
  type.at = at;
  type.name = cls->name;
  ExprPtr make = new_of(type, {}, at);
  if (make->type->kind == Kind::error) return make;
  // The nodes keep this address, so machine_.globals must not be resized after this point. The
  // creating node and the ImplicitInstance around it are given the same slot.
  Slot* global = &machine_.globals[static_cast<size_t>(found->second)];
  if (auto* made = dynamic_cast<NewHostObject*>(make.get())) made->implicit = global;
  return std::make_unique<ImplicitInstance>(types().object(cls), at, global, std::move(make));
}

PlacePtr Checker::shared_place(Location at, const std::string& name, const Local& s) {
  if (out_of_reach(at, name, s.owner, s.access)) return nullptr;
  return local_place(s, at);
}

// The base must be complete before this runs, which ready in declare_classes sees to, because its
// slots and method table are copied as the starting point. With two properties in the base, the
// first one declared here gets slot 2, so an inherited property has the same slot in every
// subclass.
void Checker::declare_members(ClassInfo& cls) {
  Declaring declaring(declaring_, &cls);
  ClassInfo* base = cls.base && cls.base->host_defined ? cls.base : nullptr;
  cls.slot_count = base ? base->slot_count : 0;
  cls.slot_types = base ? base->slot_types : std::vector<const Type*>();
  cls.vtable = base ? base->vtable : std::vector<Function*>();
  for (const auto& k : cls.decl->constants) {
    ConstantInfo info = make_constant(k);
    info.access = k.access;
    info.owner = &cls;
    cls.constants[fold(k.name)] = std::move(info);
  }
  for (const auto& p : cls.decl->properties) {
    if (p.is_shared) {
      declare_shared_property(cls, p);
      continue;
    }
    if (host_property(&cls, p.name)) {
      error(p.at, "property '" + p.name + "' is already defined in " + cls.name);
      continue;
    }
    PropertyInfo info;
    info.name = p.name;
    info.type = resolve(p.type);
    if (p.array) info.type = types().array_of(info.type);
    // slot_count and slot_types grow together: the entry at index n is the type of slot n. A
    // refused property takes neither.
    info.slot = cls.slot_count++;
    info.decl = &p;
    info.owner = &cls;
    info.access = p.access;
    cls.slot_types.push_back(info.type);
    cls.properties.push_back(std::move(info));
  }
  bool initialised = false;
  for (const auto& p : cls.decl->properties)
    if (!p.is_shared && (p.value || p.as_new || p.array)) initialised = true;
  if (initialised) {
    // The property initialisers run as a method of their own when an instance is made.
    auto init = std::make_unique<Function>();
    // The function has no declaration and is left uncompiled, so it gets its body from run's loops
    // like any other. The leading space makes signature() word it as "the initial values of the
    // properties of" the class.
    init->name = " initial values of the properties";
    init->owner = &cls;
    init->result = types().none();
    cls.methods[" init"].push_back(init.get());
    out_.functions.push_back(std::move(init));
  }
  bool shared_initialised = false;
  // Unlike an instance array, a Shared array without bounds needs no initialiser, since
  // declare_globals already gives it an empty array.
  for (const auto& p : cls.decl->properties)
    if (p.is_shared && (p.value || p.as_new || !p.bounds.empty())) shared_initialised = true;
  if (shared_initialised) {
    // The Shared ones run once, as a Shared method, before the program starts.
    auto init = std::make_unique<Function>();
    init->name = " initial values of the Shared properties";
    init->owner = &cls;
    init->is_shared = true;
    init->result = types().none();
    cls.shared_init = init.get();
    out_.functions.push_back(std::move(init));
  }
  for (const auto& cp : cls.decl->computed) declare_computed(cls, cp);
  for (const auto& d : cls.decl->event_definitions) {
    if (cls.kind != ast::ClassKind::class_) {
      error(d.at, "only a class defines events");
      continue;
    }
    Function* fn = declare_method(d, &cls);
    if (!fn) continue;
    fn->compiled = true;  // a signature: nothing runs
    // A class that inherits an event already implemented above it may define it again for
    // its own subclasses.
    const Function* inherited = defined_event(base, d.name);
    // Say A defines event E. A subclass B that implements E may define it again in the same class,
    // and so may a class below B. A subclass with no implementation, either in itself or above,
    // may not, as its E would clash with the one still open.
    bool implemented_here = false;
    for (const auto& m : cls.decl->methods)
      implemented_here = implemented_here || (m.is_event && same_name(m.name, d.name));
    if (cls.defined_events.count(fold(d.name)) ||
        (inherited && !implemented_here && !implementer(base, inherited)))
      error(d.at, "event '" + d.name + "' is already defined");
    else
      cls.defined_events[fold(d.name)] = fn;
  }
  for (const auto& m : cls.decl->methods) {
    Function* fn = declare_method(m, &cls);
    if (!fn) continue;
    std::string key = fold(fn->name);
    // A class's methods and its Shared methods share their names; an event's implementation
    // is checked against the event. A method of a base class is overridden, not declared again.
    if (!fn->is_event) {
      static const std::vector<Function*> kNone;
      auto of = [&](const std::map<std::string, std::vector<Function*>>& table) {
        auto found = table.find(key);
        return found == table.end() ? kNone : found->second;
      };
      // A refused version is left out of the class's tables, so calls do not find it there. It
      // stays in out_.functions, and run still compiles its body.
      if (declared_before(*fn, key == "constructor" ? cls.constructors : of(cls.methods)) ||
          declared_before(*fn, of(cls.shared_methods)))
        continue;
    }
    if (cls.is_interface()) {
      fn->compiled = true;  // a signature: the class of the instance gives the body
      cls.methods[key].push_back(fn);
      continue;
    }
    if (fn->is_shared) {
      cls.shared_methods[key].push_back(fn);
      continue;
    }
    if (fn->is_event) {
      if (cls.events.count(key)) error(m.at, "event '" + m.name + "' is already implemented");
      // The search begins at the base, so a class that both implements an inherited event and
      // defines it again implements the inherited one. When no base defines the event, the method
      // goes into cls.events below.
      if (const Function* def = defined_event(base, m.name)) {
        // An event host code defines runs through bindings, not the runtime.
        if (const ClassInfo* above = implementer(base, def))
          error(m.at, "event " + m.name + " is already implemented by " + above->name +
                          "; its subclasses implement it only when " + above->name +
                          " defines it again");
        else if (!same_signature(*def, *fn))
          error(m.at, "event " + m.name + " is defined as " + def->signature() +
                          "; its implementation must take the same parameters");
        // Kept out of cls.events: link_events later turns these pairs into the bindings of each
        // class.
        implemented_[fn] = def;
        continue;
      }
      cls.events[key] = fn;
      continue;
    }
    if (key == "constructor") {
      cls.constructors.push_back(fn);
      continue;
    }
    cls.methods[key].push_back(fn);
    // A method with the same name and parameter types as one of a base class overrides it.
    if (base) {
      if (const auto* inherited = host_methods(base, fn->name)) {
        // An override takes over the index of the method it replaces, and a new method goes at the
        // end. If the base's table is Draw, Move and the subclass declares Move and Spin, the
        // result is Draw, the new Move, Spin, with indexes 0, 1 and 2. Parameter types are
        // compared by pointer, which relies on types() handing out one object for each type.
        for (Function* b : *inherited) {
          if (b->params.size() != fn->params.size()) continue;
          bool same = true;
          for (size_t i = 0; i < fn->params.size(); ++i)
            same = same && b->params[i].type == fn->params[i].type;
          if (!same) continue;
          fn->vtable_index = b->vtable_index;
          cls.vtable[fn->vtable_index] = fn;
          break;
        }
      }
    }
    if (fn->vtable_index < 0) {
      fn->vtable_index = static_cast<int>(cls.vtable.size());
      cls.vtable.push_back(fn);
    }
  }
}

// Makes the Function and passes it to out_.functions, which owns it; putting it into the tables of
// a class or of the globals is up to the caller. Null is returned only for a global method that
// repeats an earlier one, since methods of classes are compared in declare_members.
Function* Checker::declare_method(const ast::Method& m, ClassInfo* owner) {
  Declaring declaring(declaring_, owner);
  auto fn = std::make_unique<Function>();
  fn->name = m.name;
  fn->decl = &m;
  fn->owner = owner;
  fn->is_event = m.is_event;
  // A module's methods have no instance: they are its Shared methods.
  fn->is_shared = owner && (m.is_shared || owner->is_module());
  fn->access = m.access;
  fn->result = m.is_function ? resolve(m.result) : types().none();
  std::set<std::string> names;
  for (const auto& p : m.params) {
    ParamInfo info;
    info.name = p.name;
    info.type = resolve(p.type);
    info.by_ref = p.by_ref;
    // A call may pass no values at all to a ParamArray, so such a parameter counts as optional.
    info.optional = p.optional || p.param_array;
    info.param_array = p.param_array;
    info.assigns = p.assigns;
    info.extends = p.extends;
    // The parameters are compared by address, which tells the last one apart even when two share a
    // name.
    if ((p.param_array || p.assigns) && &p != &m.params.back())
      error(p.at, std::string(p.param_array ? "ParamArray" : "Assigns") +
                      " is given to the last parameter only");
    if (p.extends && &p != &m.params.front())
      error(p.at, "Extends is given to the first parameter only");
    // A plain pointer into the syntax tree, so the tree must live as long as the function is used.
    info.default_value = p.default_value.get();
    if (!names.insert(fold(p.name)).second)
      error(p.at, "parameter '" + p.name + "' is declared twice");
    fn->params.push_back(info);
  }
  if (!owner) {
    auto found = functions_.find(fold(m.name));
    // This test has to come before extensions_ takes a pointer to the function: returning here
    // destroys it, and the table would be left pointing at freed memory.
    if (found != functions_.end() && declared_before(*fn, found->second)) return nullptr;
  }
  if (!m.params.empty() && m.params.front().extends) {
    if (owner && !owner->is_module())
      error(m.params.front().at, "Extends is for methods of modules and global methods");
    else
      extensions_[fold(m.name)].push_back(fn.get());
  }
  out_.functions.push_back(std::move(fn));
  return out_.functions.back().get();
}

// Overloads must differ in their parameters: no call could choose between two that do not.
bool Checker::declared_before(const Function& fn, const std::vector<Function*>& others) {
  for (const Function* other : others) {
    if (other == &fn || !same_parameters(*other, fn)) continue;
    error(fn.decl->at, "method '" + fn.name + "' is already defined at " +
                           diagnostics_.place(other->decl->at) + " with these parameters");
    return true;
  }
  return false;
}

// The value is worked out now, while checking, and stored in the member of info.value that fits
// its kind. constant_node reads the same member for the same kind, so the two switches must be
// changed together.
ConstantInfo Checker::make_constant(const ast::ConstDecl& k) {
  ConstantInfo info;
  info.name = k.name;
  ExprPtr value = expr(*k.value);
  if (!k.type.name.empty())
    value = convert(std::move(value), resolve(k.type), "constant " + k.name);
  // The result keeps the constant's name and has the error type, so the caller still enters it.
  // Later uses then become a silent error node in constant_node instead of an unknown name.
  if (!value->is_constant()) {
    if (value->type->kind != Kind::error) error(k.at, "the value of a constant must be a literal");
    info.type = types().error();
    return info;
  }
  info.type = value->type;
  // is_constant has been tested above, so the value does not depend on variables and an empty
  // frame is enough to evaluate it.
  Frame f{};
  switch (info.type->kind) {
    case Kind::integer:
    case Kind::boolean:
    case Kind::color:
    case Kind::enumeration:
      info.value.i = value->integer(f);
      break;
    case Kind::sized:
    case Kind::currency:
      info.value.l = value->wide(f);
      break;
    case Kind::single:
    case Kind::double_:
      info.value.d = value->real(f);
      break;
    case Kind::string:
      info.text = value->string(f);
      break;
    default:
      error(k.at, "a constant holds a number, a string, a Boolean or a Color");
  }
  return info;
}

// Each use gets a node of its own, with its own position for messages.
ExprPtr Checker::constant_node(const ConstantInfo& k, Location at) {
  if (out_of_reach(at, k.name, k.owner, k.access)) return error_node(at);
  switch (k.type->kind) {
    case Kind::integer:
    case Kind::boolean:
    case Kind::color:
    case Kind::enumeration:
      return std::make_unique<IntConst>(k.type, at, k.value.i);
    case Kind::sized:
    case Kind::currency:
      return std::make_unique<WideConst>(k.type, at, k.value.l);
    case Kind::single:
    case Kind::double_:
      return std::make_unique<RealConst>(k.type, at, k.value.d);
    case Kind::string:
      return std::make_unique<StrConst>(k.type, at, k.text);
    default:
      return error_node(at);
  }
}

// Top-level Dim statements make globals that every method sees; top-level Const statements
// make module constants.
void Checker::declare_globals() {
  for (const auto& s : program_.main) {
    if (s->kind == ast::StmtKind::constant) {
      ast::ConstDecl k;
      k.at = s->at;
      k.name = s->variable;
      k.type = s->type;
      // make_constant reads the value through the declaration; borrow it for the call.
      k.value = std::move(const_cast<ast::Stmt&>(*s).value);
      ConstantInfo info = make_constant(k);
      const_cast<ast::Stmt&>(*s).value = std::move(k.value);
      std::string key = fold(s->variable);
      if (constants_.count(key)) error(s->at, "constant '" + s->variable + "' is already defined");
      constants_[key] = std::move(info);
      continue;
    }
    if (s->kind != ast::StmtKind::dim) continue;
    // One Dim may declare several names, which share the type resolved here. Whether a name is an
    // array is decided for each: one with two bounds, such as b(3, 4), gets a two-dimensional
    // type, any other array a one-dimensional one.
    const Type* t = resolve(s->type);
    for (const auto& n : s->names) {
      std::string key = fold(n.name);
      if (globals_.count(key)) {
        error(n.at, "variable '" + n.name + "' is already declared");
        continue;
      }
      Local g;
      g.global = true;
      g.type = n.array ? types().array_of(t, n.bounds.size() == 2 ? 2 : 1) : t;
      // The slot is the list's size before the type is added. Shared properties, globals and
      // implicit instances are numbered in this one sequence, so whatever takes a slot must add
      // its type at once, or two variables would share a slot.
      g.slot = static_cast<int>(machine_.global_types.size());
      machine_.global_types.push_back(g.type);
      globals_[key] = g;
      out_.global_slots[key] = g.slot;
    }
  }
  // Each window of a project with an implicit instance keeps it in a global of its own.
  for (const auto& [key, cls] : classes_)
    if (cls->decl && cls->decl->implicit_instance && cls->runtime_class) {
      implicit_slots_[cls] = static_cast<int>(machine_.global_types.size());
      machine_.global_types.push_back(types().object(cls));
    }
  // Storage is made only now, when the slots of Shared properties, globals and implicit instances
  // have all been handed out. implicit_instance takes addresses in this vector afterwards, so it
  // must keep its size from here on.
  machine_.globals.assign(machine_.global_types.size() + 1, Slot{});
  // A Shared array starts empty, as an array property of an instance does.
  for (const auto& [key, s] : shared_)
    if (s.type->kind == Kind::array) machine_.globals[s.slot].p = Arr(s.type->element, 0).release();
}

// ---- delegates ----

// A delegate declared in a class or module is named Class.Name (and by its name alone inside
// it); one of the top level, or a Public one of a module, by its name alone.
std::vector<Checker::DelegateDecl> Checker::name_delegates() {
  std::vector<DelegateDecl> made;
  auto declare = [&](const ast::Method& d, ClassInfo* owner) {
    std::string name = owner ? owner->name + "." + d.name : d.name;
    if (classes_.count(fold(name))) {
      error(d.at, "'" + name + "' is already defined");
      return;
    }
    auto info = std::make_unique<ClassInfo>();
    info->name = name;
    info->decl = owner ? owner->decl : nullptr;
    classes_[fold(name)] = info.get();
    if (owner) {
      info->delegate_owner = owner;
      info->delegate_access = d.access;
    }
    // The short name is only an extra way to reach the type. If it is taken already, the earlier
    // meaning stays and the delegate is still found as Module.Name.
    if (owner && owner->is_module() && d.access == ast::Access::public_ &&
        !classes_.count(fold(d.name)))
      classes_[fold(d.name)] = info.get();
    made.push_back({info.get(), &d, owner});
    out_.classes.push_back(std::move(info));
  };
  for (const auto& d : program_.delegates) declare(d, nullptr);
  // declared_class gives null for a class refused as a duplicate, and its delegates are then left
  // out with it.
  for (const auto& c : program_.classes)
    for (const auto& d : c.delegates)
      if (ClassInfo* owner = declared_class(c)) declare(d, owner);
  return made;
}

// declare_method is given the owner so that parameter types are looked up from inside it. The
// owner is cleared afterwards: the name is already Class.Name, which signature() would otherwise
// prefix again, and a function without an owner passes the access test in reaches.
void Checker::sign_delegates(const std::vector<DelegateDecl>& delegates) {
  for (const DelegateDecl& d : delegates) {
    Function* fn = declare_method(*d.decl, d.owner);
    if (!fn) continue;
    fn->name = d.type->name;
    fn->owner = nullptr;
    fn->is_shared = false;
    fn->compiled = true;  // a signature: the delegate gives the body
    d.type->delegate_signature = fn;
  }
}

// Finds types named without their class, such as the delegates of the class being read and of its
// bases. The full name is passed to find_class, so its dot skips the search of the module there.
ClassInfo* Checker::scoped_class(const std::string& name) const {
  for (const ClassInfo* c = code_class(); c && c->host_defined; c = c->base)
    if (ClassInfo* found = find_class(c->name + "." + name)) return found;
  // Inside a class of a module, what the module declares too.
  if (const ClassInfo* module = code_module(); module && module != code_class())
    return find_class(module->name + "." + name);
  return nullptr;
}

// Finds the candidate methods in one of three ways: through a class or module name, through an
// object expression, or by a bare name. It drops those out of reach and builds a NewDelegate.
// Every failure is reported before an error node is returned, or was reported by the part that
// failed.
ExprPtr Checker::address_of_expr(const ast::Expr& e) {
  const std::vector<Function*>* methods = nullptr;
  ExprPtr bound;
  bool bind_me = false;
  if (e.left) {
    const ast::Expr& left = *e.left;
    // A local variable with the same name as a class wins, so the left side is then treated as an
    // object.
    ClassInfo* cls = left.kind == ast::ExprKind::name && !find_local(left.text)
                         ? find_class(left.text)
                         : nullptr;
    // AddressOf Window2.Method: a method of the window's implicit instance.
    if (has_implicit_instance(cls) && !shared_methods(cls, e.text)) cls = nullptr;
    if (cls) {  // AddressOf Module.Method, AddressOf Class.SharedMethod
      if (private_outside(e.at, cls, e.text)) return error_node(e.at);
      methods = shared_methods(cls, e.text);
    } else {
      bound = expr(left);
      if (bound->type->kind == Kind::error) return bound;
      const ClassInfo* of = bound->type->kind == Kind::object ? bound->type->cls : nullptr;
      methods = of ? host_methods(of, e.text) : nullptr;
      if (!methods && of) {
        methods = shared_methods(of, e.text);
        // A Shared method has no instance. The object expression served only to find its class and
        // is dropped, so the delegate holds no object.
        if (methods) bound.reset();
      }
    }
  } else {
    if (current_class_) methods = host_methods(current_class_, e.text);
    // A bare name that is an instance method is tied to the object whose method is running. In a
    // Shared method current_class_ is null, so the search goes on to Shared and then global
    // methods.
    bind_me = methods != nullptr;
    if (!methods) methods = shared_methods(shared_scope(), e.text);
    if (!methods) {
      auto found = functions_.find(fold(e.text));
      if (found != functions_.end()) methods = &found->second;
    }
  }
  if (!methods) {
    error(e.at, "unknown method '" + e.text + "' after AddressOf");
    return error_node(e.at);
  }
  std::vector<Function*> versions;
  for (Function* fn : *methods)
    if (reaches(fn->owner, fn->access)) versions.push_back(fn);
  if (versions.empty()) {
    out_of_reach(e.at, methods->front()->name, methods->front()->owner, methods->front()->access);
    return error_node(e.at);
  }
  // A method with several versions: the delegate type the value is given to picks one of them
  // (chosen_version). A value given to none can never be invoked; it holds the first.
  Function* fn = versions.front();
  ClassInfo* type = nullptr;
  if (versions.size() == 1) {
    // The type for a method with one version is kept by function, so two AddressOf expressions for
    // the same method have the same type. A choice of several gets a new type each time, which
    // chosen_version replaces.
    ClassInfo*& of_method = method_types_[fn];
    if (!of_method) {
      auto info = std::make_unique<ClassInfo>();
      info->name = "AddressOf " + fn->signature();
      info->is_method_reference = true;
      info->delegate_signature = fn;
      of_method = info.get();
      out_.classes.push_back(std::move(info));
    }
    type = of_method;
  } else {
    auto info = std::make_unique<ClassInfo>();
    info->name = "AddressOf " + versions.front()->name + " (" + std::to_string(versions.size()) +
                 " versions)";
    info->is_method_reference = true;
    info->versions = versions;
    type = info.get();
    out_.classes.push_back(std::move(info));
  }
  // Made at the first AddressOf and shared by later ones, whatever their signature. The checker
  // tells delegates apart by their type; the objects all have the same two slots.
  if (!delegate_storage_) {
    // Every delegate is an object of one class the runtime makes: the method and its object.
    auto info = std::make_unique<ClassInfo>();
    info->name = " delegate";
    info->holds_delegates = true;
    info->slot_count = 2;
    info->slot_types = {types().integer(), types().object(nullptr)};
    // A runtime that ran a program before has the class already.
    const rt::Class* rc = host_.runtime().find_class(" delegate");
    if (!rc) {
      rt::Class& made = host_.runtime().define_class(" delegate");
      made.set_finalizer(finalize_host_object);
      made.set_language_size(host_record_size(info.get()));
      rc = &made;
    }
    // Done even when the runtime already had the class, since the ClassInfo is new with this
    // checker and the runtime class has to lead to it.
    remember_host_class(rc, info.get());
    info->runtime_class = rc;
    delegate_storage_ = info.get();
    out_.classes.push_back(std::move(info));
  }
  auto node = std::make_unique<NewDelegate>(types().object(type), e.at, fn,
                                            delegate_storage_->runtime_class);
  node->bound = std::move(bound);
  node->bind_me = bind_me;
  return node;
}

// Takes a value whose type lists several versions; the list must not be empty, as its first entry
// supplies the name. Exactly one version has to match the delegate's signature. The node is then
// changed in place, so its bound object is kept.
ExprPtr Checker::chosen_version(ExprPtr e, const Type* to) {
  auto* reference = dynamic_cast<NewDelegate*>(e.get());
  const std::vector<Function*>& versions = e->type->cls->versions;
  const std::string& name = versions.front()->name;
  // The type of another AddressOf is no help in choosing, because it describes a method and not a
  // delegate the program declared.
  if (!reference || !is_delegate(to) || to->cls->is_method_reference) {
    error(e->at, "'" + name +
                     "' has several versions; AddressOf takes one of them where a delegate "
                     "type says which");
    return error_node(e->at);
  }
  const Function& wanted = *to->cls->delegate_signature;
  std::vector<Function*> fitting;
  for (Function* fn : versions)
    if (same_signature(*fn, wanted)) fitting.push_back(fn);
  if (fitting.size() != 1) {
    std::string list;
    for (const Function* fn : versions) list += "\n  " + fn->signature();
    error(e->at, (fitting.empty() ? "no version of " + name + " has"
                                  : "several versions of " + name + " have") +
                     " the parameters and result of " + wanted.signature() + "; there are:" + list);
    return error_node(e->at);
  }
  reference->fn = fitting.front();
  reference->type = to;
  return e;
}

// The delegate's signature stands in as the only candidate, so the arguments are checked as for an
// ordinary call. The delegate itself is attached afterwards. If the arguments were refused there
// is no CallFunction to attach it to, and the error node is returned.
ExprPtr Checker::delegate_call(Location at, ExprPtr delegate,
                               const std::vector<const ast::Expr*>& args) {
  Function* signature = const_cast<Function*>(delegate->type->cls->delegate_signature);
  ExprPtr call = call_function(at, {signature}, args, nullptr, false, false,
                               type_name(delegate->type) + ".Invoke");
  if (auto* invoke = dynamic_cast<CallFunction*>(call.get()))
    invoke->delegate = std::move(delegate);
  return call;
}

// ---- events host code defines ----

const Function* Checker::defined_event(const ClassInfo* cls, const std::string& name) const {
  for (const ClassInfo* c = cls; c && c->host_defined; c = c->base) {
    auto found = c->defined_events.find(fold(name));
    if (found != c->defined_events.end()) return found->second;
  }
  return nullptr;
}

// Definitions are compared by address, not by name: an event defined again under the same name is
// a different one and has no implementation yet. A null cls gives null.
const ClassInfo* Checker::implementer(const ClassInfo* cls, const Function* def) const {
  for (const auto& [fn, implemented] : implemented_)
    if (implemented == def && cls && cls->is_subclass_of(fn->owner)) return fn->owner;
  return nullptr;
}

// Each class learns what runs for each event of its chain: of the classes from it up to the
// one defining the event, the implementation of the one nearest the definition.
void Checker::link_events(const std::vector<ClassInfo*>& classes) {
  std::map<const ClassInfo*, std::vector<std::pair<const Function*, Function*>>> by_class;
  for (const auto& [fn, def] : implemented_) by_class[fn->owner].push_back({def, fn});
  for (ClassInfo* cls : classes)
    for (const ClassInfo* c = cls; c && c->host_defined; c = c->base) {
      auto found = by_class.find(c);
      if (found == by_class.end()) continue;
      // The walk goes upwards and each assignment replaces the one before, so the implementation
      // highest in the chain is what remains.
      for (const auto& [def, fn] : found->second) cls->bindings[def] = fn;
    }
}

// Each class learns which of its methods runs for each method of the interfaces its chain
// implements; a class that names an interface must have every one of its methods.
void Checker::link_interfaces(const std::vector<ClassInfo*>& classes) {
  // Searches from the class upwards and so picks the most derived method that fits. A method of
  // the right name with another signature does not end the search.
  auto implementation = [&](const ClassInfo* cls, const Function& wanted) -> Function* {
    for (const ClassInfo* c = cls; c && c->host_defined; c = c->base) {
      auto found = c->methods.find(fold(wanted.name));
      if (found == c->methods.end()) continue;
      for (Function* fn : found->second)
        if (same_signature(*fn, wanted)) return fn;
    }
    return nullptr;
  };
  for (ClassInfo* cls : classes) {
    if (cls->kind != ast::ClassKind::class_) continue;
    for (const ClassInfo* c = cls; c && c->host_defined; c = c->base)
      for (size_t n = 0; n < c->interfaces.size(); ++n) {
        const ClassInfo* named = c->interfaces[n];
        // The interface named, and each one it takes in: a class has the methods of them all.
        std::vector<const ClassInfo*> all = named->implemented();
        all.insert(all.begin(), named);
        for (const ClassInfo* i : all)
          for (const auto& [key, methods] : i->methods)
            for (Function* wanted : methods) {
              // One interface can be reached along several paths, or be named both by the class
              // and by a base. Its methods are bound the first time and skipped after that.
              if (cls->bindings.count(wanted)) continue;
              // The search starts at cls even when a base named the interface, so a subclass that
              // overrides the method gets its own version bound. A missing method is reported only
              // for the class that names the interface, which spares its subclasses the same
              // message.
              if (Function* fn = implementation(cls, *wanted))
                cls->bindings[wanted] = fn;
              else if (c == cls)
                error(cls->decl->interfaces[n].at,
                      "class '" + cls->name + "' implements " + named->name +
                          (i == named ? "" : ", which takes in " + i->name + ",") +
                          " but has no method " + wanted->signature());
            }
      }
  }
}

// Needs an instance, so a Shared or global method is refused. The definition serves as the
// signature for checking the arguments and then marks the call; link_events keys each class's
// bindings by this same pointer.
ExprPtr Checker::raise_event(const ast::Expr& e) {
  const Function* def = current_class_ ? defined_event(current_class_, e.text) : nullptr;
  if (!def) {
    if (!current_class_)
      error(e.at, "RaiseEvent is used in the methods of the class that defines the event");
    else
      error(e.at, "no class of " + current_class_->name + "'s chain defines an event named '" +
                      e.text + "'");
    return error_node(e.at);
  }
  std::vector<const ast::Expr*> args;
  for (const auto& a : e.args) args.push_back(a.get());
  ExprPtr call = call_function(e.at, {const_cast<Function*>(def)}, args, nullptr, true, false,
                               "event " + def->name);
  if (auto* raise = dynamic_cast<CallFunction*>(call.get())) raise->event = def;
  return call;
}

// ---- computed properties ----

void Checker::declare_computed(ClassInfo& cls, const ast::ComputedProperty& cp) {
  std::string key = fold(cp.name);
  // A property of any of the three sorts with this name blocks the declaration. A computed
  // property of a base is not tested, and computed_of finds the one in the subclass first.
  if (cls.computed.count(key) || host_property(&cls, cp.name) ||
      shared_.count(fold(cls.name) + "." + key)) {
    error(cp.at, "property '" + cp.name + "' is already defined in " + cls.name);
    return;
  }
  ComputedInfo info;
  info.name = cp.name;
  info.type = resolve(cp.type);
  info.is_shared = cp.is_shared || cls.is_module();
  info.access = cp.access;
  info.owner = &cls;
  if (cp.has_getter) info.getter = declare_method(cp.getter, &cls);
  if (cp.has_setter) {
    info.setter = declare_method(cp.setter, &cls);
    // Relies on a Set having at least one parameter. The comparison is left out when either type
    // is the error type, as that has been reported.
    const ParamInfo& value = info.setter->params[0];
    if (value.type != info.type && value.type->kind != Kind::error &&
        info.type->kind != Kind::error)
      error(cp.setter.params[0].at, "the value of Set is " + a_type(info.type) + ", as property " +
                                        cp.name + " is, not " + type_name(value.type));
  }
  // The accessors follow the property: whether it is Shared is decided above, from its own mark or
  // from its owner being a module, and replaces what declare_method worked out.
  for (Function* fn : {info.getter, info.setter})
    if (fn) fn->is_shared = info.is_shared;
  cls.computed[key] = info;
}

const ComputedInfo* Checker::computed_of(const ClassInfo* cls, const std::string& name) const {
  std::string key = fold(name);
  for (const ClassInfo* c = cls; c && c->host_defined; c = c->base) {
    auto found = c->computed.find(key);
    if (found != c->computed.end()) return &found->second;
  }
  return nullptr;
}

// A property of the class or module whose code is being compiled comes before a Public one
// published by a module.
const ComputedInfo* Checker::reachable_computed(const std::string& name) const {
  if (const ComputedInfo* c = computed_of(shared_scope(), name)) return c;
  auto global = global_computed_.find(fold(name));
  return global != global_computed_.end() ? global->second : nullptr;
}

// Both accessors are built when they exist; assigned only decides which one must be there. Null
// means that the use was refused and reported.
PlacePtr Checker::computed_place(Location at, ExprPtr self, const ComputedInfo& c, bool assigned) {
  if (out_of_reach(at, c.name, c.owner, c.access)) return nullptr;
  if (assigned && !c.setter) {
    error(at, "property " + c.name + " is read-only: it has no Set");
    return nullptr;
  }
  if (!assigned && !c.getter) {
    error(at, "property " + c.name + " has no Get: it can only be assigned");
    return nullptr;
  }
  if (!self && !c.is_shared && !current_class_) {
    error(at, "'" + c.name + "' needs an instance");
    return nullptr;
  }
  auto node = std::make_unique<ComputedPlace>(c.type, at, c.name);
  auto call = [&](Function* fn) {
    auto made = std::make_unique<CallFunction>(fn->result, at, fn);
    // The object is held in the node, and both calls read it from there instead of evaluating the
    // expression twice. The addresses of held and pending stay good because the node lives on the
    // heap and only its owning pointer moves.
    if (self) made->self = std::make_unique<HeldObject>(self->type, at, &node->held);
    made->use_me = !self && !c.is_shared;
    return made;
  };
  if (c.getter) node->get = call(c.getter);
  if (c.setter) {
    node->set = call(c.setter);
    node->set->args.push_back(std::make_unique<PendingValue>(c.type, at, &node->pending));
    // refs runs parallel to args, so an argument passed by value still needs its null entry.
    node->set->refs.push_back(nullptr);
  }
  // Must come last: the calls above still read self for its type, and after the move it is null.
  node->self = std::move(self);
  return node;
}

// ---- shared members ----

void Checker::declare_shared_property(ClassInfo& cls, const ast::Property& p) {
  std::string key = fold(cls.name) + "." + fold(p.name);
  if (shared_.count(key) || host_property(&cls, p.name)) {
    error(p.at, "property '" + p.name + "' is already defined in " + cls.name);
    return;
  }
  Local g;
  g.global = true;
  g.type = resolve(p.type);
  if (p.array) g.type = types().array_of(g.type);
  g.slot = static_cast<int>(machine_.global_types.size());
  g.owner = &cls;
  g.access = p.access;
  machine_.global_types.push_back(g.type);
  shared_[key] = g;
}

Checker::Local* Checker::shared_property(const ClassInfo* cls, const std::string& name) {
  for (const ClassInfo* c = cls; c && c->host_defined; c = c->base) {
    auto found = shared_.find(fold(c->name) + "." + fold(name));
    if (found != shared_.end()) return &found->second;
  }
  return nullptr;
}

// The nearest class that has the name supplies the whole list. Versions declared further up under
// the same name are not added to it.
const std::vector<Function*>* Checker::shared_methods(const ClassInfo* cls,
                                                      const std::string& name) const {
  for (const ClassInfo* c = cls; c && c->host_defined; c = c->base) {
    auto found = c->shared_methods.find(fold(name));
    if (found != c->shared_methods.end()) return &found->second;
  }
  return nullptr;
}

// Covers both kinds of method: an instance method sets current_class_, while in a Shared method
// only the function's owner is known. For a function without an owner the result is null.
const ClassInfo* Checker::shared_scope() const {
  if (current_class_) return current_class_;
  return current_ ? current_->owner : nullptr;
}

}  // namespace qvr::lang
