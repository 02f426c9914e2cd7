// How a method of this runtime is written. A method that may raise must not raise while a C++
// object of its own is alive, since the raise jumps past every frame up to its handler without
// running destructors. So a method does its work under its journal line and fault switch in
// answer(), which returns a plain record once every such object is gone, and then hands that
// record to finish(), which raises what the record names or gives the result:
//
//   static void* graphics_port(id self, SEL) {
//     return finish(answer<void*>("-[NSGraphicsContext graphicsPort]", nullptr,
//                                 [&] { return port_of(self); }, self));
//   }
#pragma once

#include <objc/objc-exception.h>

#include <optional>
#include <string>
#include <type_traits>

#include "qvr/cocoa/exceptions.h"
#include "qvr/cocoa/journal.h"

namespace qvr::cocoa {

// The result of a method that has none.
struct Nothing {};

template <typename Result>
struct Outcome {
  Result result;
  id raised;
};

// Runs `work` under the call's journal line. An armed fault answers `failed`, or raises what it
// names; work that fails in C++ answers `failed` too.
template <typename Result, typename Work, typename... Args>
Outcome<Result> answer(const char* name, Result failed, Work&& work, const Args&... args) {
  static_assert(std::is_trivially_destructible_v<Outcome<Result>>);
  Entry call(name, args...);
  std::optional<support::FaultRaise> raise;
  if (call.faulted(raise)) {
    id raised = raise ? support::guarded<id>(nullptr, [&] { return raised_object(raise); }) : nil;
    if (raised) {
      call.result(support::Raw{"raises " + cf::journal_name(raised)});
      return {failed, raised};
    }
    if constexpr (std::is_same_v<Result, Nothing>)
      return {failed, nil};
    else
      return {call.returns(failed), nil};
  }
  if constexpr (std::is_same_v<Result, Nothing>) {
    support::guarded([&] { work(); });
    return {failed, nil};
  } else {
    return {call.returns(support::guarded<Result>(failed, work)), nil};
  }
}

// A call whose answer is to raise the exception `make` makes.
template <typename Make, typename... Args>
Outcome<id> answer_raising(const char* name, Make&& make, const Args&... args) {
  Entry call(name, args...);
  id raised = support::guarded<id>(nullptr, make);
  call.result(support::Raw{"raises " + cf::journal_name(raised)});
  return {nil, raised};
}

template <typename Result>
Result finish(Outcome<Result> outcome) {
  if (outcome.raised) objc_exception_throw(outcome.raised);
  return outcome.result;
}

}  // namespace qvr::cocoa
