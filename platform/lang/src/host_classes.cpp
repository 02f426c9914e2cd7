// Classes between the interpreter and the runtime: the runtime's classes seen by the checker,
// and classes of host code made known to the runtime with their events and methods.
#include <iterator>

#include "checker.h"
#include "host.h"
#include "machine.h"
#include "names.h"

namespace qvr::lang {

// ---- running host code for the runtime: events, handlers, methods ----

// Runs a method of host code with the runtime's values, as an event, a handler or a method
// that a plug-in calls. ByRef parameters write their values back into `args`.
void carry_through_runtime(HostError& e) {
  Machine& m = machine();
  m.carried = HostError(e.exception, e.line);
  m.carried.calls = std::move(e.calls);
  throw rt::HostException(rt::ObjectRef::retain(static_cast<rt::Object*>(e.exception.get())));
}

rt::Value run_for_runtime(Function* fn, void* me, std::vector<rt::Value>& args,
                          const rt::Value* sender) {
  Machine& m = machine();
  if (!fn->compiled) return rt::Value();
  size_t n = fn->params.size();
  // The argument of parameter i: the sender first when there is one, then args in order.
  size_t lead = sender ? 1 : 0;
  auto argument = [&](size_t i) -> rt::Value* {
    if (i < lead) return nullptr;
    return i - lead < args.size() ? &args[i - lead] : nullptr;
  };
  // The variables of ByRef parameters: in place for the usual few, so that an event costs no
  // allocation.
  Slot kept_refs[8] = {};
  std::vector<Slot> more_refs;
  if (n > std::size(kept_refs)) more_refs.assign(n, Slot{});
  Slot* refs = more_refs.empty() ? kept_refs : more_refs.data();
  Slot* base = nullptr;
  try {
    // While a stack overflow unwinds, host code that a plug-in calls again (for each sample of
    // a shading whose Evaluate drew it once more) fails at once instead of recursing anew.
    if (m.overflowing) m.overflow();
    base = m.push_frame(fn->frame_size);
  } catch (HostError& e) {
    throw rt::HostException(rt::ObjectRef::retain(static_cast<rt::Object*>(e.exception.get())));
  }
  Frame nf{base, me, me ? host_slots(me) : nullptr, &m, Slot{}, 0};
  try {
    for (size_t i = 0; i < n; ++i) {
      const ParamInfo& p = fn->params[i];
      Slot value{};
      if (i < lead)
        from_value(p.type, *sender, value);
      else if (rt::Value* given = argument(i))
        from_value(p.type, *given, value);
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
    for (size_t i = 0; i < n; ++i)
      if (fn->params[i].by_ref) slot_release(fn->params[i].type, refs[i]);
    for (auto& [slot, type] : fn->counted_slots) slot_release(type, base[slot]);
    slot_release(fn->result, nf.result);
    m.pop_frame(base);
    // The runtime carries the exception through the plug-in back to the host code that called;
    // the calls it has left go with it by the machine.
    e.calls.push_back({fn->signature(), e.here ? e.here : e.line});
    carry_through_runtime(e);
  }
  rt::Value result;
  if (fn->result->kind != Kind::none) result = to_value(fn->result, nf.result);
  slot_release(fn->result, nf.result);
  for (size_t i = 0; i < n; ++i) {
    const ParamInfo& p = fn->params[i];
    if (!p.by_ref) continue;
    if (rt::Value* given = argument(i)) *given = to_value(p.type, refs[i]);
    slot_release(p.type, refs[i]);
  }
  for (auto& [slot, type] : fn->counted_slots) slot_release(type, base[slot]);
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
    case rt::TypeKind::Object: {
      ClassInfo* cls = t.is_any_object() ? nullptr : checker.find_class(t.class_name);
      base = checker.types().object(cls);
      break;
    }
  }
  return t.is_array ? checker.types().array_of(base) : base;
}

void Host::declare_classes(Checker&, CompiledProgram& program,
                           std::map<std::string, ClassInfo*>& classes) {
  // Exceptions the interpreter raises that the host runtime has no class for.
  static const char* const interpreter_exceptions[] = {
      "StackOverflowException", "DivisionByZeroException", "KeyNotFoundException", "IOException",
      "OutOfMemoryException"};
  auto own_exception = [](const rt::Class* rc) {
    for (const char* name : interpreter_exceptions)
      if (rt::same_name(rc->name(), name)) return true;
    return false;
  };
  for (const char* name : interpreter_exceptions)
    if (!runtime_.find_class(name)) runtime_.define_class(name, "RuntimeException");
  // The library's Date keeps its moment in a field; its other members are the library's.
  if (!runtime_.find_class("Date"))
    runtime_.define_class("Date").add_field(
        "TotalSeconds", rt::TypeRef::scalar(rt::TypeKind::Double), rt::Value::number(0));
  define_variant_classes(runtime_);
  define_weak_ref_class(runtime_);
  define_ptr_class(runtime_);
  define_introspection_classes(runtime_);
  define_stream_classes(runtime_);
  define_thread_class(runtime_);
  auto library_class = [](const rt::Class* rc) {
    for (const char* name : {"Date", "Variant", "Dictionary", "WeakRef", "Ptr", "Thread"})
      if (rt::same_name(rc->name(), name)) return true;
    return is_introspection_class(rc->name()) || is_stream_class(rc->name());
  };
  for (const rt::Class* rc : runtime_.classes()) {
    // Classes of an earlier program's host code are not this program's.
    if (rc->kind() == rt::ClassKind::HostDefined && !own_exception(rc) && !library_class(rc))
      continue;
    auto info = std::make_unique<ClassInfo>();
    info->name = rc->name();
    info->runtime_class = rc;
    infos_[rc] = info.get();
    classes[fold(rc->name())] = info.get();
    program.classes.push_back(std::move(info));
  }
  for (auto& [rc, info] : infos_)
    if (rc->super()) info->base = class_info(rc->super());
}

// Type names as plug-ins write them in declarations: scalars in lower case, classes as named.
static std::string declared_type(const Type* t) {
  const Type* e = t->kind == Kind::array ? t->element : t;
  std::string name = e->kind == Kind::object ? type_name(e) : fold(type_name(e));
  return name;
}

// The declaration a plug-in would look the method up with, e.g. "Twice(n as integer) as integer"
// (REALLoadObjectMethod compares declarations as written).
static std::string declaration_of(const Function& fn) {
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

static bool representable(const Type* t) {
  return t->kind != Kind::error && t->kind != Kind::nil &&
         (t->kind != Kind::array || t->element->kind != Kind::array);
}

void Host::register_class(Checker& checker, ClassInfo& cls) {
  rt::Class* rc = nullptr;
  try {
    rc = &runtime_.define_class(cls.name, cls.base ? cls.base->name : std::string());
  } catch (const std::exception& e) {
    checker.error(cls.decl->at, "class '" + cls.name + "' cannot be defined: " + e.what());
    return;
  }
  cls.runtime_class = rc;
  rc->set_language_size(host_record_size(&cls));
  infos_[rc] = &cls;
  remember_host_class(rc, &cls);
  if (!cls.base || !cls.base->host_defined) rc->set_finalizer(finalize_host_object);

  // A method named like an event of a base class would never be called by it.
  for (auto& [key, fns] : cls.methods) {
    const rt::Event* event = fns.empty() ? nullptr : rc->find_event(fns.front()->name);
    if (!event || !fns.front()->decl) continue;
    const Function& fn = *fns.front();
    checker.error(fn.decl->at, std::string(fn.decl->is_function ? "Function " : "Sub ") + fn.name +
                                   " would never be called: " + event->name() + " is an event of " +
                                   event->owner->name() + ", implemented as Event " +
                                   event->declaration.text + " … End Event");
  }
  // Event implementations must match an event a base class declares.
  for (auto& [key, fn] : cls.events) {
    const rt::Event* event = rc->find_event(fn->name);
    if (!event) {
      checker.error(fn->decl->at,
                    "no base class of '" + cls.name + "' has an event named '" + fn->name + "'");
      continue;
    }
    const auto& params = event->declaration.parameters;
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
    unsigned program = machine().id;
    runtime_.set_event_implementation(
        *rc, fn->name, [body, program](const rt::ObjectRef& self, std::vector<rt::Value>& args) {
          if (!running(program)) return rt::Value();
          return run_for_runtime(body, self.get(), args);
        });
  }
  // Methods are also known to the runtime, so a plug-in can find them by declaration.
  for (auto& [key, overloads] : cls.methods) {
    for (Function* fn : overloads) {
      if (key == " init") continue;
      bool ok = representable(fn->result);
      for (const auto& p : fn->params) ok = ok && representable(p.type);
      if (!ok) continue;
      try {
        rc->define_method(
            declaration_of(*fn),
            [fn, program = machine().id](const rt::ObjectRef& self, std::vector<rt::Value>& args) {
              if (!running(program)) return rt::Value();
              ClassInfo* dynamic = host_class_of(self.get());
              Function* target = fn;
              if (dynamic && fn->vtable_index >= 0 &&
                  static_cast<size_t>(fn->vtable_index) < dynamic->vtable.size())
                target = dynamic->vtable[fn->vtable_index];
              return run_for_runtime(target, self.get(), args);
            });
      } catch (const std::exception&) {
        // A declaration the runtime does not take stays callable from host code only.
      }
    }
  }
}

}  // namespace qvr::lang
