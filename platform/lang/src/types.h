// The static types of host code. Every expression has one, found before the program runs, so
// the interpreter never asks a value what it is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvr::lang {

struct ClassInfo;
struct Type;

// An enumeration: named whole numbers of one integer type, a type of their own.
struct EnumInfo {
  std::string name;               // as host code writes it: Kind, Shapes.Kind
  const Type* integer = nullptr;  // the type of its values
  struct Member {
    std::string name;
    int32_t value;
  };
  std::vector<Member> members;
  const Member* find(const std::string& member) const;
};

enum class Kind : unsigned char {
  none,  // a Sub's result
  integer,
  sized,     // Int8, Int16, Int64, UInt8, UInt16, UInt32, UInt64: `bits` wide, held as 64 bits
  currency,  // 64-bit fixed point, four decimals: held as the value times 10000
  single,
  double_,
  boolean,
  string,
  color,
  object,  // an instance of `cls` or a subclass; cls null for Object
  nil,     // the type of the Nil literal, fits every object and array
  array,
  enumeration,  // a member of `enumeration`, held as an Integer
  error,        // an expression that did not check; no further errors are reported about it
};

struct Type {
  Kind kind = Kind::none;
  const ClassInfo* cls = nullptr;  // object
  const Type* element = nullptr;   // array
  int dims = 1;                    // array: 1, or 2 for a(row, column)
  const EnumInfo* enumeration = nullptr;
  unsigned char bits = 32;   // of an integer type
  bool is_unsigned = false;  // of an integer type

  bool is_number() const {
    return kind == Kind::integer || kind == Kind::sized || kind == Kind::currency ||
           kind == Kind::single || kind == Kind::double_;
  }
  // Integer and the other integer types.
  bool is_whole() const { return kind == Kind::integer || kind == Kind::sized; }
  // Held in the slot's 64 bits: the integer types other than Integer, and Currency.
  bool is_wide() const { return kind == Kind::sized || kind == Kind::currency; }
  bool is_reference() const {
    return kind == Kind::string || kind == Kind::object || kind == Kind::array || kind == Kind::nil;
  }
  // Objects and arrays hold references that the interpreter counts.
  bool is_counted() const {
    return kind == Kind::string || kind == Kind::object || kind == Kind::array;
  }
};

// Owns every type; equal types are the same pointer.
class Types {
 public:
  Types();
  const Type* none() const { return none_; }
  const Type* integer() const { return integer_; }
  // Int8 … Int64, UInt8 … UInt64; (32, false) is Integer.
  const Type* sized(int bits, bool is_unsigned);
  const Type* int64() { return sized(64, false); }
  const Type* currency() const { return currency_; }
  const Type* single() const { return single_; }
  const Type* double_() const { return double_t_; }
  const Type* boolean() const { return boolean_; }
  const Type* string() const { return string_; }
  const Type* color() const { return color_; }
  const Type* nil() const { return nil_; }
  const Type* error() const { return error_; }
  const Type* object(const ClassInfo* cls);  // null cls: Object
  const Type* array_of(const Type* element, int dims = 1);
  // A new enumeration and its type.
  const Type* new_enum(std::string name, const Type* integer,
                       std::vector<EnumInfo::Member> members);

 private:
  const Type* add(Type t);
  std::vector<std::unique_ptr<Type>> all_;
  std::vector<std::unique_ptr<EnumInfo>> enums_;
  const Type* none_;
  const Type* integer_;
  const Type* currency_;
  const Type* single_;
  const Type* double_t_;
  const Type* boolean_;
  const Type* string_;
  const Type* color_;
  const Type* nil_;
  const Type* error_;
};

std::string type_name(const Type* t);
// "an Integer", "a String": the name with its article, for messages.
std::string a_type(const Type* t);

}  // namespace qvr::lang
