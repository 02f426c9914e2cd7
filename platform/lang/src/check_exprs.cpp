// Expressions: names, members, calls, operators, New and IsA.
#include <cmath>
#include <utility>

#include "array_nodes.h"
#include "calls.h"
#include "checker.h"
#include "host.h"
#include "host_nodes.h"
#include "names.h"
#include "nodes.h"
#include "wide_nodes.h"

namespace qvr::lang {

// Turns parsed expressions into typed nodes that can be run: expr() branches on the kind of
// syntax, each branch resolves names and checks types, and place() does the same for the target of
// an assignment. A mistake is reported where it is found and answered with an error-typed node
// from error_node(), which callers test for and pass on so that it is not reported again higher
// up. Calls to the program's own methods meet in call_function(), which picks an overload through
// choose() and fits the arguments through convert(). The current class, the current method and the
// assigning_ flag are shared state that steers the lookups.
ExprPtr Checker::error_node(Location at) {
  return std::make_unique<NilConst>(types().error(), at);
}

// Says only whether a value may be given as the other type; convert() builds the node for it. An
// error type on either side fits, so one reported mistake brings no second message. Two number
// types fit even when the target is narrower. A null cls on the target is plain Object and takes
// every object, while the way back, from Object to a class, does not fit and needs a cast.
bool Checker::fits(const Type* from, const Type* to) const {
  if (from == to || from->kind == Kind::error || to->kind == Kind::error) return true;
  // Any value goes into a Variant; a Variant gives its value as any type, checked as it runs.
  if (is_variant(to) || is_variant(from)) return from->kind != Kind::none && to->kind != Kind::none;
  if (from->is_number() && to->is_number()) return true;
  if (from->kind == Kind::nil) return to->kind == Kind::object || to->kind == Kind::array;
  if (from->kind == Kind::object && to->kind == Kind::object)
    return !to->cls || (from->cls && from->cls->is_subclass_of(to->cls));
  return false;
}

// Takes ownership of e and returns it as type to, wrapped in a node when the value is held
// differently. A misfit is reported with what as the start of the message and becomes an error
// node, so callers need to look only at the type of the result. Number literals are converted at
// once: an Integer constant 3 wanted as a Double becomes the constant 3.0, with no conversion left
// for run time.
ExprPtr Checker::convert(ExprPtr e, const Type* to, const std::string& what) {
  const Type* from = e->type;
  if (from == to || from->kind == Kind::error) return e;
  if (to->kind == Kind::error) return error_node(e->at);
  // Returning here, ahead of the test of fit, leaves a class that has versions wholly to
  // chosen_version(); this call applies none of the rules below to it.
  if (from->kind == Kind::object && from->cls && !from->cls->versions.empty())
    return chosen_version(std::move(e), to);
  // Operator conversions and those of pointers are tried only after the built-in rules have
  // refused, so they cannot change the meaning of a conversion that already fits. Both are lent e
  // and not given it, because the error below still needs its position when they return null.
  if (!fits(from, to)) {
    if (ExprPtr c = converted_by_operator(e, to)) return c;
    if (ExprPtr c = ptr_conversion(*this, e, to)) return c;
  }
  if (!fits(from, to)) {
    if (from->kind == Kind::none)
      error(e->at, what + " must be " + a_type(to) + ", but this call gives no value");
    else
      error(e->at, what + " must be " + a_type(to) + ", not " + type_name(from));
    return error_node(e->at);
  }
  // Nil is not boxed. It passes on to the test for Nil near the end, where the node is simply
  // given the Variant type.
  if (is_variant(to) && from->kind != Kind::nil) return box_variant(*this, std::move(e));
  if (is_variant(from)) return unbox_variant(std::move(e), to);
  // convert_wide() builds its nodes without looking for constants, so a constant result is folded
  // here. A literal 5 wanted as an Int64 thus stays a constant and can take part in further
  // folding.
  if (from->is_wide() || to->is_wide()) {
    ExprPtr c = convert_wide(std::move(e), to);
    return c->is_constant() ? fold_constant(std::move(c)) : std::move(c);
  }
  if (from->kind == Kind::integer && (to->kind == Kind::double_ || to->kind == Kind::single)) {
    // The constant is rounded to the precision of its target now: 16777217 wanted as a Single is
    // stored as 16777216, the nearest float, while a Double keeps it exactly.
    if (auto* k = dynamic_cast<IntConst*>(e.get()))
      return std::make_unique<RealConst>(
          to, e->at,
          to->kind == Kind::single ? static_cast<float>(k->value) : static_cast<double>(k->value));
    return std::make_unique<IntToReal>(to, std::move(e));
  }
  // The types held in 64 bits have been dealt with above, so the numbers that still reach this
  // test are Single and Double.
  if (from->is_number() && to->kind == Kind::integer) {
    if (auto* k = dynamic_cast<RealConst*>(e.get()))
      return std::make_unique<IntConst>(to, e->at, real_to_int(k->value));
    return std::make_unique<RealToInt>(to, std::move(e));
  }
  // Integers and equal types have returned by now, so what gets here is a Double that loses
  // precision.
  if (to->kind == Kind::single) {
    if (auto* k = dynamic_cast<RealConst*>(e.get()))
      return std::make_unique<RealConst>(to, e->at, static_cast<float>(k->value));
    return std::make_unique<RealToSingle>(to, std::move(e));
  }
  if (to->kind == Kind::double_) {  // Single to Double
    if (auto* k = dynamic_cast<RealConst*>(e.get()))
      return std::make_unique<RealConst>(to, e->at, k->value);
    return std::make_unique<SingleToDouble>(to, std::move(e));
  }
  // Nil is retyped in place and not wrapped. The only targets fits() lets it reach are objects, a
  // Variant among them, and arrays.
  if (from->kind == Kind::nil) {
    e->type = to;
    return e;
  }
  return e;  // an object to its base class: the same reference
}

// Between numbers when one of them is held in 64 bits (the integer types other than Integer,
// and Currency).
ExprPtr Checker::convert_wide(ExprPtr e, const Type* to) {
  const Type* from = e->type;
  const Type* int64 = types().int64();
  // Currency and the integer types are both held in 64 bits but at different scales, so the way
  // between them passes through Int64 and a CurrencyScale node. Currency to Integer becomes
  // CurrencyScale and then WideToInt; Integer to Currency becomes IntToWide and then
  // CurrencyScale. Single and Double are converted directly in both directions, without the stop
  // at Int64.
  if (from->kind == Kind::currency) {
    if (to->kind == Kind::single || to->kind == Kind::double_)
      return std::make_unique<WideToReal>(to, std::move(e));
    return convert_wide(std::make_unique<CurrencyScale>(int64, std::move(e)), to);
  }
  if (to->kind == Kind::currency) {
    if (from->kind == Kind::single || from->kind == Kind::double_)
      return std::make_unique<RealToWide>(to, std::move(e));
    if (from->kind == Kind::integer) e = std::make_unique<IntToWide>(int64, std::move(e));
    return std::make_unique<CurrencyScale>(to, std::move(e));
  }
  if (from->kind == Kind::integer) return std::make_unique<IntToWide>(to, std::move(e));
  if (from->kind == Kind::single || from->kind == Kind::double_)
    return std::make_unique<RealToWide>(to, std::move(e));
  // from an integer type other than Integer
  if (to->kind == Kind::integer) return std::make_unique<WideToInt>(to, std::move(e));
  if (to->kind == Kind::single || to->kind == Kind::double_)
    return std::make_unique<WideToReal>(to, std::move(e));
  // The same width and sign need no node. This is also where Currency to Int64 ends, after the
  // scaling step has called this method again with an Int64 value.
  if (from->bits == to->bits && from->is_unsigned == to->is_unsigned) return e;
  return std::make_unique<WideToWide>(to, std::move(e));
}

ExprPtr Checker::expr_as(const ast::Expr& e, const Type* to, const std::string& what) {
  return convert(expr(e), to, what);
}

// A null entry is an argument left out by the user, which is not an error in itself, so it is
// skipped here.
bool Checker::any_error(const std::vector<ExprPtr>& args) const {
  for (const auto& a : args)
    if (a && a->type->kind == Kind::error) return true;
  return false;
}

// Checks the arguments of a library function once they have been turned into nodes. A left-out
// argument, held as null, is refused first, so after a true result each entry can be used without
// a test. With min 1, max 2 and three arguments the message reads "takes 1 to 2 arguments, not 3";
// the plural follows max alone.
bool Checker::arity(Location at, const char* name, std::vector<ExprPtr>& args, size_t min,
                    size_t max) {
  for (const auto& a : args)
    if (!a) {
      error(at, std::string(name) + " has no optional arguments to leave out");
      return false;
    }
  if (args.size() < min || args.size() > max) {
    std::string count =
        min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
    error(at, std::string(name) + " takes " + count + " argument" + (max == 1 ? "" : "s") +
                  ", not " + std::to_string(args.size()));
    return false;
  }
  return true;
}

// Callers read the type of the result without testing for null, so each branch has to return a
// node, and an error node once it has reported something.
ExprPtr Checker::expr(const ast::Expr& e) {
  switch (e.kind) {
    case ast::ExprKind::integer:
    case ast::ExprKind::real:
    case ast::ExprKind::string:
    case ast::ExprKind::color:
    case ast::ExprKind::boolean:
    case ast::ExprKind::nil:
      return literal(e);
    case ast::ExprKind::name:
      return name_expr(e);
    case ast::ExprKind::member:
      return member_expr(e);
    case ast::ExprKind::call:
      return call_expr(e);
    case ast::ExprKind::unary:
      return unary_expr(e);
    case ast::ExprKind::binary:
      return binary_expr(e);
    case ast::ExprKind::new_object:
      return new_expr(e);
    case ast::ExprKind::isa:
      return isa_expr(e);
    case ast::ExprKind::me:
      if (!current_class_) {
        error(e.at, "Me is used only inside the methods of a class");
        return error_node(e.at);
      }
      return std::make_unique<MeExpr>(types().object(current_class_), e.at);
    // Super is no value of its own. member_expr() and call_expr() look for it on the left of a dot
    // before they check that side as an expression, so here it stood without a method name.
    case ast::ExprKind::super:
      error(e.at, "Super is used as Super.Method");
      return error_node(e.at);
    case ast::ExprKind::address_of:
      return address_of_expr(e);
    case ast::ExprKind::raise_event:
      return raise_event(e);
  }
  return error_node(e.at);
}

ExprPtr Checker::literal(const ast::Expr& e) {
  switch (e.kind) {
    case ast::ExprKind::integer:
      // A whole number beyond the Integer range is an Int64.
      if (e.integer > INT32_MAX || e.integer < INT32_MIN)
        return std::make_unique<WideConst>(types().int64(), e.at, e.integer);
      return std::make_unique<IntConst>(types().integer(), e.at, static_cast<int32_t>(e.integer));
    case ast::ExprKind::real:
      return std::make_unique<RealConst>(types().double_(), e.at, e.real);
    case ast::ExprKind::string:
      return std::make_unique<StrConst>(types().string(), e.at, Str(e.text));
    case ast::ExprKind::color:
      // A colour is held as the 32 bits of an Integer, so one of 0x80000000 or more becomes a
      // negative number with the same bits.
      return std::make_unique<IntConst>(types().color(), e.at, static_cast<int32_t>(e.integer));
    case ast::ExprKind::boolean:
      return std::make_unique<IntConst>(types().boolean(), e.at, e.integer ? 1 : 0);
    default:
      return std::make_unique<NilConst>(types().nil(), e.at);
  }
}

// ---- members of classes ----

const std::vector<Function*>* Checker::host_methods(const ClassInfo* cls, const std::string& name,
                                                    bool own_only) const {
  // The walk goes from the class upwards and stops at the first class that has the name, so the
  // versions in a subclass hide those of its bases and do not join them. It ends at the first
  // class that is not defined by the program. The name is folded because the language ignores
  // case.
  std::string key = fold(name);
  for (const ClassInfo* c = cls; c && c->host_defined; c = c->base) {
    auto found = c->methods.find(key);
    if (found != c->methods.end()) return &found->second;
    if (own_only) break;
  }
  // Through an interface, the methods of the interfaces it takes in too.
  if (cls && cls->is_interface() && !own_only)
    for (const ClassInfo* taken : cls->implemented()) {
      auto found = taken->methods.find(key);
      if (found != taken->methods.end()) return &found->second;
    }
  return nullptr;
}

// The nearest class wins when a subclass and its base both have a property of this name. The
// result points into the class's own list, so it must not be kept across a change to that list.
const PropertyInfo* Checker::host_property(const ClassInfo* cls, const std::string& name) const {
  for (const ClassInfo* c = cls; c && c->host_defined; c = c->base)
    for (const auto& p : c->properties)
      if (same_name(p.name, name)) return &p;
  return nullptr;
}

const ConstantInfo* Checker::class_constant(const ClassInfo* cls, const std::string& name) const {
  std::string key = fold(name);
  for (const ClassInfo* c = cls; c && c->host_defined; c = c->base) {
    auto found = c->constants.find(key);
    if (found != c->constants.end()) return &found->second;
  }
  return nullptr;
}

// The pointers are borrowed from the syntax tree. An argument left out keeps its position as a
// null entry, which choose() later matches against an optional parameter.
static std::vector<const ast::Expr*> arg_list(const ast::Expr& call) {
  std::vector<const ast::Expr*> args;
  for (const auto& a : call.args) args.push_back(a.get());
  return args;
}

// The order of the lookups decides which meaning of a bare name wins: locals, then Shared and
// computed properties, members of the current class, constants, functions of the program, the
// library, the host's globals, and class names last. Moving a step changes which declaration an
// existing program gets, so a change here has to be weighed together with call_expr() and place().
ExprPtr Checker::name_expr(const ast::Expr& e) {
  if (Local* l = find_local(e.text)) {
    if (l->constant) return constant_node(*l->constant, e.at);
    // A local of type error comes from a declaration that has already failed, so no message is
    // given for its use.
    if (l->type->kind == Kind::error) return error_node(e.at);
    return local_place(*l, e.at);
  }
  if (Local* s = shared_property(shared_scope(), e.text))
    return read_of(shared_place(e.at, e.text, *s), e.at);
  if (const ComputedInfo* c = reachable_computed(e.text))
    return read_of(computed_place(e.at, nullptr, *c, false), e.at);
  // A name can have both instance versions and Shared versions in the same class. shared_call()
  // below would see only the Shared ones, whereas method_call() gathers both kinds before one is
  // chosen, so this case must come first.
  if (current_class_ && host_methods(current_class_, e.text) &&
      shared_methods(current_class_, e.text))
    return method_call(e.at, nullptr, current_class_, e.text, {}, false, false);
  if (ExprPtr shared = shared_call(e.at, shared_scope(), e.text, {})) return shared;
  if (current_class_) {
    if (const PropertyInfo* p = host_property(current_class_, e.text))
      return read_of(property_place(e.at, nullptr, *p), e.at);
    if (const ConstantInfo* k = class_constant(current_class_, e.text))
      return constant_node(*k, e.at);
    std::vector<const ast::Expr*> none;
    if (host_methods(current_class_, e.text))
      return method_call(e.at, nullptr, current_class_, e.text, none, false, false);
    if (host_.has_member(current_class_, e.text)) {
      auto me = std::make_unique<MeExpr>(types().object(current_class_), e.at);
      return method_call(e.at, std::move(me), current_class_, e.text, none, false, false);
    }
  }
  // A Shared method, and the initial values of Shared properties, see the class's constants.
  if (!current_class_)
    if (const ConstantInfo* k = class_constant(shared_scope(), e.text))
      return constant_node(*k, e.at);
  auto k = constants_.find(fold(e.text));
  if (k != constants_.end()) return constant_node(k->second, e.at);
  std::vector<const ast::Expr*> none;
  auto fn = functions_.find(fold(e.text));
  if (fn != functions_.end())
    return call_function(e.at, fn->second, none, nullptr, false, false, e.text);
  if (library().count(fold(e.text))) return builtin_call(e.at, e.text, none);
  if (ExprPtr g = host_.global_call(*this, e.at, e.text, nullptr)) return g;
  // A class name counts as a value only when the class has an implicit instance, as a window does.
  // Otherwise the message shows the form the user can write instead, which differs for a module,
  // since a module has no instances.
  if (ClassInfo* cls = find_class(e.text)) {
    if (ExprPtr implicit = implicit_instance(e.at, cls)) return implicit;
    if (cls->is_module())
      error(e.at, "module '" + e.text + "' is not a value (its members are " + e.text + ".Member)");
    else
      error(e.at, "class '" + e.text + "' is not a value (New " + e.text + " makes an instance)");
    return error_node(e.at);
  }
  // Nothing can match from here on; the remaining steps only look for the most helpful message.
  // hidden_class() has already reported the reason when it returns true.
  if (hidden_class(e.at, e.text)) return error_node(e.at);
  if (const ClassInfo* module = module_of_protected(e.text)) {
    error(e.at, "'" + e.text + "' is Protected in module " + module->name + ": write " +
                    module->name + "." + e.text);
    return error_node(e.at);
  }
  // The property is looked for through the method's owner because current_class_ is not set inside
  // a Shared method, so the member lookups above could not find it.
  if (current_ && current_->is_shared && host_property(current_->owner, e.text)) {
    error(e.at, "'" + e.text + "' is a property of each " + current_->owner->name +
                    "; a Shared method has no instance to read it from");
    return error_node(e.at);
  }
  error(e.at, "unknown name '" + e.text + "'" + host_.did_you_mean(e.text));
  return error_node(e.at);
}

// Reads left.name in its static meanings first: a member of an enumeration, of a library group or
// of a class named directly, then Super. Only after those is the left side checked as an
// expression, because a bare class or group name would be reported there as not being a value.
ExprPtr Checker::member_expr(const ast::Expr& e) {
  const ast::Expr& left = *e.left;
  // Kind.Member, Shapes.Kind.Member: a member of an enumeration.
  if (const Type* t = enum_named(left)) {
    if (const EnumInfo::Member* m = t->enumeration->find(e.text))
      return std::make_unique<IntConst>(t, e.at, m->value);
    error(e.at, "enumeration '" + type_name(t) + "' has no member '" + e.text + "'");
    return error_node(e.at);
  }
  // Class.Constant, and the library's groups (Encodings.UTF8, SpecialFolder.Temporary).
  if (left.kind == ast::ExprKind::name && !find_local(left.text) &&
      !(current_class_ && host_property(current_class_, left.text))) {
    // The library keeps its groups under folded names joined by a dot, so Encodings.UTF8 is looked
    // up as encodings.utf8. A local or a property with the name of the group hides it, as the
    // condition above has tested.
    std::string group = fold(left.text) + "." + fold(e.text);
    if (library().count(group)) {
      std::vector<const ast::Expr*> none;
      return builtin_call(e.at, group, none);
    }
    if (ClassInfo* cls = find_class(left.text)) {
      if (private_outside(e.at, cls, e.text)) return error_node(e.at);
      if (Local* s = shared_property(cls, e.text))
        return read_of(shared_place(e.at, e.text, *s), e.at);
      if (const ComputedInfo* c = computed_of(cls, e.text); c && c->is_shared)
        return read_of(computed_place(e.at, nullptr, *c, false), e.at);
      if (ExprPtr shared = shared_call(e.at, cls, e.text, {})) return shared;
      if (const ConstantInfo* k = class_constant(cls, e.text)) return constant_node(*k, e.at);
      if (ExprPtr k = host_.class_constant(*this, e.at, cls, e.text)) return k;
      if (is_variant(types().object(cls)))
        if (ExprPtr k = variant_type_constant(*this, e.at, e.text)) return k;
      // Window2.Title: a member of the window's implicit instance, below.
      if (!has_implicit_instance(cls)) {
        // The name exists on instances only, or not at all, and the message tells the two apart. A
        // module has no instances, so for it only the second case is possible. A class with an
        // implicit instance skips this block, and checking the left side further down gives that
        // instance.
        if (!cls->is_module() && (host_property(cls, e.text) || host_methods(cls, e.text) ||
                                  computed_of(cls, e.text) || host_.has_member(cls, e.text)))
          error(e.at, "'" + e.text + "' is a member of each " + cls->name +
                          ": name it on an instance (New " + cls->name + " makes one)");
        else
          error(e.at, std::string(cls->is_module() ? "module '" : "class '") + cls->name +
                          "' has no " + (cls->is_module() ? "member '" : "constant '") + e.text +
                          "'");
        return error_node(e.at);
      }
    }
  }
  if (left.kind == ast::ExprKind::super) {
    std::vector<const ast::Expr*> none;
    if (!current_class_ || !current_class_->base) {
      error(e.at, "Super is used in a class that has a base class");
      return error_node(e.at);
    }
    // The search starts at the base class and the last argument marks a Super call. That mark
    // turns dispatch on the instance off; with it on, a call from an overriding method would come
    // back to that same method.
    return method_call(e.at, nullptr, current_class_->base, e.text, none, false, true);
  }
  // For arrays, colours and strings this node only tells the type: builtin_call() takes the syntax
  // of the left side and checks it once more. An error must therefore return here, or the same
  // mistake would be reported a second time.
  ExprPtr self = expr(left);
  if (self->type->kind == Kind::error) return self;
  std::vector<const ast::Expr*> none;
  // Extensions are tried before the library's own members, so a program can give a string or an
  // array a method that the library also has. For objects it is the other way round:
  // extension_call() steps back when the class has the member itself.
  if (ExprPtr extension = extension_call(e.at, left, self->type, e.text, none)) return extension;
  if (self->type->kind == Kind::array) return builtin_call(e.at, "." + e.text, {&left});
  if (self->type->kind == Kind::color) {
    // c.Red, c.Green, c.Blue, c.Alpha
    std::vector<const ast::Expr*> with_color{&left};
    return builtin_call(e.at, "color." + fold(e.text), with_color);
  }
  if (self->type->kind == Kind::string) {
    // s.Len, s.Uppercase...: the library function with the string first.
    std::string key = fold(e.text);
    if (library().count(key)) {
      std::vector<const ast::Expr*> args{&left};
      return builtin_call(e.at, key, args);
    }
  }
  if (self->type->kind != Kind::object) {
    error(e.at, type_name(self->type) + " has no member '" + e.text + "'");
    return error_node(e.at);
  }
  const ClassInfo* cls = self->type->cls;
  if (is_delegate(self->type) && same_name(e.text, "invoke"))
    return delegate_call(e.at, std::move(self), none);
  if (ExprPtr shared = shared_of_instance(e.at, cls, e.text, none, false)) return shared;
  return method_call(e.at, std::move(self), cls, e.text, none, false, false);
}

ExprPtr Checker::extension_call(Location at, const ast::Expr& value, const Type* type,
                                const std::string& name,
                                const std::vector<const ast::Expr*>& args) {
  // Null means that no extension applies, with nothing reported, and the caller goes on to the
  // ordinary members. The value becomes the first argument, so s.Repeat(3) is called as Repeat(s,
  // 3). Only the first parameter is tested for fit here. The others are left to choose(), so a
  // wrong further argument is reported and does not make the extension vanish silently.
  auto found = extensions_.find(fold(name));
  if (found == extensions_.end()) return nullptr;
  if (type->kind == Kind::object && type->cls) {
    const ClassInfo* cls = type->cls;
    // What the object's class offers itself wins over an extension. For a class not defined by the
    // program only the host can answer that; for one of the program its methods, properties and
    // computed and Shared members are asked as well.
    bool own = host_.has_member(cls, name);
    if (cls->host_defined)
      own = own || host_methods(cls, name) || host_property(cls, name) || computed_of(cls, name) ||
            shared_methods(cls, name) || shared_property(cls, name);
    if (own) return nullptr;
  }
  std::vector<Function*> fitting;
  for (Function* fn : found->second) {
    // A Private extension is passed over outside its owner without a message, because another one
    // of the same name may still fit.
    if (fn->access == ast::Access::private_ && fn->owner && shared_scope() != fn->owner) continue;
    const ParamInfo& first = fn->params.front();
    if (argument_fit(type, first.type, first.by_ref) != rt::Fit::No) fitting.push_back(fn);
  }
  if (fitting.empty()) return nullptr;
  std::vector<const ast::Expr*> with_value{&value};
  with_value.insert(with_value.end(), args.begin(), args.end());
  return call_function(at, fitting, with_value, nullptr, false, false, name);
}

// obj.Count, obj.Make(): a Shared member reached through an instance is that of the class
// the instance is declared as; the instance itself is not needed. Null when the name is
// not of a Shared member, or is also one of each instance.
ExprPtr Checker::shared_of_instance(Location at, const ClassInfo* cls, const std::string& name,
                                    const std::vector<const ast::Expr*>& args, bool has_args) {
  if (!cls || !cls->host_defined || host_property(cls, name) || host_methods(cls, name))
    return nullptr;
  if (Local* s = shared_property(cls, name)) {
    // has_args, and not the length of args, tells whether brackets were written. obj.Names reads
    // the array, while obj.Names() goes on to index_expr() and is refused there because the index
    // is missing.
    if (!has_args) return read_of(shared_place(at, name, *s), at);
    if (s->type->kind == Kind::array) return index_expr(at, shared_place(at, name, *s), args);
    return nullptr;
  }
  return shared_call(at, cls, name, args);
}

ExprPtr Checker::conversion(Location at, const Type* to,
                            const std::vector<const ast::Expr*>& args) {
  if (args.size() != 1 || !args[0]) {
    error(at, "a conversion to " + type_name(to) + " takes one value");
    return error_node(at);
  }
  ExprPtr value = expr(*args[0]);
  if (value->type->kind == Kind::error) return value;
  return cast_to(at, std::move(value), to);
}

// Brackets after a name can mean a call, an index or a conversion, and what the name is found to
// be decides which. The program's functions and the library are tried before CType and type names,
// so a function of the program called Integer is called and does not convert. When the callee is a
// member, the left side is resolved in steps much like those of member_expr().
ExprPtr Checker::call_expr(const ast::Expr& e) {
  const ast::Expr& callee = *e.left;
  std::vector<const ast::Expr*> args = arg_list(e);
  if (callee.kind == ast::ExprKind::name) {
    if (Local* l = find_local(callee.text)) {
      if (l->type->kind == Kind::array) return index_expr(e.at, local_place(*l, callee.at), args);
      if (is_delegate(l->type)) return delegate_call(e.at, local_place(*l, callee.at), args);
      if (l->type->kind == Kind::error) return error_node(e.at);
      ExprPtr self = local_place(*l, callee.at);
      // A local hides methods of the same name, so once one is found no other meaning is looked
      // for. If subscripted() has no answer for the brackets either, this is an error.
      if (ExprPtr subscript = subscripted(e.at, self, args)) return subscript;
      error(e.at,
            "'" + callee.text + "' is a " + type_name(l->type) + ", not an array or a method");
      return error_node(e.at);
    }
    if (current_class_ && host_methods(current_class_, callee.text) &&
        shared_methods(current_class_, callee.text))
      return method_call(e.at, nullptr, current_class_, callee.text, args, true, false);
    if (ExprPtr shared = shared_call(e.at, shared_scope(), callee.text, args)) return shared;
    if (current_class_) {
      if (const PropertyInfo* p = host_property(current_class_, callee.text)) {
        // Only an array property can be indexed. Any other property falls through, so that a
        // method or a function of the same name can still be called.
        if (p->type->kind == Kind::array)
          return index_expr(e.at, property_place(callee.at, nullptr, *p), args);
      }
      if (host_methods(current_class_, callee.text))
        return method_call(e.at, nullptr, current_class_, callee.text, args, true, false);
      if (host_.has_member(current_class_, callee.text)) {
        auto me = std::make_unique<MeExpr>(types().object(current_class_), e.at);
        return method_call(e.at, std::move(me), current_class_, callee.text, args, true, false);
      }
    }
    auto fn = functions_.find(fold(callee.text));
    if (fn != functions_.end())
      return call_function(e.at, fn->second, args, nullptr, false, false, callee.text);
    // Args(0): the first of the program's arguments.
    if (same_name(callee.text, "args") && !args.empty())
      return index_expr(e.at, builtin_call(callee.at, callee.text, {}), args);
    if (library().count(fold(callee.text))) return builtin_call(e.at, callee.text, args);
    if (ExprPtr g = host_.global_call(*this, e.at, callee.text, &args)) return g;
    // CType(value, T), and Integer(e) or Kind(3): a conversion to the type.
    if (same_name(callee.text, "ctype")) {
      if (args.size() != 2 || !args[0] || !args[1]) {
        error(e.at, "CType takes a value and a type: CType(value, Integer)");
        return error_node(e.at);
      }
      ExprPtr value = expr(*args[0]);
      const Type* to = type_in_expression(*args[1]);
      if (value->type->kind == Kind::error || to->kind == Kind::error) return error_node(e.at);
      return cast_to(e.at, std::move(value), to);
    }
    if (const Type* to = type_in_expression_or_null(callee)) return conversion(e.at, to, args);
    // ClassName(object): a cast.
    if (ClassInfo* cls = find_class(callee.text);
        cls && !cls->is_module() && !functions_.count(fold(callee.text))) {
      if (args.size() != 1 || !args[0]) {
        error(e.at, "a cast to " + cls->name + " takes one object");
        return error_node(e.at);
      }
      ExprPtr value = expr(*args[0]);
      if (value->type->kind == Kind::error) return value;
      // The two classes are not compared, so a cast between unrelated classes is accepted here and
      // decided as it runs. Nil may be cast as well; numbers and strings may not.
      if (value->type->kind != Kind::object && value->type->kind != Kind::nil) {
        error(args[0]->at,
              "only objects can be cast to " + cls->name + ", not " + type_name(value->type));
        return error_node(e.at);
      }
      return std::make_unique<CastExpr>(types().object(cls), e.at, std::move(value), cls);
    }
    if (hidden_class(callee.at, callee.text)) {
      // reported: a class of a module named where it may not be
    } else if (const ClassInfo* module = module_of_protected(callee.text))
      error(callee.at, "'" + callee.text + "' is Protected in module " + module->name + ": write " +
                           module->name + "." + callee.text);
    else
      error(callee.at, "unknown method '" + callee.text + "'" + host_.did_you_mean(callee.text));
    // The arguments are checked although the call has failed and their nodes are thrown away.
    // Mistakes inside them are then reported together with the unknown method. The same is done at
    // the other early exits in which the arguments would otherwise go unseen.
    for (auto* a : args)
      if (a) expr(*a);
    return error_node(e.at);
  }
  if (callee.kind == ast::ExprKind::member) {
    const ast::Expr& left = *callee.left;
    if (left.kind == ast::ExprKind::super) {
      if (!current_class_ || !current_class_->base) {
        error(e.at, "Super is used in a class that has a base class");
        return error_node(e.at);
      }
      return method_call(e.at, nullptr, current_class_->base, callee.text, args, true, true);
    }
    if (left.kind == ast::ExprKind::name && !find_local(left.text)) {
      std::string group = fold(left.text) + "." + fold(callee.text);
      if (library().count(group)) return builtin_call(e.at, group, args);
      // Pen.Tip(1), Shapes.Kind(0): a conversion to an enumeration of a class or module.
      if (const Type* to = enum_named(callee)) return conversion(e.at, to, args);
      if (private_outside(callee.at, find_class(left.text), callee.text)) return error_node(e.at);
      // find_class() can give null here, as the left side may be a property or a function and no
      // class at all. shared_call() then gives null too, and the left side is checked as a value
      // below.
      if (ExprPtr shared = shared_call(e.at, find_class(left.text), callee.text, args))
        return shared;
      if (ClassInfo* cls = find_class(left.text)) {  // Counter.Names(1): a Shared array
        Local* s = shared_property(cls, callee.text);
        if (s && s->type->kind == Kind::array)
          return index_expr(e.at, shared_place(callee.at, callee.text, *s), args);
      }
    }
    ExprPtr self = expr(left);
    if (self->type->kind == Kind::error) {
      for (auto* a : args)
        if (a) expr(*a);
      return self;
    }
    if (ExprPtr extension = extension_call(e.at, left, self->type, callee.text, args))
      return extension;
    if (self->type->kind == Kind::array) {
      // The members of arrays are library functions whose names begin with a dot and which take
      // the array first, so a.Append(x) becomes a call of .Append with a and x.
      std::vector<const ast::Expr*> with_array{&left};
      with_array.insert(with_array.end(), args.begin(), args.end());
      return builtin_call(e.at, "." + callee.text, with_array);
    }
    if (self->type->kind == Kind::string && library().count(fold(callee.text))) {
      std::vector<const ast::Expr*> with_string{&left};
      with_string.insert(with_string.end(), args.begin(), args.end());
      return builtin_call(e.at, fold(callee.text), with_string);
    }
    if (self->type->kind != Kind::object) {
      error(callee.at, type_name(self->type) + " has no method '" + callee.text + "'");
      return error_node(e.at);
    }
    const ClassInfo* cls = self->type->cls;
    if (is_delegate(self->type) && same_name(callee.text, "invoke"))
      return delegate_call(e.at, std::move(self), args);
    if (ExprPtr shared = shared_of_instance(e.at, cls, callee.text, args, true)) return shared;
    return method_call(e.at, std::move(self), cls, callee.text, args, true, false);
  }
  // The callee is itself a computed value, such as the result of another call. Of those only an
  // array can take brackets; a value of type error has been reported before and gets no second
  // message.
  ExprPtr value = expr(callee);
  if (value->type->kind == Kind::array) return index_expr(e.at, std::move(value), args);
  if (value->type->kind != Kind::error) error(e.at, "this value cannot be called or indexed");
  return error_node(e.at);
}

// Recognises both Kind and Owner.Kind, and gives null without a message when neither is an
// enumeration, so callers can try it and move on. A local hides an enumeration of the same name,
// and so does a property of the current class when the name stands alone.
const Type* Checker::enum_named(const ast::Expr& e) {
  const Type* t = nullptr;
  if (e.kind == ast::ExprKind::name) {
    if (find_local(e.text) || (current_class_ && host_property(current_class_, e.text)))
      return nullptr;
    t = find_enum(e.text);
  } else if (e.kind == ast::ExprKind::member && e.left->kind == ast::ExprKind::name &&
             !find_local(e.left->text)) {
    t = find_enum(e.left->text + "." + e.text);
  }
  // Called for its message only. The type is still returned when it may not be named from here, so
  // that the rest of the expression is checked normally and no further errors follow from this
  // one.
  if (t) type_out_of_reach(e.at, t);
  return t;
}

// The numeric types a conversion may name, and the enumerations; null for other names.
const Type* Checker::type_in_expression_or_null(const ast::Expr& e) {
  if (e.kind == ast::ExprKind::name) {
    if (find_local(e.text)) return nullptr;
    std::string key = fold(e.text);
    if (const Type* t = integer_type(key)) return t;
    if (key == "currency") return types().currency();
    if (key == "double") return types().double_();
    if (key == "single") return types().single();
  }
  return enum_named(e);
}

const Type* Checker::named_type(const std::string& name, Location at) {
  ast::TypeRef ref;
  ref.at = at;
  ref.name = name;
  return resolve(ref);
}

// Wider than type_in_expression_or_null(): a plain name that is no number type or enumeration is
// handed to resolve(), just like the type in a declaration. This is what lets CType name a class.
const Type* Checker::type_in_expression(const ast::Expr& e) {
  if (const Type* t = type_in_expression_or_null(e)) return t;
  if (e.kind == ast::ExprKind::name) {
    ast::TypeRef ref;
    ref.at = e.at;
    ref.name = e.text;
    return resolve(ref);
  }
  error(e.at, "expected a type");
  return types().error();
}

// Explicit conversions go further than convert() does, from an enumeration to a number and back,
// and from an object down to a subclass. One enumeration becomes another in two steps: the value
// is retyped to Integer, then this method calls itself and retypes that to the target. Whether the
// number belongs to a member of the enumeration is not tested.
ExprPtr Checker::cast_to(Location at, ExprPtr value, const Type* to) {
  const Type* from = value->type;
  if (from == to) return value;
  if (from->kind == Kind::enumeration) {
    // An enumeration's value is the Integer it holds.
    value = std::make_unique<Retyped>(types().integer(), std::move(value));
    return cast_to(at, std::move(value), to);
  }
  if (to->kind == Kind::enumeration) {
    if (!from->is_number()) {
      error(at, "only whole numbers convert to " + type_name(to) + ", not " + type_name(from));
      return error_node(at);
    }
    value = convert(std::move(value), types().integer(), "the value");
    return std::make_unique<Retyped>(to, std::move(value));
  }
  // CType(o, T) of an object to a class it may be: the cast T(o) is, checked as it runs.
  if (to->kind == Kind::object && to->cls && !is_variant(to) &&
      (from->kind == Kind::object || from->kind == Kind::nil) && !is_variant(from) &&
      !fits(from, to))
    return std::make_unique<CastExpr>(to, at, std::move(value), to->cls);
  return convert(std::move(value), to, "the value");
}

// Serves reading and assigning alike, since the ElementPlace it returns is also what place()
// accepts as a target. There must be one index for each dimension and none may be left out.
// Whether an index lies inside the array is not looked at here.
ExprPtr Checker::index_expr(Location at, ExprPtr array, const std::vector<const ast::Expr*>& args) {
  if (!array) return error_node(at);  // a place the code may not name, reported
  size_t dims = array->type->kind == Kind::array ? array->type->dims : 1;
  bool given = args.size() == dims;
  for (const ast::Expr* a : args) given = given && a;
  if (!given) {
    error(at, dims == 2 ? "a two-dimensional array takes two indexes: a(row, column)"
                        : "an array takes one index");
    return error_node(at);
  }
  ExprPtr index = expr_as(*args[0], types().integer(), "an array index");
  if (index->type->kind == Kind::error) return index;
  ExprPtr column;
  if (dims == 2) {
    column = expr_as(*args[1], types().integer(), "an array index");
    if (column->type->kind == Kind::error) return column;
  }
  const Type* element = array->type->element;
  return std::make_unique<ElementPlace>(element, at, std::move(array), std::move(index),
                                        std::move(column));
}

// A member of an object (self), of Me (self null, in a method of cls), or of the base class
// (super_call). Host-defined members come first, then what the runtime knows of the class.
ExprPtr Checker::method_call(Location at, ExprPtr self, const ClassInfo* cls,
                             const std::string& name, const std::vector<const ast::Expr*>& args,
                             bool has_args, bool super_call) {
  if (!cls) {
    error(at, "Object has no member '" + name + "' (convert it to its class first)");
    return error_node(at);
  }
  if (cls->host_defined && same_name(name, "constructor")) {
    // Super.Constructor(...) runs a base class's constructor on Me.
    for (const ClassInfo* c = cls; c && c->host_defined; c = c->base)
      if (!c->constructors.empty())
        return call_function(at, c->constructors, args, std::move(self), !self, false,
                             c->name + ".Constructor");
    // Super.Constructor without arguments is allowed even when no base class has one; it then does
    // nothing, and NoValue takes the place of the call. With arguments it is an error, since
    // nothing would receive them. If the host knows a Constructor for the class, control goes on
    // to host_.member() below.
    if (!host_.has_member(cls, name)) {
      if (!args.empty())
        error(at, "no base class of " + cls->name + " has a Constructor taking arguments");
      return std::make_unique<NoValue>(types().none(), at);
    }
  }
  if (cls->host_defined) {
    if (const ComputedInfo* c = computed_of(cls, name); c && !has_args && !super_call) {
      // The instance is dropped together with its expression, so whatever stood to the left of the
      // dot is not evaluated as the program runs.
      if (c->is_shared) self.reset();
      return read_of(computed_place(at, std::move(self), *c, false), at);
    }
    // Without brackets the name may be a property or a constant. With them a property matters only
    // if it is an array; otherwise the search goes on among the methods.
    if (!has_args) {
      if (const PropertyInfo* p = host_property(cls, name))
        return read_of(property_place(at, std::move(self), *p), at);
      if (const ConstantInfo* k = class_constant(cls, name)) return constant_node(*k, at);
    } else if (const PropertyInfo* p = host_property(cls, name)) {
      if (p->type->kind == Kind::array)
        return index_expr(at, property_place(at, std::move(self), *p), args);
    }
    if (const auto* methods = host_methods(cls, name)) {
      // Read into a variable of its own before the call, because self is moved in that argument
      // list and the order in which arguments are evaluated is not fixed.
      bool use_me = !self;
      // The class's Shared versions of the method are chosen among the others.
      std::vector<Function*> versions = *methods;
      if (const auto* shared = shared_methods(cls, name))
        versions.insert(versions.end(), shared->begin(), shared->end());
      // Super.Method calls the base class's own implementation; other calls dispatch on the
      // instance's class when a subclass overrides the method.
      return call_function(at, versions, args, std::move(self), use_me, !super_call, name);
    }
  }
  if (host_.has_member(cls, name)) {
    if (!self) {
      if (!current_class_) {
        error(at, "'" + name + "' needs an instance");
        return error_node(at);
      }
      self = std::make_unique<MeExpr>(types().object(current_class_), at);
    }
    // A null pointer says that no brackets were written, in contrast to the empty list that
    // obj.Name() passes.
    return host_.member(*this, at, std::move(self), cls, name, has_args ? &args : nullptr);
  }
  // looked_up() is the last resort and is asked only for a plain name on an instance, so it cannot
  // hide a member that really exists.
  if (self && !has_args)
    if (ExprPtr lookup = looked_up(at, self, name)) return lookup;
  error(at, "class '" + cls->name + "' has no member '" + name + "'");
  for (auto* a : args)
    if (a) expr(*a);
  return error_node(at);
}

// Picks the overload that takes the arguments, or gives null once the reason has been reported.
// The arguments are checked before any overload is looked at, so their types do not depend on the
// parameter they end up with. The resulting nodes are handed back through checked, and only on
// success, so that the caller need not build them again.
Function* Checker::choose(Location at, const std::vector<Function*>& all,
                          const std::vector<const ast::Expr*>& args, const std::string& what,
                          std::vector<ExprPtr>* checked) {
  // A method whose last parameter is Assigns is called only by an assignment, and an
  // assignment calls only such a method; calls among the arguments are ordinary ones.
  bool assigning = std::exchange(assigning_, false);
  std::vector<Function*> overloads;
  for (Function* fn : all)
    if ((!fn->params.empty() && fn->params.back().assigns) == assigning) overloads.push_back(fn);
  if (overloads.empty()) {
    for (const auto* a : args)
      if (a) expr(*a);
    error(at, assigning ? what + " takes no value after '='"
                        : what + " takes its last argument after '=': " + what + "(…) = value");
    return nullptr;
  }
  std::vector<ExprPtr> values;
  bool failed = false;
  for (const auto* a : args) {
    values.push_back(a ? expr(*a) : nullptr);
    if (values.back() && values.back()->type->kind == Kind::error) failed = true;
  }
  // The loop above goes through all the arguments even after a failure, so each faulty one gets
  // its message. Scoring overloads with a value of type error would only add a misleading second
  // one.
  if (failed) return nullptr;
  // The runtime's rule of overloads, on the static types: a host Sub takes what a plug-in
  // method of the same declaration takes, and the same overload wins.
  std::vector<int> scores;
  // One score is stored for each overload, in the same order, with -1 for one that cannot take the
  // call. The test against size() after best_overload() covers the case that there is no winner.
  for (Function* fn : overloads) {
    std::vector<rt::Fit> fitted;
    size_t fixed = fixed_params(*fn);
    // fixed is the number of parameters before a ParamArray, so it is smaller than the whole
    // number only when there is one. With (a, b, ParamArray c) it is 2 of 3, and a call with five
    // arguments is allowed; without the ParamArray it would be refused.
    bool ok = args.size() <= fn->params.size() || fixed < fn->params.size();
    for (size_t i = 0; i < fixed && ok; ++i) {
      // An argument missing at the end and one left out in the middle, as in f(1, , 3), are
      // treated alike: the parameter must be optional, and nothing is added to the fits that make
      // up the score.
      const ParamInfo& p = fn->params[i];
      if (i >= values.size() || !values[i])
        ok = p.optional;
      else
        fitted.push_back(converting_fit(values[i]->type, p.type, p.by_ref));
    }
    // ParamArray: one array of its type as it is, or each further argument as an element.
    if (ok && fixed < fn->params.size()) {
      const Type* array = fn->params.back().type;
      if (values.size() == fixed + 1 && values[fixed] && values[fixed]->type == array) {
        fitted.push_back(rt::Fit::Exact);
      } else {
        // When no further arguments are given the loop does not run, and the ParamArray is simply
        // empty. One that is left out between commas cannot become an element, so it rules the
        // overload out.
        for (size_t i = fixed; i < values.size() && ok; ++i) {
          ok = values[i] != nullptr;
          if (ok) fitted.push_back(argument_fit(values[i]->type, array->element, false));
        }
      }
    }
    scores.push_back(ok ? rt::overload_score(fitted) : -1);
  }
  size_t pick = rt::best_overload(scores);
  Function* best = pick < overloads.size() ? overloads[pick] : nullptr;
  if (!best) {
    // With a single candidate the cause can be named exactly, so its parameters are gone through
    // once more to find the one that did not fit. With several, only the list of signatures is
    // shown.
    if (overloads.size() == 1) {
      const Function* fn = overloads[0];
      // Counts up to the last parameter that is not optional, so an optional one that stands
      // before it is included: (a, Optional b, c) requires 3.
      size_t required = 0;
      for (size_t i = 0; i < fn->params.size(); ++i)
        if (!fn->params[i].optional) required = i + 1;
      bool variadic = fixed_params(*fn) < fn->params.size();
      if (args.size() < required || (args.size() > fn->params.size() && !variadic)) {
        error(at, what + " takes " +
                      (required == fn->params.size() ? std::to_string(required)
                                                     : std::to_string(required) + " to " +
                                                           std::to_string(fn->params.size())) +
                      " argument" + (fn->params.size() == 1 ? "" : "s") + ", not " +
                      std::to_string(args.size()) + ": " + fn->signature());
        return nullptr;
      }
      for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) {
          if (i >= fn->params.size() || fn->params[i].param_array)
            error(at, "argument " + std::to_string(i + 1) + " of " + fn->signature() +
                          " may not be left out");
          else if (!fn->params[i].optional)
            error(at, "argument " + std::to_string(i + 1) + " of " + fn->signature() +
                          " may not be left out");
          continue;
        }
        // Arguments beyond the last parameter belong to the ParamArray and are measured against
        // its element type. The list cannot be empty here: a call with arguments to a method
        // without parameters has returned above.
        const ParamInfo& p = fn->params[std::min(i, fn->params.size() - 1)];
        const Type* wanted = p.param_array ? p.type->element : p.type;
        if (p.param_array && values.size() == i + 1 && values[i]->type == p.type) continue;
        if (argument_fit(values[i]->type, wanted, p.by_ref) == rt::Fit::No)
          error(values[i]->at, "argument " + std::to_string(i + 1) + " of " + fn->signature() +
                                   " must be " + (p.by_ref ? "exactly " : "") + a_type(wanted) +
                                   ", not " + type_name(values[i]->type));
      }
    } else {
      std::string list;
      for (const Function* fn : overloads) list += "\n  " + fn->signature();
      error(at, "no version of " + what + " takes these arguments; there are:" + list);
    }
    return nullptr;
  }
  if (checked) *checked = std::move(values);
  return best;
}

