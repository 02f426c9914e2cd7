// A slot holds one value of a statically known type: a local variable, a property of a host
// object, an array element. Counted values (strings, objects, arrays) own one reference.
#pragma once

#include <cstdint>

#include "qvr/runtime/object.h"

#include "types.h"

namespace qvr::lang {

union Slot {
  int32_t i;  // Integer, Color, Boolean (0 or 1), an enumeration's member
  int64_t l;  // the other integer types, sign- or zero-extended; Currency times 10000
  float f;    // Single
  double d;   // Double
  void* p;    // String, object, array record
  Slot* ref;  // a ByRef parameter: the caller's slot
};
static_assert(sizeof(Slot) == 8, "slots are eight bytes");

// Reference counting of objects lives with the host runtime: a reference taken or given back
// that is not the last is counted inline.
inline void object_retain_live(void* object) {
  ++static_cast<runtime::Object*>(object)->references;
}
inline void object_release_live(void* object) {
  runtime::unlock_object(static_cast<runtime::Object*>(object));
}
inline void object_retain(void* object) {
  if (object) object_retain_live(object);
}
inline void object_release(void* object) {
  if (object) object_release_live(object);
}

void string_retain(void* p);
void string_release(void* p);
void array_retain(void* p);
void array_release(void* p);

inline void slot_release(const Type* t, Slot& s) {
  switch (t->kind) {
    case Kind::string:
      string_release(s.p);
      break;
    case Kind::object:
      object_release(s.p);
      break;
    case Kind::array:
      array_release(s.p);
      break;
    default:
      break;
  }
  s.d = 0;
}

inline void slot_retain(const Type* t, const Slot& s) {
  switch (t->kind) {
    case Kind::string:
      string_retain(s.p);
      break;
    case Kind::object:
      object_retain(s.p);
      break;
    case Kind::array:
      array_retain(s.p);
      break;
    default:
      break;
  }
}

}  // namespace qvr::lang
