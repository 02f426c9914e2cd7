// Every C entry point runs its body through guarded(): no C++ exception crosses into C code;
// a failure inside (memory exhausted) gives the call's neutral result instead.
#pragma once

#include <new>
#include <utility>

namespace qvr::cf {

template <typename Result, typename Body>
Result guarded(Result neutral, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return neutral;
  }
}

template <typename Body>
void guarded(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}

}  // namespace qvr::cf