// use_me says that the method runs on Me when no self is given, and dynamic allows an override in
// a subclass to be run instead. Access is tested first, then choose() picks the version, and last
// its parameters are walked in order. Each of them adds one entry to call->args and one to
// call->refs, so both lists keep the same length and position i in either belongs to parameter i.
// That is why even the failing branches push null.
ExprPtr Checker::call_function(Location at, const std::vector<Function*>& overloads,
                               const std::vector<const ast::Expr*>& args, ExprPtr self, bool use_me,
                               bool dynamic, const std::string& what) {
  // Versions the calling code may not name take no part; when none is left, that is the error.
  std::vector<Function*> reachable;
  for (Function* fn : overloads)
    if (reaches(fn->owner, fn->access)) reachable.push_back(fn);
  if (reachable.empty() && !overloads.empty()) {
    const Function& first = *overloads.front();
    out_of_reach(at, first.name, first.owner, first.access);
    for (auto* a : args)
      if (a) expr(*a);
    return error_node(at);
  }
  std::vector<ExprPtr> values;
  Function* fn = choose(at, reachable, args, what, &values);
  if (!fn) return error_node(at);
  // A Shared version chosen among a class's methods uses no instance.
  if (fn->is_shared && fn->owner && fn->owner->kind == ast::ClassKind::class_) {
    self.reset();
    use_me = false;
    dynamic = false;
  }
  // use_me is a promise that Me can serve as the instance. It cannot outside the methods of a
  // class, nor in a class that is neither the owner of the method nor a subclass of it, which is
  // the next test.
  if (use_me && !self && fn->owner && !current_class_) {
    error(at, "'" + what + "' needs an instance");
    return error_node(at);
  }
  if (use_me && current_class_ && fn->owner && !current_class_->is_subclass_of(fn->owner)) {
    error(at, "'" + what + "' needs an instance");
    return error_node(at);
  }
  auto call = std::make_unique<CallFunction>(fn->result, at, fn);
  // An instance in a local variable of the caller stays alive through the call without a
  // reference of its own: only the caller, or a ByRef argument of this very call, can change
  // that variable.
  if (auto* local = dynamic_cast<Variable<InFrame>*>(self.get())) {
    bool passed_by_ref = false;
    // In obj.Swap(obj) with a ByRef parameter, the callee could replace the variable while its own
    // method is still running on the old object. self_local then stays unset, and the call does
    // not rely on the variable to keep the object alive.
    for (size_t i = 0; i < fn->params.size() && i < args.size(); ++i)
      if (fn->params[i].by_ref && args[i] && args[i]->kind == ast::ExprKind::name) {
        Local* l = find_local(args[i]->text);
        if (l && !l->global && !l->by_ref && l->slot == local->where.index) passed_by_ref = true;
      }
    if (!passed_by_ref) call->self_local = local->where.index;
  }
  call->self = std::move(self);
  call->use_me = use_me;
  // Dispatch on the instance only when some subclass overrides the method.
  call->dynamic = dynamic && overridden(fn);
  if (fn->owner && fn->owner->is_interface()) call->interface_method = fn;
  for (size_t i = 0; i < fn->params.size(); ++i) {
    const ParamInfo& p = fn->params[i];
    if (p.param_array) {
      // This repeats the test by which choose() scored the ParamArray. The two must agree, or the
      // call would be built in another shape than the one it was chosen for.
      bool whole = values.size() == i + 1 && values[i] && values[i]->type == p.type;
      if (whole) {
        call->args.push_back(std::move(values[i]));
      } else {
        // The further arguments are gathered into a new array and each is converted to the element
        // type. With a Double ParamArray, f(1, 2.5) passes one array holding 1.0 and 2.5.
        auto rest = std::make_unique<ArrayLiteral>(p.type, at);
        for (size_t j = i; j < values.size(); ++j)
          rest->items.push_back(
              convert(std::move(values[j]), p.type->element, "argument " + std::to_string(j + 1)));
        call->args.push_back(std::move(rest));
      }
      call->refs.push_back(nullptr);
      // A ParamArray takes all the arguments that are left, so no parameter can follow it.
      break;
    }
    ExprPtr value = i < values.size() ? std::move(values[i]) : nullptr;
    if (p.by_ref && value) {
      const ast::Expr* arg = args[i];
      if (arg->kind != ast::ExprKind::name && arg->kind != ast::ExprKind::member) {
        // Goes down to the leftmost part, so that the message points to where the argument begins:
        // for x + 1 at x, not at the operator. A part in parentheses is not entered. Since only
        // names and members pass the test above, an array element such as a(i) is refused here
        // too.
        const ast::Expr* first = arg;
        while ((first->kind == ast::ExprKind::binary || first->kind == ast::ExprKind::call ||
                first->kind == ast::ExprKind::member) &&
               first->left && !first->parenthesised)
          first = first->left.get();
        error(first->at, "a ByRef argument must be a variable");
        call->args.push_back(nullptr);
        call->refs.push_back(nullptr);
        continue;
      }
      // The argument is checked a second time, now as a place, and the value made for choosing the
      // overload is dropped. A place can exist and still have no address to hand to the callee,
      // which is what addressable tells.
      PlacePtr target = place(*args[i]);
      if (target && !target->addressable) {
        error(args[i]->at, "a ByRef argument must be a variable");
        target.reset();
      }
      call->args.push_back(nullptr);
      call->refs.push_back(std::move(target));
      continue;
    }
    if (!value) {
      // A new node is built for each call, since a node has a single owner and cannot be shared
      // between calls.
      if (p.default_value) {
        value = expr_as(*p.default_value, p.type, "the default value of " + p.name);
      } else if (p.by_ref) {
        // An omitted ByRef argument refers to a slot of its own.
        call->args.push_back(nullptr);
        call->refs.push_back(nullptr);
        continue;
      } else {
        // An optional parameter without a default value gets the zero of its type: 0 for numbers,
        // False, or an empty string. Types not listed are left with Nil, which convert() then
        // gives the type of the parameter.
        value = std::make_unique<NilConst>(types().nil(), at);
        switch (p.type->kind) {
          case Kind::integer:
          case Kind::boolean:
          case Kind::color:
            value = std::make_unique<IntConst>(p.type, at, 0);
            break;
          case Kind::sized:
          case Kind::currency:
            value = std::make_unique<WideConst>(p.type, at, 0);
            break;
          case Kind::single:
          case Kind::double_:
            value = std::make_unique<RealConst>(p.type, at, 0.0);
            break;
          case Kind::string:
            value = std::make_unique<StrConst>(p.type, at, Str());
            break;
          default:
            value->type = types().nil();
            break;
        }
      }
    }
    // choose() only judged whether the value fits; the conversion itself is made here, so an
    // Integer given for a Double parameter arrives as a Double.
    call->args.push_back(convert(std::move(value), p.type, "argument " + std::to_string(i + 1)));
    call->refs.push_back(nullptr);
  }
  return call;
}

