// Fields the host keeps for an object (built-in properties, fields of host-defined classes).
#pragma once

#include "object_record.h"

namespace qvr::runtime {

Value read_host_field(const Object* object, const Property& property);
void write_host_field(Object* object, const Property& property, Value value);

// The Message field an exception class has from RuntimeException; null for other classes.
const Property* message_field(const Class& cls);

}  // namespace qvr::runtime
