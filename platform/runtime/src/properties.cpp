// Properties by name: standard accessors on the instance data, plug-in accessor functions, the
// host's own fields, and assignable methods.
#include <cstring>

#include "arguments.h"
#include "host_fields.h"
#include "native_call.h"
#include "qvr/runtime/runtime.h"
#include "runtime_owners.h"

namespace qvr::runtime {
namespace {

// Bytes the standard accessor of a type reads and writes.
uint32_t standard_size(const TypeRef& type) {
  // An array is held by reference, so even an array of Double takes 4 bytes; only a plain Double
  // takes 8.
  return !type.is_array && type.kind == TypeKind::Double ? 8 : 4;
}

// The field of a standard property inside the object, or null when it lies outside the class's
// instance data (the runtime never reads or writes past it).
void* standard_field(Object* object, const Property& p) {
  const Class& owner = *p.owner;
  // The first test keeps the unsigned subtraction from wrapping. With 12 bytes of data, an Integer
  // at 8 fits exactly, while a Double at 8 needs 8 of the 4 bytes left and gives null.
  if (p.parameter > owner.data_size() || standard_size(p.type) > owner.data_size() - p.parameter)
    return nullptr;
  return reinterpret_cast<char*>(object) + owner.data_offset() + p.parameter;
}

std::string member_text(const ObjectRef& object, std::string_view name) {
  return object.object_class().name() + "." + std::string(name);
}

const Method* assignable_method(const Class& cls, std::string_view name, bool for_writing) {
  for (const Method* m : cls.methods_named(name)) {
    // To act as a property a method must be callable without arguments and return something;
    // optional parameters do not rule it out. The first match in the order of methods_named wins.
    if (m->declaration.required_count() != 0 || !m->declaration.result) continue;
    if (!for_writing || m->assignable()) return m;
  }
  return nullptr;
}

Value read_standard(ObjectStore& store, Object* object, const Property& p) {
  void* field = standard_field(object, p);
  if (!field)
    throw_exception(store, "UnsupportedOperationException",
                    p.owner->name() + "." + p.name + " lies outside the instance data");
  NativeSlot slot = read_native(field, p.type);
  return borrow_native(store, slot, p.type);
}

void write_standard(ObjectStore& store, Object* object, const Property& p, const Value& value) {
  void* field = standard_field(object, p);
  if (!field)
    throw_exception(store, "UnsupportedOperationException",
                    p.owner->name() + "." + p.name + " lies outside the instance data");
  NativeSlot now = to_native(value, p.type);
  // Read before the write below replaces it, since the old reference is given back afterwards.
  NativeSlot old = read_native(field, p.type);
  // The field keeps a reference of the host's on what it holds; the old value is what the
  // plug-in left there, given back only when it is live.
  if (p.type.is_array || p.type.kind == TypeKind::Object) {
    // The new value is locked before the old one is unlocked. If both are the same object and the
    // field holds its last reference, the other order would free it just before storing it.
    lock_object(static_cast<Object*>(now.pointer));
    write_native(field, now, p.type);
    unlock_object(store.live(old.pointer));
  } else if (p.type.kind == TypeKind::String) {
    // Strings follow the same order as objects: lock the new, store it, then release the old.
    lock_string(static_cast<StringRecord*>(now.pointer));
    write_native(field, now, p.type);
    unlock_string(store.strings().live(old.pointer));
  } else {
    write_native(field, now, p.type);
  }
}

}  // namespace

Value Runtime::get_property(const ObjectRef& object, std::string_view name) {
  ObjectStore& store = owners_->objects;
  if (!object)
    throw_exception(store, "NilObjectException", "Nil has no property " + std::string(name));
  const Class& cls = object.object_class();
  // A declared property hides a method of the same name: one without a getter is refused here, and
  // the method is not tried.
  if (const Property* p = cls.find_property(name)) {
    switch (p->getter_kind) {
      case AccessorKind::None:
        throw_exception(store, "UnsupportedOperationException",
                        member_text(object, name) + " cannot be read");
      case AccessorKind::Standard:
        return read_standard(store, object.get(), *p);
      case AccessorKind::Host:
        return read_host_field(object.get(), *p);
      case AccessorKind::Function: {
        // The scope is opened before plug-in code runs and delivered once the call is over; the
        // setters below keep the same order.
        PendingScope scope(owners_->exceptions);
        NativeCall call(store);
        call.add_pointer(object.get());
        // The accessor gets the object and then the property's parameter, so one function can
        // serve several properties that differ only in this number.
        call.add_word(p->parameter);
        Value value = call.call(p->getter, p->type);
        scope.deliver();
        return value;
      }
    }
  }
  if (const Method* m = assignable_method(cls, name, false)) {
    // assignable_method admits only methods with no required parameter, so an empty argument list
    // is enough.
    std::vector<Value> none;
    return call(*m, object, none);
  }
  throw_exception(store, "UnsupportedOperationException",
                  cls.name() + " has no property " + std::string(name));
}

void Runtime::set_property(const ObjectRef& object, std::string_view name, Value value) {
  ObjectStore& store = owners_->objects;
  if (!object)
    throw_exception(store, "NilObjectException", "Nil has no property " + std::string(name));
  const Class& cls = object.object_class();
  const Property* p = cls.find_property(name);
  // Methods are searched only when no property has the name, so exactly one of p and m is set
  // beyond the checks that follow.
  const Method* m = p ? nullptr : assignable_method(cls, name, true);
  if (!p && !m) {
    // A second search without the need for a setter tells a method that can be read but not
    // assigned from a name that does not exist.
    if (assignable_method(cls, name, false))
      throw_exception(store, "UnsupportedOperationException",
                      member_text(object, name) + " cannot be assigned");
    throw_exception(store, "UnsupportedOperationException",
                    cls.name() + " has no property " + std::string(name));
  }
  // For a method, the value assigned must fit the type of its result.
  const TypeRef& type = p ? p->type : *m->declaration.result;
  std::string problem;
  // Only No is refused; a value that must be converted or narrowed goes on to convert_to. The
  // check comes before any setter runs, so a mismatch changes nothing.
  if (fit_of(store.classes(), value, type, false, &problem) == Fit::No)
    throw_exception(store, "TypeMismatchException",
                    member_text(object, name) + ": the value " + problem);
  Value fitted = convert_to(value, type);
  if (m) {
    // An assignable method's setter takes the object and the value, without the parameter word
    // that a property's setter gets between them.
    PendingScope scope(owners_->exceptions);
    NativeCall call(store);
    call.add_pointer(object.get());
    call.add_value(fitted, type);
    call.call(m->setter, std::nullopt);
    scope.deliver();
    return;
  }
  switch (p->setter_kind) {
    case AccessorKind::None:
      throw_exception(store, "UnsupportedOperationException",
                      member_text(object, name) + " is read-only");
    case AccessorKind::Standard:
      // No plug-in accessor runs for a standard property: the value is stored straight into the
      // instance data, so no scope is needed.
      return write_standard(store, object.get(), *p, fitted);
    case AccessorKind::Host: {
      // What the events an assignment causes raise (a window's Moved, Resized) is its own.
      PendingScope scope(owners_->exceptions);
      write_host_field(object.get(), *p, std::move(fitted));
      scope.deliver();
      return;
    }
    case AccessorKind::Function: {
      PendingScope scope(owners_->exceptions);
      NativeCall call(store);
      call.add_pointer(object.get());
      call.add_word(p->parameter);
      call.add_value(fitted, type);
      // A setter returns nothing, hence no result type.
      call.call(p->setter, std::nullopt);
      scope.deliver();
      return;
    }
  }
}

bool Runtime::has_property(const Class& cls, std::string_view name) const {
  // True for a property of either direction, so get_property may still refuse one that has no
  // getter. Methods count under the rule for reading.
  return cls.find_property(name) || assignable_method(cls, name, false);
}

Value Runtime::constant(const Class& cls, std::string_view name) const {
  const Constant* k = cls.find_constant(name);
  // An unknown name raises a C++ std::invalid_argument here, not an exception made through
  // throw_exception as in get_property.
  if (!k) throw std::invalid_argument(cls.name() + " has no constant " + std::string(name));
  return k->value;
}

}  // namespace qvr::runtime
