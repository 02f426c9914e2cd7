// Statements and the bodies of methods.
#include <optional>

#include "array_nodes.h"
#include "calls.h"
#include "host_nodes.h"
#include "checker.h"
#include "host.h"
#include "machine.h"
#include "names.h"
#include "statements.h"

namespace qvr::lang {

// Adds a checked statement; one that had errors was reported and is left out.
static void append(BlockStmt& into, StmtPtr statement) {
  if (statement) into.body.push_back(std::move(statement));
}

// Slots are numbered upward from 0 and block() hands none back when a scope ends, so next_slot_
// after the body is the frame size. Two parameters and one local take slots 0, 1 and 2, giving a
// frame of 3. Slots of counted types are also listed with their type, and that list becomes the
// function's counted_slots.
int Checker::new_slot(const Type* t) {
  int slot = next_slot_++;
  if (t->is_counted()) counted_.push_back({slot, t});
  return slot;
}

// Looks only in the innermost scope, so an inner block may reuse an outer name. A duplicate is
// reported, but the earlier entry is returned, with its own type, so callers always get a usable
// Local. The pointer refers into the scope's table and ends with the scope; callers that open
// further scopes copy the Local first.
Checker::Local* Checker::declare_local(Location at, const std::string& name, const Type* t) {
  std::string key = fold(name);
  auto& scope = scopes_.back();
  if (scope.count(key)) {
    error(at, "'" + name + "' is already declared here");
    return &scope[key];
  }
  Local l;
  // Dim at the top level of the program makes the globals declared beforehand.
  if (in_main_ && scopes_.size() == 1 && globals_.count(key)) {
    // The global's own type and slot win here: t is ignored and no frame slot is taken.
    l = globals_[key];
  } else {
    l.type = t;
    l.slot = new_slot(t);
  }
  scope[key] = l;
  return &scope[key];
}

// Searches from the innermost scope outwards and then the globals, so the nearest declaration
// hides the others. Null means that no variable has the name.
Checker::Local* Checker::find_local(const std::string& name) {
  std::string key = fold(name);
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
    auto found = it->find(key);
    if (found != it->end()) return &found->second;
  }
  auto global = globals_.find(key);
  return global == globals_.end() ? nullptr : &global->second;
}

// Chooses the node class by where the variable lives and what it holds. assign() later tests for
// these very classes to pick its faster statements, so a new class here needs a matching case
// there or it takes the general AssignStmt.
PlacePtr Checker::local_place(const Local& l, Location at) {
  if (l.global) {
    // The globals get their storage once all are declared. A top-level constant, checked
    // before then, may name one: it is refused as no literal, and its node reads a spare slot.
    static Slot no_storage_yet;
    // The node keeps the address of the slot, not its index, so the storage behind globals must
    // stay where it is once nodes have been built on it. A Static variable has its address in
    // fixed and does not use its index.
    Slot* slot = l.fixed                                                 ? l.fixed
                 : static_cast<size_t>(l.slot) < machine_.globals.size() ? &machine_.globals[l.slot]
                                                                         : &no_storage_yet;
    Kind k = l.type->kind;
    // Booleans and colours take the same integer nodes as Integer, here and in the assignments and
    // returns below.
    if (k == Kind::integer || k == Kind::boolean || k == Kind::color)
      return std::make_unique<IntGlobal>(l.type, at, slot);
    if (k == Kind::double_) return std::make_unique<DoubleGlobal>(l.type, at, slot);
    return std::make_unique<Variable<Global>>(l.type, at, Global{slot});
  }
  // This comes before the tests on kind because the slot of a ByRef parameter holds an address: an
  // Integer passed ByRef must not become an IntLocal, which would treat that address as the
  // number.
  if (l.by_ref) return std::make_unique<Variable<ByRefInFrame>>(l.type, at, ByRefInFrame{l.slot});
  if (l.type->kind == Kind::integer || l.type->kind == Kind::boolean || l.type->kind == Kind::color)
    return std::make_unique<IntLocal>(l.type, at, l.slot);
  if (l.type->kind == Kind::double_) return std::make_unique<DoubleLocal>(l.type, at, l.slot);
  return std::make_unique<Variable<InFrame>>(l.type, at, InFrame{l.slot});
}

// Resets all the per-function state, then declares the parameters, checks the body and last
// records the frame layout. The parameters must come first, so that with distinct names they fill
// slots 0, 1, 2 in order ahead of the locals. A function without a declaration is a class's
// initialiser, and its body is built from the properties instead.
void Checker::compile_function(Function& fn) {
  fn.compiled = true;
  current_ = &fn;
  current_class_ = fn.is_shared ? nullptr : fn.owner;  // a Shared method has no Me
  in_main_ = false;
  scopes_.assign(1, {});
  loops_.clear();
  next_slot_ = 0;
  next_loop_id_ = 1;
  counted_.clear();
  for (const auto& p : fn.params) {
    Local* l = declare_local(fn.decl ? fn.decl->at : Location{}, p.name, p.type);
    // declare_local() lists the slot as counted only when the type is, so the last entry is
    // compared with this slot before it is removed; otherwise an earlier parameter's entry could
    // be dropped.
    if (p.by_ref) {
      // The slot holds the address of the caller's variable, which the caller owns.
      if (!counted_.empty() && counted_.back().first == l->slot) counted_.pop_back();
      l->by_ref = true;
    }
  }
  if (fn.decl) {
    // No new scope is opened, so the body shares the scope of the parameters and a Dim that
    // repeats a parameter's name is reported as a duplicate.
    fn.body = block(fn.decl->body, fn.decl->at, false);
  } else {
    // The initial values of the class's properties: its Shared ones once, before the
    // program starts, or those of each instance as it is made.
    fn.body = std::make_unique<BlockStmt>(fn.owner->decl->at);
    for (const auto& p : fn.owner->decl->properties) {
      // A class can have two initialisers, and each takes only the properties of its own sort, in
      // the order they are declared.
      if (p.is_shared != fn.is_shared) continue;
      PlacePtr target;
      if (p.is_shared) {
        if (Local* s = shared_property(fn.owner, p.name)) target = local_place(*s, p.at);
      } else if (const PropertyInfo* info = host_property(fn.owner, p.name)) {
        // The null object stands for Me; me_update_by() and assign() rely on that to recognise a
        // property of the running object.
        target = std::make_unique<HostProperty>(info->type, p.at, nullptr, info->slot, info->name);
      }
      if (!target || target->type->kind == Kind::error) continue;
      ExprPtr init = initial_value(p, target->type);
      if (!init || init->type->kind == Kind::error) continue;
      fn.body->body.push_back(
          std::make_unique<AssignStmt>(p.at, std::move(target), std::move(init)));
    }
  }
  // Taken only after the body is checked, since each Dim, loop variable and hidden temporary in it
  // may have added slots.
  fn.frame_size = next_slot_;
  fn.counted_slots = counted_;
  // A plain pointer to a statement the body owns. It is set once the body is complete; replacing
  // or removing that statement later would leave it dangling.
  if (fn.body->body.size() == 1) fn.single = fn.body->body.front().get();
  current_ = nullptr;
  current_class_ = nullptr;
}

