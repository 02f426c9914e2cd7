// The runtime's rule of overloads applied to static types, for the checker: what fits before
// the program runs is what the runtime will take, and the overload picked is the one it picks.
#include "host.h"
#include "program.h"

namespace qvr::lang {

namespace {

// The scalar types as the rule names them, as an argument and as a parameter.
struct ScalarKind {
  Kind kind;
  rt::ArgumentKind argument;
  rt::TypeKind parameter;
};
const ScalarKind kScalars[] = {
    {Kind::integer, rt::ArgumentKind::Integer, rt::TypeKind::Integer},
    {Kind::single, rt::ArgumentKind::Single, rt::TypeKind::Single},
    {Kind::double_, rt::ArgumentKind::Double, rt::TypeKind::Double},
    {Kind::boolean, rt::ArgumentKind::Boolean, rt::TypeKind::Boolean},
    {Kind::color, rt::ArgumentKind::Color, rt::TypeKind::Color},
    {Kind::string, rt::ArgumentKind::String, rt::TypeKind::String},
};

const ScalarKind* scalar(const Type* t) {
  for (const ScalarKind& k : kScalars)
    if (k.kind == t->kind) return &k;
  return nullptr;
}

// An object of class `from` where `to` is declared: of the class or a subclass, or any object
// for Object. A base class of `to` may hold a `to` only the run can tell.
rt::Fit object_fit(const Type* from, const Type* to, bool* maybe) {
  if (!to->cls || from == to) return rt::Fit::Exact;
  if (from->cls && from->cls->is_subclass_of(to->cls)) return rt::Fit::Exact;
  if (maybe && (!from->cls || to->cls->is_subclass_of(from->cls))) *maybe = true;
  return rt::Fit::No;
}

// Whether every value of the number type `from` is one of `to`.
bool holds_every(const Type* from, const Type* to) {
  bool real_to = to->kind == Kind::single || to->kind == Kind::double_;
  if (!from->is_whole()) return from->kind == Kind::currency && to->kind == Kind::double_;
  if (real_to) return from->bits <= (to->kind == Kind::single ? 16 : 32);
  if (to->kind == Kind::currency) return from->bits <= 32;
  if (from->is_unsigned) return to->is_unsigned ? to->bits >= from->bits : to->bits > from->bits;
  return !to->is_unsigned && to->bits >= from->bits;
}

}  // namespace

rt::Fit argument_fit(const Type* from, const Type* to, bool byref, bool* maybe) {
  if (from->kind == Kind::error || to->kind == Kind::error || from == to) return rt::Fit::Exact;
  // A value made a Variant, or a Variant's value as the parameter's type.
  if ((is_variant(to) || is_variant(from)) && !byref) return rt::Fit::Converted;
  if (to->kind == Kind::array) {
    if (from->kind == Kind::nil) return rt::Fit::Exact;
    if (from->kind != Kind::array || from->dims != to->dims) return rt::Fit::No;
    const Type* have = from->element;
    const Type* want = to->element;
    if (have == want) return rt::Fit::Exact;
    if (have->kind != Kind::object || want->kind != Kind::object) return rt::Fit::No;
    return object_fit(have, want, maybe);
  }
  if (to->kind == Kind::object) {
    if (from->kind == Kind::nil) return rt::Fit::Exact;
    if (from->kind != Kind::object) return rt::Fit::No;
    return object_fit(from, to, maybe);
  }
  // The integer types other than Integer, and Currency, by the same rule: a lossless
  // conversion before one that may lose.
  if (from->is_number() && to->is_number() && (from->is_wide() || to->is_wide())) {
    if (byref) return rt::Fit::No;
    return holds_every(from, to) ? rt::Fit::Converted : rt::Fit::Narrowed;
  }
  const ScalarKind* want = scalar(to);
  if (!want) return rt::Fit::No;
  if (from->kind == Kind::nil) return rt::scalar_fit(rt::ArgumentKind::Nil, want->parameter, byref);
  const ScalarKind* have = scalar(from);
  if (!have) return rt::Fit::No;
  return rt::scalar_fit(have->argument, want->parameter, byref);
}

}  // namespace qvr::lang