// ---- operators ----

ExprPtr Checker::unary_expr(const ast::Expr& e) {
  // -2147483648 is the smallest Integer, not the negation of an Int64.
  if (e.op == ast::Op::negate && e.left->kind == ast::ExprKind::integer &&
      e.left->integer == int64_t{1} << 31)
    return std::make_unique<IntConst>(types().integer(), e.at, INT32_MIN);
  ExprPtr operand = expr(*e.left);
  const Type* t = operand->type;
  if (t->kind == Kind::error) return operand;
  if (ExprPtr overloaded = overloaded_unary(e.op, e.at, operand)) return overloaded;
  if (!operand->is_constant()) return unary_node(e, std::move(operand));
  // Folding works from the inside out: the operand 2 in -2 * 3 becomes the constant -2 first, so
  // the multiplication again has two constants and can be folded in its turn.
  return fold_constant(unary_node(e, std::move(operand)));
}

ExprPtr Checker::unary_node(const ast::Expr& e, ExprPtr operand) {
  const Type* t = operand->type;
  if (is_variant(t)) {
    // Minus on a Variant is carried out as 0 - v, which leaves the work to variant_operation().
    // Not reads the Variant as a Boolean, so the type of its result is Boolean whatever the
    // Variant holds.
    if (e.op == ast::Op::negate)
      return variant_operation(*this, ast::Op::subtract, e.at,
                               std::make_unique<IntConst>(types().integer(), e.at, 0),
                               std::move(operand));
    return std::make_unique<BoolNot>(types().boolean(),
                                     unbox_variant(std::move(operand), types().boolean()));
  }
  if (t->is_wide() && (e.op == ast::Op::negate || t->kind == Kind::sized)) {
    // A type narrower than Integer is widened first. An Int8 is promoted to Integer and this
    // method is called again with that, so negating -128 has room for 128. Currency keeps its own
    // type, and since it gets here only for minus, Not on it ends in the error below.
    const Type* result = t->kind == Kind::sized ? promoted(t, t) : t;
    operand = convert(std::move(operand), result, "the operand");
    if (result->kind == Kind::integer) return unary_node(e, std::move(operand));
    return std::make_unique<WideNegate>(result, std::move(operand), e.op != ast::Op::negate);
  }
  if (e.op == ast::Op::negate) {
    if (t->kind == Kind::integer) return std::make_unique<IntNegate>(t, std::move(operand));
    // Negating a Single gives a Double, in keeping with the other floating-point arithmetic, which
    // is done as Double as well.
    if (t->kind == Kind::double_ || t->kind == Kind::single)
      return std::make_unique<RealNegate>(types().double_(), std::move(operand));
    error(e.at, "'-' needs a number, not " + type_name(t));
    return error_node(e.at);
  }
  if (t->kind == Kind::boolean) return std::make_unique<BoolNot>(t, std::move(operand));
  if (t->kind == Kind::integer) return std::make_unique<BitNot>(t, std::move(operand));
  error(e.at, "Not needs a Boolean or an Integer, not " + type_name(t));
  return error_node(e.at);
}