// Gives the expression a property starts with. As New wins over a written value, and that over an
// array's bounds. Null means there is nothing to assign, and compile_function() then adds no
// statement for the property.
ExprPtr Checker::initial_value(const ast::Property& p, const Type* t) {
  if (p.as_new) return new_of(p.type, p.new_args, p.at);
  if (p.value) return expr_as(*p.value, t, "the value of " + p.name);
  if (p.array)
    return std::make_unique<NewArray>(
        t, p.at,
        p.bounds.empty() ? nullptr : expr_as(*p.bounds[0], types().integer(), "an upper bound"));
  return nullptr;
}

// Builds the function the program starts in. Its result type is none, which is what makes
// return_stmt() refuse a value at the top level. The initialisers of the classes are put in front
// at the end, after the body has been checked.
void Checker::compile_main() {
  auto fn = std::make_unique<Function>();
  fn->name = "(main)";
  fn->result = types().none();
  // The plain pointer is taken before ownership moves to out_. It stays valid as the list grows
  // because the list holds pointers, not the functions themselves.
  Function* main = fn.get();
  out_.functions.push_back(std::move(fn));
  out_.main = main;
  main->compiled = true;
  current_ = main;
  in_main_ = true;
  scopes_.assign(1, {});
  loops_.clear();
  next_slot_ = 0;
  counted_.clear();
  // Constants produce no code, so a program of constants, classes and methods still counts as
  // declarations only.
  bool has_statements = false;
  for (const auto& s : program_.main)
    if (s->kind != ast::StmtKind::constant) has_statements = true;
  if (!has_statements) {
    // A program of declarations only starts at Sub Main.
    main->body = std::make_unique<BlockStmt>(Location{1, 1});
    // Without a method of this name the body stays empty, apart from the class initialisers added
    // below.
    auto found = functions_.find("main");
    if (found != functions_.end()) {
      std::vector<const ast::Expr*> none;
      ExprPtr call =
          call_function(Location{1, 1}, found->second, none, nullptr, false, false, "Main");
      main->body->body.push_back(std::make_unique<EvalStmt>(std::move(call)));
    }
  } else {
    main->body = block(program_.main, Location{1, 1}, false);
  }
  // Shared properties take their initial values before anything else runs.
  std::vector<StmtPtr> first;
  // The calls are collected first and inserted together to keep the order of the classes. With
  // initialisers for A and B and statements s1 and s2, the body becomes A, B, s1, s2; inserting
  // each at the front in turn would run B before A.
  for (const auto& c : program_.classes) {
    ClassInfo* cls = declared_class(c);
    if (!cls || !cls->shared_init) continue;
    first.push_back(std::make_unique<EvalStmt>(
        std::make_unique<CallFunction>(types().none(), c.at, cls->shared_init)));
  }
  main->body->body.insert(main->body->body.begin(), std::make_move_iterator(first.begin()),
                          std::make_move_iterator(first.end()));
  main->frame_size = next_slot_;
  main->counted_slots = counted_;
  in_main_ = false;
  current_ = nullptr;
}

// Checks the statements in order, so a name is visible only after its Dim. Passing false for
// new_scope keeps them in the current scope; compile_main() needs that, because a scope depth of 1
// is how the top level is recognised when globals are declared.
std::unique_ptr<BlockStmt> Checker::block(const ast::Block& b, Location at, bool new_scope) {
  auto out = std::make_unique<BlockStmt>(at);
  if (new_scope) scopes_.emplace_back();
  for (const auto& s : b) statement(*s, *out);
  if (new_scope) scopes_.pop_back();
  return out;
}

