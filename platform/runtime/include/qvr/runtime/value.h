// A host value: what host code passes to and gets from methods, properties and events.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "qvr/runtime/object.h"
#include "qvr/runtime/string.h"

namespace qvr::runtime {

enum class ValueKind { Nil, Integer, Double, Single, Boolean, Color, String, Object };

// A colour as host code writes it: &cRRGGBB, in the low 24 bits; the top byte is alpha
// (0 is opaque), as the host packs it.
struct Color {
  uint32_t rgb = 0;
  friend bool operator==(Color a, Color b) { return a.rgb == b.rgb; }
};

class Value {
 public:
  Value() = default;  // Nil
  Value(std::nullptr_t) {}
  Value(ObjectRef object);  // a nil ObjectRef gives Nil
  Value(StringRef string) : data_(std::move(string)) {}

  static Value integer(int32_t v) { return Value(Data(std::in_place_index<1>, v)); }
  static Value number(double v) { return Value(Data(std::in_place_index<2>, v)); }
  static Value single(float v) { return Value(Data(std::in_place_index<3>, v)); }
  static Value boolean(bool v) { return Value(Data(std::in_place_index<4>, v)); }
  static Value color(uint32_t rgb) { return Value(Data(std::in_place_index<5>, Color{rgb})); }
  static Value string(StringRef s) { return Value(std::move(s)); }
  // A UTF-8 string made from the text, in the current runtime.
  static Value text(std::string_view utf8);
  static Value object(ObjectRef o) { return Value(std::move(o)); }

  ValueKind kind() const { return static_cast<ValueKind>(data_.index()); }
  bool is_nil() const { return kind() == ValueKind::Nil; }
  bool is_number() const {
    return kind() == ValueKind::Integer || kind() == ValueKind::Double ||
           kind() == ValueKind::Single;
  }

  // Each accessor requires the matching kind (std::bad_variant_access otherwise), except that
  // as_double() also reads Integer and Single, as_object() gives nil for Nil, and as_string()
  // gives the empty (nil) string for Nil.
  int32_t as_integer() const { return std::get<1>(data_); }
  double as_double() const {
    if (const double* real = std::get_if<2>(&data_)) return *real;
    if (const int32_t* integer = std::get_if<1>(&data_)) return *integer;
    return std::get<3>(data_);
  }
  float as_single() const { return std::get<3>(data_); }
  bool as_boolean() const { return std::get<4>(data_); }
  Color as_color() const { return std::get<5>(data_); }
  StringRef as_string() const;
  ObjectRef as_object() const;
  // The string's bytes (for a String), or "".
  std::string_view string_bytes() const;
  // The object or string record held, without a reference of its own: null for Nil, for
  // another kind, and for a nil reference.
  Object* object_pointer() const {
    const ObjectRef* held = std::get_if<7>(&data_);
    return held ? held->get() : nullptr;
  }
  StringRecord* string_pointer() const {
    const StringRef* held = std::get_if<6>(&data_);
    return held ? held->get() : nullptr;
  }

  // The name of the value's type as host code says it: "Nil", "Integer", "Double", "Single",
  // "Boolean", "Color", "String", or the object's class name.
  std::string type_name() const;
  // For messages and tests: 5, 2.5, true, &c00FF00, "text", CGPointQVR#3, Nil.
  std::string describe() const;

  // Same kind and same value; objects by identity, strings by bytes and encoding.
  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

 private:
  using Data =
      std::variant<std::monostate, int32_t, double, float, bool, Color, StringRef, ObjectRef>;
  explicit Value(Data data) : data_(std::move(data)) {}
  Data data_;
};

}  // namespace qvr::runtime