// Both sides are checked before either is tested for an error, so mistakes on the left and on the
// right are reported together. Operators defined by classes and pointer arithmetic are tried
// before the built-in rules; they are lent the operands, which are still needed when both decline.
ExprPtr Checker::binary_expr(const ast::Expr& e) {
  ExprPtr l = expr(*e.left);
  ExprPtr r = expr(*e.right);
  if (l->type->kind == Kind::error || r->type->kind == Kind::error) return error_node(e.at);
  if (ExprPtr overloaded = overloaded_binary(e.op, e.at, l, r)) return overloaded;
  if (ExprPtr moved = ptr_arithmetic(*this, e.op, e.at, l, r)) return moved;
  // Noted before the call, because binary_node() takes both operands away.
  bool constant = l->is_constant() && r->is_constant();
  ExprPtr result = binary_node(e, std::move(l), std::move(r));
  if (!constant || result->type->kind == Kind::error) return result;
  return fold_constant(std::move(result));
}

ExprPtr Checker::binary_node(const ast::Expr& e, ExprPtr l, ExprPtr r) {
  // An operator on a Variant works on the value it holds; Is and a comparison with Nil ask
  // for the Variant itself, and And, Or and Xor for the other side's type.
  if ((is_variant(l->type) || is_variant(r->type)) && e.op != ast::Op::is &&
      e.op != ast::Op::concat && l->type->kind != Kind::nil && r->type->kind != Kind::nil) {
    bool logical =
        e.op == ast::Op::logical_and || e.op == ast::Op::logical_or || e.op == ast::Op::logical_xor;
    if (!logical) return variant_operation(*this, e.op, e.at, std::move(l), std::move(r));
    // The Variant is read as the type of the other side: v And True takes it as a Boolean, while v
    // And 6 takes it as an Integer and works on its bits. With a Variant on both sides there is
    // nothing to go by, and both are read as Booleans.
    const Type* other = is_variant(l->type) ? r->type : l->type;
    if (is_variant(other)) other = types().boolean();
    l = convert(std::move(l), other, "an operand");
    r = convert(std::move(r), other, "an operand");
    if (l->type->kind == Kind::error || r->type->kind == Kind::error) return error_node(e.at);
  }
  switch (e.op) {
    case ast::Op::equal:
    case ast::Op::not_equal:
    case ast::Op::less:
    case ast::Op::less_equal:
    case ast::Op::greater:
    case ast::Op::greater_equal:
    case ast::Op::is:
      return comparison(e.op, e.at, std::move(l), std::move(r));
    case ast::Op::logical_and:
    case ast::Op::logical_or:
    case ast::Op::logical_xor:
      return logic(e.op, e.at, std::move(l), std::move(r));
    default:
      return arithmetic(e.op, e.at, std::move(l), std::move(r));
  }
}

