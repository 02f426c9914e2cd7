/*
 * Turns host values into C argument slots and back, and uses libffi to call in both directions.
 * Towards a plug-in, NativeCall collects slots in order, call runs the function and adopts its
 * result, and take_byref then collects the byref variables. From a plug-in, libffi enters
 * NativeThunk::run, which borrows the arguments, runs the host body, stores byref values and the
 * result, and turns exceptions into a pending one. Both directions share the slot conversions, and
 * what differs is who owns the reference behind a string, object or array pointer.
 */
#include "native_call.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "arguments.h"
#include "qvr/runtime/exception.h"
#include "qvr/support/journal.h"

namespace qvr::runtime {

ffi_type* native_type(const TypeRef& type) {
  // Tested before the kind: an array travels as a pointer whatever its kind says.
  if (type.is_array) return &ffi_type_pointer;
  switch (type.kind) {
    case TypeKind::Integer:
      return &ffi_type_sint32;
    case TypeKind::Double:
      return &ffi_type_double;
    case TypeKind::Single:
      return &ffi_type_float;
    case TypeKind::Boolean:
      return &ffi_type_uint32;
    case TypeKind::Color:
      return &ffi_type_uint32;
    case TypeKind::String:
    case TypeKind::Object:
      return &ffi_type_pointer;
  }
  return &ffi_type_pointer;
}

static bool is_reference(const TypeRef& type) {
  return type.is_array || type.kind == TypeKind::String || type.kind == TypeKind::Object;
}

NativeSlot to_native(const Value& value, const TypeRef& type) {
  NativeSlot slot;
  // Clears the slot's eight bytes, so that a four-byte value leaves no stray bytes beside it.
  slot.real = 0;
  if (type.is_array || type.kind == TypeKind::Object) {
    slot.pointer = value.as_object().get();
    return slot;
  }
  switch (type.kind) {
    case TypeKind::Integer:
      slot.integer = value.as_integer();
      break;
    case TypeKind::Double:
      slot.real = value.as_double();
      break;
    case TypeKind::Single:
      slot.single = value.as_single();
      break;
    case TypeKind::Boolean:
      slot.word = value.as_boolean() ? 1 : 0;
      break;
    case TypeKind::Color:
      slot.word = value.as_color().rgb;
      break;
    case TypeKind::String: {
      StringRef s = value.as_string();
      slot.pointer = s && s.length() > 0 ? s.get() : nullptr;  // the empty string travels as nil
      break;
    }
    // Already returned above; listed so that the switch names this kind too.
    case TypeKind::Object:
      break;
  }
  return slot;
}

static Value scalar_value(const NativeSlot& slot, const TypeRef& type) {
  switch (type.kind) {
    case TypeKind::Integer:
      return Value::integer(slot.integer);
    case TypeKind::Double:
      return Value::number(slot.real);
    case TypeKind::Single:
      return Value::single(slot.single);
    case TypeKind::Boolean:
      // Only the low byte counts: 0x100 reads as false and 0x101 as true.
      return Value::boolean((slot.word & 0xFF) != 0);
    case TypeKind::Color:
      return Value::color(slot.word);
    default:
      // Strings and objects do not get here, as both callers deal with them first.
      return Value();
  }
}

// Takes over the reference that came with the pointer, where borrow_native adds one. Adopting a
// mere argument would give back a reference the plug-in still owns; borrowing a result would leave
// one that is never given back.
Value adopt_native(ObjectStore& store, const NativeSlot& slot, const TypeRef& type) {
  if (type.is_array || type.kind == TypeKind::Object)
    return Value(ObjectRef::adopt(store.live(slot.pointer)));
  if (type.kind == TypeKind::String)
    return Value(StringRef::adopt(store.strings().live(slot.pointer)));
  return scalar_value(slot, type);
}

Value borrow_native(ObjectStore& store, const NativeSlot& slot, const TypeRef& type) {
  if (type.is_array || type.kind == TypeKind::Object)
    return Value(ObjectRef::retain(store.live(slot.pointer)));
  if (type.kind == TypeKind::String)
    return Value(StringRef::retain(store.strings().live(slot.pointer)));
  return scalar_value(slot, type);
}

NativeSlot read_native(const void* address, const TypeRef& type) {
  NativeSlot slot;
  slot.real = 0;
  // The reference test is needed because an array may carry the kind Double and is still read as a
  // pointer. Everything but a true Double is four bytes, pointers included, and memcpy asks no
  // alignment of the address.
  if (!is_reference(type) && type.kind == TypeKind::Double)
    std::memcpy(&slot.real, address, 8);
  else
    std::memcpy(&slot.word, address, 4);
  return slot;
}

void write_native(void* address, const NativeSlot& slot, const TypeRef& type) {
  // Writes only as many bytes as the variable has: eight bytes into an Integer would overwrite
  // what lies next to it.
  if (!is_reference(type) && type.kind == TypeKind::Double)
    std::memcpy(address, &slot.real, 8);
  else
    std::memcpy(address, &slot.word, 4);
}

// Slots must not move, since addresses_ and byref pointers refer to them. A byref argument takes
// two, so nine of them fill the 16 slots in place and put two in the list. The list's order does
// not matter, because addresses_ holds the order of the arguments.
NativeSlot& NativeCall::new_slot() {
  if (slots_used_ < std::size(slots_)) {
    NativeSlot& slot = slots_[slots_used_++];
    slot.real = 0;
    return slot;
  }
  NativeSlot& slot = more_slots_.emplace_front();
  slot.real = 0;
  return slot;
}

void NativeCall::add_pointer(void* pointer) {
  NativeSlot& slot = new_slot();
  slot.pointer = pointer;
  addresses_.push_back(&slot);
  types_.push_back(&ffi_type_pointer);
}

void NativeCall::add_word(uint32_t word) {
  NativeSlot& slot = new_slot();
  slot.word = word;
  addresses_.push_back(&slot);
  types_.push_back(&ffi_type_uint32);
}

// For strings and objects the slot only lends the pointer, so the caller's value must live until
// call has returned.
void NativeCall::add_value(const Value& value, const TypeRef& type) {
  NativeSlot& slot = (new_slot() = to_native(value, type));
  addresses_.push_back(&slot);
  types_.push_back(native_type(type));
}

// Uses two slots: the variable itself and a pointer to it. libffi wants the address of each
// argument, and the argument here is the pointer, so it is the second slot that goes into
// addresses_. The reference taken for the variable comes back to the host through take_byref, so
// each byref argument is to be taken once after the call.
void NativeCall::add_byref(const Value& value, const TypeRef& type) {
  NativeSlot& variable = (new_slot() = to_native(value, type));
  if (type.is_array || type.kind == TypeKind::Object)
    lock_object(static_cast<Object*>(variable.pointer));
  else if (type.kind == TypeKind::String)
    lock_string(static_cast<StringRecord*>(variable.pointer));
  NativeSlot& pointer = new_slot();
  pointer.pointer = &variable;
  addresses_.push_back(&pointer);
  types_.push_back(&ffi_type_pointer);
  byrefs_.push_back(Byref{&variable, type});
}

namespace {

// The call interfaces libffi prepared, one per function (the last signature it was called
// with), so that a method called again is not described anew. Direct-mapped by the function's
// address; a signature of many arguments is prepared each time.
struct PreparedCall {
  // Null marks an entry that is empty or whose preparation failed.
  void* function = nullptr;
  ffi_type* result = nullptr;
  unsigned count = 0;
  // The entry's own copy, because a prepared ffi_cif keeps the address of the type list and not
  // the types.
  ffi_type* types[12];
  ffi_cif cif;
};

const ffi_cif* prepared_call(void* function, ffi_type* result, ffi_type** types, unsigned count,
                             ffi_cif* unkept) {
  static PreparedCall kept[256];
  if (count > std::size(PreparedCall{}.types)) {
    if (ffi_prep_cif(unkept, FFI_DEFAULT_ABI, count, result, types) != FFI_OK) return nullptr;
    return unkept;
  }
  // The low four bits of the address are dropped: 0x1234 gives 0x123, which is entry 35. Functions
  // 4096 bytes apart share an entry and push each other out, so the whole signature is compared
  // before an entry is used.
  PreparedCall& p = kept[(reinterpret_cast<uintptr_t>(function) >> 4) % std::size(kept)];
  if (p.function == function && p.result == result && p.count == count &&
      std::equal(types, types + count, p.types))
    return &p.cif;
  // Unmarked before the types change, so that a failed preparation cannot leave an entry that
  // still matches its old function.
  p.function = nullptr;
  std::copy(types, types + count, p.types);
  // Given p.types and not the caller's list, which goes away with its NativeCall while the entry
  // stays.
  if (ffi_prep_cif(&p.cif, FFI_DEFAULT_ABI, count, result, p.types) != FFI_OK) return nullptr;
  p.function = function, p.result = result, p.count = count;
  return &p.cif;
}

}  // namespace

Value NativeCall::call(void* function, const std::optional<TypeRef>& result) {
  ffi_cif unkept;
  ffi_type* result_type = result ? native_type(*result) : &ffi_type_void;
  const ffi_cif* prepared = prepared_call(function, result_type, types_.data(),
                                          static_cast<unsigned>(types_.size()), &unkept);
  if (!prepared) throw std::runtime_error("libffi cannot describe this call");
  // A copy that reads this call's own list of types: a call the plug-in makes meanwhile may
  // prepare another function in the same place.
  ffi_cif cif = *prepared;
  cif.arg_types = types_.data();
  // Large enough for any result, and for the widened small integers libffi writes.
  union {
    NativeSlot slot;
    ffi_arg widened;
    double real;
  } raw;
  // Zeroed so that bytes the function's result does not fill read as zero.
  std::memset(&raw, 0, sizeof raw);
  {
    support::JournalCallout callout;  // what the plug-in calls is its own call
    ffi_call(&cif, FFI_FN(function), &raw, addresses_.data());
  }
  return result ? adopt_native(store_, raw.slot, *result) : Value();
}

Value NativeCall::take_byref(size_t index) {
  Byref& byref = byrefs_.at(index);
  Value value = adopt_native(store_, *byref.variable, byref.type);
  // The reference has moved into the value. With the variable zeroed, taking it a second time
  // gives nil or zero and does not adopt the same reference twice.
  std::memset(byref.variable, 0, sizeof *byref.variable);
  return value;
}

NativeThunk::NativeThunk(Declaration declaration, const SharedHostFunction* body,
                         ObjectStore& store, Exceptions& exceptions)
    : declaration_(std::move(declaration)), body_(body), store_(store), exceptions_(exceptions) {
  // The list must be complete before ffi_prep_cif, which keeps its address. The closure in turn
  // keeps the addresses of cif_ and of this thunk, so a thunk must stay where it was made.
  types_.push_back(&ffi_type_pointer);  // the instance
  for (const Parameter& p : declaration_.parameters)
    types_.push_back(p.byref ? &ffi_type_pointer : native_type(p.type));
  ffi_type* result = declaration_.result ? native_type(*declaration_.result) : &ffi_type_void;
  if (ffi_prep_cif(&cif_, FFI_DEFAULT_ABI, static_cast<unsigned>(types_.size()), result,
                   types_.data()) != FFI_OK)
    throw std::runtime_error("libffi cannot describe " + declaration_.text);
  // libffi gives two addresses for one closure: closure_ to fill in and free, and code_ for the
  // plug-in to call.
  closure_ = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &code_));
  if (!closure_ || ffi_prep_closure_loc(closure_, &cif_, &NativeThunk::run, this, code_) != FFI_OK)
    throw std::runtime_error("libffi cannot make a native function for " + declaration_.text);
}

