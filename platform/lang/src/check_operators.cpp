// Operators overloaded by host classes: Operator_Add and the other arithmetic methods (and
// their …Right forms, for an object on the right), Operator_Negate and Operator_Not,
// Operator_Compare for the comparisons, Operator_Convert in both directions, and
// Operator_Lookup and Operator_Subscript.
#include "calls.h"
#include "checker.h"
#include "host.h"
#include "names.h"
#include "nodes.h"

namespace qvr::lang {

namespace {

// The method that overloads each operator.
const struct {
  ast::Op op;
  const char* method;
} kOperatorMethods[] = {
    {ast::Op::add, "Operator_Add"},
    {ast::Op::subtract, "Operator_Subtract"},
    {ast::Op::multiply, "Operator_Multiply"},
    {ast::Op::divide, "Operator_Divide"},
    {ast::Op::int_divide, "Operator_IntegerDivide"},
    {ast::Op::modulo, "Operator_Modulo"},
    {ast::Op::power, "Operator_Power"},
    {ast::Op::logical_and, "Operator_And"},
    {ast::Op::logical_or, "Operator_Or"},
    {ast::Op::logical_xor, "Operator_Xor"},
    {ast::Op::equal, "Operator_Compare"},
    {ast::Op::not_equal, "Operator_Compare"},
    {ast::Op::less, "Operator_Compare"},
    {ast::Op::less_equal, "Operator_Compare"},
    {ast::Op::greater, "Operator_Compare"},
    {ast::Op::greater_equal, "Operator_Compare"},
};

const char* operator_name(ast::Op op) {
  for (const auto& m : kOperatorMethods)
    if (m.op == op) return m.method;
  return nullptr;
}

// The comparison that holds of (b, a) when `op` holds of (a, b).
ast::Op reversed(ast::Op op) {
  switch (op) {
    case ast::Op::less:
      return ast::Op::greater;
    case ast::Op::less_equal:
      return ast::Op::greater_equal;
    case ast::Op::greater:
      return ast::Op::less;
    case ast::Op::greater_equal:
      return ast::Op::less_equal;
    default:
      return op;
  }
}

bool host_object(const Type* t) {
  return t->kind == Kind::object && t->cls && t->cls->host_defined;
}

}  // namespace

bool Checker::overridden(const Function* fn) const {
  if (!fn->owner || fn->vtable_index < 0) return false;
  for (const auto& c : out_.classes) {
    if (!c->host_defined || c.get() == fn->owner || !c->is_subclass_of(fn->owner)) continue;
    if (c->vtable.size() > static_cast<size_t>(fn->vtable_index) &&
        c->vtable[fn->vtable_index] != fn)
      return true;
  }
  return false;
}

Function* Checker::operator_method(const ClassInfo* cls, const std::string& name, const Type* arg,
                                   bool sub) {
  const std::vector<Function*>* overloads = host_methods(cls, name);
  if (!overloads) return nullptr;
  std::vector<int> scores;
  for (const Function* fn : *overloads) {
    bool ok = fn->params.size() == (arg ? 1u : 0u) && (fn->result->kind == Kind::none) == sub &&
              !fn->is_shared && (!arg || !fn->params[0].by_ref);
    std::vector<rt::Fit> fits;
    if (ok && arg) fits.push_back(argument_fit(arg, fn->params[0].type, false));
    scores.push_back(ok ? rt::overload_score(fits) : -1);
  }
  size_t pick = rt::best_overload(scores);
  return pick < overloads->size() ? (*overloads)[pick] : nullptr;
}

ExprPtr Checker::operator_call(Location at, Function* fn, ExprPtr self, ExprPtr arg) {
  auto call = std::make_unique<CallFunction>(fn->result, at, fn);
  call->self = std::move(self);
  call->dynamic = overridden(fn);
  if (fn->owner && fn->owner->is_interface()) call->interface_method = fn;
  if (arg) {
    call->args.push_back(convert(std::move(arg), fn->params[0].type, "the operand"));
    call->refs.push_back(nullptr);
  }
  return call;
}

// a op b: a's Operator_X(b), else b's Operator_XRight(a); for a comparison a's
// Operator_Compare(b), else b's with the comparison turned round. Null (with l and r left as
// they were) when neither side overloads the operator for the other.
ExprPtr Checker::overloaded_binary(ast::Op op, Location at, ExprPtr& l, ExprPtr& r) {
  const char* name = operator_name(op);
  if (!name || (!host_object(l->type) && !host_object(r->type))) return nullptr;
  bool compare = std::string(name) == "Operator_Compare";
  auto compared = [&](ExprPtr call, ast::Op holds) -> ExprPtr {
    if (call->type->kind != Kind::integer) {
      error(at, "Operator_Compare must give an Integer, not " + type_name(call->type));
      return error_node(at);
    }
    return comparison(holds, at, std::move(call),
                      std::make_unique<IntConst>(types().integer(), at, 0));
  };
  if (host_object(l->type))
    if (Function* fn = operator_method(l->type->cls, name, r->type, false)) {
      ExprPtr call = operator_call(at, fn, std::move(l), std::move(r));
      return compare ? compared(std::move(call), op) : std::move(call);
    }
  if (host_object(r->type)) {
    std::string right = compare ? name : std::string(name) + "Right";
    if (Function* fn = operator_method(r->type->cls, right, l->type, false)) {
      ExprPtr call = operator_call(at, fn, std::move(r), std::move(l));
      return compare ? compared(std::move(call), reversed(op)) : std::move(call);
    }
  }
  return nullptr;
}

ExprPtr Checker::overloaded_unary(ast::Op op, Location at, ExprPtr& operand) {
  if (!host_object(operand->type)) return nullptr;
  const char* name = op == ast::Op::negate ? "Operator_Negate" : "Operator_Not";
  Function* fn = operator_method(operand->type->cls, name, nullptr, false);
  return fn ? operator_call(at, fn, std::move(operand), nullptr) : nullptr;
}

// Operator_Convert: a function of the object's class giving the type asked for, or a Sub of
// the class asked for taking the value, run on a new instance (its Constructor does not run).
ExprPtr Checker::converted_by_operator(ExprPtr& e, const Type* to) {
  const Type* from = e->type;
  if (host_object(from)) {
    const std::vector<Function*>* overloads = host_methods(from->cls, "Operator_Convert");
    Function* best = nullptr;
    for (Function* fn : overloads ? *overloads : std::vector<Function*>{}) {
      if (!fn->params.empty() || fn->is_shared || fn->result->kind == Kind::none) continue;
      if (fn->result == to) {
        best = fn;
        break;
      }
      if (!best && fits(fn->result, to)) best = fn;
    }
    if (best) {
      Location at = e->at;
      return convert(operator_call(at, best, std::move(e), nullptr), to, "the converted value");
    }
  }
  if (host_object(to)) {
    Function* fn = operator_method(to->cls, "Operator_Convert", from, true);
    if (!fn) return nullptr;
    Location at = e->at;
    auto node = std::make_unique<NewHostObject>(to, at, const_cast<ClassInfo*>(to->cls));
    std::vector<ClassInfo*> chain;
    for (ClassInfo* c = node->cls; c && c->host_defined; c = c->base)
      chain.insert(chain.begin(), c);
    for (ClassInfo* c : chain) {
      auto found = c->methods.find(" init");
      if (found != c->methods.end()) node->initialisers.push_back(found->second[0]);
    }
    node->constructor =
        operator_call(at, fn, std::make_unique<BuildingObject>(to, at), std::move(e));
    return node;
  }
  return nullptr;
}

bool Checker::operator_converts(const Type* from, const Type* to) {
  if (host_object(from))
    if (const std::vector<Function*>* overloads = host_methods(from->cls, "Operator_Convert"))
      for (const Function* fn : *overloads)
        if (fn->params.empty() && !fn->is_shared && fn->result->kind != Kind::none &&
            fits(fn->result, to))
          return true;
  return host_object(to) && operator_method(to->cls, "Operator_Convert", from, true);
}

// An object whose class converts it (Operator_Convert) fits as a conversion that may lose,
// after every version that takes the value as it is.
rt::Fit Checker::converting_fit(const Type* from, const Type* to, bool byref) {
  rt::Fit fit = argument_fit(from, to, byref);
  if (fit == rt::Fit::No && !byref && operator_converts(from, to)) return rt::Fit::Narrowed;
  return fit;
}

// obj.Name of a name the class has no member for: its Operator_Lookup(name As String).
ExprPtr Checker::looked_up(Location at, ExprPtr& self, const std::string& name) {
  if (!host_object(self->type)) return nullptr;
  Function* fn = operator_method(self->type->cls, "Operator_Lookup", types().string(), false);
  if (!fn) return nullptr;
  return operator_call(at, fn, std::move(self),
                       std::make_unique<StrConst>(types().string(), at, Str(name)));
}

// obj(index): its Operator_Subscript(index).
ExprPtr Checker::subscripted(Location at, ExprPtr& self,
                             const std::vector<const ast::Expr*>& args) {
  if (!host_object(self->type) || args.size() != 1 || !args[0]) return nullptr;
  if (!host_methods(self->type->cls, "Operator_Subscript")) return nullptr;
  ExprPtr index = expr(*args[0]);
  if (index->type->kind == Kind::error) return index;
  Function* fn = operator_method(self->type->cls, "Operator_Subscript", index->type, false);
  if (!fn) {
    error(at, self->type->cls->name + ".Operator_Subscript does not take " + a_type(index->type));
    return error_node(at);
  }
  return operator_call(at, fn, std::move(self), std::move(index));
}

}  // namespace qvr::lang
