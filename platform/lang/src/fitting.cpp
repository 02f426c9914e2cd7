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

}  // namespace

rt::Fit argument_fit(const Type* from, const Type* to, bool byref, bool* maybe) {
  if (from->kind == Kind::error || to->kind == Kind::error || from == to) return rt::Fit::Exact;
  // A value made a Variant, or a Variant's value as the parameter's type.
  if ((is_variant(to) || is_variant(from)) && !byref && from->kind != Kind::array &&
      to->kind != Kind::array)
    return rt::Fit::Converted;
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
  const ScalarKind* want = scalar(to);
  if (!want) return rt::Fit::No;
  if (from->kind == Kind::nil) return rt::scalar_fit(rt::ArgumentKind::Nil, want->parameter, byref);
  const ScalarKind* have = scalar(from);
  if (!have) return rt::Fit::No;
  return rt::scalar_fit(have->argument, want->parameter, byref);
}

}  // namespace qvr::lang
