// Host exceptions in C++. A host exception is a host object of RuntimeException or one of its
// subclasses (NilObjectException, OutOfBoundsException, TypeMismatchException,
// UnsupportedOperationException, and classes plug-ins register, such as NSExceptionQVR). When
// a plug-in raises one with RuntimeRaiseException, it becomes pending and is thrown to the C++
// caller as a HostException once the plug-in function that raised it has returned.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "qvr/runtime/object.h"

namespace qvr::runtime {

class HostException : public std::exception {
 public:
  // The exception object must not be nil.
  explicit HostException(ObjectRef exception);
  const ObjectRef& exception() const { return exception_; }
  // The class name of the exception object, as registered.
  const std::string& class_name() const { return class_name_; }
  // Its Message property ("" when unset).
  const std::string& message() const { return message_; }
  // "TypeMismatchException: FillRect(rect as CGRectQVR): argument 1 is a ..."
  const char* what() const noexcept override { return what_.c_str(); }
  bool is_a(std::string_view class_name) const;

 private:
  ObjectRef exception_;
  std::string class_name_;
  std::string message_;
  std::string what_;
};

// A new exception object of a class derived from RuntimeException (by name, case-insensitive),
// with its Message set, in the current runtime. Throws std::invalid_argument for an unknown or
// non-exception class.
ObjectRef make_exception(std::string_view class_name, std::string_view message);
// Throws a HostException of a new exception of that class with that message.
[[noreturn]] void throw_exception(std::string_view class_name, std::string_view message);
// The Message property of an exception object ("" when unset or nil).
std::string exception_message(const ObjectRef& exception);

// Thrown when a plug-in cannot be found or loaded, or a plug-in's records cannot be read.
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace qvr::runtime