static const char* op_text(ast::Op op) {
  switch (op) {
    case ast::Op::power:
      return "^";
    case ast::Op::multiply:
      return "*";
    case ast::Op::divide:
      return "/";
    case ast::Op::int_divide:
      return "\\";
    case ast::Op::modulo:
      return "Mod";
    case ast::Op::add:
      return "+";
    case ast::Op::subtract:
      return "-";
    case ast::Op::concat:
      return "&";
    case ast::Op::equal:
      return "=";
    case ast::Op::not_equal:
      return "<>";
    case ast::Op::less:
      return "<";
    case ast::Op::less_equal:
      return "<=";
    case ast::Op::greater:
      return ">";
    case ast::Op::greater_equal:
      return ">=";
    case ast::Op::is:
      return "Is";
    case ast::Op::logical_and:
      return "And";
    case ast::Op::logical_or:
      return "Or";
    case ast::Op::logical_xor:
      return "Xor";
    default:
      return "?";
  }
}

ExprPtr make_text_of(Checker& checker, ExprPtr value);  // the library's Str(), for &

// The node for an integer operation, shaped after its operands.
template <typename F>
static ExprPtr int_op(const Type* t, Location at, ExprPtr l, ExprPtr r) {
  // A local or constant operand is built into the node as a slot index or a value, so running it
  // does not go through a child node; the operand's own node is then dropped. The tests go from
  // the most special shape to the general one. A constant on the left has no shape of its own, so
  // 2 * i gets the general node, while i * 2 gets the one for a local and a constant.
  auto* local_l = dynamic_cast<IntLocal*>(l.get());
  auto* local_r = dynamic_cast<IntLocal*>(r.get());
  auto* constant_r = dynamic_cast<IntConst*>(r.get());
  if (local_l && constant_r)
    return std::make_unique<IntLocalConstant<F>>(t, at, local_l->index, constant_r->value);
  if (local_l && local_r)
    return std::make_unique<IntLocalLocal<F>>(t, at, local_l->index, local_r->index);
  if (constant_r)
    return std::make_unique<IntBinaryConstant<F>>(t, at, std::move(l), constant_r->value);
  if (local_l) return std::make_unique<IntLocalExpr<F>>(t, at, local_l->index, std::move(r));
  return std::make_unique<IntBinary<F>>(t, at, std::move(l), std::move(r));
}

