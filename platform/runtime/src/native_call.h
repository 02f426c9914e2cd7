// Calls into plug-in functions, and native functions that run host code, both by signature
// through libffi. Host values travel as the declaration says: Integer a signed 32-bit value,
// Double 64-bit, Single 32-bit, Boolean a 32-bit slot (the low byte of a result), Color 32-bit,
// strings, objects and arrays as pointers, byref as a pointer to a variable.
#pragma once

#include <ffi.h>

#include <forward_list>
#include <memory>
#include <optional>
#include <vector>

#include "exceptions.h"
#include "qvr/runtime/class.h"
#include "qvr/runtime/declaration.h"
#include "qvr/runtime/value.h"

namespace qvr::runtime {

// Host code's body as the runtime keeps it: whoever runs it holds a share, so that replacing
// or removing it meanwhile (a handler removing itself) leaves the running one whole.
using SharedHostFunction = std::shared_ptr<const HostFunction>;

// One argument or result as it travels through a C call.
union NativeSlot {
  int32_t integer;
  uint32_t word;
  double real;
  float single;
  void* pointer;
};

ffi_type* native_type(const TypeRef& type);

// The raw form of a value that already fits `type` (the declared kind, strings nil for empty).
// Strings and objects are lent: the Value keeps its reference.
NativeSlot to_native(const Value& value, const TypeRef& type);
// A Value for a raw result that carries one reference for the host (adopted). A pointer that
// is no live object or string of `store` reads as nil.
Value adopt_native(ObjectStore& store, const NativeSlot& slot, const TypeRef& type);
// A Value for a raw argument the host is lent (a reference of its own is taken).
Value borrow_native(ObjectStore& store, const NativeSlot& slot, const TypeRef& type);
// Reads a raw value of `type` from memory / writes one (integers and words 4 bytes, doubles 8).
NativeSlot read_native(const void* address, const TypeRef& type);
void write_native(void* address, const NativeSlot& slot, const TypeRef& type);

// A list that holds its first N elements in place, contiguous at any length: the arguments of
// a call are built without an allocation unless there are many.
template <typename T, size_t N>
class InlineList {
 public:
  size_t size() const { return size_; }
  T* data() { return spilled_.empty() ? first_ : spilled_.data(); }
  T& operator[](size_t i) { return data()[i]; }
  void push_back(const T& value) {
    if (size_ < N) {
      first_[size_++] = value;
      return;
    }
    if (spilled_.empty()) spilled_.assign(first_, first_ + N);
    spilled_.push_back(value);
    ++size_;
  }

 private:
  T first_[N];
  std::vector<T> spilled_;
  size_t size_ = 0;
};

// The arguments of one call into a plug-in function, built in order.
class NativeCall {
 public:
  // Results and byref variables are read as objects and strings of `store`.
  explicit NativeCall(ObjectStore& store) : store_(store) {}
  void add_pointer(void* pointer);
  void add_word(uint32_t word);
  // A value lent for the call.
  void add_value(const Value& value, const TypeRef& type);
  // A byref variable holding the value; for strings and objects it owns a reference, which the
  // plug-in may give back when it stores something else there.
  void add_byref(const Value& value, const TypeRef& type);
  // Calls the function; the result (one reference for the host) is adopted. Byref variables
  // are then read back with take_byref, in the order they were added.
  Value call(void* function, const std::optional<TypeRef>& result);
  Value take_byref(size_t index);

 private:
  NativeSlot& new_slot();

  ObjectStore& store_;
  // Slots keep their addresses while arguments are added: the first ones in place, the rest
  // in a list (which, unlike a deque, allocates nothing while empty).
  NativeSlot slots_[16];
  size_t slots_used_ = 0;
  std::forward_list<NativeSlot> more_slots_;
  InlineList<void*, 12> addresses_;
  InlineList<ffi_type*, 12> types_;
  struct Byref {
    NativeSlot* variable;
    TypeRef type;
  };
  std::vector<Byref> byrefs_;
};

// A native function with a declaration's signature (the instance first) that runs host code.
// A host exception thrown by the code becomes pending in `exceptions` and the function returns
// zero. The place of the body belongs to whoever owns the thunk and must outlive it; the body
// in it may change between runs.
class NativeThunk {
 public:
  NativeThunk(Declaration declaration, const SharedHostFunction* body, ObjectStore& store,
              Exceptions& exceptions);
  ~NativeThunk();
  NativeThunk(const NativeThunk&) = delete;
  NativeThunk& operator=(const NativeThunk&) = delete;
  void* address() const { return code_; }

 private:
  static void run(ffi_cif* cif, void* result, void** arguments, void* self);
  Declaration declaration_;
  const SharedHostFunction* body_;
  ObjectStore& store_;
  Exceptions& exceptions_;
  std::vector<ffi_type*> types_;
  ffi_cif cif_;
  ffi_closure* closure_ = nullptr;
  void* code_ = nullptr;
  // The argument list a run fills, kept for the next run; a run inside a run (host code
  // raising the same event again) makes a list of its own.
  std::vector<Value> kept_args_;
  bool kept_args_in_use_ = false;
};

}  // namespace qvr::runtime
