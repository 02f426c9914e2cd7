// Host exceptions as the runtime makes them, and the one a plug-in raised that waits for the
// plug-in function to return.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "object_store.h"

namespace qvr::runtime {

class Exceptions {
 public:
  // Nil when none is pending.
  const ObjectRef& pending() const { return pending_; }
  // Makes `exception` pending, replacing any pending one.
  void set_pending(ObjectRef exception) { pending_ = std::move(exception); }
  // The pending exception, which is pending no more; nil when none was.
  ObjectRef take_pending() { return std::exchange(pending_, ObjectRef()); }
  // Throws the pending exception, if any, as a HostException.
  void throw_pending() {
    if (pending_) throw_now();
  }
  // Runs host code that platform code called back (a window's paint, a Carbon handler), where
  // no C++ exception may pass: what it raises becomes pending, for the host call around the
  // platform's to throw. The first exception waits; later ones are dropped. False when the
  // body raised.
  bool call_back(ObjectStore& store, const std::function<void()>& body);

 private:
  [[noreturn]] void throw_now();
  ObjectRef pending_;
};

// A new exception object of a class derived from RuntimeException (by name, case-insensitive),
// with its Message set. std::invalid_argument for an unknown or non-exception class.
ObjectRef make_exception(ObjectStore& store, std::string_view class_name, std::string_view message);
// Throws a HostException of a new exception of that class with that message.
[[noreturn]] void throw_exception(ObjectStore& store, std::string_view class_name,
                                  std::string_view message);

}  // namespace qvr::runtime
