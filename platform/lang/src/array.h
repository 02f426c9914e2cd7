// Host arrays: one dimension, indexed from 0, elements of one static type kept in slots.
#pragma once

#include <cstdint>
#include <vector>

#include "slot.h"
#include "types.h"

namespace qvr::lang {

struct ArrayRec {
  uint32_t refs = 1;
  const Type* element;
  std::vector<Slot> items;
  explicit ArrayRec(const Type* e) : element(e) {}
  ~ArrayRec() {
    for (Slot& s : items) slot_release(element, s);
  }
};

class Arr {
 public:
  Arr() = default;
  explicit Arr(const Type* element, int32_t count = 0) : rec_(new ArrayRec(element)) {
    if (count > 0) rec_->items.resize(count, Slot{});
  }
  Arr(const Arr& o) : rec_(o.rec_) {
    if (rec_) ++rec_->refs;
  }
  Arr(Arr&& o) noexcept : rec_(o.rec_) { o.rec_ = nullptr; }
  Arr& operator=(Arr o) noexcept {
    std::swap(rec_, o.rec_);
    return *this;
  }
  ~Arr() { release_raw(rec_); }

  ArrayRec* get() const { return rec_; }
  explicit operator bool() const { return rec_ != nullptr; }
  void* detach() {
    void* p = rec_;
    rec_ = nullptr;
    return p;
  }
  static Arr adopt(void* p) {
    Arr a;
    a.rec_ = static_cast<ArrayRec*>(p);
    return a;
  }
  static Arr borrow(void* p) {
    retain_raw(p);
    return adopt(p);
  }
  static void retain_raw(void* p) {
    if (p) ++static_cast<ArrayRec*>(p)->refs;
  }
  static void release_raw(void* p) {
    auto* rec = static_cast<ArrayRec*>(p);
    if (rec && --rec->refs == 0) delete rec;
  }

 private:
  ArrayRec* rec_ = nullptr;
};

}  // namespace qvr::lang
