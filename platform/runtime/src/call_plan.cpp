#include "call_plan.h"

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "arguments.h"
#include "class_table.h"
#include "native_call.h"
#include "qvr/support/journal.h"

namespace qvr::runtime {
namespace {

// The most arguments (the instance first) the direct path passes.
constexpr size_t kMostArguments = 16;

#if defined(__i386__)
// On i386 a C call's arguments are a run of 32-bit words on the stack, a double taking two, and
// a function's result comes back in eax (integers, words, pointers) or on the x87 stack
// (doubles, singles). So a plug-in function of any signature the host declares is called as a
// function of that many words with the right kind of result: what libffi would do, without
// describing the call anew. The callee's real type is its declaration's, hence no check of
// function types here.
#if defined(__clang__)
#define QVR_CALL_BY_WORDS __attribute__((no_sanitize("function")))
#else
#define QVR_CALL_BY_WORDS
#endif

constexpr size_t kMostWords = 2 * kMostArguments;

template <size_t>
using Word = uint32_t;

template <typename Result, size_t... I>
QVR_CALL_BY_WORDS Result call_words(void* function, const uint32_t* words,
                                    std::index_sequence<I...>) {
  return reinterpret_cast<Result (*)(Word<I>...)>(function)(words[I]...);
}

// One call, with its result put where its kind goes: the call path then makes one indirect
// call, with no choice among the kinds of result on it.
template <typename Result, size_t Count>
void call_with(void* function, const uint32_t* words, NativeSlot& result) {
  auto indices = std::make_index_sequence<Count>();
  if constexpr (std::is_void_v<Result>)
    call_words<void>(function, words, indices);
  else if constexpr (std::is_same_v<Result, double>)
    result.real = call_words<double>(function, words, indices);
  else if constexpr (std::is_same_v<Result, float>)
    result.single = call_words<float>(function, words, indices);
  else
    result.word = call_words<uint32_t>(function, words, indices);
}

using Caller = void (*)(void*, const uint32_t*, NativeSlot&);

template <typename Result, size_t... Count>
constexpr auto callers(std::index_sequence<Count...>) {
  return std::array<Caller, sizeof...(Count)>{&call_with<Result, Count>...};
}

// The caller for that many words, by the kind of result in the order of ResultPass: none, a
// word, a double, a single.
Caller caller_for(size_t result_kind, size_t words) {
  constexpr auto counts = std::make_index_sequence<kMostWords + 1>();
  static constexpr std::array<std::array<Caller, kMostWords + 1>, 4> table = {
      callers<void>(counts), callers<uint32_t>(counts), callers<double>(counts),
      callers<float>(counts)};
  return table[result_kind][words];
}
#endif

}  // namespace

CallPlan::CallPlan(const Method& method)
    : function_(method.function),
      instance_(!method.is_global()),
      result_(method.declaration.result) {
  const Declaration& declaration = method.declaration;
  if (instance_) types_.push_back(&ffi_type_pointer);
  for (const runtime::Parameter& p : declaration.parameters) {
    types_.push_back(p.byref ? &ffi_type_pointer : native_type(p.type));
    Parameter& planned = parameters_.emplace_back();
    if (p.byref || p.type.is_array) continue;  // General
    switch (p.type.kind) {
      case TypeKind::Integer:
        planned.pass = Pass::Integer;
        break;
      case TypeKind::Double:
        planned.pass = Pass::Double;
        break;
      case TypeKind::Single:
        planned.pass = Pass::Single;
        break;
      case TypeKind::Boolean:
        planned.pass = Pass::Boolean;
        break;
      case TypeKind::Color:
        planned.pass = Pass::Color;
        break;
      case TypeKind::String:
        planned.pass = Pass::String;
        break;
      case TypeKind::Object:
        planned.pass = Pass::Object;
        planned.class_name = p.type.class_name;
        planned.any_object = p.type.is_any_object();
        break;
    }
  }
  size_t words = instance_ ? 1 : 0;
  for (const Parameter& p : parameters_) {
    if (p.pass == Pass::General) direct_ = false;
    words += p.pass == Pass::Double ? 2 : 1;
  }
  if (result_) {
    bool scalar = !result_->is_array;
    result_pass_ = scalar && result_->kind == TypeKind::Double   ? ResultPass::Double
                   : scalar && result_->kind == TypeKind::Single ? ResultPass::Single
                                                                 : ResultPass::Word;
  }
  if (types_.size() > kMostArguments) direct_ = false;
#if defined(__i386__)
  if (words <= kMostWords) call_ = caller_for(size_t(result_pass_), words);
#endif
  ffi_type* result = result_ ? native_type(*result_) : &ffi_type_void;
  if (ffi_prep_cif(&cif_, FFI_DEFAULT_ABI, static_cast<unsigned>(types_.size()), result,
                   types_.data()) != FFI_OK)
    direct_ = false;  // the general path reports it
}

void CallPlan::make_for(const Method& method) {
  method.call_plan = std::make_shared<CallPlan>(method);
}

// An object of the declared class or a subclass; a class the runtime does not know yet is
// looked for again on the next call.
bool CallPlan::fits_class(ObjectStore& store, Parameter& parameter, const Object* object) {
  if (parameter.any_object) return true;
  if (!parameter.cls) parameter.cls = store.classes().find(parameter.class_name);
  // Most often the object is of the declared class itself.
  return parameter.cls && (object->cls == parameter.cls || object->cls->is_a(*parameter.cls));
}

// The argument as its parameter takes it, into `slot`; false when it needs the general path.
inline bool CallPlan::fit(ObjectStore& store, Parameter& parameter, const Value& value,
                          NativeSlot& slot) {
  ValueKind kind = value.kind();
  switch (parameter.pass) {
    case Pass::Integer:
      if (kind == ValueKind::Integer)
        slot.integer = value.as_integer();
      else if (value.is_number())
        slot.integer = truncate_to_integer(value.as_double());
      else
        return false;
      return true;
    case Pass::Double:
      if (kind != ValueKind::Double && !value.is_number()) return false;
      slot.real = value.as_double();
      return true;
    case Pass::Single:
      if (kind == ValueKind::Single)
        slot.single = value.as_single();
      else if (value.is_number())
        slot.single = static_cast<float>(value.as_double());
      else
        return false;
      return true;
    case Pass::Boolean:
      if (kind != ValueKind::Boolean) return false;
      slot.word = value.as_boolean() ? 1 : 0;
      return true;
    case Pass::Color:
      if (kind != ValueKind::Color) return false;
      slot.word = value.as_color().rgb;
      return true;
    case Pass::String: {
      if (kind != ValueKind::String && kind != ValueKind::Nil) return false;
      StringRecord* record = value.string_pointer();
      // The empty string travels as nil.
      slot.pointer = record && record->buffer && record->length > 0 ? record : nullptr;
      return true;
    }
    case Pass::Object: {
      if (kind == ValueKind::Nil) {
        slot.pointer = nullptr;
        return true;
      }
      Object* object = value.object_pointer();
      if (!object || !fits_class(store, parameter, object)) return false;
      slot.pointer = object;
      return true;
    }
    case Pass::General:
      break;
  }
  return false;
}

bool CallPlan::try_call(ObjectStore& store, Object* self, const std::vector<Value>& args,
                        Value& result) {
  if (!direct_ || args.size() != parameters_.size()) return false;
  NativeSlot raw;
  raw.real = 0;
#if defined(__i386__)
  uint32_t words[kMostWords];
  uint32_t* next = words;
  if (instance_) *next++ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self));
  const Value* value = args.data();
  for (Parameter& parameter : parameters_) {
    NativeSlot slot;
    if (!fit(store, parameter, *value++, slot)) return false;
    if (parameter.pass == Pass::Double) {
      std::memcpy(next, &slot.real, sizeof(double));
      next += 2;
    } else {
      *next++ = slot.word;
    }
  }
  {
    support::JournalCallout callout;  // what the plug-in calls is its own call
    call_(function_, words, raw);
  }
#else
  NativeSlot slots[kMostArguments];
  void* addresses[kMostArguments];
  size_t count = 0;
  if (instance_) slots[count++].pointer = self;
  for (size_t i = 0; i < args.size(); ++i)
    if (!fit(store, parameters_[i], args[i], slots[count++])) return false;
  for (size_t i = 0; i < count; ++i) addresses[i] = &slots[i];
  // Large enough for any result, and for the widened small integers libffi writes.
  union {
    NativeSlot slot;
    ffi_arg widened;
  } returned;
  std::memset(&returned, 0, sizeof returned);
  {
    support::JournalCallout callout;  // what the plug-in calls is its own call
    ffi_call(&cif_, FFI_FN(function_), &returned, addresses);
  }
  raw = returned.slot;
#endif
  if (result_) result = adopt_native(store, raw, *result_);
  return true;
}

}  // namespace qvr::runtime
