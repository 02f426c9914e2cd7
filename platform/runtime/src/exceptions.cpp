/*
 * Turns failures of host code into host exception objects and keeps the first one pending.
 * call_back stops every C++ exception at the platform's boundary; make_exception builds the
 * objects, for it and for throw_exception.
 */
#include "exceptions.h"

#include <stdexcept>
#include <string>

#include "class_table.h"
#include "host_fields.h"
#include "qvr/runtime/exception.h"

namespace qvr::runtime {

bool Exceptions::call_back(ObjectStore& store, const std::function<void()>& body) {
  ObjectRef raised;
  try {
    body();
    return true;
  } catch (const HostException& e) {
    raised = e.exception();
  } catch (const std::exception& e) {
    // Making the object can itself throw, and that must not escape either. raised then stays nil,
    // and false is the only sign of the failure.
    try {
      raised = make_exception(store, "RuntimeException", e.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      raised = make_exception(store, "RuntimeException", "host code failed");
    } catch (...) {
    }
  }
  // If a paint raises A and a later handler raises B before A is taken, A stays and B is dropped.
  if (!pending_) pending_ = std::move(raised);
  return false;
}

ObjectRef make_exception(ObjectStore& store, std::string_view class_name,
                         std::string_view message) {
  const Class* cls = store.classes().find(class_name);
  if (!cls || !cls->is_exception())
    throw std::invalid_argument(std::string(class_name) + " is not an exception class");
  ObjectRef exception = ObjectRef::adopt(store.allocate(*cls));
  if (const Property* field = message_field(*cls))
    write_host_field(exception.get(), *field, text_value(store.strings(), message));
  return exception;
}

void throw_exception(ObjectStore& store, std::string_view class_name, std::string_view message) {
  throw HostException(make_exception(store, class_name, message));
}

}  // namespace qvr::runtime