// The node for a Double operation, shaped after its operands.
template <typename F>
static ExprPtr real_op(const Type* t, Location at, ExprPtr l, ExprPtr r) {
  auto* local_l = dynamic_cast<DoubleLocal*>(l.get());
  auto* local_r = dynamic_cast<DoubleLocal*>(r.get());
  auto* constant_r = dynamic_cast<RealConst*>(r.get());
  // arithmetic() passes Integer operands on unconverted, so x * 2 arrives with an Integer constant
  // on the right. It is stored as 2.0 here and needs no conversion on each run.
  auto* int_constant_r = dynamic_cast<IntConst*>(r.get());
  if (local_l && constant_r)
    return std::make_unique<RealLocalConstant<F>>(t, at, local_l->index, constant_r->value);
  if (local_l && local_r)
    return std::make_unique<RealLocalLocal<F>>(t, at, local_l->index, local_r->index);
  if (constant_r)
    return std::make_unique<RealBinaryConstant<F>>(t, at, std::move(l), constant_r->value);
  if (int_constant_r)
    return std::make_unique<RealBinaryConstant<F>>(t, at, std::move(l), int_constant_r->value);
  if (local_l) return std::make_unique<RealLocalExpr<F>>(t, at, local_l->index, std::move(r));
  return std::make_unique<RealBinary<F>>(t, at, std::move(l), std::move(r));
}

// Operators not listed become >=, so only the six comparisons may be passed in. comparison() keeps
// to this by dealing with Is beforehand.
static ExprPtr int_compare(ast::Op op, const Type* b, Location at, ExprPtr l, ExprPtr r) {
  switch (op) {
    case ast::Op::equal:
      return int_op<OpEq>(b, at, std::move(l), std::move(r));
    case ast::Op::not_equal:
      return int_op<OpNe>(b, at, std::move(l), std::move(r));
    case ast::Op::less:
      return int_op<OpLt>(b, at, std::move(l), std::move(r));
    case ast::Op::less_equal:
      return int_op<OpLe>(b, at, std::move(l), std::move(r));
    case ast::Op::greater:
      return int_op<OpGt>(b, at, std::move(l), std::move(r));
    default:
      return int_op<OpGe>(b, at, std::move(l), std::move(r));
  }
}

ExprPtr Checker::arithmetic(ast::Op op, Location at, ExprPtr l, ExprPtr r) {
  const Type* lt = l->type;
  const Type* rt = r->type;
  if (op == ast::Op::concat ||
      (op == ast::Op::add && lt->kind == Kind::string && rt->kind == Kind::string)) {
    if (op == ast::Op::concat) {
      // & joins text; numbers and Booleans are written as Str writes them.
      if (lt->kind != Kind::string) l = make_text_of(*this, std::move(l));
      if (rt->kind != Kind::string) r = make_text_of(*this, std::move(r));
      // make_text_of() answers with an error type for a value that cannot be written as text. The
      // message uses the types saved at the start, because l and r may have been replaced since.
      if (l->type->kind == Kind::error || r->type->kind == Kind::error) {
        error(at, std::string("'&' joins strings and numbers, not ") + type_name(lt) + " and " +
                      type_name(rt));
        return error_node(at);
      }
    }
    return std::make_unique<StrConcat>(types().string(), at, std::move(l), std::move(r));
  }
  if (!lt->is_number() || !rt->is_number()) {
    error(at, std::string("'") + op_text(op) + "' needs numbers, not " + type_name(lt) + " and " +
                  type_name(rt));
    return error_node(at);
  }
  if (lt->is_wide() || rt->is_wide()) return wide_arithmetic(op, at, std::move(l), std::move(r));
  bool ints = lt->kind == Kind::integer && rt->kind == Kind::integer;
  const Type* i = types().integer();
  const Type* d = types().double_();
  switch (op) {
    case ast::Op::add:
      if (ints) return int_op<OpAdd>(i, at, std::move(l), std::move(r));
      return real_op<OpRealAdd>(d, at, std::move(l), std::move(r));
    case ast::Op::subtract:
      if (ints) return int_op<OpSub>(i, at, std::move(l), std::move(r));
      return real_op<OpRealSub>(d, at, std::move(l), std::move(r));
    case ast::Op::multiply:
      if (ints) return int_op<OpMul>(i, at, std::move(l), std::move(r));
      return real_op<OpRealMul>(d, at, std::move(l), std::move(r));
    case ast::Op::divide:
      return real_op<OpRealDiv>(d, at, std::move(l), std::move(r));
    case ast::Op::power:
      return std::make_unique<RealPow>(d, at, std::move(l), std::move(r));
    case ast::Op::int_divide:
    case ast::Op::modulo: {
      // Floating-point operands are made whole before the division, so the result is an Integer
      // even for two Doubles.
      l = convert(std::move(l), i, "an operand");
      r = convert(std::move(r), i, "an operand");
      // A constant divisor other than 0 and -1 needs no test on every division.
      auto* k = dynamic_cast<IntConst*>(r.get());
      if (k && Divider::usable(k->value)) {
        auto* local = dynamic_cast<IntLocal*>(l.get());
        // A dividend in a local variable is named by its slot and l is emptied; -1 says that the
        // dividend is the expression in l instead.
        int index = local ? local->index : -1;
        if (local) l.reset();
        Divider by(k->value);
        if (op == ast::Op::modulo)
          return std::make_unique<IntDivideByConstant<true>>(i, at, std::move(l), index, by);
        return std::make_unique<IntDivideByConstant<false>>(i, at, std::move(l), index, by);
      }
      return std::make_unique<IntDiv>(i, at, std::move(l), std::move(r), op == ast::Op::modulo);
    }
    default:
      break;
  }
  return error_node(at);
}

// Gives the integer type in which two integer types meet. The wider one decides the sign: UInt32
// with Int64 gives Int64. At equal width unsigned wins: UInt32 with Integer gives UInt32. The sign
// of a type below 32 bits is ignored, since all its values fit in an Integer, so UInt8 with Int16
// gives Integer.
const Type* Checker::promoted(const Type* a, const Type* b) {
  // Types narrower than Integer count as Integer.
  int a_bits = a->bits < 32 ? 32 : a->bits, b_bits = b->bits < 32 ? 32 : b->bits;
  bool a_unsigned = a->is_unsigned && a->bits >= 32, b_unsigned = b->is_unsigned && b->bits >= 32;
  if (a_bits != b_bits)
    return a_bits > b_bits ? types().sized(a_bits, a_unsigned) : types().sized(b_bits, b_unsigned);
  return types().sized(a_bits, a_unsigned || b_unsigned);
}

