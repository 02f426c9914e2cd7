#include "host_fields.h"

namespace qvr::runtime {

Value read_host_field(const Object* object, const Property& property) {
  if (property.host_get) return property.host_get(const_cast<Object*>(object));
  const auto& fields = object->side->fields;
  if (!fields) return property.default_value;
  auto found = fields->find(&property);
  return found == fields->end() ? property.default_value : found->second;
}

void write_host_field(Object* object, const Property& property, Value value) {
  if (property.host_set) return property.host_set(object, value);
  // The old value goes after the new one is in place, in case giving it back runs code.
  auto& fields = object->side->fields;
  if (!fields) fields = std::make_unique<std::map<const Property*, Value>>();
  Value old = std::exchange((*fields)[&property], std::move(value));
}

}  // namespace qvr::runtime

namespace qvr::runtime {

const Property* message_field(const Class& cls) {
  for (const Class* c = &cls; c; c = c->super())
    for (const Property& p : c->properties())
      if (p.getter_kind == AccessorKind::Host && same_name(p.name, "Message")) return &p;
  return nullptr;
}

}  // namespace qvr::runtime
