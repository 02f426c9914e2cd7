/*
 * Builds and searches the runtime's class records: each holds its own properties, methods, events
 * and constants and points to its superclass. Searches start at the class itself and climb the
 * super_ links, so the nearest declaration is met first. Host code adds members through functions
 * that first check the class kind, then hand the filled record to adopt(), which sets the owner
 * and stores it. Overload lists are gathered on demand and kept, and adding a method to any class
 * makes the kept ones stale.
 */
#include "qvr/runtime/class.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace qvr::runtime {

Class::Class(std::string name, ClassKind kind, const Class* super, const Plugin* plugin)
    : name_(std::move(name)), kind_(kind), super_(super), plugin_(plugin) {
  // A class's data follows all of its superclasses' data.
  data_offset_ = super ? super->instance_size() : kObjectHeaderSize;
}

bool Method::is_constructor() const {
  return same_name(declaration.name, "Constructor");
}

bool Class::is_a(const Class& other) const {
  for (const Class* c = this; c; c = c->super_)
    if (c == &other) return true;
  return false;
}

// Both kind and name must match, so a plug-in or host class that is merely named RuntimeException
// does not count. The built-in class itself does.
bool Class::is_exception() const {
  for (const Class* c = this; c; c = c->super_)
    if (c->kind_ == ClassKind::BuiltIn && same_name(c->name_, "RuntimeException")) return true;
  return false;
}

// Root first: for C derived from B derived from A, the result is A, B, C.
std::vector<const Class*> Class::chain() const {
  std::vector<const Class*> chain;
  for (const Class* c = this; c; c = c->super_) chain.insert(chain.begin(), c);
  return chain;
}

const Property* Class::find_property(std::string_view name) const {
  for (const Class* c = this; c; c = c->super_)
    for (const Property& p : c->properties_)
      if (same_name(p.name, name)) return &p;
  return nullptr;
}

// Methods added to any class, or as globals, of any runtime: a kept lookup older than this is
// looked up anew.
uint64_t OverloadLookups::methods_added_anywhere_ = 0;

const Overloads& OverloadLookups::get(std::string_view name, Find find) const {
  if (const Overloads* kept = last(name)) return *kept;
  // The count is shared by all classes because a method added to a superclass also changes what
  // its subclasses find. Clearing destroys the kept Overloads with their remembered choices, so
  // last_ must be reset too, and a reference returned earlier must not be used after this.
  if (methods_added_ != methods_added_anywhere_) {
    by_name_.clear();
    last_ = nullptr;
    methods_added_ = methods_added_anywhere_;
  }
  // The name as written is the key: a different spelling is looked up once more.
  std::string key(name);
  auto kept = by_name_.find(key);
  // An empty result is kept as well, so a missing name is not searched for again until some method
  // is added.
  if (kept == by_name_.end())
    kept = by_name_.emplace(std::move(key), Overloads{find(name), {}}).first;
  last_name_ = kept->first;
  last_ = &kept->second;
  return kept->second;
}

const Overloads& Class::look_up_overloads(std::string_view name) const {
  return lookups_.get(name, [this](std::string_view n) { return methods_named(n); });
}

// Collects from the whole chain, the class's own methods first. A superclass method with the same
// signature stays in the list, after the subclass's.
std::vector<const Method*> Class::methods_named(std::string_view name) const {
  std::vector<const Method*> found;
  for (const Class* c = this; c; c = c->super_) {
    auto own = c->methods_by_name_.find(name);
    if (own != c->methods_by_name_.end())
      found.insert(found.end(), own->second.begin(), own->second.end());
  }
  return found;
}

const Overloads& Class::constructors() const {
  return constructor_lookups_.get("Constructor", [this](std::string_view) {
    std::vector<const Method*> found;
    // Stops at the nearest class that declares a constructor: its superclasses' constructors are
    // not offered beside its own, unlike ordinary overloads.
    for (const Class* c = this; c && found.empty(); c = c->super_)
      for (const Method& m : c->methods_)
        if (m.is_constructor()) found.push_back(&m);
    return found;
  });
}

