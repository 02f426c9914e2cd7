// How one plug-in method is called, worked out on its first call and kept with the method: the
// way each argument travels, the class each object parameter names (found once it exists), and
// the prepared libffi interface. A call whose arguments already fit as they are goes straight
// from the host values to the native call, with nothing allocated; any other call (byref or
// array parameters, left-out optional arguments, values that need more than a number's
// widening) takes the general path, which fits and reports.
#pragma once

#include <ffi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "native_call.h"
#include "object_store.h"
#include "qvr/runtime/class.h"
#include "qvr/runtime/value.h"

namespace qvr::runtime {

class CallPlan {
 public:
  explicit CallPlan(const Method& method);
  CallPlan(const CallPlan&) = delete;
  CallPlan& operator=(const CallPlan&) = delete;

  // The plan of a plug-in method, made on first use.
  static CallPlan& of(const Method& method) {
    if (!method.call_plan) make_for(method);
    return *method.call_plan;
  }

  // Calls the method's function with `self` (for an instance method) and `args` when every
  // argument fits its parameter without the general path; the result, one reference for the
  // host, goes into `result`. False, having called nothing, otherwise.
  bool try_call(ObjectStore& store, Object* self, const std::vector<Value>& args, Value& result);

 private:
  // Made on a method's first call: apart from the calls that find it made.
  [[gnu::noinline, gnu::cold]] static void make_for(const Method& method);

  // How a parameter travels: the kinds the direct path takes, and General for the others.
  enum class Pass : uint8_t { Integer, Double, Single, Boolean, Color, String, Object, General };
  struct Parameter {
    Pass pass = Pass::General;
    std::string class_name;      // an Object parameter's class as declared
    const Class* cls = nullptr;  // that class, once the runtime knows it
    bool any_object = false;     // declared "object"
  };

  // In the order of the callers' table.
  enum class ResultPass : uint8_t { None, Word, Double, Single };

  static bool fits_class(ObjectStore& store, Parameter& parameter, const Object* object);
  static bool fit(ObjectStore& store, Parameter& parameter, const Value& value, NativeSlot& slot);

  void* function_;
  bool instance_;
  bool direct_ = true;  // no parameter needs the general path
  std::vector<Parameter> parameters_;
  std::optional<TypeRef> result_;
  ResultPass result_pass_ = ResultPass::None;
  // The function called as so many 32-bit words, its result of the declared kind put in the
  // slot (i386).
  void (*call_)(void*, const uint32_t*, NativeSlot&) = nullptr;
  // The libffi interface, prepared once.
  std::vector<ffi_type*> types_;
  ffi_cif cif_;
};

}  // namespace qvr::runtime