// Operators not listed become an exclusive or, so a caller must pass only those that have an
// integer form in 64 bits. wide_arithmetic() keeps to this by turning / and ^ into Double or
// Currency work first.
static WideOp wide_op(ast::Op op) {
  switch (op) {
    case ast::Op::add:
      return WideOp::add;
    case ast::Op::subtract:
      return WideOp::sub;
    case ast::Op::multiply:
      return WideOp::mul;
    case ast::Op::int_divide:
      return WideOp::div;
    case ast::Op::modulo:
      return WideOp::mod;
    case ast::Op::logical_and:
      return WideOp::bit_and;
    case ast::Op::logical_or:
      return WideOp::bit_or;
    default:
      return WideOp::bit_xor;
  }
}

// Arithmetic where one side is held in 64 bits. With a Single or Double the operation is a
// Double's; with Currency (and no floating point) a Currency's; otherwise it is done on the
// promoted integer type. `\` and Mod make both sides whole first.
ExprPtr Checker::wide_arithmetic(ast::Op op, Location at, ExprPtr l, ExprPtr r) {
  const Type* lt = l->type;
  const Type* rt = r->type;
  auto real = [](const Type* t) { return t->kind == Kind::single || t->kind == Kind::double_; };
  const Type* d = types().double_();
  if (op == ast::Op::int_divide || op == ast::Op::modulo) {
    const Type* t =
        promoted(lt->is_whole() ? lt : types().int64(), rt->is_whole() ? rt : types().int64());
    l = convert(std::move(l), t, "an operand");
    r = convert(std::move(r), t, "an operand");
    // Two narrow types such as Int8 and Int16 meet in Integer. After the conversion neither side
    // is held in 64 bits, so arithmetic() takes its plain Integer path and does not return to this
    // method.
    if (t->kind == Kind::integer) return arithmetic(op, at, std::move(l), std::move(r));
    return std::make_unique<WideBinary>(t, at, wide_op(op), std::move(l), std::move(r));
  }
  bool floating = real(lt) || real(rt) || op == ast::Op::power;
  bool currency = lt->kind == Kind::currency || rt->kind == Kind::currency;
  // Dividing two integers with / gives a Double here as it does for Integer, but as soon as
  // Currency takes part, and no Single or Double, the quotient stays Currency.
  if (floating || (op == ast::Op::divide && !currency)) {
    l = convert(std::move(l), d, "an operand");
    r = convert(std::move(r), d, "an operand");
    switch (op) {
      case ast::Op::add:
        return std::make_unique<RealAdd>(d, at, std::move(l), std::move(r));
      case ast::Op::subtract:
        return std::make_unique<RealSub>(d, at, std::move(l), std::move(r));
      case ast::Op::multiply:
        return std::make_unique<RealMul>(d, at, std::move(l), std::move(r));
      case ast::Op::divide:
        return std::make_unique<RealDiv>(d, at, std::move(l), std::move(r));
      default:
        return std::make_unique<RealPow>(d, at, std::move(l), std::move(r));
    }
  }
  if (currency) {
    const Type* c = types().currency();
    l = convert(std::move(l), c, "an operand");
    r = convert(std::move(r), c, "an operand");
    return std::make_unique<CurrencyBinary>(c, at, op, std::move(l), std::move(r));
  }
  const Type* t = promoted(lt, rt);
  l = convert(std::move(l), t, "an operand");
  r = convert(std::move(r), t, "an operand");
  if (t->kind == Kind::integer) return arithmetic(op, at, std::move(l), std::move(r));
  return std::make_unique<WideBinary>(t, at, wide_op(op), std::move(l), std::move(r));
}

template <typename Eq, typename Ne, typename Lt, typename Le, typename Gt, typename Ge>
static ExprPtr make_compare(ast::Op op, const Type* b, Location at, ExprPtr l, ExprPtr r) {
  switch (op) {
    case ast::Op::equal:
      return std::make_unique<Eq>(b, at, std::move(l), std::move(r));
    case ast::Op::not_equal:
      return std::make_unique<Ne>(b, at, std::move(l), std::move(r));
    case ast::Op::less:
      return std::make_unique<Lt>(b, at, std::move(l), std::move(r));
    case ast::Op::less_equal:
      return std::make_unique<Le>(b, at, std::move(l), std::move(r));
    case ast::Op::greater:
      return std::make_unique<Gt>(b, at, std::move(l), std::move(r));
    default:
      return std::make_unique<Ge>(b, at, std::move(l), std::move(r));
  }
}

// Objects, arrays and Nil are compared by identity, and only with =, <> and Is; comparisons a
// class defines itself have been taken out earlier by binary_expr(). Is demands references on both
// sides, so it never compares numbers or strings. Values are compared after both sides have been
// brought to a common form, and pairs without one are reported at the end.
ExprPtr Checker::comparison(ast::Op op, Location at, ExprPtr l, ExprPtr r) {
  const Type* lt = l->type;
  const Type* rt = r->type;
  const Type* b = types().boolean();
  if (lt->kind == Kind::error || rt->kind == Kind::error) return error_node(at);
  bool ordered = op != ast::Op::equal && op != ast::Op::not_equal && op != ast::Op::is;
  auto refs = [](const Type* t) {
    return t->kind == Kind::object || t->kind == Kind::nil || t->kind == Kind::array;
  };
  if (op == ast::Op::is || (refs(lt) && refs(rt))) {
    if (!refs(lt) || !refs(rt) || ordered) {
      error(at, std::string("'") + op_text(op) + "' cannot compare " + type_name(lt) + " and " +
                    type_name(rt));
      return error_node(at);
    }
    return std::make_unique<SameObject>(b, at, std::move(l), std::move(r),
                                        op == ast::Op::not_equal);
  }
  if (lt->is_number() && rt->is_number() && (lt->is_wide() || rt->is_wide())) {
    // Integer types compare by what they are worth; Currency as Currency; either beside a
    // Single or Double as Doubles.
    auto real = [](const Type* t) { return t->kind == Kind::single || t->kind == Kind::double_; };
    if (real(lt) || real(rt)) {
      l = convert(std::move(l), types().double_(), "an operand");
      r = convert(std::move(r), types().double_(), "an operand");
      return make_compare<RealEq, RealNe, RealLt, RealLe, RealGt, RealGe>(op, b, at, std::move(l),
                                                                          std::move(r));
    }
    // For two integer types t stays null. Only an Integer is then widened, and the other types are
    // left as they are, because turning a large UInt64 into an Int64 would change what it is
    // worth.
    const Type* t =
        lt->kind == Kind::currency || rt->kind == Kind::currency ? types().currency() : nullptr;
    // The description is empty because numbers always fit each other, so convert() has no message
    // to build from it.
    if (t || lt->kind == Kind::integer) l = convert(std::move(l), t ? t : types().int64(), "");
    if (t || rt->kind == Kind::integer) r = convert(std::move(r), t ? t : types().int64(), "");
    return std::make_unique<WideCompare>(b, at, op, std::move(l), std::move(r));
  }
  if (lt->is_number() && rt->is_number()) {
    if (lt->kind == Kind::integer && rt->kind == Kind::integer)
      return int_compare(op, b, at, std::move(l), std::move(r));
    return make_compare<RealEq, RealNe, RealLt, RealLe, RealGt, RealGe>(op, b, at, std::move(l),
                                                                        std::move(r));
  }
  if (lt->kind == Kind::string && rt->kind == Kind::string)
    return std::make_unique<StrCompare>(b, at, std::move(l), std::move(r), op);
  if (lt == rt && lt->kind == Kind::enumeration)
    return int_compare(op, b, at, std::move(l), std::move(r));
  // Booleans and colours have no order: < and the other ordering operators fall through to the
  // error. The types must be the very same, as they must for enumerations above, so two different
  // enumerations do not compare.
  if (lt == rt && (lt->kind == Kind::boolean || lt->kind == Kind::color)) {
    if (op == ast::Op::equal) return std::make_unique<IntEq>(b, at, std::move(l), std::move(r));
    if (op == ast::Op::not_equal) return std::make_unique<IntNe>(b, at, std::move(l), std::move(r));
  }
  error(at, std::string("'") + op_text(op) + "' cannot compare " + type_name(lt) + " and " +
                type_name(rt));
  return error_node(at);
}

// Two Booleans combine as truth values and two whole numbers bit by bit, so 6 And 3 is 2. Mixing
// the two, as in True And 1, is refused. Integer types of other sizes are promoted first, and when
// that gives Integer this method is called again with both sides converted.
ExprPtr Checker::logic(ast::Op op, Location at, ExprPtr l, ExprPtr r) {
  const Type* lt = l->type;
  const Type* rt = r->type;
  if (lt->kind == Kind::error || rt->kind == Kind::error) return error_node(at);
  if (lt->kind == Kind::boolean && rt->kind == Kind::boolean) {
    if (op == ast::Op::logical_and)
      return std::make_unique<BoolAnd>(lt, at, std::move(l), std::move(r));
    if (op == ast::Op::logical_or)
      return std::make_unique<BoolOr>(lt, at, std::move(l), std::move(r));
    // Booleans are held as 0 and 1, so the exclusive or of the bits is also that of the truth
    // values.
    return std::make_unique<IntXor>(lt, at, std::move(l), std::move(r));
  }
  if (lt->is_whole() && rt->is_whole() && (lt->is_wide() || rt->is_wide())) {
    const Type* t = promoted(lt, rt);
    l = convert(std::move(l), t, "an operand");
    r = convert(std::move(r), t, "an operand");
    if (t->kind == Kind::integer) return logic(op, at, std::move(l), std::move(r));
    return std::make_unique<WideBinary>(t, at, wide_op(op), std::move(l), std::move(r));
  }
  if (lt->kind == Kind::integer && rt->kind == Kind::integer) {
    if (op == ast::Op::logical_and) return int_op<OpAnd>(lt, at, std::move(l), std::move(r));
    if (op == ast::Op::logical_or) return int_op<OpOr>(lt, at, std::move(l), std::move(r));
    return int_op<OpXor>(lt, at, std::move(l), std::move(r));
  }
  error(at, std::string("'") + op_text(op) + "' needs two Booleans or two Integers, not " +
                type_name(lt) + " and " + type_name(rt));
  return error_node(at);
}

// Operations on constants are done once, here; one that would raise is left to raise at run
// time, where the program can catch it.
ExprPtr Checker::fold_constant(ExprPtr e) {
  // An empty frame is enough because a constant reads no local variable, so this may be called
  // only for nodes built wholly from constants. A type without a constant node, such as an object,
  // comes back unchanged.
  Frame f{};
  try {
    switch (e->type->kind) {
      case Kind::integer:
      case Kind::boolean:
      case Kind::color:
      case Kind::enumeration:
        return std::make_unique<IntConst>(e->type, e->at, e->integer(f));
      case Kind::sized:
      case Kind::currency:
        return std::make_unique<WideConst>(e->type, e->at, e->wide(f));
      case Kind::single:
      case Kind::double_:
        return std::make_unique<RealConst>(e->type, e->at, e->real(f));
      case Kind::string:
        return std::make_unique<StrConst>(e->type, e->at, e->string(f));
      default:
        return e;
    }
  } catch (const HostError&) {
    return e;
  }
}

// ---- New and IsA ----

