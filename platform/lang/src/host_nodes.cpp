// The nodes that call into the runtime.
#include "host_nodes.h"

#include "machine.h"
#include "statements.h"

namespace qvr::lang {

// ---- the nodes ----

void RuntimeExpr::produce(Frame& f, Slot& out) {
  // The fetch comes before the test of the type, because a call without a result must still run
  // for its effect. In that case `out` is left untouched.
  rt::Value v = fetch(f);
  if (type->kind != Kind::none) from_value(type, v, out);
}
void RuntimeExpr::assign(Frame&, Slot&) {
  raise_error("UnsupportedOperationException", "not assignable");
}

static rt::ObjectRef instance(Frame& f, const ExprPtr& self, const std::string& name) {
  Obj o = self->object(f);
  if (!o) raise_nil_object("'" + name + "' was used on Nil");
  // The handle's reference is the runtime's reference: both count the object's one count.
  return rt::ObjectRef::adopt(static_cast<rt::Object*>(o.release()));
}

rt::Value RuntimeCall::fetch(Frame& f) {
  // The object is evaluated before the arguments, so a Nil object raises before any argument has
  // had an effect. For a global call it stays empty.
  rt::ObjectRef object;
  if (self) object = instance(f, self, name);
  // The kept list is taken for this call and given back emptied, whatever way the call ends.
  struct ArgumentList {
    RuntimeCall& call;
    std::vector<rt::Value> own;
    bool kept;
    // A node can be entered again while its own call is still going on, for instance when an
    // argument recurses into the same code. The inner call finds the flag set and uses `own`, so
    // it cannot disturb the outer call's values.
    explicit ArgumentList(RuntimeCall& c) : call(c), kept(!c.spare_in_use_) {
      if (kept) call.spare_in_use_ = true;
    }
    ~ArgumentList() {
      if (!kept) return;
      // Clearing drops the values but keeps the capacity, which spares the next call an
      // allocation.
      call.spare_.clear();
      call.spare_in_use_ = false;
    }
    std::vector<rt::Value>& get() { return kept ? call.spare_ : own; }
  } list(*this);
  std::vector<rt::Value>& values = list.get();
  if (values.capacity() < args.size()) values.reserve(args.size());
  for (auto& a : args) {
    Slot s{};
    a->eval_into(f, s);
    values.push_back(to_value(a->type, s));
    // The slot keeps its own hold on a string or object after the conversion, so it is released
    // separately.
    slot_release(a->type, s);
  }
  rt::Runtime& runtime = rt::Runtime::current();
  rt::Value result = [&] {
    try {
      // A method fixed by the checker is called directly; otherwise the runtime chooses by name
      // from the actual values.
      if (method) return runtime.call(*method, object, values);
      if (global) return runtime.call_global(name, values);
      return runtime.call_method(object, name, values);
    } catch (const rt::HostException& e) {
      rethrow_host(e);
    }
  }();
  // ByRef results are written back only after a call that succeeded, since an exception leaves
  // before this loop.
  for (size_t i = 0; i < refs.size(); ++i) {
    if (!refs[i]) continue;
    Slot s{};
    from_value(refs[i]->type, values[i], s);
    refs[i]->assign(f, s);
  }
  return result;
}

void RuntimeCall::assign(Frame& f, Slot& value) {
  rt::ObjectRef object = instance(f, self, name);
  rt::Value v = to_value(type, value);
  // Releasing before the runtime is called means that an exception from set_property does not
  // leave the slot held.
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
    rethrow_host(e);
  }
}

void RuntimeProperty::assign(Frame& f, Slot& value) {
  rt::ObjectRef object = instance(f, self, name);
  rt::Value v = to_value(type, value);
  slot_release(type, value);
  try {
    rt::Runtime::current().set_property(object, name, std::move(v));
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
}

rt::Value RuntimeConstruct::fetch(Frame& f) {
  // This list is local, unlike the one in RuntimeCall, because it is moved into construct().
  std::vector<rt::Value> values;
  for (auto& a : args) {
    Slot s{};
    a->eval_into(f, s);
    values.push_back(to_value(a->type, s));
    slot_release(a->type, s);
  }
  try {
    return rt::Value::object(rt::Runtime::current().construct(*cls, std::move(values)));
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
}

Obj CastExpr::object(Frame& f) {
  Obj o = value->object(f);
  // Nil passes any cast and stays Nil.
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
  // `o` keeps its own reference here, so the runtime's handle has to count another; instance() can
  // adopt because it gives its reference up.
  rt::ObjectRef object = rt::ObjectRef::retain(static_cast<rt::Object*>(o.get()));
  rt::Runtime& runtime = rt::Runtime::current();
  if (!add) {
    // Removal goes by object and event name alone.
    runtime.remove_handler(object, event);
    return Flow::normal;
  }
  Function* fn = handler;
  // A method of Me stays bound to that instance for as long as the handler is installed.
  Obj bound = bind_me ? Obj::retain(f.me) : Obj();
  // The closure outlives this statement, so it captures copies and neither the node nor the frame.
  runtime.add_handler(object, event,
                      [fn, bound, program = f.machine->id](const rt::ObjectRef& self,
                                                           std::vector<rt::Value>& args) {
                        // A handler can still be installed when its program no longer runs; it
                        // then does nothing and returns an empty value.
                        if (!running(program)) return rt::Value();
                        rt::Value sender = rt::Value::object(self);
                        // The sender travels apart from args and fills the handler's first
                        // parameter, so args[0] lands in the second.
                        return run_for_runtime(fn, bound.get(), args, &sender);
                      });
  return Flow::normal;
}

}  // namespace qvr::lang
