// A counted reference to a host object. Objects belong to the host runtime; the interpreter
// only holds references (one per Obj) and never frees one itself.
#pragma once

#include <utility>

#include "slot.h"

namespace qvr::lang {

class Obj {
 public:
  Obj() = default;
  Obj(std::nullptr_t) {}
  Obj(const Obj& o) : p_(o.p_) { object_retain(p_); }
  Obj(Obj&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Obj& operator=(Obj o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Obj() { object_release(p_); }

  void* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void* detach() {
    void* p = p_;
    p_ = nullptr;
    return p;
  }
  // Takes over a reference the caller owns.
  static Obj adopt(void* p) {
    Obj o;
    o.p_ = p;
    return o;
  }
  // Takes a reference of its own.
  static Obj borrow(void* p) {
    object_retain(p);
    return adopt(p);
  }

 private:
  void* p_ = nullptr;
};

}  // namespace qvr::lang