const Event* Class::find_event(std::string_view name) const {
  for (const Class* c = this; c; c = c->super_)
    for (const Event& e : c->events_)
      if (same_name(e.name(), name)) return &e;
  return nullptr;
}

const Constant* Class::find_constant(std::string_view name) const {
  for (const Class* c = this; c; c = c->super_)
    for (const Constant& k : c->constants_)
      if (same_name(k.name, name)) return &k;
  return nullptr;
}

// Compares the exact text, so a declaration spaced differently is not found.
const Method* Class::find_declaration(std::string_view declaration) const {
  for (const Class* c = this; c; c = c->super_)
    for (const Method& m : c->methods_)
      if (m.declaration.text == declaration) return &m;
  return nullptr;
}

static void require_host_defined(const Class& cls, const char* what) {
  if (cls.kind() != ClassKind::HostDefined)
    throw std::logic_error(std::string(what) + ": " + cls.name() + " is not a class of host code");
}

const Property& Class::add_field(std::string_view name, TypeRef type, Value default_value) {
  require_host_defined(*this, "add_field");
  // Only this class's own fields are checked. A name already used by a superclass is accepted, and
  // find_property then returns the new field for this class.
  for (const Property& p : properties_)
    if (same_name(p.name, name))
      throw std::invalid_argument(name_ + " already has a field " + std::string(name));
  Property field;
  field.owner = this;
  field.name = std::string(name);
  field.type_text = type.name();
  field.type = std::move(type);
  field.getter_kind = field.setter_kind = AccessorKind::Host;
  field.host_field = host_field_count_++;
  field.default_value = std::move(default_value);
  return adopt(std::move(field));
}

const Method& Class::define_method(std::string_view declaration, HostFunction body) {
  require_host_defined(*this, "define_method");
  Method method;
  method.owner = this;
  method.declaration = parse_declaration(declaration);
  method.host = std::move(body);
  return adopt(std::move(method));
}

const Event& Class::define_event(std::string_view declaration) {
  require_host_defined(*this, "define_event");
  Event event;
  event.owner = this;
  event.declaration = parse_declaration(declaration);
  return adopt(std::move(event));
}

const Constant& Class::define_constant(std::string_view name, Value value) {
  require_host_defined(*this, "define_constant");
  Constant constant;
  constant.owner = this;
  constant.name = std::string(name);
  // An Integer 5 named Max gives "Max=5", and any other kind gives "Max=?". This must come before
  // value is moved from.
  constant.declaration =
      constant.name + "=" +
      (value.kind() == ValueKind::Integer ? std::to_string(value.as_integer()) : std::string("?"));
  constant.value = std::move(value);
  return adopt(std::move(constant));
}

void Class::set_finalizer(std::function<void(Object*)> finalizer) {
  require_host_defined(*this, "set_finalizer");
  finalizer_ = std::move(finalizer);
}

void Class::set_language_size(uint32_t size) {
  require_host_defined(*this, "set_language_size");
  // Objects made already have the room they were made with.
  if (language_size_ && size != language_size_)
    throw std::logic_error("set_language_size: " + name_ + " has its language size already");
  language_size_ = size;
}

Property& Class::adopt(Property property) {
  property.owner = this;
  return properties_.emplace_back(std::move(property));
}

Method& Class::adopt(Method method) {
  method.owner = this;
  Method& added = methods_.emplace_back(std::move(method));
  // The index keeps the address of the stored method, so methods_ must be a container that does
  // not move its elements as it grows.
  methods_by_name_[added.name()].push_back(&added);
  OverloadLookups::method_added();
  return added;
}

Event& Class::adopt(Event event) {
  event.owner = this;
  return events_.emplace_back(std::move(event));
}

Constant& Class::adopt(Constant constant) {
  constant.owner = this;
  return constants_.emplace_back(std::move(constant));
}

}  // namespace qvr::runtime
