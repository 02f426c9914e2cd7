// A callable borrowed for the length of a call: what a function that only calls its argument
// takes, so that passing a lambda allocates nothing and copies nothing. It must not outlive
// the callable it was made from.
#pragma once

#include <type_traits>
#include <utility>

namespace qvr::support {

template <typename Signature>
class FunctionRef;

template <typename Result, typename... Args>
class FunctionRef<Result(Args...)> {
 public:
  template <typename Callable,
            typename = std::enable_if_t<!std::is_same_v<std::decay_t<Callable>, FunctionRef>>>
  FunctionRef(Callable&& callable)  // converts as a function pointer would
      : callable_(const_cast<void*>(static_cast<const void*>(&callable))),
        call_([](void* c, Args... args) -> Result {
          return (*static_cast<std::remove_reference_t<Callable>*>(c))(std::forward<Args>(args)...);
        }) {}

  Result operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

 private:
  void* callable_;
  Result (*call_)(void*, Args...);
};

}  // namespace qvr::support
