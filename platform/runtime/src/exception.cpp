#include "qvr/runtime/exception.h"

#include "qvr/runtime/runtime.h"
#include "state.h"

namespace qvr::runtime {

HostException::HostException(ObjectRef exception) : exception_(std::move(exception)) {
  if (!exception_) throw std::invalid_argument("HostException: nil exception object");
  class_name_ = exception_.object_class().name();
  message_ = exception_message(exception_);
  what_ = message_.empty() ? class_name_ : class_name_ + ": " + message_;
}

bool HostException::is_a(std::string_view class_name) const {
  const Class* cls = Runtime::current().find_class(class_name);
  return cls && exception_.is_a(*cls);
}

ObjectRef make_exception(std::string_view class_name, std::string_view message) {
  Runtime& runtime = Runtime::current();
  const Class* cls = runtime.find_class(class_name);
  if (!cls || !cls->is_exception())
    throw std::invalid_argument(std::string(class_name) + " is not an exception class");
  ObjectRef exception = runtime.new_instance(*cls);
  runtime.set_property(exception, "Message", Value::text(message));
  return exception;
}

void throw_exception(std::string_view class_name, std::string_view message) {
  throw HostException(make_exception(class_name, message));
}

std::string exception_message(const ObjectRef& exception) {
  if (!exception) return {};
  try {
    Value message = Runtime::current().get_property(exception, "Message");
    return std::string(message.string_bytes());
  } catch (...) {
    return {};
  }
}

void set_pending_exception(ObjectRef exception) {
  state_of_current().pending_exception = std::move(exception);
}

void throw_pending_exception() {
  Runtime::State& state = state_of_current();
  if (!state.pending_exception) return;
  ObjectRef exception = std::move(state.pending_exception);
  state.pending_exception.reset();
  throw HostException(std::move(exception));
}

}  // namespace qvr::runtime
