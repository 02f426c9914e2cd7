/*
 * Builds the C++ exception that carries a host exception object, copying its class name and
 * message into strings when it is constructed.
 */
#include "qvr/runtime/exception.h"

#include "host_fields.h"

namespace qvr::runtime {

HostException::HostException(ObjectRef exception) : exception_(std::move(exception)) {
  if (!exception_) throw std::invalid_argument("HostException: nil exception object");
  class_name_ = exception_.class_name();
  message_ = exception_message(exception_);
  what_ = message_.empty() ? class_name_ : class_name_ + ": " + message_;
}

bool HostException::is_a(std::string_view class_name) const {
  // Goes from the object's own class up through its supers, so a base class name matches as well.
  for (const Class* c = &exception_.object_class(); c; c = c->super())
    if (same_name(c->name(), class_name)) return true;
  return false;
}

std::string exception_message(const ObjectRef& exception) {
  // A nil object, or a class without a message field, gives an empty text, and what_ is then the
  // class name alone.
  const Property* field = exception ? message_field(exception.object_class()) : nullptr;
  if (!field) return {};
  return std::string(read_host_field(exception.get(), *field).string_bytes());
}

}  // namespace qvr::runtime
