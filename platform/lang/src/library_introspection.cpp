// The library's Introspection module: GetType gives an object's class as a TypeInfo, whose
// methods and properties are listed as MethodInfo and PropertyInfo objects that call and read
// them by name at run time. Classes of host code are seen through what the checker knows of
// them; the members of the runtime's own classes (built-in, plug-in) through the runtime.
// Each info object keeps what it describes beside the runtime's object, as Variant does.
#include <algorithm>
#include <unordered_map>

#include "array.h"
#include "library_functions.h"
#include "machine.h"
#include "names.h"

namespace qvr::lang {

namespace {

// The classes, by the name host code writes for them.
constexpr const char* kTypeInfo = "Introspection.TypeInfo";
constexpr const char* kMethodInfo = "Introspection.MethodInfo";
constexpr const char* kParameterInfo = "Introspection.ParameterInfo";
constexpr const char* kPropertyInfo = "Introspection.PropertyInfo";

// A type as a TypeInfo describes it: a class (of host code or of the runtime), or a value
// type known by its name.
struct TypeData {
  // For an array the name carries the trailing "()" as well, so TypeInfo.Name can give it out
  // unchanged.
  std::string name;
  // At most one of `cls` and `runtime_class` is set: a class the checker knows goes in `cls`, even
  // when the runtime defined it. Both stay null for value types and for an object type without a
  // particular class.
  const ClassInfo* cls = nullptr;
  const rt::Class* runtime_class = nullptr;  // a class the checker never saw
  bool array = false;
  // Tells of the element when `array` is set, so an array of a value type has both flags true.
  bool primitive = false;
};

// What one info object describes: a type, a method of host code or of the runtime, one of a
// method's parameters, or a property.
struct Info {
  TypeData type;                           // TypeInfo; also a parameter's or property's type
  // These pointers are borrowed from the tables of the checker and the runtime, so those entries
  // must stay where they are for as long as an info object lives. A MethodInfo or ParameterInfo
  // has exactly one of `function` and `method`; code that finds `function` null goes straight to
  // `method`.
  Function* function = nullptr;            // MethodInfo of host code
  const rt::Method* method = nullptr;      // MethodInfo of the runtime
  size_t parameter = 0;                    // ParameterInfo: its place in `function`/`method`
  // A PropertyInfo has exactly one of `property`, `computed` and `runtime_property`. Readers test
  // them in that order and take the last without a test.
  const PropertyInfo* property = nullptr;  // PropertyInfo of host code
  const ComputedInfo* computed = nullptr;  // a computed property of host code
  const rt::Property* runtime_property = nullptr;
  const ClassInfo* shared_owner = nullptr;  // a Shared property's class
};

// Keyed by the object's address, so an entry must go when its object does; otherwise a later
// object at the same address could be taken for the old one. put_info adds entries and the
// finalizer set in define_introspection_classes removes them.
std::unordered_map<const void*, Info>& infos() {
  static std::unordered_map<const void*, Info> held;
  return held;
}

// A copy: the info object may go with the call's last reference to it (t.BaseType.Name).
Info info_of(LibCall& c, Frame& f, const char* what) {
  // Argument 0 is the info object itself: introspection_member puts it ahead of the arguments that
  // were written.
  Obj o = c.args[0]->object(f);
  if (!o) raise_nil_object(std::string(what) + " was used on Nil");
  return infos()[o.get()];
}

// A method's name and parameter types, which an override shares with what it overrides.
std::string overriding_key(const Function& fn) {
  // The name is folded so that overrides match whatever their capitals. Parameter types are part
  // of the key, which keeps overloads apart; parameter names and the result type are not, so a
  // difference there still counts as the same method.
  std::string key = fold(fn.name);
  for (const ParamInfo& p : fn.params) key += " " + type_name(p.type);
  return key;
}

// Makes the object and records what it describes before handing the reference to `out`. The class
// must already be defined, so define_introspection_classes has to run on the runtime first.
void put_info(Slot& out, const char* class_name, Info info) {
  rt::ObjectRef o = rt::Runtime::current().new_instance(class_name);
  infos()[o.get()] = std::move(info);
  put_object(out, std::move(o));
}

// ---- types ----

// The runtime names the classes built into it in lower case; host code knows them capitalised.
std::string host_spelling(const std::string& name) {
  // The match ignores case and the listed spelling is returned: "folderitem" becomes "FolderItem".
  // A name not in the list comes back as it was given.
  for (const char* known : {"MemoryBlock", "FolderItem", "Window", "Picture", "Graphics"})
    if (same_name(known, name)) return known;
  return name;
}

TypeData class_data(const ClassInfo* cls) {
  TypeData t;
  t.name = host_spelling(cls->name);
  t.cls = cls;
  return t;
}

// Describes the element type first and then marks it as an array, so an array of the runtime's
// "window" ends up with the name "Window()", its class in `cls` and `array` true.
TypeData type_data(const Type* t) {
  TypeData data;
  const Type* element = t->kind == Kind::array ? t->element : t;
  data.array = t->kind == Kind::array;
  if (element->kind == Kind::object && element->cls) {
    data = class_data(element->cls);
    // class_data replaced the whole struct, so the flag set above has to be set again.
    data.array = t->kind == Kind::array;
  } else {
    // An object type with no particular class also comes here: it takes its name from type_name
    // and is not primitive.
    data.name = type_name(element);
    data.primitive = element->kind != Kind::object;
  }
  if (data.array) data.name += "()";
  return data;
}

// The same description as type_data gives, but from the runtime's own form of a type, which names
// a class by text and so needs a lookup.
TypeData runtime_type_data(const rt::TypeRef& t) {
  TypeData data;
  data.array = t.is_array;
  if (t.kind == rt::TypeKind::Object && !t.is_any_object()) {
    const rt::Class* rc = rt::Runtime::current().find_class(t.class_name);
    ClassInfo* cls = rc ? host_class_info(rc) : nullptr;
    // The name comes from the best source found: the checker's class, then the runtime's class,
    // then the declared name itself when no such class is registered.
    data.name = host_spelling(cls ? cls->name : rc ? rc->name() : t.class_name);
    data.cls = cls;
    // Left null when the checker knows the class, because runtime_class_of prefers this field and
    // would then skip the walk from the host class to its runtime ancestor.
    data.runtime_class = cls ? nullptr : rc;
  } else {
    rt::TypeRef element = t;
    // The array mark is cleared on a copy so that the name is the element's alone; the "()" is
    // added once, below, for both branches.
    element.is_array = false;
    data.name = element.name();
    data.primitive = t.kind != rt::TypeKind::Object;
  }
  if (data.array) data.name += "()";
  return data;
}

// The runtime class an object of the type belongs to, for its runtime members.
const rt::Class* runtime_class_of(const TypeData& t) {
  // A class known only to the runtime answers for itself. A host class gives the runtime class it
  // finally descends from, and a value type gives null, which the loops over runtime members treat
  // as an empty chain.
  if (t.runtime_class) return t.runtime_class;
  const ClassInfo* owner = t.cls ? t.cls->runtime_ancestor() : nullptr;
  return owner ? static_cast<const rt::Class*>(owner->runtime_class) : nullptr;
}

void run_get_type(LibCall& c, Frame& f, Slot& out) {
  Obj o = c.args[0]->object(f);
  if (!o) raise_nil_object("Introspection.GetType was given Nil");
  Info info;
  // Goes by the object's class at run time, not by the type of the expression. The host's record
  // is asked for first; only an object without one is looked up by its runtime class, which the
  // checker may still know.
  if (ClassInfo* cls = host_class_of(o.get())) {
    info.type = class_data(cls);
  } else {
    const rt::Class& rc = rt::class_of(static_cast<rt::Object*>(o.get()));
    ClassInfo* known = host_class_info(&rc);
    if (known) {
      info.type = class_data(known);
    } else {
      info.type.name = host_spelling(rc.name());
      info.type.runtime_class = &rc;
    }
  }
  put_info(out, kTypeInfo, std::move(info));
}

// ---- the members of a class, host code's first, the most derived first ----

template <typename Visit>
void each_host_method(const ClassInfo* cls, Visit visit) {
  std::vector<std::string> seen;  // signatures a subclass has overridden
  // Stops at the first class that host code did not define. From there each_runtime_method carries
  // on with the runtime's own list, so the two walks together cover the chain.
  for (const ClassInfo* c = cls; c && c->host_defined; c = c->base) {
    for (const auto* table : {&c->methods, &c->shared_methods})
      for (const auto& [key, overloads] : *table) {
        if (key == " init") continue;
        for (Function* fn : overloads) {
          std::string signature = overriding_key(*fn);
          // Since subclasses are walked first, the signature already seen is the most derived
          // version. With Draw() in both a class and its base, the base's Draw() is dropped, while
          // a base's Draw(Integer) is kept as another overload.
          if (std::find(seen.begin(), seen.end(), signature) != seen.end()) continue;
          seen.push_back(signature);
          visit(fn);
        }
      }
  }
}

template <typename Visit>
void each_runtime_method(const rt::Class* rc, Visit visit) {
  for (const rt::Class* c = rc; c; c = c->super())
    for (const rt::Method& m : c->methods())
      if (!m.is_constructor()) visit(&m);
}

Arr info_array(LibCall& c) {
  // The element type comes from the call's static result type, which introspection_member built as
  // an array for members marked `array`. This must therefore be used only by the run functions of
  // such members.
  return Arr(c.type->element, 0);
}

void push_info(Arr& items, const char* class_name, Info info) {
  Slot item{};
  put_info(item, class_name, std::move(info));
  // The slot is copied as it stands: the reference put_info placed in it now belongs to the array,
  // so it must not be released here.
  items.get()->items.push_back(item);
}

void run_get_methods(LibCall& c, Frame& f, Slot& out) {
  TypeData type = info_of(c, f, "TypeInfo.GetMethods").type;
  Arr items = info_array(c);
  // An array type keeps its element's class in `cls`, so without this test it would list the
  // methods of its elements.
  if (type.cls && !type.array)
    each_host_method(type.cls, [&](Function* fn) {
      Info info;
      info.function = fn;
      push_info(items, kMethodInfo, std::move(info));
    });
  if (!type.array)
    each_runtime_method(runtime_class_of(type), [&](const rt::Method* m) {
      Info info;
      info.method = m;
      push_info(items, kMethodInfo, std::move(info));
    });
  out.p = items.release();
}

void run_get_properties(LibCall& c, Frame& f, Slot& out) {
  TypeData type = info_of(c, f, "TypeInfo.GetProperties").type;
  Arr items = info_array(c);
  // Arrays get an empty list rather than Nil, so callers can loop over the result without a check.
  if (type.array) {
    out.p = items.release();
    return;
  }
  for (const ClassInfo* k = type.cls; k && k->host_defined; k = k->base) {
    for (const PropertyInfo& p : k->properties) {
      Info info;
      info.property = &p;
      // The declared type is worked out now and kept in the entry; PropertyType later only copies
      // it into a TypeInfo.
      info.type = type_data(p.type);
      push_info(items, kPropertyInfo, std::move(info));
    }
    for (const auto& [key, p] : k->computed) {
      // Shared computed properties are not listed: run_accessor needs an object to work on.
      if (p.is_shared) continue;
      Info info;
      info.computed = &p;
      info.type = type_data(p.type);
      push_info(items, kPropertyInfo, std::move(info));
    }
  }
  for (const rt::Class* k = runtime_class_of(type); k; k = k->super())
    for (const rt::Property& p : k->properties()) {
      Info info;
      info.runtime_property = &p;
      info.type = runtime_type_data(p.type);
      push_info(items, kPropertyInfo, std::move(info));
    }
  out.p = items.release();
}

void run_base_type(LibCall& c, Frame& f, Slot& out) {
  TypeData type = info_of(c, f, "TypeInfo.BaseType").type;
  Info info;
  // Returning early leaves `out` unfilled, as does a class at the top of its chain; no TypeInfo is
  // made for a base that does not exist.
  if (type.array || type.primitive) return;
  if (type.cls && type.cls->base) {
    info.type = class_data(type.cls->base);
  } else if (type.runtime_class && type.runtime_class->super()) {
    const rt::Class* super = type.runtime_class->super();
    ClassInfo* known = host_class_info(super);
    // Moving up from a class the checker never saw can reach one it does know. From then on the
    // host's record is used, so later steps go by `cls`.
    info.type = known ? class_data(known) : TypeData{host_spelling(super->name()), nullptr, super};
  } else {
    return;
  }
  put_info(out, kTypeInfo, std::move(info));
}

// ---- members of the info objects ----

enum class Member {
  type_name,
  type_full_name,
  type_base,
  type_is_class,
  type_is_array,
  type_is_primitive,
  type_methods,
  type_properties,
  method_name,
  method_parameters,
  method_return_type,
  method_invoke,
  method_is_shared,
  parameter_name,
  parameter_type,
  parameter_by_ref,
  property_name,
  property_type,
  property_value,
  property_can_read,
  property_can_write,
};

std::string method_name(const Info& info) {
  return info.function ? info.function->name : info.method->name();
}

size_t parameter_count(const Info& info) {
  return info.function ? info.function->params.size() : info.method->declaration.parameters.size();
}

void run_get_parameters(LibCall& c, Frame& f, Slot& out) {
  Info copy = info_of(c, f, "MethodInfo.GetParameters");
  Arr items = info_array(c);
  for (size_t i = 0; i < parameter_count(copy); ++i) {
    Info info;
    // Each ParameterInfo carries its method along with its index, because the parameter's name and
    // by-reference mark are read from the method's declaration when asked for.
    info.function = copy.function;
    info.method = copy.method;
    info.parameter = i;
    info.type = copy.function ? type_data(copy.function->params[i].type)
                              : runtime_type_data(copy.method->declaration.parameters[i].type);
    push_info(items, kParameterInfo, std::move(info));
  }
  out.p = items.release();
}

void run_return_type(LibCall& c, Frame& f, Slot& out) {
  Info method = info_of(c, f, "MethodInfo.ReturnType");
  Info info;
  if (method.function) {
    // A host method without a result may have a null type or one of kind `none`; both leave `out`
    // unfilled.
    if (!method.function->result || method.function->result->kind == Kind::none) return;
    info.type = type_data(method.function->result);
  } else {
    if (!method.method->declaration.result) return;
    info.type = runtime_type_data(*method.method->declaration.result);
  }
  put_info(out, kTypeInfo, std::move(info));
}

// The values of a Variant array, as the runtime passes them.
std::vector<rt::Value> argument_values(LibCall& c, Frame& f) {
  std::vector<rt::Value> values;
  // The call holds the MethodInfo, the target and, if written, the array. Fewer than three means
  // the array was left out, which counts as no parameters, just as a Nil array does below.
  if (c.args.size() < 3) return values;
  Slot array{};
  c.args[2]->eval_into(f, array);
  Arr given = Arr::adopt(array.p);
  if (!given) return values;
  for (const Slot& s : given.get()->items) values.push_back(variant_value(s.p));
  return values;
}

// Evaluates the target and the parameters first, then checks the count, the target and its class
// in that order, and only then runs the method. A wrong count is thus reported even when the
// target is Nil.
void run_invoke(LibCall& c, Frame& f, Slot& out) {
  Info method = info_of(c, f, "MethodInfo.Invoke");
  Obj target = c.args[1]->object(f);
  std::vector<rt::Value> args = argument_values(c, f);
  std::string name = method_name(method);
  // The conversion loop below indexes `params` by the position of each value, so the counts must
  // agree before it runs. One value for a method of two parameters raises "was given 1 parameters;
  // it takes 2".
  if (args.size() != parameter_count(method))
    raise_error("UnsupportedOperationException",
                "Invoke of " + name + " was given " + std::to_string(args.size()) +
                    " parameters; it takes " + std::to_string(parameter_count(method)));
  rt::Value result;
  if (Function* fn = method.function) {
    if (!fn->is_shared) {
      if (!target) raise_nil_object("Invoke of " + name + " was given Nil");
      ClassInfo* dynamic = host_class_of(target.get());
      // This has to come before the vtable lookup: an index taken from the method's owner means
      // the same method only in a class descended from it.
      if (!dynamic || !dynamic->is_subclass_of(fn->owner))
        raise_error("TypeMismatchException",
                    "Invoke of " + fn->signature() + " was given an object of another class");
      // Picks the override of the object's own class, so a MethodInfo taken from a base class
      // still behaves like an ordinary call. A method with a negative index is called as it is.
      if (fn->vtable_index >= 0 && static_cast<size_t>(fn->vtable_index) < dynamic->vtable.size())
        fn = dynamic->vtable[fn->vtable_index];
    }
    // Values arrive as Variants hold them and are converted to the declared types here, before the
    // method sees them.
    for (size_t i = 0; i < args.size(); ++i) args[i] = variant_as(args[i], fn->params[i].type);
    try {
      // A Shared method runs without an object, and whatever target was given is ignored.
      result = run_for_runtime(fn, fn->is_shared ? nullptr : target.get(), args);
    } catch (const rt::HostException& e) {
      rethrow_host(e);
    }
  } else {
    if (!target) raise_nil_object("Invoke of " + name + " was given Nil");
    // Takes a reference of its own, so the object stays alive throughout the call whatever the
    // method does with other references to it.
    rt::ObjectRef self = rt::ObjectRef::retain(static_cast<rt::Object*>(target.get()));
    if (!self.object_class().is_a(*method.method->owner))
      raise_error("TypeMismatchException",
                  "Invoke of " + name + " was given an object of another class");
    try {
      result = rt::Runtime::current().call(*method.method, self, args);
    } catch (const rt::HostException& e) {
      rethrow_host(e);
    }
  }
  out.p = variant_of(result);
}

// The object whose property is read or written; Nil is refused unless it is Shared.
Slot* property_slots(const Info& info, Obj& target) {
  if (info.property) {
    if (!target) raise_nil_object("the property " + info.property->name + " was read of Nil");
    ClassInfo* dynamic = host_class_of(target.get());
    Slot* slots = host_slots(target.get());
    bool owned = false;
    // Compares addresses, not names: a property of the same name in an unrelated class is refused,
    // while an object of a subclass is accepted because the walk reaches the class that declares
    // it.
    for (const ClassInfo* k = dynamic; k && !owned; k = k->base)
      for (const PropertyInfo& p : k->properties) owned = owned || &p == info.property;
    if (!slots || !owned)
      raise_error("TypeMismatchException",
                  "the property " + info.property->name + " is not one of that object's class");
    return slots + info.property->slot;
  }
  return nullptr;
}

// Counterpart of property_slots for the runtime's properties. It returns a counted reference, as
// get_property and set_property work on one.
rt::ObjectRef runtime_target(const Info& info, Obj& target) {
  if (!target) raise_nil_object("the property " + info.runtime_property->name + " was read of Nil");
  rt::ObjectRef self = rt::ObjectRef::retain(static_cast<rt::Object*>(target.get()));
  if (!self.object_class().is_a(*info.runtime_property->owner))
    raise_error("TypeMismatchException", "the property " + info.runtime_property->name +
                                             " is not one of that object's class");
  return self;
}

// A computed property's Get (no value) or Set, on an object of its class, overridden or not.
rt::Value run_accessor(const Info& info, Obj& target, const rt::Value* value) {
  const ComputedInfo& p = *info.computed;
  if (!target) raise_nil_object("the property " + p.name + " was used on Nil");
  // A null `value` means a read. The missing accessor is reported before the object's class is
  // looked at.
  Function* fn = value ? p.setter : p.getter;
  if (!fn)
    raise_error("UnsupportedOperationException",
                "the property " + p.name + (value ? " cannot be assigned to" : " cannot be read"));
  ClassInfo* dynamic = host_class_of(target.get());
  if (!dynamic || !dynamic->is_subclass_of(fn->owner))
    raise_error("TypeMismatchException",
                "the property " + p.name + " is not one of that object's class");
  // As in run_invoke, an accessor overridden in the object's class is the one that runs; the class
  // check above makes the index meaningful.
  if (fn->vtable_index >= 0 && static_cast<size_t>(fn->vtable_index) < dynamic->vtable.size())
    fn = dynamic->vtable[fn->vtable_index];
  std::vector<rt::Value> args;
  // The setter receives the value in the property's declared type, not as the Variant happened to
  // hold it.
  if (value) args.push_back(variant_as(*value, p.type));
  try {
    return run_for_runtime(fn, target.get(), args);
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
}

void run_property_value(LibCall& c, Frame& f, Slot& out) {
  Info info = info_of(c, f, "PropertyInfo.Value");
  Obj target = c.args[1]->object(f);
  rt::Value value;
  // A stored property is read straight from the object's slot, a computed one runs its Get, and a
  // runtime property is asked for by name once the object and its readability have been checked.
  if (info.property) {
    value = to_value(info.property->type, *property_slots(info, target));
  } else if (info.computed) {
    value = run_accessor(info, target, nullptr);
  } else {
    rt::ObjectRef self = runtime_target(info, target);
    if (!info.runtime_property->readable())
      raise_error("UnsupportedOperationException",
                  "the property " + info.runtime_property->name + " cannot be read");
    try {
      value = rt::Runtime::current().get_property(self, info.runtime_property->name);
    } catch (const rt::HostException& e) {
      rethrow_host(e);
    }
  }
  out.p = variant_of(value);
}

void store_property_value(LibCall& c, Frame& f, Slot& given) {
  // Takes over the reference in `given` and clears the slot, so the value is released once, when
  // `held` goes, even if something below raises an error.
  Obj held = Obj::adopt(given.p);
  given.p = nullptr;
  Info info = info_of(c, f, "PropertyInfo.Value");
  Obj target = c.args[1]->object(f);
  rt::Value value = variant_value(held.get());
  if (info.computed) {
    run_accessor(info, target, &value);
    return;
  }
  if (info.property) {
    Slot* slot = property_slots(info, target);
    Slot fresh{};
    // The new value is converted and built before the old one is released. If the conversion
    // fails, the property keeps its old value instead of a released one.
    from_value(info.property->type, variant_as(value, info.property->type), fresh);
    slot_release(info.property->type, *slot);
    *slot = fresh;
    return;
  }
  rt::ObjectRef self = runtime_target(info, target);
  if (!info.runtime_property->writable())
    raise_error("UnsupportedOperationException",
                "the property " + info.runtime_property->name + " cannot be assigned to");
  try {
    rt::Runtime::current().set_property(self, info.runtime_property->name, value);
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
}

// Declared ahead because kMembers names this function, and the function in turn reads kMembers.
void run_info_member(LibCall& c, Frame& f, Slot& out);

struct InfoMember {
  const char* owner;  // the info class
  const char* name;
  Member member;
  const char* result;  // an info class, "Variant", or null for `plain`
  LibType plain;
  bool array;  // an array of `result`
  // The most arguments the member takes, not counting the info object. It is also the least,
  // except for Invoke.
  unsigned char arguments;
  LibCall::Run run;
};

// One row per member, used both for checking and at run time. A call stores its row's index, so
// run_info_member can find the row again; rows may be reordered freely because that index is
// computed from the row's position.
const InfoMember kMembers[] = {
    {kTypeInfo, "Name", Member::type_name, nullptr, LibType::string, false, 0, run_info_member},
    {kTypeInfo, "FullName", Member::type_full_name, nullptr, LibType::string, false, 0,
     run_info_member},
    {kTypeInfo, "BaseType", Member::type_base, kTypeInfo, LibType::none, false, 0, run_base_type},
    {kTypeInfo, "IsClass", Member::type_is_class, nullptr, LibType::boolean, false, 0,
     run_info_member},
    {kTypeInfo, "IsArray", Member::type_is_array, nullptr, LibType::boolean, false, 0,
     run_info_member},
    {kTypeInfo, "IsPrimitive", Member::type_is_primitive, nullptr, LibType::boolean, false, 0,
     run_info_member},
    {kTypeInfo, "GetMethods", Member::type_methods, kMethodInfo, LibType::none, true, 0,
     run_get_methods},
    {kTypeInfo, "GetProperties", Member::type_properties, kPropertyInfo, LibType::none, true, 0,
     run_get_properties},
    {kMethodInfo, "Name", Member::method_name, nullptr, LibType::string, false, 0, run_info_member},
    {kMethodInfo, "GetParameters", Member::method_parameters, kParameterInfo, LibType::none, true,
     0, run_get_parameters},
    {kMethodInfo, "ReturnType", Member::method_return_type, kTypeInfo, LibType::none, false, 0,
     run_return_type},
    {kMethodInfo, "Invoke", Member::method_invoke, "Variant", LibType::none, false, 2, run_invoke},
    {kMethodInfo, "IsShared", Member::method_is_shared, nullptr, LibType::boolean, false, 0,
     run_info_member},
    {kParameterInfo, "Name", Member::parameter_name, nullptr, LibType::string, false, 0,
     run_info_member},
    {kParameterInfo, "ParameterType", Member::parameter_type, kTypeInfo, LibType::none, false, 0,
     run_info_member},
    {kParameterInfo, "IsByRef", Member::parameter_by_ref, nullptr, LibType::boolean, false, 0,
     run_info_member},
    {kPropertyInfo, "Name", Member::property_name, nullptr, LibType::string, false, 0,
     run_info_member},
    {kPropertyInfo, "PropertyType", Member::property_type, kTypeInfo, LibType::none, false, 0,
     run_info_member},
    {kPropertyInfo, "Value", Member::property_value, "Variant", LibType::none, false, 1,
     run_property_value},
    {kPropertyInfo, "CanRead", Member::property_can_read, nullptr, LibType::boolean, false, 0,
     run_info_member},
    {kPropertyInfo, "CanWrite", Member::property_can_write, nullptr, LibType::boolean, false, 0,
     run_info_member},
};

void run_info_member(LibCall& c, Frame& f, Slot& out) {
  // The index was set by introspection_member: IsClass, the fourth row, arrives as 3.
  const InfoMember& m = kMembers[c.parameter];
  Info info = info_of(c, f, m.name);
  switch (m.member) {
    case Member::type_name:
    case Member::type_full_name:
      put_text(out, info.type.name);
      return;
    case Member::type_is_class:
      // An object type without a particular class counts as a class too; arrays do not, whatever
      // their elements are.
      out.i = !info.type.primitive && !info.type.array;
      return;
    case Member::type_is_array:
      out.i = info.type.array;
      return;
    case Member::type_is_primitive:
      out.i = info.type.primitive;
      return;
    case Member::method_name:
      put_text(out, method_name(info));
      return;
    case Member::method_is_shared:
      // A method of the runtime answers False, having no `function`.
      out.i = info.function && info.function->is_shared;
      return;
    case Member::parameter_name:
      put_text(out, info.function ? info.function->params[info.parameter].name
                                  : info.method->declaration.parameters[info.parameter].name);
      return;
    case Member::parameter_type:
    case Member::property_type: {
      // Only the type is copied into the new entry, so the TypeInfo carries nothing of the
      // parameter or property it came from.
      Info type;
      type.type = info.type;
      put_info(out, kTypeInfo, std::move(type));
      return;
    }
    case Member::parameter_by_ref:
      out.i = info.function ? info.function->params[info.parameter].by_ref
                            : info.method->declaration.parameters[info.parameter].byref;
      return;
    case Member::property_name:
      put_text(out, info.property   ? info.property->name
                    : info.computed ? info.computed->name
                                    : info.runtime_property->name);
      return;
    case Member::property_can_read:
      // A stored property can always be read, and a computed one only if it has a Get; otherwise
      // the runtime's declaration decides.
      out.i = info.property || (info.computed ? info.computed->getter != nullptr
                                              : info.runtime_property->readable());
      return;
    case Member::property_can_write:
      out.i = info.property || (info.computed ? info.computed->setter != nullptr
                                              : info.runtime_property->writable());
      return;
    // The members that do not answer here have run functions of their own in kMembers.
    default:
      return;
  }
}

}  // namespace

// A class already present is left alone, so calling this again on the same runtime does not define
// it twice or replace its finalizer.
void define_introspection_classes(rt::Runtime& runtime) {
  for (const char* name : {kTypeInfo, kMethodInfo, kParameterInfo, kPropertyInfo})
    if (!runtime.find_class(name))
      runtime.define_class(name).set_finalizer([](rt::Object* o) {
        // The entry goes after the object has left the table.
        auto found = infos().find(o);
        // put_info creates the object before its entry, so an object can be finalized without
        // having one.
        if (found == infos().end()) return;
        Info gone = std::move(found->second);
        infos().erase(found);
      });
}

bool is_introspection_class(const std::string& name) {
  for (const char* own : {kTypeInfo, kMethodInfo, kParameterInfo, kPropertyInfo})
    if (same_name(own, name)) return true;
  return false;
}

bool introspection_has_member(const std::string& owner, const std::string& name) {
  for (const InfoMember& m : kMembers)
    if (same_name(m.owner, owner) && same_name(m.name, name)) return true;
  return false;
}

// Must agree with introspection_member, which gives a `store` function to PropertyInfo.Value and
// to no other member.
bool introspection_member_assignable(const std::string& owner, const std::string& name) {
  return same_name(owner, kPropertyInfo) && same_name(name, "Value");
}

void add_introspection_member_names(std::vector<std::string>& names) {
  // Gives full names, such as "Introspection.TypeInfo.BaseType".
  for (const InfoMember& m : kMembers) names.push_back(std::string(m.owner) + "." + m.name);
}

// Turns a member access into a LibCall. It returns null, with `self` untouched, when the class has
// no such member, and an error node once a mistake has been reported. `args` is null when no
// argument list was written, which counts as none.
ExprPtr introspection_member(Checker& checker, Location at, ExprPtr& self, const std::string& owner,
                             const std::string& name, const std::vector<const ast::Expr*>* args) {
  const InfoMember* m = nullptr;
  for (const InfoMember& candidate : kMembers)
    if (same_name(candidate.owner, owner) && same_name(candidate.name, name)) m = &candidate;
  if (!m) return nullptr;
  size_t given = args ? args->size() : 0;
  // Invoke's parameter array may be left out for a method without parameters.
  size_t least = m->member == Member::method_invoke ? 1 : m->arguments;
  // For Invoke this accepts one or two arguments, for Value exactly one, and for the other members
  // none.
  if (given < least || given > m->arguments) {
    checker.error(at, std::string(m->owner) + "." + m->name + " takes " +
                          std::to_string(m->arguments) +
                          (m->arguments == 1 ? " argument" : " arguments"));
    return checker.error_node(at);
  }
  const Type* result = m->result ? checker.object_type(m->result) : lib_type(checker, m->plain);
  if (m->array) result = checker.types().array_of(result);
  auto call = std::make_unique<LibCall>(result, at, m->run);
  // The distance from the start of the table is the row's index.
  call->parameter = static_cast<int>(m - kMembers);
  if (m->member == Member::property_value) call->store = store_property_value;
  call->args.push_back(std::move(self));
  for (size_t i = 0; i < given; ++i) {
    const ast::Expr* a = (*args)[i];
    // A null entry stands for an argument skipped in the list.
    if (!a) {
      checker.error(at, std::string(m->owner) + "." + m->name + "'s arguments may not be left out");
      return checker.error_node(at);
    }
    // The first argument is the object to work on, of any class, for Invoke and Value alike. A
    // second exists only for Invoke and must be an array of Variants, which argument_values reads
    // as args[2] once `self` is in front.
    const Type* want = i == 0 ? checker.types().object(nullptr)
                              : checker.types().array_of(checker.object_type("Variant"));
    call->args.push_back(checker.expr_as(*a, want, i == 0 ? "the object" : "the parameters"));
    if (call->args.back()->type->kind == Kind::error) return checker.error_node(at);
  }
  return call;
}

ExprPtr check_get_type(Checker& checker, Location at, LibArgs& args, const LibraryFunction& fn) {
  if (!checker.arity(at, call_name(fn), args, 1, 1)) return checker.error_node(at);
  // An object type with a null class stands for an object of any class; other values are turned
  // away here, so run_get_type only has Nil left to check.
  if (!want_arg(checker, args, 0, checker.types().object(nullptr), call_name(fn)))
    return checker.error_node(at);
  return make_call(checker.object_type(kTypeInfo), at, run_get_type, args, 0);
}

}  // namespace qvr::lang
