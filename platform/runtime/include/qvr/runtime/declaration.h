// Declarations of methods and events as plug-ins register them, e.g.
//   "FillRect(rect as CGRectQVR)"
//   "TextMatrix as CGAffineTransformQVR"
//   "IsRect(byref rect as CGRectQVR) as boolean"
//   "Points(list() as CGPointQVR, optional count as integer = 0)"
// Keywords and type names are case-insensitive; spaces around punctuation do not matter.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qvr::runtime {

class Class;

// The scalar types of the host, and Object for every class type (the class is named).
enum class TypeKind { Integer, Double, Single, Boolean, Color, String, Object };

struct TypeRef {
  TypeKind kind = TypeKind::Integer;
  // For Object: the class name as written ("CGRectQVR", "memoryblock"); "object" means any
  // object. Resolved against the runtime's classes when a call is made, so a declaration may
  // name a class registered later.
  std::string class_name;
  bool is_array = false;  // `name() as T`: an array of T

  static TypeRef scalar(TypeKind kind) { return TypeRef{kind, {}, false}; }
  static TypeRef object(std::string class_name) {
    return TypeRef{TypeKind::Object, std::move(class_name), false};
  }
  bool is_any_object() const;  // Object of class "object"
  // As written in messages: "Integer", "CGRectQVR", "Integer()".
  std::string name() const;
  // "integer", "double", "boolean"...: the type names that are not class names.
  static std::optional<TypeKind> scalar_named(std::string_view name);
  friend bool operator==(const TypeRef& a, const TypeRef& b);
};

struct Parameter {
  std::string name;
  TypeRef type;
  bool byref = false;
  bool optional = false;     // `optional x as T`, or a default value given
  std::string default_text;  // `= 5`: the text after '=', trimmed; empty when none
};

struct Declaration {
  std::string text;  // exactly as registered
  std::string name;
  std::vector<Parameter> parameters;
  std::optional<TypeRef> result;

  // The least number of arguments a call must give (parameters up to the last non-optional).
  size_t required_count() const;
};

class DeclarationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a declaration; throws DeclarationError naming the text when it cannot.
Declaration parse_declaration(std::string_view text);

// Case-insensitive comparison of names, as the host compares class, method and property names.
bool same_name(std::string_view a, std::string_view b);
std::string lower_name(std::string_view name);
// Orders names as the host compares them, without regard to case; a map keyed with it finds a
// name as written, with no lower-case copy made first.
struct NameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace qvr::runtime