// Checks one statement and appends what it yields to the block. That may be nothing, for a
// constant or a statement with an error, or several nodes, for a Dim of several names.
void Checker::statement(const ast::Stmt& s, BlockStmt& into) {
  switch (s.kind) {
    case ast::StmtKind::dim:
      return dim(s, into);
    case ast::StmtKind::constant: {
      if (in_main_ && scopes_.size() == 1) return;  // declared with the globals
      ast::ConstDecl k;
      k.at = s.at;
      k.name = s.variable;
      k.type = s.type;
      // make_constant() takes a ConstDecl that owns its value, so the expression is lent to a
      // temporary one and put back two lines later. Any exit between the two moves would leave the
      // syntax tree without its value.
      k.value = std::move(const_cast<ast::Stmt&>(s).value);
      auto info = std::make_unique<ConstantInfo>(make_constant(k));
      const_cast<ast::Stmt&>(s).value = std::move(k.value);
      Local* l = declare_local(s.at, s.variable, info->type);
      // The Local only points at the constant. local_constants_ owns it, so the pointer stays good
      // after the scope has closed.
      l->constant = info.get();
      local_constants_.push_back(std::move(info));
      return;
    }
    case ast::StmtKind::assign:
      return assign(s, into);
    case ast::StmtKind::call: {
      ExprPtr value = expr(*s.value);
      if (value->type->kind == Kind::error) return;
      // A call may drop its result; a variable, property or constant alone on a line does
      // nothing, which is a mistake.
      if (value->only_reads()) {
        error(s.at, "this expression is not a statement (its value would be dropped)");
        return;
      }
      into.body.push_back(std::make_unique<EvalStmt>(std::move(value)));
      return;
    }
    case ast::StmtKind::if_:
      append(into, if_stmt(s));
      return;
    case ast::StmtKind::select:
      append(into, select_stmt(s));
      return;
    case ast::StmtKind::for_to:
      append(into, for_stmt(s));
      return;
    case ast::StmtKind::for_each:
      append(into, for_each_stmt(s));
      return;
    case ast::StmtKind::while_:
    case ast::StmtKind::do_loop:
      append(into, loop_stmt(s));
      return;
    case ast::StmtKind::exit:
    case ast::StmtKind::continue_:
      append(into, jump_stmt(s));
      return;
    case ast::StmtKind::return_:
      append(into, return_stmt(s));
      return;
    case ast::StmtKind::raise: {
      ExprPtr value = expr(*s.value);
      if (value->type->kind == Kind::error) return;
      // An Object may hold an exception; a known class must be one.
      const ClassInfo* cls = value->type->kind == Kind::object ? value->type->cls : nullptr;
      // If the class cannot be found, only a plain Object without a known class is accepted.
      const ClassInfo* exception = find_class("RuntimeException");
      bool is_exception = value->type->kind == Kind::object &&
                          (!cls || (exception && cls->is_subclass_of(exception)));
      if (!is_exception) {
        error(s.value->at,
              "Raise needs an exception (a RuntimeException), not " + type_name(value->type));
        return;
      }
      into.body.push_back(std::make_unique<RaiseStmt>(s.at, std::move(value)));
      return;
    }
    case ast::StmtKind::try_:
      append(into, try_stmt(s));
      return;
    case ast::StmtKind::add_handler:
    case ast::StmtKind::remove_handler:
      append(into, handler_stmt(s));
      return;
    case ast::StmtKind::redim:
      append(into, redim_stmt(s));
      return;
  }
}

// Handles each name separately and checks the initial value anew for each: `Dim a, b As New C`
// makes two objects, and `Dim a, b As Integer = f()` calls f twice.
void Checker::dim(const ast::Stmt& s, BlockStmt& into) {
  const Type* t = resolve(s.type);
  if (s.as_new && t->kind != Kind::object && t->kind != Kind::error)
    error(s.type.at, "As New needs a class, not " + type_name(t));
  for (const auto& n : s.names) {
    if (n.bounds.size() > 2) {
      error(n.at, "arrays of more than two dimensions are not supported");
      continue;
    }
    // The number of bounds sets the dimensions: a(2, 3) has two, while a(5) and the unsized a()
    // both have one.
    const Type* var_type = n.array ? types().array_of(t, n.bounds.size() == 2 ? 2 : 1) : t;
    ExprPtr init;
    if (s.as_new && !n.array) {
      init = new_of(s.type, s.new_args, n.at);
    } else if (s.value) {
      init = expr_as(*s.value, var_type, "the value of " + n.name);
    } else if (n.array) {
      // An array written without bounds still gets a NewArray, with a null bound, so the variable
      // starts with an array made for it.
      ExprPtr bound =
          n.bounds.empty() ? nullptr : expr_as(*n.bounds[0], types().integer(), "an upper bound");
      ExprPtr columns = n.bounds.size() < 2
                            ? nullptr
                            : expr_as(*n.bounds[1], types().integer(), "an upper bound");
      init = std::make_unique<NewArray>(var_type, n.at, std::move(bound), std::move(columns));
    }
    // Declared after the initial value is read: `Dim x As Integer = x` names an outer x.
    Local* l = declare_local(n.at, n.name, var_type);
    // The name has been declared by now even though its type is unknown, so later uses of it are
    // not reported as unknown variables as well.
    if (t->kind == Kind::error) continue;
    if (s.is_static && !in_main_) {
      // One variable for the method, made once; its initial value is given at the first pass.
      machine_.statics.push_back({Slot{}, var_type});
      l->global = true;
      l->fixed = &machine_.statics.back().first;
      // declare_local() has already given the variable a frame slot. The value lives in statics
      // instead, so the slot must not be listed as counted for this frame.
      if (l->type->is_counted() && !counted_.empty() && counted_.back().first == l->slot)
        counted_.pop_back();
      if (!init || init->type->kind == Kind::error) continue;
      into.body.push_back(std::make_unique<OnceStmt>(
          n.at, std::make_unique<AssignStmt>(n.at, local_place(*l, n.at), std::move(init))));
      continue;
    }
    PlacePtr p = local_place(*l, n.at);
    if (init && init->type->kind == Kind::error) continue;
    // A Dim inside a loop runs on every pass and its slot still holds the value of the pass
    // before. Without an initial value the slot is therefore cleared explicitly, so the variable
    // starts afresh each time.
    if (init)
      into.body.push_back(std::make_unique<AssignStmt>(n.at, std::move(p), std::move(init)));
    else
      into.body.push_back(std::make_unique<ClearSlot>(n.at, std::move(p)));
  }
}

