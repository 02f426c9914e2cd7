/*
 * Builds and owns the type objects of a program, and puts their names into words for messages.
 * Object, sized and array types are looked up before they are added, so asking twice gives the
 * same pointer and types can be compared by address. Enumerations are the exception, as each
 * request makes a new type. The pointers handed out stay valid as long as the Types object that
 * owns them.
 */
#include "types.h"

#include "names.h"
#include "program.h"

namespace qvr::lang {

Types::Types() {
  none_ = add({Kind::none});
  integer_ = add({Kind::integer});
  Type currency{Kind::currency};
  currency.bits = 64;
  currency_ = add(currency);
  single_ = add({Kind::single});
  double_t_ = add({Kind::double_});
  boolean_ = add({Kind::boolean});
  string_ = add({Kind::string});
  color_ = add({Kind::color});
  nil_ = add({Kind::nil});
  error_ = add({Kind::error});
}

// Each Type has its own allocation, so growing the vector does not move those already handed out.
const Type* Types::add(Type t) {
  all_.push_back(std::make_unique<Type>(t));
  return all_.back().get();
}

// A null cls is a type too, the one type_name calls "Object".
const Type* Types::object(const ClassInfo* cls) {
  for (const auto& t : all_)
    if (t->kind == Kind::object && t->cls == cls) return t.get();
  return add({Kind::object, cls});
}

// A signed 32-bit request gives the Integer type itself, so Int32 and Integer are one type.
const Type* Types::sized(int bits, bool is_unsigned) {
  if (bits == 32 && !is_unsigned) return integer_;
  for (const auto& t : all_)
    if (t->kind == Kind::sized && t->bits == bits && t->is_unsigned == is_unsigned) return t.get();
  Type t{Kind::sized};
  t.bits = static_cast<unsigned char>(bits);
  t.is_unsigned = is_unsigned;
  return add(t);
}

// Elements are matched by pointer, which works for nested arrays because the inner array type is
// itself shared.
const Type* Types::array_of(const Type* element, int dims) {
  for (const auto& t : all_)
    if (t->kind == Kind::array && t->element == element && t->dims == dims) return t.get();
  return add({Kind::array, nullptr, element, dims});
}

const Type* Types::new_enum(std::string name, const Type* integer,
                            std::vector<EnumInfo::Member> members) {
  auto info = std::make_unique<EnumInfo>();
  info->name = std::move(name);
  info->integer = integer;
  info->members = std::move(members);
  Type t{Kind::enumeration};
  // This pointer survives the move into enums_, which hands over ownership without moving the
  // EnumInfo.
  t.enumeration = info.get();
  enums_.push_back(std::move(info));
  return add(t);
}

// Gives the first match, or null. The pointer leads into members, so it holds only while that
// vector is unchanged.
const EnumInfo::Member* EnumInfo::find(const std::string& member) const {
  for (const Member& m : members)
    if (same_name(m.name, member)) return &m;
  return nullptr;
}

std::string type_name(const Type* t) {
  switch (t->kind) {
    case Kind::none:
      return "nothing";
    case Kind::integer:
      return "Integer";
    case Kind::sized:
      return std::string(t->is_unsigned ? "UInt" : "Int") + std::to_string(t->bits);
    case Kind::currency:
      return "Currency";
    case Kind::single:
      return "Single";
    case Kind::double_:
      return "Double";
    case Kind::boolean:
      return "Boolean";
    case Kind::string:
      return "String";
    case Kind::color:
      return "Color";
    case Kind::object:
      return t->cls ? t->cls->name : "Object";
    case Kind::nil:
      return "Nil";
    case Kind::array:
      // The element's name comes first: an array of Integer arrays reads "Integer()()", and a
      // two-dimensional one "Integer(,)".
      return type_name(t->element) + (t->dims == 2 ? "(,)" : "()");
    case Kind::enumeration:
      return t->enumeration->name;
    case Kind::error:
      return "?";
  }
  return "?";
}

}  // namespace qvr::lang

namespace qvr::lang {

std::string a_type(const Type* t) {
  std::string name = type_name(t);
  // Setting bit 0x20 lowers an ASCII letter, so "Integer" is tested as 'i' and gives "an Integer".
  // The 'x' stands in for an empty name and selects "a".
  char first = name.empty() ? 'x' : static_cast<char>(name[0] | 0x20);
  // "a UInt32": the u is said as "you".
  bool vowel = first == 'a' || first == 'e' || first == 'i' || first == 'o' ||
               (first == 'u' && name.rfind("UInt", 0) != 0);
  return (vowel ? "an " : "a ") + name;
}

}  // namespace qvr::lang
