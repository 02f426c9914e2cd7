// Which overload a call by name chose for arguments of each kind, so that a call made again
// with arguments of the same kinds finds its overload without scoring every declaration. The
// rule decides by the kinds alone (Integer, Double, Single, Boolean, Color, String, Nil, and an
// object by its class), so the same kinds choose the same overload as long as the methods of
// the name stay the same; the methods' Overloads, which hold the choices, are made anew when a
// method is added anywhere. How an array fits also depends on the type of its elements: a call
// with an array argument is not kept, nor one with more arguments than a choice holds. A call
// that fits no overload is never kept, so it is refused each time as the rule refuses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qvr/runtime/class.h"
#include "qvr/runtime/value.h"

namespace qvr::runtime {

class OverloadChoices {
 public:
  // `array_class`: the runtime's class of arrays.
  explicit OverloadChoices(const Class* array_class) : array_class_(array_class) {}

  // The overload chosen before for arguments of the kinds of `args`, or null.
  const Method* find(const std::vector<Value>& args) const;
  // Keeps `chosen` as the choice for arguments of these kinds, in place of the choice kept
  // longest when all places are taken.
  void remember(const std::vector<Value>& args, const Method& chosen);

 private:
  static constexpr size_t kMostArguments = 8;
  static constexpr size_t kKept = 4;
  // The kinds of a call's arguments, a word each: a value's kind, or an object's class.
  struct Kinds {
    size_t count = 0;
    uintptr_t words[kMostArguments];
  };
  struct Choice {
    Kinds kinds;
    const Method* method = nullptr;
  };
  // False when the kinds alone do not decide how the arguments fit.
  bool kinds_of(const std::vector<Value>& args, Kinds& kinds) const;
  static bool same(const Kinds& a, const Kinds& b);

  const Class* array_class_;
  Choice kept_[kKept];
  size_t next_ = 0;  // the place the next choice takes
};

}  // namespace qvr::runtime