// `obj.Name(args) = value`, `Name = value`...: a call of a method whose last parameter is
// declared Assigns, the value last. Null when the target names no such method.
ExprPtr Checker::assigns_call(const ast::Expr& target, const ast::Expr& value) {
  // For `obj.Cell(1, 2) = v` the callee is obj.Cell and the arguments become 1, 2, v. For
  // `obj.Name = v` the target is itself the callee and v is the only argument. The list borrows
  // its pointers from the syntax tree.
  const ast::Expr* callee = target.kind == ast::ExprKind::call ? target.left.get() : &target;
  std::vector<const ast::Expr*> args;
  if (target.kind == ast::ExprKind::call)
    for (const auto& a : target.args) args.push_back(a.get());
  args.push_back(&value);
  // One overload with an Assigns parameter in last place is enough. A null list, meaning no such
  // methods, gives false.
  auto takes = [](const std::vector<Function*>* fns) {
    if (fns)
      for (const Function* fn : *fns)
        if (!fn->params.empty() && fn->params.back().assigns) return true;
    return false;
  };
  Location at = target.at;
  // The call made is chosen among the methods that take a value after '='.
  auto assigning = [&](auto call) {
    // The flag is raised only while the call is being built and is lowered again straight after,
    // so that overloads for ordinary calls are chosen without it.
    assigning_ = true;
    ExprPtr made = call();
    assigning_ = false;
    return made;
  };
  if (callee->kind == ast::ExprKind::name) {
    // A variable hides methods of the same name. Unless its class has a fitting
    // Operator_Subscript, the answer is null and assign() treats the target as an ordinary place,
    // such as an array element.
    if (Local* l = find_local(callee->text)) {
      // obj(index) = value: the Operator_Subscript of obj's class that Assigns.
      const ClassInfo* cls = l->type->kind == Kind::object ? l->type->cls : nullptr;
      if (target.kind != ast::ExprKind::call || !cls || !cls->host_defined ||
          !takes(host_methods(cls, "Operator_Subscript")))
        return nullptr;
      return assigning([&] {
        return method_call(at, local_place(*l, callee->at), cls, "Operator_Subscript", args, true,
                           false);
      });
    }
    // For a bare name the methods of Me come first, then the Shared ones in scope, then the global
    // functions. The first group with an Assigns method is used, even if a later one has it too.
    if (current_class_ && takes(host_methods(current_class_, callee->text)))
      return assigning([&] {
        return method_call(at, nullptr, current_class_, callee->text, args, true, false);
      });
    if (takes(shared_methods(shared_scope(), callee->text)))
      return assigning([&] { return shared_call(at, shared_scope(), callee->text, args); });
    auto global = functions_.find(fold(callee->text));
    if (global != functions_.end() && takes(&global->second))
      return assigning([&] {
        return call_function(at, global->second, args, nullptr, false, false, callee->text);
      });
    return nullptr;
  }
  if (callee->kind != ast::ExprKind::member || callee->left->kind == ast::ExprKind::super)
    return nullptr;
  const ast::Expr& left = *callee->left;
  // The name is read as a class only when no variable has it. A class with an implicit instance is
  // used as a class only if a Shared method fits; otherwise the name goes on to be checked as an
  // object below.
  if (left.kind == ast::ExprKind::name && !find_local(left.text))
    if (ClassInfo* cls = find_class(left.text);
        cls && (!has_implicit_instance(cls) || takes(shared_methods(cls, callee->text)))) {
      if (!takes(shared_methods(cls, callee->text))) return nullptr;
      // An error node differs from null here: it makes assign() stop, where null would send it on
      // to treat the target as a variable or property.
      if (private_outside(callee->at, cls, callee->text)) return error_node(at);
      return assigning([&] { return shared_call(at, cls, callee->text, args); });
    }
  // If nothing below matches, this checked object is discarded and assign() has place() check the
  // target from the start.
  ExprPtr self = expr(left);
  if (self->type->kind == Kind::error) return nullptr;
  const ClassInfo* cls = self->type->kind == Kind::object ? self->type->cls : nullptr;
  if (cls && cls->host_defined && takes(host_methods(cls, callee->text)))
    return assigning(
        [&] { return method_call(at, std::move(self), cls, callee->text, args, true, false); });
  // Extension methods come last, so a fitting method of the object's own class takes precedence.
  auto extension = extensions_.find(fold(callee->text));
  if (extension == extensions_.end() || !takes(&extension->second)) return nullptr;
  return assigning([&] { return extension_call(at, left, self->type, callee->text, args); });
}

// `x = x op value` of an Integer local as one node, for the operations loops count with.
template <typename F>
static StmtPtr int_update_by(Location at, int index, ExprPtr& value) {
  // The index must be that of the assigned variable: `x = x + y` matches, `x = z + y` does not.
  // The operand is moved out of value only on a match, so after a null result value is whole and
  // the next operation can be tried.
  if (auto* e = dynamic_cast<IntLocalExpr<F>*>(value.get()); e && e->index == index)
    return std::make_unique<UpdateSlot<F, IntValue, InFrame>>(at, InFrame{index},
                                                              std::move(e->right));
  // The same form with a constant operand, where the number is copied into the node and no operand
  // expression is left to evaluate.
  if (auto* e = dynamic_cast<IntLocalConstant<F>*>(value.get()); e && e->index == index)
    return std::make_unique<UpdateIntLocalConstant<F>>(at, index, e->k);
  return nullptr;
}

static StmtPtr int_update(Location at, int index, ExprPtr& value) {
  StmtPtr update = int_update_by<OpAdd>(at, index, value);
  if (!update) update = int_update_by<OpSub>(at, index, value);
  if (!update) update = int_update_by<OpMul>(at, index, value);
  return update;
}

// The same for a Double local.
template <typename F>
static StmtPtr double_update_by(Location at, int index, ExprPtr& value) {
  if (auto* e = dynamic_cast<RealLocalExpr<F>*>(value.get()); e && e->index == index)
    return std::make_unique<UpdateSlot<F, DoubleValue, InFrame>>(at, InFrame{index},
                                                                 std::move(e->right));
  return nullptr;
}

