/*
 * Decides whether a host value fits a declared parameter type and makes the value that the callee
 * then receives. fit_of judges without changing anything, and convert_to relies on that verdict
 * having been something other than Fit::No. Defaults for omitted arguments take the same path:
 * their text is parsed into a value, judged, then converted, with the type's zero value as the
 * fallback.
 */
#include "arguments.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "built_in_states.h"
#include "string_store.h"

namespace qvr::runtime {
namespace {

// "a CGPointQVR", "an Integer", "Nil".
std::string what_value_is(const Value& value) {
  if (value.is_nil()) return "Nil";
  std::string name = value.type_name();
  bool vowel = !name.empty() && std::string("AEIOUaeiou").find(name[0]) != std::string::npos;
  return (vowel ? "an " : "a ") + name;
}

// Returns the verdict as well, so a caller can explain and refuse in one statement; a null problem
// skips building the message.
Fit no(std::string* problem, const Value& value, const TypeRef& type) {
  if (problem) *problem = "is " + what_value_is(value) + ", expected " + type.name();
  return Fit::No;
}

// An object of a declared class: that class or a subclass; "object" takes any object.
Fit object_fit(const ClassTable& classes, const Value& value, const TypeRef& element,
               std::string* problem, const TypeRef& declared) {
  // The value must hold an object: fit_of has dealt with Nil and the scalar kinds before coming
  // here, so the pointer is used unchecked.
  Object* object = value.as_object().get();
  if (element.is_any_object()) return Fit::Exact;
  // Most often the declaration names the object's class or a superclass as it is spelled:
  // that is found along the chain without looking the name up among all classes.
  for (const Class* c = object->cls; c; c = c->super())
    if (c->name() == element.class_name) return Fit::Exact;
  // No name in the chain matched letter for letter, so the class table settles which class the
  // declaration means. A name it lacks gets a message of its own.
  const Class* cls = classes.find(element.class_name);
  if (!cls) {
    if (problem)
      *problem = "is " + what_value_is(value) + ", expected " + declared.name() +
                 " (a class this host does not know)";
    return Fit::No;
  }
  return object->cls->is_a(*cls) ? Fit::Exact : no(problem, value, declared);
}

// The rule's kind of a value.
ArgumentKind argument_kind(ValueKind kind) {
  switch (kind) {
    case ValueKind::Nil:
      return ArgumentKind::Nil;
    case ValueKind::Integer:
      return ArgumentKind::Integer;
    case ValueKind::Double:
      return ArgumentKind::Double;
    case ValueKind::Single:
      return ArgumentKind::Single;
    case ValueKind::Boolean:
      return ArgumentKind::Boolean;
    case ValueKind::Color:
      return ArgumentKind::Color;
    case ValueKind::String:
      return ArgumentKind::String;
    case ValueKind::Object:
      break;
  }
  return ArgumentKind::Object;
}

// Elements are not converted: an Integer array does not fit a Double array. An array of a subclass
// does fit one of its superclass, and an array declared of "object" takes an array of any class.
bool same_element_type(const ClassTable& classes, const TypeRef& held, const TypeRef& declared) {
  if (held.kind != declared.kind) return false;
  if (held.kind != TypeKind::Object || declared.is_any_object()) return true;
  const Class* want = classes.find(declared.class_name);
  const Class* have = classes.find(held.class_name);
  return want && have && have->is_a(*want);
}

}  // namespace

int32_t truncate_to_integer(double value) {
  // NaN has to go first: it fails both comparisons below and would reach the cast, which is
  // undefined for it. The limits are clamped for the same reason, so 3e9 gives 2147483647, while
  // -2.9 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);  // C++ truncates toward zero
}

// The problem text is written only on Fit::No and starts with "is", so that the caller can put
// "argument 1" before it. byref affects scalar types alone; arrays and objects are judged by their
// element type or class.
Fit fit_of(const ClassTable& classes, const Value& value, const TypeRef& type, bool byref,
           std::string* problem) {
  ValueKind kind = value.kind();
  if (type.is_array) {
    if (kind == ValueKind::Nil) return Fit::Exact;
    const ArrayState* array =
        kind == ValueKind::Object ? built_in_state<ArrayState>(value.as_object().get()) : nullptr;
    if (!array) return no(problem, value, type);
    // The declared type without its array mark, to compare with the element type the array holds;
    // messages still name the full type.
    TypeRef element = type;
    element.is_array = false;
    if (same_element_type(classes, array->element_type, element)) return Fit::Exact;
    if (problem)
      *problem = "is an array of " + array->element_type.name() + ", expected " + type.name();
    return Fit::No;
  }
  switch (type.kind) {
    case TypeKind::Object:
      if (kind == ValueKind::Nil) return Fit::Exact;
      if (kind != ValueKind::Object) return no(problem, value, type);
      return object_fit(classes, value, type, problem, type);
    default: {
      Fit fit = scalar_fit(argument_kind(kind), type.kind, byref);
      return fit == Fit::No ? no(problem, value, type) : fit;
    }
  }
}

// Expects a value that fit_of accepted. A kind that is not a number, given for a numeric type,
// would make as_double() throw std::bad_variant_access. A Double 3.9 for an Integer becomes 3.
Value convert_to(const Value& value, const TypeRef& type) {
  if (type.is_array || type.kind == TypeKind::Object) return value.is_nil() ? Value() : value;
  switch (type.kind) {
    case TypeKind::Integer:
      if (value.kind() == ValueKind::Integer) return value;
      return Value::integer(truncate_to_integer(value.as_double()));
    case TypeKind::Double:
      return value.kind() == ValueKind::Double ? value : Value::number(value.as_double());
    case TypeKind::Single:
      return value.kind() == ValueKind::Single
                 ? value
                 : Value::single(static_cast<float>(value.as_double()));
    case TypeKind::String:
      // Nil turns into a value of kind String holding a nil reference, so the callee's argument
      // has its declared kind and still reads as empty.
      return value.is_nil() ? Value(StringRef()) : value;
    default:
      return value;
  }
}

Value zero_of(const TypeRef& type) {
  if (type.is_array) return Value();
  switch (type.kind) {
    case TypeKind::Integer:
      return Value::integer(0);
    case TypeKind::Double:
      return Value::number(0);
    case TypeKind::Single:
      return Value::single(0);
    case TypeKind::Boolean:
      return Value::boolean(false);
    case TypeKind::Color:
      return Value::color(0);
    case TypeKind::String:
      return Value(StringRef());
    case TypeKind::Object:
      return Value();
  }
  return Value();
}

// Tries the forms in order: quoted text, true or false, &h and &c literals, a whole number, a real
// number, and last the bare text itself. Spaces around the text are dropped first, those inside
// quotes are kept.
Value constant_value(StringStore& strings, std::string_view text) {
  std::string t(text);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  size_t start = t.find_first_not_of(" \t");
  t = start == std::string::npos ? std::string() : t.substr(start);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    std::string inner;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
      inner += t[i];
      // The text "a""b" in its quotes yields a"b. The bound on i + 2 keeps the closing quote from
      // being taken as the second of a pair.
      if (t[i] == '"' && i + 2 < t.size() && t[i + 1] == '"') ++i;  // "" is one quote
    }
    return text_value(strings, inner);
  }
  if (same_name(t, "true")) return Value::boolean(true);
  if (same_name(t, "false")) return Value::boolean(false);
  if (t.size() > 2 && t[0] == '&' && (t[1] == 'h' || t[1] == 'H'))
    return Value::integer(static_cast<int32_t>(std::strtoul(t.c_str() + 2, nullptr, 16)));
  if (t.size() > 2 && t[0] == '&' && (t[1] == 'c' || t[1] == 'C'))
    return Value::color(static_cast<uint32_t>(std::strtoul(t.c_str() + 2, nullptr, 16)));
  char* end = nullptr;
  long integer = std::strtol(t.c_str(), &end, 10);
  // Accepted only when the parse used up the whole text: 12 is an Integer, but 2.5 stops at the
  // point and goes on to strtod. Without the empty check, empty text would pass as 0.
  if (!t.empty() && *end == 0) return Value::integer(static_cast<int32_t>(integer));
  double real = std::strtod(t.c_str(), &end);
  if (!t.empty() && *end == 0) return Value::number(real);
  return text_value(strings, t);  // anything else: its text
}

Value default_argument(ObjectStore& store, const Parameter& parameter) {
  if (parameter.default_text.empty()) return zero_of(parameter.type);
  Value value = constant_value(store.strings(), parameter.default_text);
  // A default has no variable to write back to, hence byref is false. Default text 5 for a Double
  // gives 5.0; text that does not fit, such as abc for an Integer, gives 0 rather than an error.
  if (fit_of(store.classes(), value, parameter.type, false) != Fit::No)
    return convert_to(value, parameter.type);
  return zero_of(parameter.type);
}

}  // namespace qvr::runtime
