// The library's WeakRef: a reference to an object of a host-code class that does not keep it
// alive. Each WeakRef remembers its object's address; when the object dies (its class's
// finalizer runs) every WeakRef to it is told, and its Value is Nil from then on.
#include <unordered_map>

#include "library_functions.h"
#include "machine.h"
#include "names.h"

namespace qvr::lang {

namespace {

// WeakRef object → its object (null once that is gone), and each object → its WeakRefs.
std::unordered_map<const void*, void*>& targets() {
  static std::unordered_map<const void*, void*> held;
  return held;
}
// A multimap, since several WeakRefs may refer to one object; each adds its own pair.
std::unordered_multimap<const void*, const void*>& watchers() {
  static std::unordered_multimap<const void*, const void*> held;
  return held;
}

// Runs when a WeakRef dies. Its pair has to leave watchers too, or the target's death would later
// write an entry for a WeakRef that is gone.
void forget_watcher(const void* weak_ref) {
  auto found = targets().find(weak_ref);
  if (found == targets().end()) return;
  auto range = watchers().equal_range(found->second);
  for (auto i = range.first; i != range.second; ++i)
    if (i->second == weak_ref) {
      // Erasing makes the iterator invalid, so the loop must stop here; a WeakRef has at most one
      // pair.
      watchers().erase(i);
      break;
    }
  targets().erase(found);
}

void run_new_weak_ref(LibCall& c, Frame& f, Slot& out) {
  Obj target = c.args[0]->object(f);
  // Nil is accepted: such a WeakRef gets a target entry but no watcher, and its Value is Nil from
  // the start.
  if (target && !host_class_of(target.get()))
    raise_error("UnsupportedOperationException",
                "a WeakRef refers to an object of a class written in host code");
  rt::ObjectRef weak = rt::Runtime::current().new_instance("WeakRef");
  // Stores the bare address without retaining it, which is why the object can still die.
  targets()[weak.get()] = target.get();
  if (target) {
    watchers().emplace(target.get(), weak.get());
    tie_record(target.get(), kWatched);
  }
  put_object(out, std::move(weak));
}

void run_weak_ref_value(LibCall& c, Frame& f, Slot& out) {
  rt::ObjectRef weak = object_arg(c, f, 0, "Value");
  auto found = targets().find(weak.get());
  // Retaining gives the caller a real reference, so the object stays alive while the result is in
  // use.
  out.p = found == targets().end() ? nullptr : Obj::retain(found->second).release();
}

}  // namespace

void define_weak_ref_class(rt::Runtime& runtime) {
  if (!runtime.find_class("WeakRef"))
    runtime.define_class("WeakRef").set_finalizer([](rt::Object* o) { forget_watcher(o); });
}

// Must run while the object's address still identifies it, before another object can take that
// address.
void forget_weak_target(const void* object) {
  if (watchers().empty()) return;
  auto range = watchers().equal_range(object);
  // Changes targets only, so the range over watchers stays valid; the pairs are erased together
  // after the loop.
  for (auto i = range.first; i != range.second; ++i) targets()[i->second] = nullptr;
  watchers().erase(object);
}

bool weak_ref_has_member(const std::string& name) {
  return same_name(name, "value");
}

void add_weak_ref_member_names(std::vector<std::string>& names) {
  names.push_back("WeakRef.Value");
}

// Null means the name is not a member, and `self` is moved only once the checks have passed.
ExprPtr weak_ref_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                        const std::vector<const ast::Expr*>* args) {
  if (!weak_ref_has_member(name)) return nullptr;
  if (args && !args->empty()) {
    checker.error(at, "WeakRef.Value takes no arguments");
    return checker.error_node(at);
  }
  // The type names no class, as a WeakRef does not record its target's class for the checker.
  auto call = std::make_unique<LibCall>(checker.types().object(nullptr), at, run_weak_ref_value);
  call->args.push_back(std::move(self));
  return call;
}

ExprPtr new_weak_ref(Checker& checker, Location at, const ClassInfo* cls,
                     const std::vector<const ast::Expr*>& args) {
  // A null argument is one left out, so the count alone is not enough.
  if (args.size() != 1 || !args[0]) {
    checker.error(at, "New WeakRef takes the object it refers to");
    return checker.error_node(at);
  }
  ExprPtr target = checker.expr_as(*args[0], checker.types().object(nullptr), "the object");
  // The argument's own error node is passed on, with no second message.
  if (target->type->kind == Kind::error) return target;
  auto call = std::make_unique<LibCall>(checker.types().object(cls), at, run_new_weak_ref);
  call->args.push_back(std::move(target));
  return call;
}

}  // namespace qvr::lang
