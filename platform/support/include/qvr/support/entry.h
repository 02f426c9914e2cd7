// The entry-point kit: how every stand-in writes a C entry point.
//
// A framework names its journal format once (a struct of `text` overloads, below) and its
// entry type after it:
//
//   using Entry = support::Entry<JournalFormat>;
//
// and then every C entry point reads the same way:
//
//   CGContextRef CGBitmapContextCreate(void* data, size_t width, ..., CGBitmapInfo info) {
//     Entry call("CGBitmapContextCreate", tagged(data, "data"), width, ...,
//                lazy([&] { return format_hex(info); }));
//     if (call.faulted()) return call.returns<CGContextRef>(nullptr);
//     return call.returns(guarded<CGContextRef>(nullptr, [&] { return make(...); }));
//   }
//
// - Entry call(name, args...) holds the call's journal line. The arguments are formatted only
//   when the line is recorded (the journal is on and this is the outermost call); otherwise
//   the entry costs a counter and nothing else: no formatting, no tags, no allocation. Text
//   that needs work to show (an array, a flag word) goes in as lazy([&] { ... }), which is run
//   only for a recorded line. Arguments known only later are added with call.args(...).
// - call.faulted() is the fault check of the call's own name (see faults.h); a call that can
//   raise asks call.faulted(raise) and throws what `raise` names.
// - call.returns(result, also...) records " -> result, also" and gives result back;
//   call.returns_status(status, made) records a status and the object made, if any
//   (" -> 0, gworld1", " -> -108"). call.result(...) records a result that is not the
//   returned value.
// - guarded(neutral, body) runs the call's work: no C++ exception leaves it into C code, and
//   the call then answers `neutral` (guarded(body) answers a value-initialised result).
//
// A journal format is a struct whose static `text` overloads turn one argument into its text.
// It derives from the format of the framework whose objects it also shows, and brings that
// format's overloads in with a using-declaration:
//
//   struct JournalFormat : cf::JournalFormat {
//     using cf::JournalFormat::text;
//     static std::string text(CGRect rect);
//   };
//
// BasicJournalFormat, the root, shows numbers, booleans, enums, C strings (quoted), and the
// wrappers below. A pointer it does not know is a compile error, not a guess.
#pragma once

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "qvr/support/faults.h"
#include "qvr/support/journal.h"

namespace qvr::support {

// Text made only for a recorded line: lazy([&] { return format_rects(rects, count); }).
template <typename Format>
struct Lazy {
  Format format;
};
template <typename Format>
Lazy<Format> lazy(Format format) {
  return {std::move(format)};
}

// Text shown as it is: a placeholder such as "<buffer>", or text already formatted.
struct Raw {
  std::string_view text;
};
// "<what>" when the pointer is there, NULL when it is not: for arguments shown only by presence
// (a buffer, a callback). The placeholder is measured only for a recorded line.
struct Present {
  bool there;
  const char* placeholder;
};
template <typename Pointer>
Present present(const Pointer& pointer, const char* placeholder) {
  return {static_cast<bool>(pointer), placeholder};
}
// A pointer the stand-in does not look into (the caller's memory, an info pointer) by tag.
struct Tagged {
  const void* pointer;
  const char* kind;
  explicit operator bool() const { return pointer != nullptr; }
};
inline Tagged tagged(const void* pointer, const char* kind) {
  return {pointer, kind};
}
// A secret argument: shown as <redacted>.
struct Redacted {};
inline constexpr Redacted redacted{};

struct BasicJournalFormat {
  static std::string text(int value) { return std::to_string(value); }
  static std::string text(unsigned value) { return std::to_string(value); }
  static std::string text(long value) { return std::to_string(value); }
  static std::string text(unsigned long value) { return std::to_string(value); }
  static std::string text(bool value) { return value ? "true" : "false"; }
  static std::string text(float value) { return format_number(value); }
  static std::string text(double value) { return format_number(value); }
  static std::string text(const char* value) { return value ? quote(value) : "NULL"; }
  static std::string text(Raw value) { return std::string(value.text); }
  static std::string text(Present value) { return value.there ? value.placeholder : "NULL"; }
  static std::string text(Tagged value) { return tag(value.pointer, value.kind); }
  static std::string text(Redacted) { return "<redacted>"; }
  template <typename Format>
  static std::string text(const Lazy<Format>& value) {
    return value.format();
  }
  template <typename Enum, std::enable_if_t<std::is_enum_v<Enum>, int> = 0>
  static std::string text(Enum value) {
    return std::to_string(static_cast<long>(value));
  }
};

template <typename Format>
class Entry {
 public:
  template <typename... Args>
  explicit Entry(const char* name, const Args&... args) : name_(name), call_(name) {
    if (call_.active()) put_all(args...);
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  // Whether this call's line is recorded.
  bool active() const { return call_.active(); }
  const char* name() const { return name_; }

  template <typename... Args>
  Entry& args(const Args&... args) {
    if (call_.active()) (put(args), ...);
    return *this;
  }

  bool faulted() const { return fault_hit(name_); }
  // For a call that can raise: when the fault is armed to raise, `raise` says what.
  bool faulted(std::optional<FaultRaise>& raise) const { return fault_hit(name_, raise); }

  template <typename Result, typename... Also>
  Result returns(Result result, const Also&... also) {
    if (call_.active()) put_result(result, also...);
    return result;
  }

  // A status and the object the call made, when it made one: " -> 0, gworld1", " -> -108".
  template <typename Status, typename Made>
  Status returns_status(Status status, const Made& made) {
    if (call_.active()) put_status(status, made);
    return status;
  }

  template <typename Value>
  void result(const Value& value) {
    if (call_.active()) put_result(value);
  }

 private:
  template <typename Arg>
  void put(const Arg& arg) {
    call_.raw(Format::text(arg));
  }
  // The formatting below stays out of the entry point's own code, which runs far more often
  // with the journal off than on: only the test of the gate is left in it.
  template <typename... Args>
  [[gnu::noinline, gnu::cold]] void put_all(const Args&... args) {
    (put(args), ...);
  }
  template <typename Result, typename... Also>
  [[gnu::noinline, gnu::cold]] void put_result(const Result& result, const Also&... also) {
    std::string text = Format::text(result);
    ((text += ", ", text += Format::text(also)), ...);
    call_.result(text);
  }
  template <typename Status, typename Made>
  [[gnu::noinline, gnu::cold]] void put_status(const Status& status, const Made& made) {
    std::string text = Format::text(status);
    if constexpr (!std::is_null_pointer_v<Made>) {
      if (made) text += ", " + Format::text(made);
    }
    call_.result(text);
  }

  const char* name_;
  JournalCall call_;
};

// What a failed entry point says before it answers its neutral value. Running out of memory is
// a failure the caller is told of by the result alone; anything else is a fault in the stand-in.
inline void report_entry_failure(const std::exception* failure) noexcept {
  if (failure && !dynamic_cast<const std::bad_alloc*>(failure))
    std::fprintf(stderr, "qvr: an entry point failed: %s\n", failure->what());
}

// The result is the body's; `neutral` converts to it (guarded(nullptr, ...) for a pointer).
template <typename Neutral, typename Body>
auto guarded(Neutral neutral, Body&& body) noexcept -> decltype(body()) {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& failure) {
    report_entry_failure(&failure);
  } catch (...) {
  }
  return neutral;
}

template <typename Body>
auto guarded(Body&& body) noexcept -> decltype(body()) {
  using Result = decltype(body());
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& failure) {
    report_entry_failure(&failure);
  } catch (...) {
  }
  if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace qvr::support
