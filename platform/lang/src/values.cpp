// Values crossing between the interpreter's slots and the runtime: conversions both ways, and
// the runtime's exceptions.
#include "host.h"
#include "machine.h"
#include "nodes.h"
#include "wide_nodes.h"

namespace qvr::lang {

// ---- values ----

rt::TypeRef runtime_type(const Type* t) {
  switch (t->kind) {
    case Kind::integer:
    case Kind::enumeration:
      return rt::TypeRef::scalar(rt::TypeKind::Integer);
    // Types under 32 bits always fit an Integer, while UInt32 and the 64-bit types may not, so
    // they are declared Double. This is the declared type only: to_value still sends an Int64
    // holding 5 as an Integer.
    case Kind::sized:
      return rt::TypeRef::scalar(t->bits < 32 ? rt::TypeKind::Integer : rt::TypeKind::Double);
    case Kind::currency:
      return rt::TypeRef::scalar(rt::TypeKind::Double);
    case Kind::single:
      return rt::TypeRef::scalar(rt::TypeKind::Single);
    case Kind::double_:
      return rt::TypeRef::scalar(rt::TypeKind::Double);
    case Kind::boolean:
      return rt::TypeRef::scalar(rt::TypeKind::Boolean);
    case Kind::color:
      return rt::TypeRef::scalar(rt::TypeKind::Color);
    case Kind::string:
      return rt::TypeRef::scalar(rt::TypeKind::String);
    case Kind::array: {
      // The element's type with the array flag set. The flag carries neither dims nor nesting, so
      // an array of arrays of Integer also comes out as a plain Integer array.
      rt::TypeRef e = runtime_type(t->element);
      e.is_array = true;
      return e;
    }
    default:
      return rt::TypeRef::object(t->cls ? t->cls->name : "object");
  }
}

rt::Value to_value(const Type* t, const Slot& s) {
  switch (t->kind) {
    case Kind::integer:
    case Kind::enumeration:
      return rt::Value::integer(s.i);
    // UInt64 skips the range test because its slot holds a bit pattern: all ones would read as -1
    // and pass for an Integer, where the value is about 1.8e19. Even a small UInt64 therefore goes
    // as a Double.
    case Kind::sized:
      // The runtime's values are 32-bit Integers and Doubles: a value no Integer holds goes
      // as a Double.
      if (!t->is_unsigned || t->bits < 64)
        if (s.l >= INT32_MIN && s.l <= INT32_MAX)
          return rt::Value::integer(static_cast<int32_t>(s.l));
      return rt::Value::number(wide_to_double(s.l, t->is_unsigned));
    case Kind::currency:
      // 12345 in the slot goes out as 1.2345. Amounts past 2^53 ten-thousandths can lose their
      // last digits in the Double.
      return rt::Value::number(static_cast<double>(s.l) / 10000.0);
    case Kind::single:
      return rt::Value::single(s.f);
    case Kind::double_:
      return rt::Value::number(s.d);
    case Kind::boolean:
      return rt::Value::boolean(s.i != 0);
    case Kind::color:
      return rt::Value::color(static_cast<uint32_t>(s.i));
    case Kind::string: {
      Str text = Str::retain(s.p);
      if (text.empty()) return rt::Value::string(rt::StringRef());
      return rt::Value::string(rt::make_string(text.view(), text.encoding()));
    }
    case Kind::object:
      return rt::Value::object(rt::ObjectRef::retain(static_cast<rt::Object*>(s.p)));
    case Kind::array: {
      // Plug-ins read arrays as runtime arrays; the elements are copied into one.
      ArrayRec* a = static_cast<ArrayRec*>(s.p);
      if (!a) return rt::Value();
      rt::ObjectRef array = rt::make_array(runtime_type(a->element), 0);
      // Elements go in the order of `items`, one by one, so a two-dimensional array arrives flat.
      // Writes to the copy do not reach the host's array.
      for (const Slot& item : a->items) rt::array_append(array, to_value(a->element, item));
      return rt::Value::object(array);
    }
    default:
      return rt::Value();
  }
}

[[noreturn]] static void mismatch(const Type* t, const rt::Value& v) {
  raise_error("TypeMismatchException",
              "expected " + type_name(t) + " but the host gave " + v.type_name());
}

// Clearing the slot first is what makes Nil work below: branches that skip the assignment leave
// zero, False or a null pointer. Strings, objects and arrays are stored with release(), so the
// caller ends up owning a reference in `out`.
void from_value(const Type* t, const rt::Value& v, Slot& out) {
  out = Slot{};
  rt::ValueKind k = v.kind();
  switch (t->kind) {
    case Kind::integer:
    case Kind::enumeration:
      if (k == rt::ValueKind::Integer)
        out.i = v.as_integer();
      else if (v.is_number())
        out.i = real_to_int(v.as_double());
      else if (k == rt::ValueKind::Nil)
        out.i = 0;
      else
        mismatch(t, v);
      return;
    case Kind::sized:
    case Kind::currency:
      // Integers skip the trip through Double. For Currency 3 becomes 30000, and for UInt8 300
      // wraps to 44. Other numbers are rounded for Currency (1.23456 gives 12346) and cut toward
      // zero for the sized types.
      if (k == rt::ValueKind::Integer)
        out.l = t->kind == Kind::currency
                    ? int64_t{v.as_integer()} * 10000
                    : fit_width(static_cast<uint64_t>(int64_t{v.as_integer()}), t->bits,
                                t->is_unsigned);
      else if (v.is_number())
        out.l = t->kind == Kind::currency
                    ? double_to_wide(std::round(v.as_double() * 10000.0), 64, false)
                    : double_to_wide(v.as_double(), t->bits, t->is_unsigned);
      else if (k != rt::ValueKind::Nil)
        mismatch(t, v);
      return;
    case Kind::single:
    case Kind::double_:
      if (!v.is_number() && k != rt::ValueKind::Nil) mismatch(t, v);
      if (t->kind == Kind::single)
        out.f = k == rt::ValueKind::Nil ? 0.0f : static_cast<float>(v.as_double());
      else
        out.d = k == rt::ValueKind::Nil ? 0.0 : v.as_double();
      return;
    case Kind::boolean:
      if (k == rt::ValueKind::Boolean)
        out.i = v.as_boolean() ? 1 : 0;
      else if (k == rt::ValueKind::Integer)
        out.i = v.as_integer() != 0;
      else if (k != rt::ValueKind::Nil)
        mismatch(t, v);
      return;
    case Kind::color:
      if (k == rt::ValueKind::Color)
        out.i = static_cast<int32_t>(v.as_color().rgb);
      else if (k == rt::ValueKind::Integer)
        out.i = v.as_integer();
      else if (k != rt::ValueKind::Nil)
        mismatch(t, v);
      return;
    case Kind::string: {
      if (k != rt::ValueKind::String && k != rt::ValueKind::Nil) mismatch(t, v);
      rt::StringRef s = v.as_string();
      out.p = Str(s.bytes(), s.encoding()).release();
      return;
    }
    case Kind::object:
    case Kind::nil: {
      if (k != rt::ValueKind::Object && k != rt::ValueKind::Nil) mismatch(t, v);
      rt::ObjectRef o = v.as_object();
      // Null fits every class, so the class is compared only when there is an object and the type
      // names a class with a runtime class.
      if (o && t->cls && t->cls->runtime_class &&
          !o.is_a(*static_cast<const rt::Class*>(t->cls->runtime_class)))
        mismatch(t, v);
      out.p = o.release();
      return;
    }
    case Kind::array: {
      if (k == rt::ValueKind::Nil) return;
      if (k != rt::ValueKind::Object || !rt::is_array(v.as_object())) mismatch(t, v);
      rt::ObjectRef a = v.as_object();
      // `copy` owns the array until the end, so a mismatch thrown by a later element lets go of
      // the part already built. Each item's reference passes into `items` with push_back and is
      // not released here.
      Arr copy(t->element, 0);
      long n = rt::array_size(a);
      for (long i = 0; i < n; ++i) {
        Slot item{};
        from_value(t->element, rt::array_element(a, i), item);
        copy.get()->items.push_back(item);
      }
      out.p = copy.release();
      return;
    }
    default:
      return;
  }
}

void rethrow_host(const rt::HostException& e) {
  HostError error{Obj::retain(e.exception().get()), 0};
  HostError& carried = machine().carried;
  // The second test keeps two null exceptions from counting as a match.
  if (carried.exception.get() == error.exception.get() && error.exception) {
    error.line = carried.line;
    error.calls = std::move(carried.calls);
  }
  // Emptied before the throw, so that these details cannot be attached to a later exception and
  // its reference is not held on.
  carried = HostError{};
  throw error;
}

[[noreturn]] void raise_error(const char* class_name, const std::string& message) {
  rt::ObjectRef e = rt::make_exception(class_name, message);
  // adopt takes over the reference that release gives up, so the count does not change.
  throw HostError{Obj::adopt(e.release()), 0};
}

// Null is an instance of nothing. Delegates and interfaces are settled before the runtime class is
// consulted, since they are decided from the host's own class records.
bool object_isa(void* object, const ClassInfo* cls) {
  if (!object) return false;
  if (cls->delegate_signature) {
    // Every delegate is of one runtime class; its method tells the delegate types it is of.
    const ClassInfo* own = host_class_of(object);
    // Slots are read only when the class is marked as holding delegates, because slot 0 is then
    // cast to a Function. A delegate with no method there matches no type.
    Slot* slots = own && own->holds_delegates ? host_slots(object) : nullptr;
    return slots && slots[0].p &&
           same_signature(*static_cast<const Function*>(slots[0].p), *cls->delegate_signature);
  }
  if (cls->is_interface()) {
    const ClassInfo* own = host_class_of(object);
    return own && own->is_subclass_of(cls);
  }
  const rt::Class* rc = static_cast<const rt::Class*>(cls->runtime_class);
  if (!rc) return false;
  return rt::is_a(static_cast<rt::Object*>(object), *rc);
}

}  // namespace qvr::lang