ExprPtr Checker::new_expr(const ast::Expr& e) {
  // Modules, interfaces and delegates are refused, and a class that is not the program's own is
  // left to host_.construct(). For a class of the program the node collects the initialisers of
  // the whole chain of classes but only one constructor, that of the nearest class that has any.
  // Errors in the constructor call do not change the type of the result, so they cause no further
  // messages where the object is used.
  ClassInfo* cls = find_class(e.text);
  std::vector<const ast::Expr*> args = arg_list(e);
  if (cls && (cls->is_module() || cls->is_interface() || cls->delegate_signature)) {
    error(e.at, "'" + cls->name + "' is " +
                    (cls->is_module()      ? "a module"
                     : cls->is_interface() ? "an interface"
                                           : "a delegate, made with AddressOf") +
                    "; New makes instances of classes");
    for (auto* a : args)
      if (a) expr(*a);
    return error_node(e.at);
  }
  if (!cls) {
    if (!hidden_class(e.at, e.text)) error(e.at, "unknown class '" + e.text + "'");
    for (auto* a : args)
      if (a) expr(*a);
    return error_node(e.at);
  }
  const Type* t = types().object(cls);
  if (!cls->host_defined) return host_.construct(*this, e.at, cls, args);
  auto node = std::make_unique<NewHostObject>(t, e.at, cls);
  // The chain is built with the base class first: for C from B from A it is A, B, C. The
  // properties of a base are thereby set before the initialiser of a subclass can read them.
  std::vector<ClassInfo*> chain;
  for (ClassInfo* c = cls; c && c->host_defined; c = c->base) chain.insert(chain.begin(), c);
  for (ClassInfo* c : chain) {
    // The name starts with a space, which no method written in the program can have, so the
    // initialiser cannot clash with one of those.
    auto found = c->methods.find(" init");
    if (found != c->methods.end()) node->initialisers.push_back(found->second[0]);
  }
  // The most derived class with a Constructor gives it; a plug-in base's Constructor otherwise.
  for (ClassInfo* c = cls; c && c->host_defined; c = c->base) {
    if (c->constructors.empty()) continue;
    // BuildingObject stands for the object being made, as the instance the constructor works on. A
    // base class's constructor is not attached beside it; a program runs that through
    // Super.Constructor, which method_call() resolves. Dispatch is off, because the version chosen
    // here is exactly the one to run.
    node->constructor =
        call_function(e.at, c->constructors, args, std::make_unique<BuildingObject>(t, e.at), false,
                      false, c->name + ".Constructor");
    return node;
  }
  const ClassInfo* base = cls->runtime_ancestor();
  if (base && base != cls && host_.has_member(base, "Constructor")) {
    node->runtime_constructor = host_.member(*this, e.at, std::make_unique<BuildingObject>(t, e.at),
                                             base, "Constructor", &args);
    return node;
  }
  if (!args.empty()) error(e.at, "class '" + cls->name + "' has no Constructor taking arguments");
  return node;
}

// The value is checked before the class is looked up, so that mistakes in it are reported even
// when the class is unknown. The static type is not used to answer the question early: objects and
// Nil both go on to host_isa().
ExprPtr Checker::isa_expr(const ast::Expr& e) {
  ExprPtr value = expr(*e.left);
  ClassInfo* cls = find_class(e.text);
  if (!cls) {
    if (!hidden_class(e.at, e.text)) error(e.at, "unknown class '" + e.text + "'");
    return error_node(e.at);
  }
  type_out_of_reach(e.at, types().object(cls));
  if (value->type->kind == Kind::error) return value;
  if (value->type->kind != Kind::object && value->type->kind != Kind::nil) {
    error(e.at, "IsA needs an object, not " + type_name(value->type));
    return error_node(e.at);
  }
  return host_isa(types().boolean(), e.at, std::move(value), cls);
}

// ---- places ----

PlacePtr Checker::place(const ast::Expr& e) {
  // Resolves a name or member as something to be written. It gives null, not an error node, once a
  // mistake has been reported, so callers must test for that. The special cases come first because
  // expr() would turn Shared and computed properties into reads; whatever is left, such as an
  // array element, is checked by expr() and accepted if the node it gives is a place.
  if (e.kind == ast::ExprKind::name && !find_local(e.text) && constants_.count(fold(e.text))) {
    error(e.at, "'" + e.text + "' is a constant and cannot be assigned");
    return nullptr;
  }
  if (e.kind == ast::ExprKind::name) {
    if (Local* l = find_local(e.text)) {
      if (l->constant) {
        error(e.at, "'" + e.text + "' is a constant and cannot be assigned");
        return nullptr;
      }
      if (l->type->kind == Kind::error) return nullptr;
      return local_place(*l, e.at);
    }
    if (Local* s = shared_property(shared_scope(), e.text)) return shared_place(e.at, e.text, *s);
    // The last argument asks for the place to be written to; name_expr() passes false at the same
    // step when it reads.
    if (const ComputedInfo* c = reachable_computed(e.text))
      return computed_place(e.at, nullptr, *c, true);
  }
  if (e.kind == ast::ExprKind::name && current_class_ && !host_property(current_class_, e.text) &&
      host_.has_member(current_class_, e.text)) {
    return host_.member_place(*this, e.at,
                              std::make_unique<MeExpr>(types().object(current_class_), e.at),
                              current_class_, e.text, nullptr);
  }
  if (e.kind == ast::ExprKind::member || e.kind == ast::ExprKind::call) {
    // obj.Prop = v, obj.Method(args) = v (assignable methods), mb.Long(0) = v
    const ast::Expr* member = e.kind == ast::ExprKind::member ? &e : e.left.get();
    if (member->kind == ast::ExprKind::member && member->left->kind != ast::ExprKind::super) {
      std::vector<const ast::Expr*> args;
      if (e.kind == ast::ExprKind::call) args = arg_list(e);
      const ClassInfo* named =
          member->left->kind == ast::ExprKind::name && !find_local(member->left->text)
              ? find_class(member->left->text)
              : nullptr;
      // Window2.Title = "x" assigns to the window's implicit instance, unless the member is one
      // of the class's Shared ones.
      const ComputedInfo* computed = named ? computed_of(named, member->text) : nullptr;
      // True when the left side stands for the class itself and not for an instance: either the
      // class has no implicit instance, or the member named is a Shared one. There is then no
      // instance to evaluate, and the block for instances below is skipped.
      bool is_library_group =
          named && (!has_implicit_instance(named) || shared_property(named, member->text) ||
                    (computed && computed->is_shared));
      if (is_library_group &&
          private_outside(member->at, find_class(member->left->text), member->text))
        return nullptr;
      if (is_library_group && e.kind == ast::ExprKind::member) {
        const ClassInfo* cls = find_class(member->left->text);
        if (Local* s = shared_property(cls, member->text))
          return shared_place(e.at, member->text, *s);
        if (const ComputedInfo* c = computed_of(cls, member->text); c && c->is_shared)
          return computed_place(e.at, nullptr, *c, true);
      }
      if (!is_library_group) {
        ExprPtr self = expr(*member->left);
        if (self->type->kind == Kind::error) return nullptr;
        if (self->type->kind == Kind::object && self->type->cls) {
          const ClassInfo* cls = self->type->cls;
          if (const ComputedInfo* c = computed_of(cls, member->text);
              c && e.kind == ast::ExprKind::member) {
            if (c->is_shared) self.reset();
            return computed_place(e.at, std::move(self), *c, true);
          }
          const PropertyInfo* p = cls->host_defined ? host_property(cls, member->text) : nullptr;
          if (p && e.kind == ast::ExprKind::member)
            return property_place(e.at, std::move(self), *p);
          // A Shared property reached through an instance belongs to the class, so the instance
          // just evaluated is not used. Properties and methods of the instance come first, the
          // same precedence as in shared_of_instance().
          if (!p && e.kind == ast::ExprKind::member && cls->host_defined &&
              !host_methods(cls, member->text))
            if (Local* s = shared_property(cls, member->text))
              return shared_place(e.at, member->text, *s);
          if (!p && host_.has_member(cls, member->text))
            return host_.member_place(*this, e.at, std::move(self), cls, member->text,
                                      e.kind == ast::ExprKind::call ? &args : nullptr);
        }
      }
    }
  }
  ExprPtr value = expr(e);
  if (value->type->kind == Kind::error) return nullptr;
  // Ownership moves from value to the returned pointer, and release() is needed because both would
  // otherwise delete the node. It is called only after the cast has succeeded, so a node that is
  // no place is still freed by value.
  if (auto* p = dynamic_cast<Place*>(value.get())) {
    value.release();
    return PlacePtr(p);
  }
  error(e.at, "this cannot be assigned to");
  return nullptr;
}

}  // namespace qvr::lang

namespace qvr::lang {

// Finds the method that AddressOf names, first among the methods of the current class and then
// among the program's functions. bind_me is set as soon as the method turns out to belong to the
// current class, which is before a version is chosen, so it says nothing about success; only a
// result other than null does.
Function* Checker::handler_function(const ast::Expr& address, bool& bind_me,
                                    const std::function<bool(const Function&)>& takes) {
  bind_me = false;
  if (address.left) {
    error(address.at, "AddressOf names a method of the program or of Me");
    return nullptr;
  }
  const std::vector<Function*>* methods =
      current_class_ ? host_methods(current_class_, address.text) : nullptr;
  bind_me = methods != nullptr;
  if (!methods) {
    auto found = functions_.find(fold(address.text));
    if (found == functions_.end()) {
      error(address.at, "unknown method '" + address.text + "'");
      return nullptr;
    }
    methods = &found->second;
  }
  // A single version is returned without asking takes, so it is left to the caller to check its
  // parameters against the event.
  if (methods->size() == 1) {
    Function* fn = methods->front();
    return out_of_reach(address.at, fn->name, fn->owner, fn->access) ? nullptr : fn;
  }
  // Several versions: the one that takes what the event gives.
  std::vector<Function*> fitting;
  for (Function* fn : *methods)
    if (reaches(fn->owner, fn->access) && takes(*fn)) fitting.push_back(fn);
  // The versions are not ranked: exactly one must fit. None and several are both errors, each with
  // its own wording, and the list shows every version, including those that may not be named from
  // here.
  if (fitting.size() == 1) return fitting.front();
  std::string list;
  for (const Function* fn : *methods) list += "\n  " + fn->signature();
  error(address.at, (fitting.empty() ? "no version of " + address.text + " takes"
                                     : "several versions of " + address.text + " take") +
                        " the object first, then the parameters of the event; there are:" + list);
  return nullptr;
}

// Gives null without a message when cls is null or has no Shared method of this name, so the
// lookups can try it and move on. Once the name is found the answer is final: call_function()
// reports a misfit and gives an error node, and no later meaning of the name is tried.
ExprPtr Checker::shared_call(Location at, const ClassInfo* cls, const std::string& name,
                             const std::vector<const ast::Expr*>& args) {
  const std::vector<Function*>* fns = cls ? shared_methods(cls, name) : nullptr;
  return fns ? call_function(at, *fns, args, nullptr, false, false, name) : nullptr;
}

// Receives the arguments as syntax and checks them itself, so a caller must not count on nodes it
// has already made for them. A left-out argument is passed to the library's maker as null. The
// name may carry a prefix, as in .append or color.red, under which the library lists it. A maker
// that returns null is answered with an error node, so callers do not have to test the result.
ExprPtr Checker::builtin_call(Location at, const std::string& name,
                              const std::vector<const ast::Expr*>& args) {
  std::vector<ExprPtr> values;
  for (const ast::Expr* a : args) values.push_back(a ? expr(*a) : nullptr);
  if (any_error(values)) return error_node(at);
  auto found = library().find(fold(name));
  if (found == library().end()) {
    // Only members of arrays get here unchecked: a.Ubound, a.Append...
    error(at, name[0] == '.' ? "an array has no member '" + name.substr(1) + "'"
                             : "unknown method '" + name + "'");
    return error_node(at);
  }
  const Builtin& b = found->second;
  ExprPtr made = b.make(*this, at, values);
  return made ? std::move(made) : error_node(at);
}

}  // namespace qvr::lang
