// Host arrays: one dimension, indexed from 0, elements of one static type kept in slots.
#pragma once

#include <cstdint>
#include <vector>

#include "qvr/support/counted.h"

#include "slot.h"
#include "types.h"

namespace qvr::lang {

struct ArrayRec {
  uint32_t refs = 1;
  const Type* element;
  std::vector<Slot> items;
  int32_t columns = 0;  // a two-dimensional array: its rows one after another, this long each
  int32_t rows = -1;    // and this many of them (known even with no columns); -1: one dimension
  explicit ArrayRec(const Type* e) : element(e) {}
  ~ArrayRec() {
    if (element->is_counted())
      for (Slot& s : items) slot_release(element, s);
  }
};

class Arr : public support::Counted<Arr, ArrayRec*> {
 public:
  Arr() = default;
  explicit Arr(const Type* element, int32_t count = 0) : Counted(adopt(new ArrayRec(element))) {
    if (count > 0) get()->items.resize(count, Slot{});
  }

  // Frames and arrays keep arrays in untyped slots.
  static Arr adopt(void* p) { return Counted::adopt(static_cast<ArrayRec*>(p)); }
  static Arr retain(void* p) { return Counted::retain(static_cast<ArrayRec*>(p)); }

 private:
  friend class support::Counted<Arr, ArrayRec*>;
  static void retain_pointer(ArrayRec* rec) { ++rec->refs; }
  static void release_pointer(ArrayRec* rec) {
    if (--rec->refs == 0) delete rec;
  }
};

}  // namespace qvr::lang
