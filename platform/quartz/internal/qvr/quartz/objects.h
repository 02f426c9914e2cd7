// From a Quartz reference to the stand-in object behind it and back. A reference of the wrong
// type reads as no object, so a call given one does nothing rather than misread it.
#pragma once

#include "qvr/cf/object.h"

namespace qvr::quartz {

// So that files working with `using namespace qvr::quartz` name them as the namespace does.
namespace cf = qvr::cf;
namespace support = qvr::support;

template <typename Object, typename Ref>
Object* object_as(Ref ref) {
  if (!ref) return nullptr;
  cf::Object* object = cf::object_of(ref);
  return object->type().id == Object::type_info().id ? static_cast<Object*>(object) : nullptr;
}

template <typename Ref, typename Object>
Ref ref_of(Object* object) {
  return reinterpret_cast<Ref>(static_cast<cf::Object*>(object));
}

}  // namespace qvr::quartz