// `p = p op value` of an Integer or Double property of Me.
template <typename F, typename V, typename Binary>
static StmtPtr me_update_by(Location at, int slot, ExprPtr& value) {
  // Matches only when the left operand is this same property of Me: `count = count + n` fits, but
  // `count = n + count` and a property of another object do not. A failed cast leaves null, which
  // the test below turns into no match, with value untouched.
  auto* e = dynamic_cast<Binary*>(value.get());
  auto* p = e ? dynamic_cast<HostProperty*>(e->left.get()) : nullptr;
  if (!p || p->self || p->slot != slot) return nullptr;
  return std::make_unique<UpdateSlot<F, V, OfMe>>(at, OfMe{slot}, std::move(e->right));
}

static StmtPtr me_update(Location at, int slot, ExprPtr& value) {
  // assign() has already converted the value to the property's type, so the value's type tells
  // which family of operations to try. Everything but Double goes to the integer ones, Boolean and
  // Color included.
  if (value->type->kind == Kind::double_) {
    StmtPtr update = me_update_by<OpRealAdd, DoubleValue, RealBinary<OpRealAdd>>(at, slot, value);
    if (!update)
      update = me_update_by<OpRealSub, DoubleValue, RealBinary<OpRealSub>>(at, slot, value);
    if (!update)
      update = me_update_by<OpRealMul, DoubleValue, RealBinary<OpRealMul>>(at, slot, value);
    return update;
  }
  StmtPtr update = me_update_by<OpAdd, IntValue, IntBinary<OpAdd>>(at, slot, value);
  if (!update) update = me_update_by<OpSub, IntValue, IntBinary<OpSub>>(at, slot, value);
  if (!update) update = me_update_by<OpMul, IntValue, IntBinary<OpMul>>(at, slot, value);
  return update;
}

// Division is tried here as well; int_update() and me_update() leave it to the plain assignment.
static StmtPtr double_update(Location at, int index, ExprPtr& value) {
  StmtPtr update = double_update_by<OpRealAdd>(at, index, value);
  if (!update) update = double_update_by<OpRealSub>(at, index, value);
  if (!update) update = double_update_by<OpRealMul>(at, index, value);
  if (!update) update = double_update_by<OpRealDiv>(at, index, value);
  return update;
}

// The order matters. A method taking a value after '=' is looked for first, since its target can
// look like an array element. The value is then converted to the target's type before the
// shortcuts examine it, because they match on the finished expression. What fits no shortcut ends
// in the general AssignStmt.
void Checker::assign(const ast::Stmt& s, BlockStmt& into) {
  if (ExprPtr call = assigns_call(*s.target, *s.value)) {
    if (call->type->kind != Kind::error)
      into.body.push_back(std::make_unique<EvalStmt>(std::move(call)));
    return;
  }
  PlacePtr target = place(*s.target);
  if (!target) {
    expr(*s.value);  // report its errors too
    return;
  }
  ExprPtr value = expr_as(*s.value, target->type, "the assigned value");
  if (value->type->kind == Kind::error || target->type->kind == Kind::error) return;
  if (auto* il = dynamic_cast<IntLocal*>(target.get())) {
    if (StmtPtr update = int_update(s.at, il->index, value))
      into.body.push_back(std::move(update));
    else
      into.body.push_back(std::make_unique<AssignIntLocal>(s.at, il->index, std::move(value)));
    return;
  }
  if (auto* dl = dynamic_cast<DoubleLocal*>(target.get())) {
    if (StmtPtr update = double_update(s.at, dl->index, value))
      into.body.push_back(std::move(update));
    else
      into.body.push_back(std::make_unique<AssignDoubleLocal>(s.at, dl->index, std::move(value)));
    return;
  }
  // Only elements of types that are not counted take this shortcut; counted ones go on to the
  // general AssignStmt at the end.
  if (auto* element = dynamic_cast<ElementPlace*>(target.get()); element && element->in_local()) {
    if (!element->type->is_counted()) {
      // Ownership passes from the general pointer to one of the exact class. release() frees
      // nothing, so element stays valid until the new pointer takes it.
      target.release();
      into.body.push_back(std::make_unique<AssignLocalElement>(
          s.at, std::unique_ptr<ElementPlace>(element), std::move(value)));
      return;
    }
  }
  if (auto* g = dynamic_cast<IntGlobal*>(target.get())) {
    into.body.push_back(std::make_unique<AssignIntGlobal>(s.at, g->slot, std::move(value)));
    return;
  }
  if (auto* g = dynamic_cast<DoubleGlobal*>(target.get())) {
    into.body.push_back(std::make_unique<AssignDoubleGlobal>(s.at, g->slot, std::move(value)));
    return;
  }
  if (auto* hp = dynamic_cast<HostProperty*>(target.get()); hp && !hp->self) {
    Kind k = hp->type->kind;
    bool is_int = k == Kind::integer || k == Kind::boolean || k == Kind::color;
    // The update form is tried first. If it does not match, value is unchanged and can still be
    // moved into the plain assignments below.
    if (is_int || k == Kind::double_)
      if (StmtPtr update = me_update(s.at, hp->slot, value)) {
        into.body.push_back(std::move(update));
        return;
      }
    if (is_int) {
      into.body.push_back(std::make_unique<AssignMeInt>(s.at, hp->slot, std::move(value)));
      return;
    }
    if (k == Kind::double_) {
      into.body.push_back(std::make_unique<AssignMeDouble>(s.at, hp->slot, std::move(value)));
      return;
    }
  }
  into.body.push_back(std::make_unique<AssignStmt>(s.at, std::move(target), std::move(value)));
}

// Presents a declaration's As New as an ordinary New expression, so both are checked by
// new_expr(). The same declaration may pass through here several times, once for each name it
// declares.
ExprPtr Checker::new_of(const ast::TypeRef& type, const std::vector<ast::ExprPtr>& args,
                        Location at) {
  ast::Expr synthetic;
  synthetic.kind = ast::ExprKind::new_object;
  // A line of 0 means the type carries no position, so that of the declared name is used in
  // messages.
  synthetic.at = type.at.line ? type.at : at;
  synthetic.text = type.name;
  // The arguments stay owned by the declaration; New only reads them.
  for (const auto& a : args)
    synthetic.args.push_back(a ? std::unique_ptr<ast::Expr>(a.get()) : nullptr);
  ExprPtr made = new_expr(synthetic);
  // The temporary expression would otherwise delete arguments that belong to the declaration. This
  // has to run before it goes out of scope.
  for (auto& a : synthetic.args) a.release();
  return made;
}