NativeThunk::~NativeThunk() {
  // After this the address given to the plug-in must no longer be called.
  if (closure_) ffi_closure_free(closure_);
}

// A value host code gives back, in the declared type; Nil stands for the type's zero.
static Value for_plugin(ObjectStore& store, const Value& value, const TypeRef& type,
                        const Declaration& declaration) {
  if (value.is_nil()) return zero_of(type);
  // Asked first without a text, so that the problem is only put into words when there is one. What
  // is thrown here is caught in run and becomes pending.
  if (fit_of(store.classes(), value, type, false) == Fit::No) {
    std::string problem;
    fit_of(store.classes(), value, type, false, &problem);
    throw_exception(store, "TypeMismatchException",
                    declaration.text + ": host code's value " + problem);
  }
  return convert_to(value, type);
}

// Gives the result zero, as the plug-in must see when host code failed.
static void clear_result(ffi_cif* cif, void* result) {
  // libffi widens small integer results to a whole ffi_arg, so at least that much is cleared. A
  // void function has no result to write to.
  if (cif->rtype != &ffi_type_void)
    std::memset(result, 0, cif->rtype->size < sizeof(ffi_arg) ? sizeof(ffi_arg) : cif->rtype->size);
}

// Entered by libffi in the middle of a plug-in call, with arguments[i] the address of the i-th
// argument and the instance at 0. No C++ exception may leave it, since the frames above belong to
// libffi and the plug-in.
void NativeThunk::run(ffi_cif* cif, void* result, void** arguments, void* self) {
  auto* thunk = static_cast<NativeThunk*>(self);
  const Declaration& declaration = thunk->declaration_;
  clear_result(cif, result);
  ObjectStore& store = thunk->store_;
  Exceptions& exceptions = thunk->exceptions_;
  // An exception pending from before is an earlier callback's in the plug-in call around us;
  // host code starts with none of its own. The first one raised is the one that stays.
  ObjectRef outer_pending = exceptions.take_pending();
  // If an earlier callback in the same plug-in call left exception X and this one raises Y, X is
  // set pending again and Y is dropped.
  auto raised = [&](ObjectRef exception) {
    exceptions.set_pending(outer_pending ? std::move(outer_pending) : std::move(exception));
  };
  try {
    // Retained so that the instance outlives the run even if the body gives back other references
    // to it.
    ObjectRef instance = ObjectRef::retain(store.live(*static_cast<void**>(arguments[0])));
    // The kept list, given back emptied however the run ends.
    struct ArgumentList {
      NativeThunk& thunk;
      bool kept;
      std::vector<Value> own;
      // Whether the kept list is free is decided once, here. A run inside a run finds it in use
      // and fills its own, so the outer run's arguments stay untouched.
      explicit ArgumentList(NativeThunk& t) : thunk(t), kept(!t.kept_args_in_use_) {
        if (kept) thunk.kept_args_in_use_ = true;
      }
      ~ArgumentList() {
        if (!kept) return;
        thunk.kept_args_.clear();  // what host code was lent may go here
        // Freed only after the clearing: giving values back may run code that enters this thunk
        // again, and that run must not find the list free while it is being emptied.
        thunk.kept_args_in_use_ = false;
      }
      std::vector<Value>& get() { return kept ? thunk.kept_args_ : own; }
    } list(*thunk);
    std::vector<Value>& args = list.get();
    args.reserve(declaration.parameters.size());  // one allocation, not one per growth
    std::vector<void*> byref_variables;
    for (size_t i = 0; i < declaration.parameters.size(); ++i) {
      const Parameter& p = declaration.parameters[i];
      void* at = arguments[i + 1];
      if (p.byref) {
        // Two steps: at is where the argument lies, and the argument is itself the variable's
        // address. A null one is still recorded, which keeps this list in step with the byref
        // parameters, and host code sees Nil for it.
        void* variable = *static_cast<void**>(at);
        byref_variables.push_back(variable);
        args.push_back(variable ? borrow_native(store, read_native(variable, p.type), p.type)
                                : Value());
      } else {
        args.push_back(borrow_native(store, read_native(at, p.type), p.type));
      }
    }
    Value value;
    {
      support::JournalCallout callout;          // host code's calls are journaled as its own
      SharedHostFunction body = *thunk->body_;  // host code may replace or remove its handler
      // Thrown inside the try, so a missing body reaches the plug-in as a zero result and a
      // pending RuntimeException.
      if (!body || !*body) throw std::logic_error(declaration.text + " has no implementation");
      value = (*body)(instance, args);
    }
    // Byref variables get what host code stored, each owning a reference as the plug-in's
    // variables do.
    for (size_t i = 0, b = 0; i < declaration.parameters.size(); ++i) {
      const Parameter& p = declaration.parameters[i];
      if (!p.byref) continue;
      void* variable = byref_variables[b++];
      if (!variable) continue;
      // Read after the body and not before, as the variable may have changed while host code ran.
      NativeSlot old = read_native(variable, p.type);
      // Held until the end of this round, because the slot made from it only lends its pointer. If
      // the value does not fit, this throws: byref variables already written keep their new
      // values, and the result is zero.
      Value stored = for_plugin(store, args[i], p.type, declaration);
      NativeSlot now = to_native(stored, p.type);
      // The old value is what the plug-in left there: given back only when it is live.
      if (p.type.is_array || p.type.kind == TypeKind::Object) {
        // When host code left the argument alone, old and new are the same object, and one lock
        // and one unlock leave its count as it was.
        lock_object(static_cast<Object*>(now.pointer));
        unlock_object(store.live(old.pointer));
      } else if (p.type.kind == TypeKind::String) {
        lock_string(static_cast<StringRecord*>(now.pointer));
        unlock_string(store.strings().live(old.pointer));
      }
      write_native(variable, now, p.type);
    }
    if (declaration.result) {
      const TypeRef& type = *declaration.result;
      Value given = for_plugin(store, value, type, declaration);
      NativeSlot raw = to_native(given, type);
      // A result carries one reference for the plug-in.
      if (type.is_array || type.kind == TypeKind::Object)
        lock_object(static_cast<Object*>(raw.pointer));
      else if (type.kind == TypeKind::String)
        lock_string(static_cast<StringRecord*>(raw.pointer));
      // Floating-point results are stored in their own size, while the others fill a whole
      // ffi_arg, as libffi expects of a closure's small integer results.
      if (type.kind == TypeKind::Double && !type.is_array)
        *static_cast<double*>(result) = raw.real;
      else if (type.kind == TypeKind::Single && !type.is_array)
        *static_cast<float*>(result) = raw.single;
      else
        *static_cast<ffi_arg*>(result) = raw.word;
    }
    // A run that ends well puts the earlier exception back if none became pending meanwhile, so
    // that the plug-in call around it still reports it.
    if (!exceptions.pending()) exceptions.set_pending(std::move(outer_pending));
  } catch (const HostException& e) {
    clear_result(cif, result);
    raised(e.exception());
  } catch (const std::exception& e) {
    clear_result(cif, result);
    // Making the exception object can itself fail. That failure is swallowed, as nothing may be
    // thrown out of here, and the plug-in just sees the zero result.
    try {
      raised(make_exception(store, "RuntimeException", e.what()));
    } catch (...) {
    }
  } catch (...) {
    clear_result(cif, result);
    try {
      raised(make_exception(store, "RuntimeException", "host code failed"));
    } catch (...) {
    }
  }
}

}  // namespace qvr::runtime
