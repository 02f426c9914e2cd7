// Host exceptions as the runtime makes them, and the one a plug-in raised that waits for the
// plug-in function to return.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "object_store.h"
#include "qvr/runtime/exception.h"

namespace qvr::runtime {

class Exceptions {
 public:
  // Nil when none is pending.
  const ObjectRef& pending() const { return pending_; }
  // Makes `exception` pending, replacing any pending one.
  void set_pending(ObjectRef exception) { pending_ = std::move(exception); }
  // The pending exception, which is pending no more; nil when none was.
  ObjectRef take_pending() { return std::exchange(pending_, ObjectRef()); }
  // Runs host code that platform code called back (a window's paint, a Carbon handler), where
  // no C++ exception may pass: what it raises becomes pending, for the host call around the
  // platform's to throw. The first exception waits; later ones are dropped. False when the
  // body raised.
  bool call_back(ObjectStore& store, const std::function<void()>& body);

 private:
  ObjectRef pending_;
};

// Gives what host code raises in the callbacks of one host call (the events a built-in
// method's or a plug-in's work sends) to that call: an exception pending from the call around
// it waits meanwhile, and is pending again once the scope ends. A call that ends by an
// exception of its own drops what its callbacks raised: one exception arrives from a call.
class PendingScope {
 public:
  explicit PendingScope(Exceptions& exceptions)
      : exceptions_(exceptions), outer_(exceptions.take_pending()) {}
  ~PendingScope() {
    if (outer_ || exceptions_.pending()) exceptions_.set_pending(std::move(outer_));
  }
  PendingScope(const PendingScope&) = delete;
  PendingScope& operator=(const PendingScope&) = delete;
  // Throws what the callbacks raised so far, if anything; the outer one waits on until the
  // scope ends, so that a call running host code in steps (the clock's) can stop at the
  // first.
  void deliver() {
    if (exceptions_.pending()) throw HostException(exceptions_.take_pending());
  }

 private:
  Exceptions& exceptions_;
  ObjectRef outer_;
};

// A new exception object of a class derived from RuntimeException (by name, case-insensitive),
// with its Message set. std::invalid_argument for an unknown or non-exception class.
ObjectRef make_exception(ObjectStore& store, std::string_view class_name, std::string_view message);
// Throws a HostException of a new exception of that class with that message.
[[noreturn]] void throw_exception(ObjectStore& store, std::string_view class_name,
                                  std::string_view message);

}  // namespace qvr::runtime
