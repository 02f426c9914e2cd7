// What a Variant holds, kept beside the runtime's object of class Variant: the runtime's value
// (what plug-ins and introspection see), and for the integer types other than Integer and for
// Currency their exact 64 bits and their type, which the runtime's values do not keep.
#pragma once

#include <cstdint>

#include "array.h"
#include "host.h"

namespace qvr::lang {

struct Held {
  Held() = default;
  explicit Held(rt::Value v) : value(std::move(v)) {}
  rt::Value value;
  Kind kind = Kind::none;  // sized or currency when `wide` holds the value
  unsigned char bits = 0;
  bool is_unsigned = false;
  int64_t wide = 0;
  Arr array;  // an array the Variant holds (the array itself, not a copy); `value` is Nil then
  bool is_wide() const { return kind == Kind::sized || kind == Kind::currency; }
  bool is_nil() const { return value.is_nil() && !array; }
};

// The value of a Variant object; a Nil Variant (or a null pointer) holds Nil.
Held held_of(void* variant);
// A new Variant holding the value, as an owned reference (the same Variant when the value is
// one; null for Nil).
void* box_held(Held held);
// A slot's value of its static type, as a Variant holds it.
Held held_from(const Type* t, const Slot& s);
// The held value as the type asks (an owned reference in `out` for counted types), the way a
// Variant converts; TypeMismatchException when it cannot.
void held_into(const Held& held, const Type* to, Slot& out);
// When a program ends: the arrays Variants still hold are let go while their element types
// are still known (the Variants become Nil).
void forget_variant_arrays();
// An amount of Currency as Str writes it.
std::string currency_text(int64_t amount);

}  // namespace qvr::lang
