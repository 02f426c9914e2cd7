// What every public Quartz call does on entry: record its journal line and find its object.
// journal(call, args...) formats each argument as journal_format.h describes, and only while
// the journal records. guarded(body) runs a call's work so that no C++ exception leaves a C
// entry point: a call that runs out of memory does nothing and answers its neutral value.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <type_traits>
#include <utility>

#include "qvr/quartz/context_internal.h"
#include "qvr/quartz/journal_format.h"

namespace qvr::quartz {

using support::JournalCall;

inline void put(JournalCall& c, CGContextRef v) {
  c.arg(v, kContextTag);
}
inline void put(JournalCall& c, CGPathRef v) {
  c.arg(v, kPathTag);
}
inline void put(JournalCall& c, CGColorRef v) {
  c.arg(v, kColorTag);
}
inline void put(JournalCall& c, CGColorSpaceRef v) {
  c.arg(v, kColorSpaceTag);
}
inline void put(JournalCall& c, CGImageRef v) {
  c.arg(v, kImageTag);
}
inline void put(JournalCall& c, CGDataProviderRef v) {
  c.arg(v, kDataProviderTag);
}
inline void put(JournalCall& c, float v) {
  c.arg(v);
}
inline void put(JournalCall& c, int v) {
  c.arg(v);
}
inline void put(JournalCall& c, unsigned v) {
  c.arg(v);
}
inline void put(JournalCall& c, bool v) {
  c.arg(v);
}
inline void put(JournalCall& c, const char* text) {
  c.text(text);
}
inline void put(JournalCall& c, CGPoint v) {
  c.raw(format(v));
}
inline void put(JournalCall& c, CGSize v) {
  c.raw(format(v));
}
inline void put(JournalCall& c, CGRect v) {
  c.raw(format(v));
}
inline void put(JournalCall& c, const CGAffineTransform& v) {
  c.raw(format(v));
}
inline void put(JournalCall& c, const std::string& formatted) {
  c.raw(formatted);
}
template <typename Enum, std::enable_if_t<std::is_enum_v<Enum>, int> = 0>
void put(JournalCall& c, Enum v) {
  c.arg(int(v));
}

template <typename... Args>
JournalCall& journal(JournalCall& call, const Args&... args) {
  if (call.active()) (put(call, args), ...);
  return call;
}

// Journals a context call and finds its context: NULL for none, which the call then ignores.
template <typename... Args>
Context* enter(JournalCall& call, CGContextRef c, const Args&... args) {
  journal(call, c, args...);
  return context_of(c);
}

template <typename Body>
auto guarded(Body&& body) noexcept -> decltype(body()) {
  using Result = decltype(body());
  try {
    return body();
  } catch (...) {
    if constexpr (!std::is_void_v<Result>) return Result{};
  }
}

}  // namespace qvr::quartz
