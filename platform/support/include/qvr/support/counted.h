// A counted reference: a handle that owns one reference to what it points at (or nothing), takes
// one more when copied and gives its own back when it goes. Every reference-counted thing of
// the stand-ins and the interpreter (host objects and strings, Core Foundation objects, the
// interpreter's strings and arrays) has one handle made from this template.
//
// `Self` derives from Counted<Self, Pointer> and says how to count, through two static
// functions it gives this template access to:
//   static void retain_pointer(Pointer p);   // one more reference (p is not null)
//   static void release_pointer(Pointer p);  // one fewer (p is not null)
#pragma once

#include <cstddef>
#include <utility>

namespace qvr::support {

template <typename Self, typename Pointer>
class Counted {
 public:
  Counted() = default;
  Counted(std::nullptr_t) {}
  Counted(const Counted& other) : pointer_(other.pointer_) {
    if (pointer_) Self::retain_pointer(pointer_);
  }
  Counted(Counted&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  Counted& operator=(Counted other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~Counted() {
    if (pointer_) Self::release_pointer(pointer_);
  }

  // Takes over a reference the caller owns.
  static Self adopt(Pointer pointer) {
    Self handle;
    static_cast<Counted&>(handle).pointer_ = pointer;
    return handle;
  }
  // Takes a reference of its own.
  static Self retain(Pointer pointer) {
    if (pointer) Self::retain_pointer(pointer);
    return adopt(pointer);
  }

  Pointer get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // Hands the reference to the caller, who must give it back.
  Pointer release() { return std::exchange(pointer_, nullptr); }
  void reset() { *this = Counted(); }

 private:
  Pointer pointer_ = nullptr;
};

}  // namespace qvr::support
