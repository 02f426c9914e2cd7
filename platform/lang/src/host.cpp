/*
 * Joins the interpreter to the host runtime. While a program is checked, members, constants and
 * events of runtime classes are resolved into nodes, and classes written in host code are
 * registered so that the runtime's events and method calls come back through run_for_runtime.
 * While it runs, the nodes turn slots into runtime values, make the call and turn the answer back
 * into slots. The slots of host-defined instances sit in a table beside the runtime's objects,
 * with two caches that must be dropped along with the record they point into. Exceptions change
 * form at the border: HostError inside the interpreter, rt::HostException outside.
 */
#include "host.h"

#include <cstring>
#include <unordered_map>

#include "calls.h"
#include "checker.h"
#include "host_nodes.h"
#include "library.h"
#include "machine.h"
#include "names.h"
#include "nodes.h"
#include "statements.h"

namespace qvr::lang {

// ---- reference counting of objects, strings and arrays in slots ----

void object_retain_live(void* object) {
  rt::lock_object(static_cast<rt::Object*>(object));
}
void object_release_live(void* object) {
  rt::unlock_object(static_cast<rt::Object*>(object));
}
void string_retain(void* p) {
  Str::retain_raw(p);
}
void string_release(void* p) {
  Str::release_raw(p);
}
void array_retain(void* p) {
  Arr::retain_raw(p);
}
void array_release(void* p) {
  Arr::release_raw(p);
}

// ---- host-defined instances ----

namespace {

// slots[i] is of type cls->slot_types[i], and releasing the record goes by that pairing.
struct HostRecord {
  ClassInfo* cls;
  std::vector<Slot> slots;
};

// The slots of every live host-defined instance, by object. The runtime keeps host fields as
// values of its own; the interpreter keeps typed slots here so that properties read directly.
std::unordered_map<void*, HostRecord>& host_records() {
  // An unordered_map does not move its elements when it grows, so last_record and the slot
  // pointers given out stay valid while other instances are added.
  static std::unordered_map<void*, HostRecord> records;
  return records;
}
// The object find_record answered for last and its record, which saves the hash look-up when one
// object is used repeatedly. Both are cleared when that record is erased, because a new object may
// get the same address.
void* last_object = nullptr;
HostRecord* last_record = nullptr;

// Host-defined classes by runtime class, filled by register_class and emptied when the program
// ends. find_record takes the slot layout of an instance it has not met from here.
std::unordered_map<const rt::Class*, ClassInfo*>& class_infos() {
  static std::unordered_map<const rt::Class*, ClassInfo*> infos;
  return infos;
}

// Makes the record on first use if the object's class is a registered host class, and returns null
// for other classes without caching that answer. Both callers test for a null object first.
HostRecord* find_record(void* object) {
  if (object == last_object) return last_record;
  auto& records = host_records();
  auto found = records.find(object);
  HostRecord* record = nullptr;
  if (found != records.end()) {
    record = &found->second;
  } else {
    // An instance the runtime made without New (a plug-in's PluginNewInstance): its slots
    // start empty.
    auto info = class_infos().find(&rt::class_of(static_cast<rt::Object*>(object)));
    if (info == class_infos().end()) return nullptr;
    HostRecord fresh{info->second, std::vector<Slot>(info->second->slot_count, Slot{})};
    record = &records.emplace(object, std::move(fresh)).first->second;
  }
  last_object = object;
  last_record = record;
  return record;
}

// Set as the finalizer by register_class. An object whose slots were never asked for has no
// record, and nothing needs releasing.
void finalize_host_object(rt::Object* object) {
  auto& records = host_records();
  auto found = records.find(object);
  if (found == records.end()) return;
  // Both caches point into the record about to go. If they were kept, a new object at the same
  // address would be given the freed slots.
  if (last_object == object) last_object = last_record = nullptr;
  if (host_slot_cache.object == object) host_slot_cache = {};
  // The slots may hold the last references to other objects; release them after the record
  // is gone, so that their finalizers find a consistent table.
  HostRecord record = std::move(found->second);
  records.erase(found);
  for (size_t i = 0; i < record.slots.size(); ++i)
    slot_release(record.cls->slot_types[i], record.slots[i]);
}

}  // namespace

// Filled by find_host_slots and reset when the record it points into is erased.
HostSlotCache host_slot_cache;

// Null for Nil and for an object whose class is not written in host code; the cache then keeps
// what it had.
Slot* find_host_slots(void* object) {
  HostRecord* r = object ? find_record(object) : nullptr;
  if (!r) return nullptr;
  host_slot_cache = {object, r->slots.data()};
  return r->slots.data();
}

// The class the instance was made with, which may be a subclass of the one a method was declared
// in; register_class relies on this to find overrides.
ClassInfo* host_class_of(void* object) {
  HostRecord* r = object ? find_record(object) : nullptr;
  return r ? r->cls : nullptr;
}

// Unlike class_infos(), infos_ also holds the runtime's own classes, entered by declare_classes,
// so a base of either sort can be found here.
ClassInfo* Host::class_info(const rt::Class* cls) const {
  auto found = infos_.find(cls);
  return found == infos_.end() ? nullptr : found->second;
}

// ---- values ----

rt::TypeRef runtime_type(const Type* t) {
  switch (t->kind) {
    case Kind::integer:
      return rt::TypeRef::scalar(rt::TypeKind::Integer);
    case Kind::single:
      return rt::TypeRef::scalar(rt::TypeKind::Single);
    case Kind::double_:
      return rt::TypeRef::scalar(rt::TypeKind::Double);
    case Kind::boolean:
      return rt::TypeRef::scalar(rt::TypeKind::Boolean);
    case Kind::color:
      return rt::TypeRef::scalar(rt::TypeKind::Color);
    case Kind::string:
      return rt::TypeRef::scalar(rt::TypeKind::String);
    // An array is its element's type with a flag set: an array of Integer becomes the Integer
    // scalar with is_array true. The flag holds a single level, and representable() refuses arrays
    // of arrays.
    case Kind::array: {
      rt::TypeRef e = runtime_type(t->element);
      e.is_array = true;
      return e;
    }
    // A type without a class, such as Object itself, goes by the name "object".
    default:
      return rt::TypeRef::object(t->cls ? t->cls->name : "object");
  }
}

// The value gets a reference or copy of its own and the slot keeps its reference, so the caller
// still has to release the slot. Kinds without a case here come out as a default Value.
rt::Value to_value(const Type* t, const Slot& s) {
  switch (t->kind) {
    case Kind::integer:
      return rt::Value::integer(s.i);
    case Kind::single:
      return rt::Value::single(s.f);
    case Kind::double_:
      return rt::Value::number(s.d);
    case Kind::boolean:
      return rt::Value::boolean(s.i != 0);
    case Kind::color:
      return rt::Value::color(static_cast<uint32_t>(s.i));
    case Kind::string: {
      Str text = Str::borrow(s.p);
      // An empty text is passed as an empty StringRef, so its encoding does not go along.
      if (text.empty()) return rt::Value::string(rt::StringRef());
      return rt::Value::string(rt::make_string(text.view(), text.encoding()));
    }
    case Kind::object:
      return rt::Value::object(rt::ObjectRef::retain(static_cast<rt::Object*>(s.p)));
    case Kind::array: {
      // Plug-ins read arrays as runtime arrays; the elements are copied into one.
      ArrayRec* a = static_cast<ArrayRec*>(s.p);
      // A slot without an array record gives a default Value, not an array of no elements.
      if (!a) return rt::Value();
      rt::ObjectRef array = rt::make_array(runtime_type(a->element), 0);
      // Elements are converted by the same function, one by one. As the runtime gets a copy, what
      // a plug-in changes in it reaches host code only where a ByRef argument is written back as a
      // new array.
      for (const Slot& item : a->items) rt::array_append(array, to_value(a->element, item));
      return rt::Value::object(array);
    }
    default:
      return rt::Value();
  }
}

[[noreturn]] static void mismatch(const Type* t, const rt::Value& v) {
  raise_error("TypeMismatchException",
              "expected " + type_name(t) + " but the host gave " + v.type_name());
}

// The opposite of to_value. The slot is overwritten, not released, so it must hold no counted
// reference on entry; afterwards it owns the string, object or array put there. Nil is accepted by
// the scalar number types, Boolean and Color as 0, and leaves an array slot null. A value of an
// unsuitable kind raises a TypeMismatchException.
void from_value(const Type* t, const rt::Value& v, Slot& out) {
  out = Slot{};
  rt::ValueKind k = v.kind();
  switch (t->kind) {
    case Kind::integer:
      if (k == rt::ValueKind::Integer)
        out.i = v.as_integer();
      else if (v.is_number())
        out.i = real_to_int(v.as_double());
      else if (k == rt::ValueKind::Nil)
        out.i = 0;
      else
        mismatch(t, v);
      return;
    case Kind::single:
    case Kind::double_:
      if (!v.is_number() && k != rt::ValueKind::Nil) mismatch(t, v);
      if (t->kind == Kind::single)
        out.f = k == rt::ValueKind::Nil ? 0.0f : static_cast<float>(v.as_double());
      else
        out.d = k == rt::ValueKind::Nil ? 0.0 : v.as_double();
      return;
    // A Boolean slot holds 0 or 1, whatever Integer came in: 5 is stored as 1.
    case Kind::boolean:
      if (k == rt::ValueKind::Boolean)
        out.i = v.as_boolean() ? 1 : 0;
      else if (k == rt::ValueKind::Integer)
        out.i = v.as_integer() != 0;
      else if (k != rt::ValueKind::Nil)
        mismatch(t, v);
      return;
    // The colour's bits are kept in the signed field unchanged. 0xFF000000 is negative as an
    // int32_t, and the cast in to_value turns it back into the same colour.
    case Kind::color:
      if (k == rt::ValueKind::Color)
        out.i = static_cast<int32_t>(v.as_color().rgb);
      else if (k == rt::ValueKind::Integer)
        out.i = v.as_integer();
      else if (k != rt::ValueKind::Nil)
        mismatch(t, v);
      return;
    case Kind::string: {
      if (k != rt::ValueKind::String && k != rt::ValueKind::Nil) mismatch(t, v);
      rt::StringRef s = v.as_string();
      // detach hands the new string's reference to the slot, which must be released later like any
      // owned one.
      out.p = Str(s.bytes(), s.encoding()).detach();
      return;
    }
    case Kind::object:
    case Kind::nil: {
      if (k != rt::ValueKind::Object && k != rt::ValueKind::Nil) mismatch(t, v);
      rt::ObjectRef o = v.as_object();
      // The class is checked on arrival, so that a node typed as a class does not yield an object
      // of another one. Nil and a plain Object type skip the check.
      if (o && t->cls && t->cls->runtime_class &&
          !o.is_a(*static_cast<const rt::Class*>(t->cls->runtime_class)))
        mismatch(t, v);
      // Until this line o owns the reference, so a mismatch above gives it back as the exception
      // passes.
      out.p = o.release();
      return;
    }
    case Kind::array: {
      if (k == rt::ValueKind::Nil) return;
      if (k != rt::ValueKind::Object || !rt::is_array(v.as_object())) mismatch(t, v);
      rt::ObjectRef a = v.as_object();
      // The Arr owns the elements converted so far until detach, so one that does not fit does not
      // strand those before it.
      Arr copy(t->element, 0);
      long n = rt::array_size(a);
      for (long i = 0; i < n; ++i) {
        Slot item{};
        from_value(t->element, rt::array_element(a, i), item);
        copy.get()->items.push_back(item);
      }
      out.p = copy.detach();
      return;
    }
    default:
      return;
  }
}

void rethrow_host(const rt::HostException& e) {
  throw HostError{Obj::borrow(e.exception().get()), 0};
}

// Makes the exception object in the runtime, so that host code catches it like one raised by a
// plug-in. release and adopt pass on the single reference without counting it again.
[[noreturn]] void raise_error(const char* class_name, const std::string& message) {
  rt::ObjectRef e = rt::make_exception(class_name, message);
  throw HostError{Obj::adopt(e.release()), 0};
}

// Nil is an instance of no class, so IsA on Nil is False; CastExpr tests for Nil itself and lets
// it through.
bool object_isa(void* object, const ClassInfo* cls) {
  if (!object) return false;
  const rt::Class* rc = static_cast<const rt::Class*>(cls->runtime_class);
  if (!rc) return false;
  return rt::is_a(static_cast<rt::Object*>(object), *rc);
}

// ---- running host code for the runtime: events, handlers, methods ----

// Runs a method of host code with the runtime's values, as an event, a handler or a method
// that a plug-in calls. ByRef parameters write their values back into `args`.
static rt::Value run_for_runtime(Function* fn, void* me, std::vector<rt::Value>& args,
                                 size_t skip) {
  Machine& m = machine();
  // A function that has no compiled body answers with a default Value and leaves args as they
  // were.
  if (!fn->compiled) return rt::Value();
  size_t n = fn->params.size();
  // The values of ByRef parameters live here, and their frame slots hold only the address. The
  // vector gets its full size now and must not grow, or those addresses would dangle during the
  // call.
  std::vector<Slot> refs(n, Slot{});
  Slot* base = m.push_frame(fn->frame_size);
  Frame nf{base, me, me ? host_slots(me) : nullptr, &m, Slot{}, 0};
  try {
    for (size_t i = 0; i < n; ++i) {
      const ParamInfo& p = fn->params[i];
      Slot value{};
      // Parameter i takes args[i + skip]. One without an argument starts as an empty slot: 0,
      // False or Nil.
      if (i + skip < args.size()) from_value(p.type, args[i + skip], value);
      if (p.by_ref) {
        refs[i] = value;
        base[i].ref = &refs[i];
      } else {
        base[i] = value;
      }
    }
    ++m.depth;
    fn->body->exec(nf);
    --m.depth;
  } catch (HostError& e) {
    --m.depth;
    // Nothing after the try block runs in this case, so whatever owns a reference is released
    // here: the ByRef values, the frame's counted slots and a result that may already be set. args
    // is not written, so the caller's ByRef arguments keep their old values.
    for (size_t i = 0; i < n; ++i)
      if (fn->params[i].by_ref) slot_release(fn->params[i].type, refs[i]);
    for (auto& [slot, type] : fn->counted_slots) slot_release(type, base[slot]);
    slot_release(fn->result, nf.result);
    m.pop_frame(base);
    // The runtime carries the exception through the plug-in back to the host code that called.
    throw rt::HostException(rt::ObjectRef::retain(static_cast<rt::Object*>(e.exception.get())));
  }
  rt::Value result;
  // The result must be converted before its slot is released, since the slot may hold the last
  // reference. A sub has a result of Kind::none and gives a default Value.
  if (fn->result->kind != Kind::none) result = to_value(fn->result, nf.result);
  slot_release(fn->result, nf.result);
  for (size_t i = 0; i < n; ++i) {
    const ParamInfo& p = fn->params[i];
    if (!p.by_ref) continue;
    // to_value has made its own reference or copy by the time refs[i] is released.
    if (i + skip < args.size()) args[i + skip] = to_value(p.type, refs[i]);
    slot_release(p.type, refs[i]);
  }
  for (auto& [slot, type] : fn->counted_slots) slot_release(type, base[slot]);
  // The frame goes last, because base points into it and its counted slots were still being read
  // on the line before.
  m.pop_frame(base);
  return result;
}

// ---- classes ----

const Type* Host::type_of(Checker& checker, const rt::TypeRef& t) {
  const Type* base = nullptr;
  switch (t.kind) {
    case rt::TypeKind::Integer:
      base = checker.types().integer();
      break;
    case rt::TypeKind::Double:
      base = checker.types().double_();
      break;
    case rt::TypeKind::Single:
      base = checker.types().single();
      break;
    case rt::TypeKind::Boolean:
      base = checker.types().boolean();
      break;
    case rt::TypeKind::Color:
      base = checker.types().color();
      break;
    case rt::TypeKind::String:
      base = checker.types().string();
      break;
    // Object, and a class name for which the checker finds no class, both end up as the object
    // type with a null class.
    case rt::TypeKind::Object: {
      ClassInfo* cls = t.is_any_object() ? nullptr : checker.find_class(t.class_name);
      base = checker.types().object(cls);
      break;
    }
  }
  // The types come from the checker's own table, which is what lets register_class, fit and
  // handler_stmt compare them by pointer.
  return t.is_array ? checker.types().array_of(base) : base;
}

// Gives the program a ClassInfo for each class it can use from the runtime. program.classes owns
// them, while infos_ and classes hold plain pointers, by runtime class and by folded name. Those
// pointers stay good when the vector grows, as it moves the unique_ptrs and not the objects.
void Host::declare_classes(Checker&, CompiledProgram& program,
                           std::map<std::string, ClassInfo*>& classes) {
  // Exceptions the interpreter raises that the host runtime has no class for.
  static const char* const interpreter_exceptions[] = {"StackOverflowException",
                                                       "DivisionByZeroException"};
  // These exceptions are made with define_class, just as a program's own classes are, so the loop
  // below can tell them from an earlier program's classes by name alone.
  auto own_exception = [](const rt::Class* rc) {
    for (const char* name : interpreter_exceptions)
      if (rt::same_name(rc->name(), name)) return true;
    return false;
  };
  // The runtime's classes outlast a program, so the two may be there already from an earlier run.
  for (const char* name : interpreter_exceptions)
    if (!runtime_.find_class(name)) runtime_.define_class(name, "RuntimeException");
  for (const rt::Class* rc : runtime_.classes()) {
    // Classes of an earlier program's host code are not this program's.
    if (rc->kind() == rt::ClassKind::HostDefined && !own_exception(rc)) continue;
    auto info = std::make_unique<ClassInfo>();
    info->name = rc->name();
    info->runtime_class = rc;
    infos_[rc] = info.get();
    classes[fold(rc->name())] = info.get();
    program.classes.push_back(std::move(info));
  }
  // A second pass, because the runtime may list a class before its base. The base stays null when
  // it was not entered above.
  for (auto& [rc, info] : infos_)
    if (rc->super()) info->base = class_info(rc->super());
}

// Type names as plug-ins write them in declarations: scalars in lower case, classes as named.
static std::string declared_type(const Type* t) {
  // For an array only the element is named. declaration_of adds the parentheses, since they follow
  // the name of a parameter but the type of a result.
  const Type* e = t->kind == Kind::array ? t->element : t;
  std::string name = e->kind == Kind::object ? type_name(e) : fold(type_name(e));
  return name;
}

// The declaration a plug-in would look the method up with, e.g. "Twice(n as integer) as integer"
// (REALLoadObjectMethod compares declarations as written).
static std::string declaration_of(const Function& fn) {
  // A sub Sort with one ByRef Integer array named list gives "Sort(byref list() as integer)";
  // without parameters or a result the text is the bare name.
  std::string text = fn.name;
  if (!fn.params.empty()) {
    text += "(";
    for (size_t i = 0; i < fn.params.size(); ++i) {
      const ParamInfo& p = fn.params[i];
      if (i) text += ", ";
      if (p.by_ref) text += "byref ";
      text += p.name + (p.type->kind == Kind::array ? "()" : "") + " as " + declared_type(p.type);
    }
    text += ")";
  }
  if (fn.result && fn.result->kind != Kind::none) {
    text += " as " + declared_type(fn.result) + (fn.result->kind == Kind::array ? "()" : "");
  }
  return text;
}

// Whether a declaration for the runtime can express the type. Kind::none passes, so subs are
// accepted.
static bool representable(const Type* t) {
  return t->kind != Kind::error && t->kind != Kind::nil &&
         (t->kind != Kind::array || t->element->kind != Kind::array);
}

// Defines the class in the runtime under its base's name, then hands over its events and methods
// as closures that run the interpreter. If the runtime refuses the class, that is reported at its
// declaration and nothing more is registered.
void Host::register_class(Checker& checker, ClassInfo& cls) {
  rt::Class* rc = nullptr;
  try {
    rc = &runtime_.define_class(cls.name, cls.base ? cls.base->name : std::string());
  } catch (const std::exception& e) {
    checker.error(cls.decl->at, "class '" + cls.name + "' cannot be defined: " + e.what());
    return;
  }
  cls.runtime_class = rc;
  infos_[rc] = &cls;
  // Without this entry find_record could not make slots for instances of the class, and they would
  // be treated as objects without host slots.
  class_infos()[rc] = &cls;
  // Set where a chain of host-defined classes begins. finalize_host_object works from the object's
  // record, not from the class it was set on, so a single call releases the record whichever
  // subclass the object is.
  if (!cls.base || !cls.base->host_defined) rc->set_finalizer(finalize_host_object);

  // Event implementations must match an event a base class declares.
  for (auto& [key, fn] : cls.events) {
    const rt::Event* event = rc->find_event(fn->name);
    if (!event) {
      checker.error(fn->decl->at,
                    "no base class of '" + cls.name + "' has an event named '" + fn->name + "'");
      continue;
    }
    const auto& params = event->declaration.parameters;
    // Types must be identical, with no conversion: an event declared with a Double parameter is
    // not implemented by a method that takes a Single. ByRef must agree too, while parameter names
    // are not compared.
    bool same = params.size() == fn->params.size();
    for (size_t i = 0; same && i < params.size(); ++i) {
      const Type* declared = type_of(checker, params[i].type);
      same = declared == fn->params[i].type && params[i].byref == fn->params[i].by_ref;
    }
    const Type* declared_result = event->declaration.result
                                      ? type_of(checker, *event->declaration.result)
                                      : checker.types().none();
    if (!same || declared_result != fn->result) {
      checker.error(fn->decl->at, "event " + fn->name + " is declared as \"" +
                                      event->declaration.text + "\"; its implementation must " +
                                      "take the same parameters");
      continue;
    }
    Function* body = fn;
    // The runtime may keep the closure after the program has ended. It therefore carries the
    // machine's id and asks running() before touching the Function, which belongs to the program.
    unsigned program = machine().id;
    runtime_.set_event_implementation(
        *rc, fn->name, [body, program](const rt::ObjectRef& self, std::vector<rt::Value>& args) {
          if (!running(program)) return rt::Value();
          return run_for_runtime(body, self.get(), args, 0);
        });
  }
  // Methods are also known to the runtime, so a plug-in can find them by declaration.
  for (auto& [key, overloads] : cls.methods) {
    for (Function* fn : overloads) {
      if (key == " init") continue;
      // One type that cannot be expressed keeps the whole method from the runtime. That is no
      // error, as host code can still call it.
      bool ok = representable(fn->result);
      for (const auto& p : fn->params) ok = ok && representable(p.type);
      if (!ok) continue;
      try {
        rc->define_method(
            declaration_of(*fn),
            [fn, program = machine().id](const rt::ObjectRef& self, std::vector<rt::Value>& args) {
              if (!running(program)) return rt::Value();
              // The runtime finds the method on the class that declared it, but the object may
              // belong to a subclass that overrides it. If the method has vtable_index 2 and the
              // subclass put its own function at vtable[2], that one runs. Without an index, or
              // for an object without a record, fn itself runs.
              ClassInfo* dynamic = host_class_of(self.get());
              Function* target = fn;
              if (dynamic && fn->vtable_index >= 0 &&
                  static_cast<size_t>(fn->vtable_index) < dynamic->vtable.size())
                target = dynamic->vtable[fn->vtable_index];
              return run_for_runtime(target, self.get(), args, 0);
            });
      } catch (const std::exception&) {
        // A declaration the runtime does not take stays callable from host code only.
      }
    }
  }
}

// ---- members ----

bool Host::has_member(const ClassInfo* cls, const std::string& name) const {
  // The library is asked before the runtime, the same order in which member() resolves a name.
  if (library_has_member(cls, name)) return true;
  const ClassInfo* owner = cls->runtime_ancestor();
  if (!owner) return false;
  const rt::Class* rc = runtime_class(owner);
  return rc->find_property(name) || !rc->methods_named(name).empty() ||
         runtime_.has_property(*rc, name) || rc->find_constant(name);
}

// How well a value of static type `from` fits a declared parameter: -1 not at all, 1
// converted, 2 exactly (the runtime's own rules of passing).
static int fit(Checker& checker, Host& host, const Type* from, const rt::Parameter& p) {
  const Type* to = host.type_of(checker, p.type);
  if (from == to) return 2;
  if (from->kind == Kind::nil)
    return to->kind == Kind::object || to->kind == Kind::array || to->kind == Kind::string ? 1 : -1;
  // The changed value goes back into the argument itself, so a typed argument that would need
  // converting does not fit a ByRef parameter.
  if (p.byref) return -1;
  if (from->is_number() && to->is_number()) return 1;
  if (from->kind == Kind::object && to->kind == Kind::object)
    return checker.fits(from, to) ? 1 : -1;
  return -1;
}

// Checks the arguments, picks a declaration to take the result type from and builds the node that
// makes the call at run time. A null self means a global method. methods must not be empty, as its
// first entry is the last resort; both callers see to that.
ExprPtr Host::call(Checker& checker, Location at, ExprPtr self, const ClassInfo*,
                   const std::string& name, std::vector<const rt::Method*> methods,
                   const std::vector<const ast::Expr*>& args) {
  std::vector<ExprPtr> values;
  for (const ast::Expr* a : args) {
    if (!a) {
      checker.error(at, "a plug-in method's arguments may not be left out");
      return checker.error_node(at);
    }
    values.push_back(checker.expr(*a));
    if (values.back()->type->kind == Kind::error) return checker.error_node(at);
  }
  // Choose as the runtime will; when nothing fits, the runtime refuses the call when it is
  // made, with a TypeMismatchException that names the declaration.
  const rt::Method* best = nullptr;
  int best_score = -1;
  int fitting = 0;
  for (const rt::Method* m : methods) {
    const auto& params = m->declaration.parameters;
    // Optional parameters may be left off the end, so any count from required_count() up to the
    // full list is tried.
    if (values.size() < m->declaration.required_count() || values.size() > params.size()) continue;
    // The scores of the arguments add up. For an Integer and a Single, (Integer, Double) scores 2
    // + 1 = 3 and (Double, Double) 1 + 1 = 2, so the first is chosen. On a tie the overload listed
    // earlier stays, and a call without arguments scores 0, which still beats the initial -1.
    int score = 0;
    for (size_t i = 0; i < values.size() && score >= 0; ++i) {
      int f = fit(checker, *this, values[i]->type, params[i]);
      score = f < 0 ? -1 : score + f;
    }
    if (score < 0) continue;
    ++fitting;
    if (score > best_score) {
      best = m;
      best_score = score;
    }
  }
  // The node needs a result type even when nothing fits. It is then taken from the last overload
  // with as many parameters as there are arguments, or failing that from the first overload.
  const rt::Method* shape = best;
  if (!shape)
    for (const rt::Method* m : methods)
      if (m->declaration.parameters.size() == values.size()) shape = m;
  if (!shape) shape = methods.front();
  const Type* result = shape->declaration.result ? type_of(checker, *shape->declaration.result)
                                                 : checker.types().none();
  auto node = std::make_unique<RuntimeCall>(result, at, name);
  // The method is fixed only if a single overload fits. With several, or none, the runtime chooses
  // by name from the actual values, while the node keeps the result type found here.
  node->method = fitting == 1 ? best : nullptr;
  // This must come before the move below, which leaves self null.
  node->global = !self;
  node->self = std::move(self);
  const auto& params = shape->declaration.parameters;
  for (size_t i = 0; i < values.size(); ++i) {
    PlacePtr ref;
    if (i < params.size() && params[i].byref) {
      // The argument is checked a second time, now as a place: values[i] reads it before the call
      // and ref writes it afterwards.
      ref = checker.place_of(*args[i]);
      if (!ref) return checker.error_node(at);
    }
    // args and refs stay parallel. A null ref marks an argument passed by value, which the
    // write-back in RuntimeCall::fetch skips.
    node->args.push_back(std::move(values[i]));
    node->refs.push_back(std::move(ref));
  }
  return node;
}

// Resolves a member that is read or called, in a fixed order: the library, a runtime property, a
// method and last a class constant. An earlier match hides a later one.
ExprPtr Host::member(Checker& checker, Location at, ExprPtr self, const ClassInfo* cls,
                     const std::string& name, const std::vector<const ast::Expr*>* args) {
  if (ExprPtr lib = library_member(checker, at, self, cls, name, args)) return lib;
  const ClassInfo* owner = cls->runtime_ancestor();
  const rt::Class* rc = runtime_class(owner);
  // With arguments a property is passed over, so the name is looked for among the methods.
  if (!args || args->empty()) {
    if (const rt::Property* p = rc->find_property(name)) {
      if (!p->readable()) {
        checker.error(at, "property '" + name + "' of " + cls->name + " cannot be read");
        return checker.error_node(at);
      }
      return std::make_unique<RuntimeProperty>(type_of(checker, p->type), at, std::move(self),
                                               p->name);
    }
  }
  std::vector<const rt::Method*> methods = rc->methods_named(name);
  // A constant is considered only if no method has the name and no arguments were given.
  if (methods.empty() && (!args || args->empty()))
    if (ExprPtr k = class_constant(checker, at, cls, name)) return k;
  if (methods.empty()) {
    checker.error(at, "class '" + cls->name + "' has no member '" + name + "'");
    return checker.error_node(at);
  }
  std::vector<const ast::Expr*> none;
  return call(checker, at, std::move(self), cls, name, methods, args ? *args : none);
}

// The counterpart of member() for the target of an assignment. After the library come a writable
// property and then a method marked assignable that takes no parameters. Null means the assignment
// was refused.
PlacePtr Host::member_place(Checker& checker, Location at, ExprPtr self, const ClassInfo* cls,
                            const std::string& name, const std::vector<const ast::Expr*>* args) {
  if (PlacePtr lib = library_place(checker, at, self, cls, name, args)) return lib;
  if (self->type->kind == Kind::error) return nullptr;
  const ClassInfo* owner = cls->runtime_ancestor();
  const rt::Class* rc = runtime_class(owner);
  // Stricter than member(): here even an empty argument list rules out properties and assignable
  // methods.
  if (!args) {
    if (const rt::Property* p = rc->find_property(name)) {
      if (!p->writable()) {
        checker.error(at, "property '" + p->name + "' of " + cls->name + " is read-only");
        return nullptr;
      }
      return std::make_unique<RuntimeProperty>(type_of(checker, p->type), at, std::move(self),
                                               p->name);
    }
    for (const rt::Method* m : rc->methods_named(name)) {
      if (!m->assignable() || !m->declaration.parameters.empty()) continue;
      // The method's declared result is the type of the value assigned; RuntimeCall::assign then
      // sets it under the method's name.
      const Type* t =
          m->declaration.result ? type_of(checker, *m->declaration.result) : checker.types().none();
      auto node = std::make_unique<RuntimeCall>(t, at, m->name());
      node->method = m;
      node->self = std::move(self);
      return node;
    }
  }
  checker.error(at, "'" + name + "' of " + cls->name + " cannot be assigned to");
  return nullptr;
}

ExprPtr Host::global_call(Checker& checker, Location at, const std::string& name,
                          const std::vector<const ast::Expr*>* args) {
  std::vector<const rt::Method*> methods = runtime_.global_methods(name);
  // No error is reported for an unknown name, so what null means is left to the caller.
  if (methods.empty()) return nullptr;
  std::vector<const ast::Expr*> none;
  return call(checker, at, nullptr, nullptr, name, methods, args ? *args : none);
}

ExprPtr Host::class_constant(Checker& checker, Location at, const ClassInfo* cls,
                             const std::string& name) {
  const ClassInfo* owner = cls->runtime_ancestor();
  if (!owner) return nullptr;
  const rt::Constant* k = runtime_class(owner)->find_constant(name);
  if (!k) return nullptr;
  // The value is built into the tree while checking, so running the program does not look it up. A
  // constant of a kind not listed, such as Color, counts as not found.
  switch (k->value.kind()) {
    case rt::ValueKind::Integer:
      return std::make_unique<IntConst>(checker.types().integer(), at, k->value.as_integer());
    case rt::ValueKind::Double:
      return std::make_unique<RealConst>(checker.types().double_(), at, k->value.as_double());
    case rt::ValueKind::String:
      return std::make_unique<StrConst>(
          checker.types().string(), at,
          Str(k->value.string_bytes(), k->value.as_string().encoding()));
    case rt::ValueKind::Boolean:
      return std::make_unique<IntConst>(checker.types().boolean(), at, k->value.as_boolean());
    default:
      return nullptr;
  }
}

// Argument types are checked here but no constructor is chosen: the runtime gets the class and the
// values when the node runs.
ExprPtr Host::construct(Checker& checker, Location at, const ClassInfo* cls,
                        const std::vector<const ast::Expr*>& args) {
  if (ExprPtr lib = library_new(checker, at, cls, args)) return lib;
  auto node =
      std::make_unique<RuntimeConstruct>(checker.types().object(cls), at, runtime_class(cls));
  for (const ast::Expr* a : args) {
    if (!a) {
      checker.error(at, "a Constructor's arguments may not be left out");
      return checker.error_node(at);
    }
    node->args.push_back(checker.expr(*a));
    if (node->args.back()->type->kind == Kind::error) return checker.error_node(at);
  }
  return node;
}

ExprPtr host_isa(const Type* boolean, Location at, ExprPtr value, const ClassInfo* cls) {
  return std::make_unique<IsAExpr>(boolean, at, std::move(value), cls);
}

// Checks AddHandler and RemoveHandler alike, so that a handler with the wrong parameters is
// refused before the program runs. Null means the statement was refused.
StmtPtr Host::handler_stmt(Checker& checker, const ast::Stmt& s) {
  bool add = s.kind == ast::StmtKind::add_handler;
  const ast::Expr& target = *s.target;
  if (target.kind != ast::ExprKind::member) {
    checker.error(target.at, "AddHandler names an event as object.EventName");
    return nullptr;
  }
  ExprPtr object = checker.expr(*target.left);
  if (object->type->kind == Kind::error) return nullptr;
  const ClassInfo* cls = object->type->kind == Kind::object ? object->type->cls : nullptr;
  // The event is looked up by the static type, so a target declared as plain Object, which has no
  // class, is refused even if the object would have the event at run time.
  const ClassInfo* owner = cls ? cls->runtime_ancestor() : nullptr;
  const rt::Event* event = owner ? runtime_class(owner)->find_event(target.text) : nullptr;
  if (!event) {
    checker.error(target.at, (cls ? "class '" + cls->name + "'" : type_name(object->type)) +
                                 " has no event named '" + target.text + "'");
    return nullptr;
  }
  auto node = std::make_unique<HandlerStmt>(s.at, add);
  node->event = event->name();
  node->target = std::move(object);
  const ast::Expr& address = *s.value;
  if (address.kind != ast::ExprKind::address_of) {
    checker.error(address.at, "the handler is given as AddressOf a method");
    return nullptr;
  }
  // handler_function also fills bind_me, which tells exec whether the handler must hold on to the
  // current instance.
  Function* handler = checker.handler_function(address, node->bind_me);
  if (!handler) return nullptr;
  // The handler takes the object first, then the event's parameters.
  const auto& params = event->declaration.parameters;
  // An event with two parameters needs a handler with three. The first has to accept the object,
  // so a base class will do; the others must be of identical type and agree on ByRef.
  bool same = handler->params.size() == params.size() + 1 &&
              checker.fits(types_object(checker, cls), handler->params[0].type);
  for (size_t i = 0; same && i < params.size(); ++i)
    same = type_of(checker, params[i].type) == handler->params[i + 1].type &&
           params[i].byref == handler->params[i + 1].by_ref;
  const Type* declared_result = event->declaration.result
                                    ? type_of(checker, *event->declaration.result)
                                    : checker.types().none();
  if (!same || declared_result != handler->result) {
    checker.error(address.at, "the handler of " + event->name() + " must take the " + cls->name +
                                  " first, then the parameters of \"" + event->declaration.text +
                                  "\"; " + handler->signature() + " does not");
    return nullptr;
  }
  node->handler = handler;
  return node;
}

const Type* types_object(Checker& checker, const ClassInfo* cls) {
  return checker.types().object(cls);
}

// ---- the nodes ----

int32_t RuntimeExpr::integer(Frame& f) {
  // The typed readers share this path: fetch gets a runtime value, and from_value converts it to
  // the static type or raises if the host gave something unsuitable.
  Slot s{};
  from_value(type, fetch(f), s);
  return s.i;
}
double RuntimeExpr::real(Frame& f) {
  Slot s{};
  from_value(type, fetch(f), s);
  // Each type has its own field in the slot, so this must read the field from_value filled; whole
  // kinds are widened from s.i.
  return type->kind == Kind::single ? s.f : type->kind == Kind::double_ ? s.d : s.i;
}
// from_value leaves an owned reference in s.p, which adopt takes over without counting it again;
// object() and array() do the same.
Str RuntimeExpr::string(Frame& f) {
  Slot s{};
  from_value(type, fetch(f), s);
  return Str::adopt(s.p);
}
Obj RuntimeExpr::object(Frame& f) {
  Slot s{};
  from_value(type, fetch(f), s);
  return Obj::adopt(s.p);
}
Arr RuntimeExpr::array(Frame& f) {
  Slot s{};
  from_value(type, fetch(f), s);
  return Arr::adopt(s.p);
}
void RuntimeExpr::eval_into(Frame& f, Slot& out) {
  // fetch runs even if there is no result to store, so a sub called as a statement takes effect
  // and out is left alone.
  rt::Value v = fetch(f);
  if (type->kind != Kind::none) from_value(type, v, out);
}
// The fallback for nodes that can only be read; RuntimeCall and RuntimeProperty have an assign of
// their own.
void RuntimeExpr::assign(Frame&, Slot&) {
  raise_error("UnsupportedOperationException", "not assignable");
}

// Evaluates the object of a member access and raises a host exception for Nil, so the runtime is
// not handed a null object. The reference returned keeps the object alive through the call, even
// if that call drops the last other one.
static rt::ObjectRef instance(Frame& f, const ExprPtr& self, const std::string& name) {
  Obj o = self->object(f);
  if (!o) raise_nil_object("'" + name + "' was used on Nil");
  return rt::ObjectRef::retain(static_cast<rt::Object*>(o.get()));
}

rt::Value RuntimeCall::fetch(Frame& f) {
  rt::ObjectRef object;
  // The object is evaluated before the arguments, so Nil is raised before any argument has taken
  // effect.
  if (self) object = instance(f, self, name);
  std::vector<rt::Value> values;
  values.reserve(args.size());
  for (auto& a : args) {
    Slot s{};
    a->eval_into(f, s);
    values.push_back(to_value(a->type, s));
    // The runtime value has its own reference or copy by now, so the slot's reference can go at
    // once.
    slot_release(a->type, s);
  }
  rt::Value result;
  rt::Runtime& runtime = rt::Runtime::current();
  try {
    // The checker fixed the method if just one overload fitted; otherwise the runtime picks by
    // name from the values themselves.
    if (method)
      result = runtime.call(*method, object, values);
    else if (global)
      result = runtime.call_global(name, values);
    else
      result = runtime.call_method(object, name, values);
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
  // ByRef arguments are written back only after a call that succeeded, since rethrow_host leaves
  // the function. The runtime changed the entries of values in place. assign takes over the
  // reference in s, so it is not released here.
  for (size_t i = 0; i < refs.size(); ++i) {
    if (!refs[i]) continue;
    Slot s{};
    from_value(refs[i]->type, values[i], s);
    refs[i]->assign(f, s);
  }
  return result;
}

// Sets an assignable method as if it were a property. The value arrives already evaluated, so the
// right-hand side has run before self does.
void RuntimeCall::assign(Frame& f, Slot& value) {
  rt::ObjectRef object = instance(f, self, name);
  rt::Value v = to_value(type, value);
  slot_release(type, value);
  try {
    rt::Runtime::current().set_property(object, name, std::move(v));
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
}

rt::Value RuntimeProperty::fetch(Frame& f) {
  rt::ObjectRef object = instance(f, self, name);
  try {
    return rt::Runtime::current().get_property(object, name);
  } catch (const rt::HostException& e) {
    // rethrow_host throws, so no path reaches the end of the function without a value.
    rethrow_host(e);
  }
}

void RuntimeProperty::assign(Frame& f, Slot& value) {
  rt::ObjectRef object = instance(f, self, name);
  // v must be made before the slot is released, which may hold the last reference. The release is
  // due here because assign takes over the value.
  rt::Value v = to_value(type, value);
  slot_release(type, value);
  try {
    rt::Runtime::current().set_property(object, name, std::move(v));
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
}

rt::Value RuntimeConstruct::fetch(Frame& f) {
  std::vector<rt::Value> values;
  for (auto& a : args) {
    Slot s{};
    a->eval_into(f, s);
    values.push_back(to_value(a->type, s));
    slot_release(a->type, s);
  }
  try {
    // The values can be moved away because nothing is written back after a constructor.
    return rt::Value::object(rt::Runtime::current().construct(*cls, std::move(values)));
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
}

// A cast yields the same object and only checks its class. Nil passes through any cast.
Obj CastExpr::object(Frame& f) {
  Obj o = value->object(f);
  if (o && !object_isa(o.get(), cls))
    raise_error(
        "TypeMismatchException",
        "a " + rt::class_of(static_cast<rt::Object*>(o.get())).name() + " is not a " + cls->name);
  return o;
}

int32_t IsAExpr::integer(Frame& f) {
  Obj o = value->object(f);
  return object_isa(o.get(), cls);
}

Flow HandlerStmt::exec(Frame& f) {
  Obj o = target->object(f);
  if (!o) raise_nil_object(std::string(add ? "AddHandler" : "RemoveHandler") + " on Nil");
  rt::ObjectRef object = rt::ObjectRef::retain(static_cast<rt::Object*>(o.get()));
  rt::Runtime& runtime = rt::Runtime::current();
  if (!add) {
    // Removal goes by object and event; the method named in the statement plays no part at run
    // time.
    runtime.remove_handler(object, event);
    return Flow::normal;
  }
  // A local copy, so the closure holds the function itself and not a pointer to this node.
  Function* fn = handler;
  // A method of Me stays bound to that instance for as long as the handler is installed.
  Obj bound = bind_me ? Obj::borrow(f.me) : Obj();
  runtime.add_handler(object, event,
                      [fn, bound, program = f.machine->id](const rt::ObjectRef& self,
                                                           std::vector<rt::Value>& args) {
                        // The handler may still be installed on an object that outlives the
                        // program, so fn is not touched once that program has stopped running.
                        if (!running(program)) return rt::Value();
                        std::vector<rt::Value> with_self;
                        with_self.reserve(args.size() + 1);
                        // The handler's first parameter is the object that has the event, so
                        // arguments x, y are passed on as self, x, y.
                        with_self.push_back(rt::Value::object(self));
                        for (auto& a : args) with_self.push_back(a);
                        rt::Value result = run_for_runtime(fn, bound.get(), with_self, 0);
                        // Shifted back by one, with_self[1] to args[0] and so on, so that ByRef
                        // changes reach the code that raised the event. If the handler raises an
                        // exception, args stays unchanged.
                        for (size_t i = 0; i < args.size(); ++i) args[i] = with_self[i + 1];
                        return result;
                      });
  return Flow::normal;
}

}  // namespace qvr::lang

namespace qvr::lang {

// Called when a program ends: the slots of instances that outlive it are released while their
// classes are still known, and the classes are forgotten.
void forget_host_objects() {
  auto& records = host_records();
  // Releasing the slots of one instance can finalize others and erase their records: if A holds
  // the last reference to B, both are gone after one round. An iterator kept across rounds could
  // dangle, so each round starts from begin().
  while (!records.empty()) {
    auto it = records.begin();
    HostRecord record = std::move(it->second);
    // The record leaves the table before its slots are released. When the object itself is
    // finalized later, finalize_host_object finds no record and does not release them a second
    // time.
    records.erase(it);
    last_object = last_record = nullptr;
    host_slot_cache = {};
    for (size_t i = 0; i < record.slots.size(); ++i)
      slot_release(record.cls->slot_types[i], record.slots[i]);
  }
  last_object = last_record = nullptr;
  host_slot_cache = {};
  // From here on, find_record gives null for an instance that outlived the program and no longer
  // makes a record for it.
  class_infos().clear();
}

}  // namespace qvr::lang