StmtPtr Checker::if_stmt(const ast::Stmt& s) {
  auto node = std::make_unique<IfStmt>(s.at);
  for (const auto& arm : s.arms) {
    IfStmt::Arm a;
    // An Else arm has no condition and keeps a null one.
    if (arm.condition) a.condition = expr_as(*arm.condition, types().boolean(), "the condition");
    a.body = block(arm.body, arm.at);
    node->arms.push_back(std::move(a));
  }
  return node;
}

// Rewrites Select Case as a hidden variable and a chain of Ifs, so the subject is evaluated once.
// `Select Case f()` with `Case 1, 5 To 9` becomes: temp = f(), then If temp = 1 Or (temp >= 5 And
// temp <= 9).
StmtPtr Checker::select_stmt(const ast::Stmt& s) {
  auto outer = std::make_unique<BlockStmt>(s.at);
  ExprPtr subject = expr(*s.value);
  scopes_.emplace_back();
  // The slot number keeps the names of nested Selects apart. The scope opened above also keeps the
  // variable in the frame when the Select stands at the top level.
  Local* tmp = declare_local(s.at, " select" + std::to_string(next_slot_), subject->type);
  const Type* subject_type = subject->type;
  // A copy, because checking the case bodies opens new scopes while the variable is still needed.
  Local temp = *tmp;
  outer->body.push_back(
      std::make_unique<AssignStmt>(s.at, local_place(temp, s.at), std::move(subject)));
  auto chain = std::make_unique<IfStmt>(s.at);
  for (const auto& c : s.cases) {
    IfStmt::Arm arm;
    for (const auto& test : c.tests) {
      ExprPtr cond;
      if (subject_type->kind == Kind::error) continue;
      if (test.range_end) {
        ExprPtr low =
            comparison(ast::Op::greater_equal, c.at, local_place(temp, c.at), expr(*test.value));
        ExprPtr high =
            comparison(ast::Op::less_equal, c.at, local_place(temp, c.at), expr(*test.range_end));
        cond = logic(ast::Op::logical_and, c.at, std::move(low), std::move(high));
      } else {
        ast::Op op = test.is_op == ast::Op::none ? ast::Op::equal : test.is_op;
        cond = comparison(op, test.value->at, local_place(temp, c.at), expr(*test.value));
      }
      arm.condition = arm.condition ? logic(ast::Op::logical_or, c.at, std::move(arm.condition),
                                            std::move(cond))
                                    : std::move(cond);
    }
    // A case whose tests could not be checked must not be left with a null condition, which is how
    // Case Else is expressed. It gets the constant false instead, and its body is still checked
    // for errors of its own.
    if (!c.tests.empty() && !arm.condition) arm.condition = error_node(c.at);
    if (arm.condition && arm.condition->type->kind == Kind::error)
      arm.condition = std::make_unique<IntConst>(types().boolean(), c.at, 0);
    arm.body = block(c.body, c.at);
    chain->arms.push_back(std::move(arm));
  }
  scopes_.pop_back();
  outer->body.push_back(std::move(chain));
  return outer;
}

// The start value is checked before the loop variable is declared and the end and step after it.
// In `For i As Integer = i To n` the start reads an outer i, while an i in the end value would be
// the new one.
StmtPtr Checker::for_stmt(const ast::Stmt& s) {
  scopes_.emplace_back();
  ExprPtr start = expr(*s.start);
  Local* var = nullptr;
  if (!s.variable_type.name.empty()) {
    var = declare_local(s.at, s.variable, resolve(s.variable_type));
  } else {
    var = find_local(s.variable);
    if (!var) {
      error(s.at, "unknown variable '" + s.variable + "' (declare it, or write For " + s.variable +
                      " As Integer = ...)");
      // Declared after the error as an Integer, so that uses of the name in the body are not
      // reported too.
      var = declare_local(s.at, s.variable, types().integer());
    }
  }
  Local v = *var;
  if (v.constant || !v.type->is_number() || v.type->kind == Kind::currency) {
    if (v.type->kind != Kind::error)
      error(s.at, "the loop variable must be a numeric variable, not " + type_name(v.type));
    // The error type lets the bounds and the body be checked for further mistakes; an empty block
    // is returned afterwards in place of a loop.
    v.type = types().error();
  }
  // An Integer loop has Integer bounds, a sized integer has bounds of its own type, and the
  // remaining numeric types use Double.
  const Type* bound_type = v.type->kind == Kind::integer ? types().integer()
                           : v.type->kind == Kind::sized ? v.type
                                                         : types().double_();
  // A sized variable takes its step as an Int64, so the step need not fit the variable's own type.
  const Type* step_type = v.type->kind == Kind::sized ? types().int64() : bound_type;
  start = convert(std::move(start), v.type, "the start value");
  ExprPtr finish = expr_as(*s.finish, bound_type, "the end value");
  ExprPtr step = s.step ? expr_as(*s.step, step_type, "the step") : nullptr;
  int id = next_loop_id_++;
  // The loop is on the stack only while its body is checked, so an Exit or Continue can find it
  // from inside the body and nowhere else.
  loops_.push_back({ast::LoopKind::for_, id});
  auto body = block(s.body, s.at);
  loops_.pop_back();
  scopes_.pop_back();
  if (v.type->kind == Kind::error) return std::make_unique<BlockStmt>(s.at);
  // The fast loop works on a frame slot by index, so it is limited to Integers held there: a
  // global lives elsewhere and a ByRef slot holds an address.
  if (!v.global && !v.by_ref && v.type->kind == Kind::integer) {
    auto loop = std::make_unique<ForIntLocal>(s.at, id);
    loop->index = v.slot;
    loop->start = std::move(start);
    loop->finish = std::move(finish);
    loop->shape_end();
    loop->step = std::move(step);
    loop->down = s.down;
    loop->body = std::move(body);
    return loop;
  }
  auto loop = std::make_unique<ForGeneric>(s.at, id);
  loop->variable = local_place(v, s.at);
  loop->start = std::move(start);
  loop->finish = std::move(finish);
  loop->step = std::move(step);
  loop->down = s.down;
  loop->body = std::move(body);
  return loop;
}

