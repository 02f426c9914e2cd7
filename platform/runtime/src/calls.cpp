// Calls by declaration: choosing an overload, fitting the arguments, and calling the plug-in
// function (or host code) with them.
#include <iterator>
#include <stdexcept>

#include "arguments.h"
#include "call_plan.h"
#include "native_call.h"
#include "overload_choices.h"
#include "qvr/runtime/runtime.h"
#include "runtime_owners.h"

namespace qvr::runtime {
namespace {

std::string count_text(size_t n) {
  return std::to_string(n) + (n == 1 ? " argument" : " arguments");
}

// How the arguments fit one declaration, scored by the one rule of overloads; -1 with
// `problem` saying what does not fit.
int fit_score(const ClassTable& classes, const Declaration& declaration,
              const std::vector<Value>& args, std::string* problem) {
  std::string problem_detail;
  if (!takes_count(declaration, args.size())) {
    if (problem) *problem = count_problem(declaration, args.size());
    return -1;
  }
  // Most declarations take a few arguments: their fits are kept without an allocation.
  Fit few[8];
  std::vector<Fit> many(args.size() > 8 ? args.size() : 0);
  Fit* fits = many.empty() ? few : many.data();
  for (size_t i = 0; i < args.size(); ++i) {
    const Parameter& p = declaration.parameters[i];
    fits[i] = fit_of(classes, args[i], p.type, p.byref, problem ? &problem_detail : nullptr);
    if (fits[i] == Fit::No) {
      if (problem)
        *problem = declaration.text + ": argument " + std::to_string(i + 1) + " " + problem_detail;
      return -1;
    }
  }
  return overload_score(fits, args.size());
}

// The overload the rule picks; a TypeMismatchException naming the closest declaration when
// none fits.
const Method& choose_overload(ObjectStore& store, const std::vector<const Method*>& candidates,
                              const std::vector<Value>& args) {
  // Most names have a few overloads: their scores are kept without an allocation.
  int few[16];
  std::vector<int> many(candidates.size() > std::size(few) ? candidates.size() : 0);
  int* scores = many.empty() ? few : many.data();
  for (size_t i = 0; i < candidates.size(); ++i)
    scores[i] = fit_score(store.classes(), candidates[i]->declaration, args, nullptr);
  size_t best = best_overload(scores, candidates.size());
  if (best < candidates.size()) return *candidates[best];
  // Report against an overload taking that many arguments if there is one.
  const Method* closest = candidates.front();
  for (const Method* m : candidates) {
    if (takes_count(m->declaration, args.size())) {
      closest = m;
      break;
    }
  }
  std::string problem;
  fit_score(store.classes(), closest->declaration, args, &problem);
  throw_exception(store, "TypeMismatchException", problem);
}

// The overload the rule picks, found again without scoring when arguments of the same kinds
// chose it before.
const Method& choose_kept_overload(ObjectStore& store, const Overloads& overloads,
                                   const std::vector<Value>& args) {
  if (!overloads.choices)
    overloads.choices = std::make_shared<OverloadChoices>(store.classes().built_ins().array);
  if (const Method* kept = overloads.choices->find(args)) return *kept;
  const Method& chosen = choose_overload(store, overloads.methods, args);
  overloads.choices->remember(args, chosen);
  return chosen;
}

// Argument i in its declared type, or the parameter's default when it was left out.
Value fitted_argument(ObjectStore& store, const Declaration& declaration,
                      const std::vector<Value>& args, size_t i) {
  const Parameter& p = declaration.parameters[i];
  return i < args.size() ? convert_to(args[i], p.type) : default_argument(store, p);
}

// The arguments in the declared types, the left-out optional ones filled in.
std::vector<Value> fitted_arguments(ObjectStore& store, const Declaration& declaration,
                                    const std::vector<Value>& args) {
  std::vector<Value> fitted;
  fitted.reserve(declaration.parameters.size());
  for (size_t i = 0; i < declaration.parameters.size(); ++i)
    fitted.push_back(fitted_argument(store, declaration, args, i));
  return fitted;
}

}  // namespace

// What call() does, inlined where a call by name has found its one declaration.
inline Value Runtime::call_one(const Method& method, const ObjectRef& object,
                               std::vector<Value>& args) {
  Value result;
  if (!call_directly(method, object, args, result)) result = call_checked(method, object, args);
  return result;
}

Value Runtime::call(const Method& method, const ObjectRef& object, std::vector<Value>& args) {
  return call_one(method, object, args);
}

// The general path: the arguments checked against the declaration, then fitted.
Value Runtime::call_checked(const Method& method, const ObjectRef& object,
                            std::vector<Value>& args) {
  ObjectStore& store = owners_->objects;
  // What does not fit is worked out in words only when there is something to say.
  if (fit_score(store.classes(), method.declaration, args, nullptr) < 0) {
    std::string problem;
    fit_score(store.classes(), method.declaration, args, &problem);
    throw_exception(store, "TypeMismatchException", problem);
  }
  return call_fitting(method, object, args);
}

namespace {

// The plan's call made while an exception waits for the call around it: that one waits on.
bool call_plan_in_scope(Exceptions& exceptions, ObjectStore& store, const Method& method,
                        Object* object, const std::vector<Value>& args, Value& result) {
  PendingScope scope(exceptions);
  if (!CallPlan::of(method).try_call(store, object, args, result)) return false;
  scope.deliver();
  return true;
}

[[noreturn]] void throw_raised(Exceptions& exceptions) {
  throw HostException(exceptions.take_pending());
}

}  // namespace

// A plug-in function whose arguments fit as they are is called by its plan; false when the
// call needs the general path (which also refuses what does not fit, with its message).
// Inline: the calls by name and the general path share it, and it is on every call's way.
inline bool Runtime::call_directly(const Method& method, const ObjectRef& object,
                                   const std::vector<Value>& args, Value& result) {
  if (!method.function || (!method.is_global() && !object)) return false;
  // What the plug-in's callbacks raise reaches this call once the plug-in has returned. Only
  // an exception already waiting needs a scope to keep it aside; without one, as is usual,
  // the call looks before and after, and drops what they raised if it ends by its own, as
  // the scope does.
  Exceptions& exceptions = owners_->exceptions;
  if (exceptions.pending())
    return call_plan_in_scope(exceptions, owners_->objects, method, object.get(), args, result);
  bool called;
  try {
    called = CallPlan::of(method).try_call(owners_->objects, object.get(), args, result);
  } catch (...) {
    exceptions.take_pending();
    throw;
  }
  if (called && exceptions.pending()) throw_raised(exceptions);
  return called;
}

Value Runtime::call_fitting(const Method& method, const ObjectRef& object,
                            std::vector<Value>& args) {
  ObjectStore& store = owners_->objects;
  {
    Value result;
    if (call_directly(method, object, args, result)) return result;
  }
  std::string problem;
  bool instance_method = !method.is_global();
  if (instance_method && !object)
    throw_exception(store, "NilObjectException", method.declaration.text + ": called on Nil");
  const Declaration& declaration = method.declaration;

  if (!method.function) {  // host code
    if (!method.host)
      throw_exception(store, "UnsupportedOperationException",
                      declaration.text + " has no implementation");
    std::vector<Value> fitted = fitted_arguments(store, declaration, args);
    // A built-in method's work may send events (a window's, the clock's): what host code
    // raises in them is this call's.
    PendingScope scope(owners_->exceptions);
    Value result = method.host(object, fitted);
    scope.deliver();
    for (size_t i = 0; i < args.size(); ++i)
      if (declaration.parameters[i].byref) args[i] = fitted[i];
    if (!declaration.result || result.is_nil()) return result;
    if (fit_of(store.classes(), result, *declaration.result, false, &problem) == Fit::No)
      throw_exception(store, "TypeMismatchException",
                      declaration.text + ": host code's result " + problem);
    return convert_to(result, *declaration.result);
  }

  // The converted arguments live here until the call returns: strings and objects are lent to
  // the plug-in. A few are kept without an allocation.
  size_t count = declaration.parameters.size();
  Value few[8];
  std::vector<Value> many(count > std::size(few) ? count : 0);
  Value* fitted = many.empty() ? few : many.data();
  for (size_t i = 0; i < count; ++i) fitted[i] = fitted_argument(store, declaration, args, i);

  PendingScope scope(owners_->exceptions);
  NativeCall call(store);
  if (instance_method) call.add_pointer(object.get());
  for (size_t i = 0; i < count; ++i) {
    const Parameter& p = declaration.parameters[i];
    if (p.byref)
      call.add_byref(fitted[i], p.type);
    else
      call.add_value(fitted[i], p.type);
  }
  Value result = call.call(method.function, declaration.result);
  for (size_t i = 0, b = 0; i < count; ++i) {
    if (!declaration.parameters[i].byref) continue;
    Value written = call.take_byref(b++);
    if (i < args.size()) args[i] = std::move(written);
  }
  scope.deliver();
  return result;
}

Value Runtime::call_method(const ObjectRef& object, std::string_view name,
                           std::vector<Value>& args) {
  ObjectStore& store = owners_->objects;
  if (!object)
    throw_exception(store, "NilObjectException", "Nil has no method " + std::string(name));
  const Class& cls = *object.get()->cls;
  const Overloads& overloads = cls.overloads(name);
  const std::vector<const Method*>& candidates = overloads.methods;
  if (candidates.empty())
    throw_exception(store, "UnsupportedOperationException",
                    cls.name() + " has no method " + std::string(name));
  // One declaration is checked as it is called: a call that does not fit it is refused with
  // the same words choosing would give.
  if (candidates.size() == 1) return call_one(*candidates.front(), object, args);
  return call_fitting(choose_kept_overload(store, overloads, args), object, args);
}

Value Runtime::call_method(const ObjectRef& object, std::string_view name,
                           std::vector<Value>&& args) {
  return call_method(object, name, args);
}

Value Runtime::call_global(std::string_view name, std::vector<Value>& args) {
  ObjectStore& store = owners_->objects;
  const Overloads& overloads = owners_->classes.global_overloads(name);
  if (overloads.methods.empty())
    throw_exception(store, "UnsupportedOperationException",
                    "no global method " + std::string(name));
  if (overloads.methods.size() == 1) return call_one(*overloads.methods.front(), ObjectRef(), args);
  return call_fitting(choose_kept_overload(store, overloads, args), ObjectRef(), args);
}

Value Runtime::call_global(std::string_view name, std::vector<Value>&& args) {
  return call_global(name, args);
}

ObjectRef Runtime::construct(const Class& cls, std::vector<Value> args) {
  ObjectStore& store = owners_->objects;
  ObjectRef object = new_instance(cls);
  const Overloads& constructors = cls.constructors();
  if (constructors.methods.size() == 1) {
    call_one(*constructors.methods.front(), object, args);
    return object;
  }
  if (!constructors.methods.empty()) {
    call_fitting(choose_kept_overload(store, constructors, args), object, args);
    return object;
  }
  if (!args.empty())
    throw_exception(
        store, "TypeMismatchException",
        cls.name() + " has no Constructor: " + count_text(args.size()) + " given, expected 0");
  return object;
}

}  // namespace qvr::runtime
