/*
 * Reads, names, prints and compares the values passed between host and plug-ins. Strings and
 * objects are alternatives 6 and 7 of the variant, so reordering its types would break the
 * numbered reads here.
 */
#include "qvr/runtime/value.h"

#include <cstdio>

#include "qvr/support/journal.h"

namespace qvr::runtime {

// A nil reference leaves data_ at its default instead of storing an empty object.
Value::Value(ObjectRef object) {
  if (object) data_ = std::move(object);
}

// Nil reads as an empty reference; any other kind that is not a string makes std::get throw.
// as_object() works likewise.
StringRef Value::as_string() const {
  if (kind() == ValueKind::Nil) return StringRef();
  return std::get<6>(data_);
}

ObjectRef Value::as_object() const {
  if (kind() == ValueKind::Nil) return ObjectRef();
  return std::get<7>(data_);
}

// Unlike as_string(), gives an empty view for every other kind.
std::string_view Value::string_bytes() const {
  if (kind() != ValueKind::String) return {};
  return std::get<6>(data_).bytes();
}

std::string Value::type_name() const {
  switch (kind()) {
    case ValueKind::Nil:
      return "Nil";
    case ValueKind::Integer:
      return "Integer";
    case ValueKind::Double:
      return "Double";
    case ValueKind::Single:
      return "Single";
    case ValueKind::Boolean:
      return "Boolean";
    case ValueKind::Color:
      return "Color";
    case ValueKind::String:
      return "String";
    case ValueKind::Object:
      return std::get<7>(data_).class_name();
  }
  return "?";
}

std::string Value::describe() const {
  switch (kind()) {
    case ValueKind::Nil:
      return "Nil";
    case ValueKind::Integer:
      return std::to_string(as_integer());
    case ValueKind::Double:
      return support::format_number(as_double());
    case ValueKind::Single:
      return support::format_number(as_single());
    case ValueKind::Boolean:
      return as_boolean() ? "true" : "false";
    case ValueKind::Color: {
      char text[16];
      // The mask keeps the text to six digits: 0x010000FF prints as &c0000FF.
      std::snprintf(text, sizeof text, "&c%06X", as_color().rgb & 0xFFFFFF);
      return text;
    }
    case ValueKind::String:
      return support::quote(string_bytes());
    case ValueKind::Object: {
      char text[32];
      std::snprintf(text, sizeof text, "#%p", static_cast<void*>(std::get<7>(data_).get()));
      // The address tells apart two objects of the same class.
      return type_name() + text;
    }
  }
  return "?";
}

// Kinds are never converted, so Integer 1 differs from Double 1.0. Strings must match in encoding
// too: "A" as ASCII differs from "A" as UTF-8.
bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ValueKind::Nil:
      return true;
    case ValueKind::String:
      return a.string_bytes() == b.string_bytes() &&
             a.as_string().encoding() == b.as_string().encoding();
    case ValueKind::Object:
      return a.as_object() == b.as_object();
    default:
      return a.data_ == b.data_;
  }
}

}  // namespace qvr::runtime