// The array is checked before the variable is declared, so the array expression can still refer to
// an outer variable of the same name.
StmtPtr Checker::for_each_stmt(const ast::Stmt& s) {
  scopes_.emplace_back();
  ExprPtr array = expr(*s.value);
  const Type* element = types().error();
  if (array->type->kind == Kind::array)
    element = array->type->element;
  else if (array->type->kind != Kind::error)
    error(s.value->at, "For Each needs an array, not " + type_name(array->type));
  Local* var = nullptr;
  if (!s.variable_type.name.empty()) {
    var = declare_local(s.at, s.variable, resolve(s.variable_type));
  } else {
    var = find_local(s.variable);
    if (!var) {
      error(s.at, "unknown variable '" + s.variable + "'");
      var = declare_local(s.at, s.variable, element);
    }
  }
  Local v = *var;
  bool checked = element->kind != Kind::error && v.type->kind != Kind::error;
  if (checked && !fits(element, v.type))
    error(s.at, "the loop variable is " + type_name(v.type) + " but the elements are " +
                    type_name(element));
  int id = next_loop_id_++;
  // Elements of another type than the variable's (Variants into a String, Integers into a
  // Double) go through a hidden variable of their own type and are converted from there.
  std::optional<Local> element_local;
  // For an Integer array and a Double variable d, the loop fills a hidden Integer and the body
  // begins with d = the converted value.
  if (checked && element != v.type && fits(element, v.type))
    element_local = *declare_local(s.at, " each " + std::to_string(id), element);
  // Recorded as a For loop, so Exit For and Continue For apply to For Each too.
  loops_.push_back({ast::LoopKind::for_, id});
  auto body = block(s.body, s.at);
  loops_.pop_back();
  auto loop = std::make_unique<ForEachStmt>(s.at, id);
  loop->variable = local_place(element_local ? *element_local : v, s.at);
  if (element_local) {
    ExprPtr converted = convert(local_place(*element_local, s.at), v.type, "the loop variable");
    // Put in front of the checked body, so that the body's own statements already find the
    // converted element.
    body->body.insert(body->body.begin(), std::make_unique<AssignStmt>(s.at, local_place(v, s.at),
                                                                       std::move(converted)));
  }
  scopes_.pop_back();
  loop->array = std::move(array);
  loop->body = std::move(body);
  return loop;
}

StmtPtr Checker::loop_stmt(const ast::Stmt& s) {
  bool is_while = s.kind == ast::StmtKind::while_;
  int id = next_loop_id_++;
  auto loop = std::make_unique<WhileStmt>(s.at, id);
  // The condition is checked outside the body's scope, also when it is tested at the end, so it
  // cannot name a variable declared inside the loop. A Do without a condition leaves it null.
  if (s.value) loop->condition = expr_as(*s.value, types().boolean(), "the condition");
  loop->until = is_while ? false : s.until;
  loop->test_at_end = s.test_at_end;
  loops_.push_back({is_while ? ast::LoopKind::while_ : ast::LoopKind::do_, id});
  loop->body = block(s.body, s.at);
  loops_.pop_back();
  return loop;
}

// Turns Exit and Continue into a jump that carries the id of its loop, or into a return when the
// whole method is left. The id lets a jump pass through inner loops to reach an outer one.
StmtPtr Checker::jump_stmt(const ast::Stmt& s) {
  bool is_exit = s.kind == ast::StmtKind::exit;
  const char* word = is_exit ? "Exit" : "Continue";
  if (s.exit_kind == ast::LoopKind::sub || s.exit_kind == ast::LoopKind::function) {
    bool is_function = current_ && current_->result && current_->result->kind != Kind::none;
    // At the top level both Exit Sub and Exit Function are accepted, and both end the main
    // program.
    if ((s.exit_kind == ast::LoopKind::function) != is_function && !in_main_) {
      error(s.at, is_function ? "Exit Sub inside a Function" : "Exit Function inside a Sub");
      return nullptr;
    }
    return std::make_unique<ReturnStmt>(s.at, nullptr);
  }
  // Goes from the innermost loop outwards. With a For of id 1 around a While of id 2, Exit For
  // skips the While and takes id 1, while a bare Exit takes id 2.
  for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
    if (s.exit_kind != ast::LoopKind::none && it->kind != s.exit_kind) continue;
    return std::make_unique<JumpStmt>(s.at, is_exit ? Flow::exit : Flow::next, it->id);
  }
  if (is_exit && s.exit_kind == ast::LoopKind::none)  // Exit alone leaves the method
    return std::make_unique<ReturnStmt>(s.at, nullptr);
  error(s.at, std::string(word) + " outside a matching loop");
  return nullptr;
}

StmtPtr Checker::return_stmt(const ast::Stmt& s) {
  const Type* result = current_ && current_->result ? current_->result : types().none();
  if (result->kind == Kind::none) {
    if (s.value) {
      error(s.value->at,
            in_main_ ? "Return at the top level takes no value" : "a Sub returns no value");
      return nullptr;
    }
    return std::make_unique<ReturnStmt>(s.at, nullptr);
  }
  // A bare Return is allowed in a Function as well; the node then carries no value.
  if (!s.value) return std::make_unique<ReturnStmt>(s.at, nullptr);
  ExprPtr value = expr_as(*s.value, result, "the returned value");
  if (value->type->kind == Kind::error) return nullptr;
  Kind k = result->kind;
  if (k == Kind::integer || k == Kind::boolean || k == Kind::color)
    return std::make_unique<ReturnInt>(s.at, std::move(value));
  if (k == Kind::double_) return std::make_unique<ReturnDouble>(s.at, std::move(value));
  return std::make_unique<ReturnStmt>(s.at, std::move(value));
}

