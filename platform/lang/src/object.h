// A counted reference to a host object. Objects belong to the host runtime; the interpreter
// only holds references (one per Obj) and never frees one itself.
#pragma once

#include "qvr/support/counted.h"

#include "slot.h"

namespace qvr::lang {

class Obj : public support::Counted<Obj, void*> {
 public:
  using Counted::Counted;

 private:
  friend class support::Counted<Obj, void*>;
  static void retain_pointer(void* p) { object_retain_live(p); }
  static void release_pointer(void* p) { object_release_live(p); }
};

}  // namespace qvr::lang