StmtPtr Checker::try_stmt(const ast::Stmt& s) {
  auto node = std::make_unique<TryStmt>(s.at);
  node->body = block(s.body, s.at);
  for (const auto& c : s.catches) {
    TryStmt::Catch clause;
    // Each Catch has a scope for its variable, and the body opens another inside it. The name is
    // gone after the clause, and the next Catch can use it again.
    scopes_.emplace_back();
    const Type* t = nullptr;
    if (!c.type.name.empty()) {
      t = resolve(c.type);
      if (t->kind == Kind::object && t->cls)
        clause.cls = t->cls;
      else if (t->kind != Kind::error)
        error(c.type.at, "Catch needs an exception class");
    }
    if (!c.name.empty()) {
      // A clause with a variable but no usable type gets RuntimeException, or a plain Object if
      // that class is not found.
      const Type* var_type = t && t->kind == Kind::object ? t : object_type("RuntimeException");
      if (!var_type) var_type = types().object(nullptr);
      Local* l = declare_local(c.at, c.name, var_type);
      clause.variable = local_place(*l, c.at);
    }
    clause.body = block(c.body, c.at);
    scopes_.pop_back();
    node->catches.push_back(std::move(clause));
  }
  if (s.has_finally) node->finally = block(s.finally_body, s.at);
  return node;
}

// The target has the form of a call: in Redim a(n, m), left is the array and the arguments are its
// new upper bounds. Their number must equal the array's dimensions, since Redim changes the sizes
// and not the type.
StmtPtr Checker::redim_stmt(const ast::Stmt& s) {
  const ast::Expr& target = *s.target;
  ExprPtr array = expr(*target.left);
  if (array->type->kind == Kind::error) return nullptr;
  size_t bounds = target.args.size();
  if (array->type->kind != Kind::array || static_cast<size_t>(array->type->dims) != bounds) {
    error(target.at,
          bounds == 2
              ? "Redim a(n, m) needs an array of two dimensions, not " + type_name(array->type)
              : "Redim a(n) needs an array of one dimension, not " + type_name(array->type));
    return nullptr;
  }
  // An argument may be absent in the syntax tree, and it has to be refused before the bounds are
  // dereferenced below.
  for (const auto& a : target.args)
    if (!a) {
      error(target.at, "Redim needs a new upper bound for each dimension");
      return nullptr;
    }
  auto change = std::make_unique<ArrayChange>(types().none(), s.at, ArrayChange::What::redim,
                                              std::move(array));
  // index carries the first bound and value the second; value stays null for an array of one
  // dimension.
  change->index = expr_as(*target.args[0], types().integer(), "the new upper bound");
  if (bounds == 2)
    change->value = expr_as(*target.args[1], types().integer(), "the new upper bound");
  if (change->index->type->kind == Kind::error ||
      (change->value && change->value->type->kind == Kind::error))
    return nullptr;
  return std::make_unique<EvalStmt>(std::move(change));
}

// AddHandler obj.Event, AddressOf Method for an event host code defines: the method takes the
// object first, then the event's parameters.
StmtPtr Checker::host_handler_stmt(const ast::Stmt& s, const Function* event) {
  auto node = std::make_unique<HostHandlerStmt>(s.at, s.kind == ast::StmtKind::add_handler);
  node->target = expr(*s.target->left);
  node->event = event;
  const ast::Expr& address = *s.value;
  if (address.kind != ast::ExprKind::address_of) {
    error(address.at, "the handler is given as AddressOf a method");
    return nullptr;
  }
  // The handler takes the object first, then the event's parameters.
  auto takes = [&](const Function& handler) {
    // For an event with one Integer parameter the handler needs two: the object, then an Integer.
    // The object's parameter may have any type the object fits, but the others must match exactly,
    // ByRef included. The count is compared first, which keeps the indexes used after it in range.
    bool same = handler.params.size() == event->params.size() + 1 &&
                fits(node->target->type, handler.params[0].type) && !handler.params[0].by_ref &&
                handler.result == event->result;
    for (size_t i = 0; same && i < event->params.size(); ++i)
      same = handler.params[i + 1].type == event->params[i].type &&
             handler.params[i + 1].by_ref == event->params[i].by_ref;
    return same;
  };
  // The test is passed along to help choose among methods of the same name, and the call also
  // fills in bind_me. The method returned may still not match, so it is tested again below to give
  // a message with both signatures.
  Function* handler = handler_function(address, node->bind_me, takes);
  if (!handler) return nullptr;
  if (!takes(*handler)) {
    error(address.at, "the handler of " + event->name + " must take the " +
                          type_name(node->target->type) + " first, then the parameters of " +
                          event->signature() + "; " + handler->signature() + " does not");
    return nullptr;
  }
  node->handler = handler;
  return node;
}

StmtPtr Checker::handler_stmt(const ast::Stmt& s) {
  const ast::Expr& target = *s.target;
  // Only a target of the form object.Event can name such an event. The object is checked here just
  // to learn its class; whatever does not match goes to the host, which gets the whole statement.
  if (target.kind == ast::ExprKind::member) {
    // Events host code defines are implemented by subclasses only.
    ExprPtr object = expr(*target.left);
    const ClassInfo* cls = object->type->kind == Kind::object ? object->type->cls : nullptr;
    if (const Function* event = cls ? defined_event(cls, target.text) : nullptr)
      return host_handler_stmt(s, event);
  }
  return host_.handler_stmt(*this, s);
}

}  // namespace qvr::lang
