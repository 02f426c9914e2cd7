// Members of the runtime's classes bound at check time: properties, methods by their
// declarations, globals, constants, New, and AddHandler.
#include "checker.h"
#include "host.h"
#include "host_nodes.h"
#include "library.h"
#include "nodes.h"

namespace qvr::lang {

// ---- members ----

bool Host::has_member(const ClassInfo* cls, const std::string& name) const {
  // The library's own members win over the runtime's, the same precedence that member() and
  // member_place() give them.
  if (library_has_member(cls, name)) return true;
  const ClassInfo* owner = cls->runtime_ancestor();
  // Without a runtime ancestor only the library could have answered, and runtime_class() below is
  // not asked about null.
  if (!owner) return false;
  const rt::Class* rc = runtime_class(owner);
  return rc->find_property(name) || !rc->methods_named(name).empty() ||
         runtime_.has_property(*rc, name) || rc->find_constant(name);
}

namespace {

// "2 arguments", "1 to 3 arguments".
std::string argument_count(const rt::Declaration& d) {
  // The plural follows the larger number: 2 required of 2 gives "2 arguments", while 0 required of
  // 1 gives "0 to 1 argument".
  size_t required = d.required_count(), most = d.parameters.size();
  return (required == most ? std::to_string(most)
                           : std::to_string(required) + " to " + std::to_string(most)) +
         (most == 1 ? " argument" : " arguments");
}

}  // namespace

int Host::score(Checker& checker, const rt::Declaration& d, const std::vector<ExprPtr>& values,
                bool* maybe) {
  // A count that does not fit scores -1 before any type is looked at and leaves *maybe as it was.
  // The loop below relies on this check, since it indexes the parameters by the position of each
  // value.
  if (!rt::takes_count(d, values.size())) return -1;
  std::vector<rt::Fit> fits;
  for (size_t i = 0; i < values.size(); ++i) {
    const rt::Parameter& p = d.parameters[i];
    // Callers pass one flag through all the candidates they score, so a single undecided argument
    // of a single overload is enough to leave the choice to the runtime.
    fits.push_back(argument_fit(values[i]->type, type_of(checker, p.type), p.byref, maybe));
  }
  return rt::overload_score(fits);
}

void Host::refuse(Checker& checker, Location at, const std::string& name,
                  const std::vector<const rt::Method*>& methods,
                  const std::vector<ExprPtr>& values) {
  // With several overloads no single parameter can be blamed, so the declarations are listed
  // instead, each on its own line.
  if (methods.size() > 1) {
    std::string list;
    for (const rt::Method* m : methods) list += "\n  " + m->declaration.text;
    checker.error(at, "no version of " + name + " takes these arguments; there are:" + list);
    return;
  }
  const rt::Declaration& d = methods.front()->declaration;
  // The count has to be settled before the types, because the loop below pairs values with
  // parameters by position.
  if (!rt::takes_count(d, values.size())) {
    checker.error(at, name + " takes " + argument_count(d) + ", not " +
                          std::to_string(values.size()) + ": " + d.text);
    return;
  }
  for (size_t i = 0; i < values.size(); ++i) {
    const rt::Parameter& p = d.parameters[i];
    const Type* to = type_of(checker, p.type);
    // The loop goes on after an error, so a call with two unsuitable arguments gets two messages,
    // each at its own argument. Positions are shown from 1: i = 0 is reported as "argument 1".
    if (argument_fit(values[i]->type, to, p.byref) != rt::Fit::No) continue;
    checker.error(values[i]->at, "argument " + std::to_string(i + 1) + " of " + d.text +
                                     " must be " + (p.byref ? "exactly " : "") + a_type(to) +
                                     ", not " + type_name(values[i]->type));
  }
}

ExprPtr Host::call(Checker& checker, Location at, ExprPtr self, const ClassInfo*,
                   const std::string& name, std::vector<const rt::Method*> methods,
                   const std::vector<const ast::Expr*>& args) {
  // The arguments are checked once, before an overload is chosen, because their static types are
  // what the choice is made on.
  std::vector<ExprPtr> values;
  for (const ast::Expr* a : args) {
    if (!a) {
      checker.error(at, "a plug-in method's arguments may not be left out");
      return checker.error_node(at);
    }
    values.push_back(checker.expr(*a));
    // An argument of error type ends the call here, so that no overload is scored or refused on
    // account of it.
    if (values.back()->type->kind == Kind::error) return checker.error_node(at);
  }
  // The runtime's rule on the static types. When an argument's class only tells at run time
  // whether it fits, the runtime chooses then (and refuses then, with a
  // TypeMismatchException that names the declaration).
  std::vector<int> scores;
  bool maybe = false;
  for (const rt::Method* m : methods)
    scores.push_back(score(checker, m->declaration, values, &maybe));
  // An index at or past methods.size() means that no overload was chosen. With two methods, 0 or 1
  // is a choice and anything from 2 up is none, which is an error only if no argument was left
  // undecided.
  size_t best = rt::best_overload(scores);
  if (best >= methods.size() && !maybe) {
    refuse(checker, at, name, methods, values);
    return checker.error_node(at);
  }
  // The shape supplies the node's result type and tells which arguments are ByRef. It is not
  // necessarily the method that will run.
  const rt::Method* shape = best < methods.size() ? methods[best] : nullptr;
  // The loop does not stop at the first match, so the last method with the right number of
  // parameters is taken: of methods with 1, 2 and 2 parameters, a call with two arguments takes
  // the third.
  if (!shape)
    for (const rt::Method* m : methods)
      if (m->declaration.parameters.size() == values.size()) shape = m;
  if (!shape) shape = methods.front();
  const Type* result = shape->declaration.result ? type_of(checker, *shape->declaration.result)
                                                 : checker.types().none();
  auto node = std::make_unique<RuntimeCall>(result, at, name);
  // An undecided argument overrides even a best overload, since another one may be chosen once the
  // actual class is known. A null method makes RuntimeCall::fetch go by name instead of calling a
  // fixed method.
  node->method = maybe ? nullptr : shape;
  // This has to come before the move on the next line, which empties self and would make each
  // method call look global.
  node->global = !self;
  node->self = std::move(self);
  const auto& params = shape->declaration.parameters;
  for (size_t i = 0; i < values.size(); ++i) {
    PlacePtr ref;
    // The bound on i matters when the shape is merely the first method of the list, which may have
    // fewer parameters than there are arguments.
    if (i < params.size() && params[i].byref) {
      // The same argument is bound a second time, now as a place: args holds the node that reads
      // it before the call, and refs the one that writes it afterwards.
      ref = checker.place_of(*args[i]);
      if (!ref) return checker.error_node(at);
    }
    node->args.push_back(std::move(values[i]));
    // A null entry is stored for a ByVal argument too, because fetch() pairs refs[i] with the
    // value at the same index.
    node->refs.push_back(std::move(ref));
  }
  return node;
}

ExprPtr Host::member(Checker& checker, Location at, ExprPtr self, const ClassInfo* cls,
                     const std::string& name, const std::vector<const ast::Expr*>* args) {
  // self is passed without a move, so it is still there for the runtime's members when the library
  // answers null.
  if (ExprPtr lib = library_member(checker, at, self, cls, name, args)) return lib;
  const ClassInfo* owner = cls->runtime_ancestor();
  const rt::Class* rc = runtime_class(owner);
  // An empty argument list counts as none, so object.Name and object.Name() both read a property.
  // With arguments the name can only be a method here, even if a property shares it.
  if (!args || args->empty()) {
    if (const rt::Property* p = rc->find_property(name)) {
      // A property that cannot be read ends the search; methods and constants of the same name are
      // not tried.
      if (!p->readable()) {
        checker.error(at, "property '" + name + "' of " + cls->name + " cannot be read");
        return checker.error_node(at);
      }
      return std::make_unique<RuntimeProperty>(type_of(checker, p->type), at, std::move(self),
                                               p->name);
    }
  }
  std::vector<const rt::Method*> methods = rc->methods_named(name);
  // Constants come last, after properties and methods, and only for a use without arguments.
  if (methods.empty() && (!args || args->empty()))
    if (ExprPtr k = class_constant(checker, at, cls, name)) return k;
  if (methods.empty()) {
    checker.error(at, "class '" + cls->name + "' has no member '" + name + "'");
    return checker.error_node(at);
  }
  std::vector<const ast::Expr*> none;
  // A missing argument list becomes an empty one, so a method can be called without parentheses.
  return call(checker, at, std::move(self), cls, name, methods, args ? *args : none);
}

PlacePtr Host::member_place(Checker& checker, Location at, ExprPtr self, const ClassInfo* cls,
                            const std::string& name, const std::vector<const ast::Expr*>* args) {
  if (PlacePtr lib = library_place(checker, at, self, cls, name, args)) return lib;
  // An object that already failed to check gives no place, and no further message is added here.
  if (self->type->kind == Kind::error) return nullptr;
  const ClassInfo* owner = cls->runtime_ancestor();
  const rt::Class* rc = runtime_class(owner);
  // Only the bare object.Name can be a place of the runtime's. Any argument list, even an empty
  // one, leads to the error at the end.
  if (!args) {
    if (const rt::Property* p = rc->find_property(name)) {
      if (!p->writable()) {
        checker.error(at, "property '" + p->name + "' of " + cls->name + " is read-only");
        return nullptr;
      }
      return std::make_unique<RuntimeProperty>(type_of(checker, p->type), at, std::move(self),
                                               p->name);
    }
    for (const rt::Method* m : rc->methods_named(name)) {
      // A method can stand on the left of an assignment if it is assignable and has no parameters.
      // Its node is a RuntimeCall, whose assign() hands the value to the runtime as a property of
      // that name.
      if (!m->assignable() || !m->declaration.parameters.empty()) continue;
      const Type* t =
          m->declaration.result ? type_of(checker, *m->declaration.result) : checker.types().none();
      auto node = std::make_unique<RuntimeCall>(t, at, m->name());
      node->method = m;
      node->self = std::move(self);
      return node;
    }
  }
  checker.error(at, "'" + name + "' of " + cls->name + " cannot be assigned to");
  return nullptr;
}

ExprPtr Host::global_call(Checker& checker, Location at, const std::string& name,
                          const std::vector<const ast::Expr*>* args) {
  std::vector<const rt::Method*> methods = runtime_.global_methods(name);
  // Null without a message tells the caller that the runtime has no such global. A global that
  // exists but is called wrongly gives an error node instead.
  if (methods.empty()) return nullptr;
  std::vector<const ast::Expr*> none;
  // The null object is what makes call() mark the node as global.
  return call(checker, at, nullptr, nullptr, name, methods, args ? *args : none);
}

ExprPtr Host::class_constant(Checker& checker, Location at, const ClassInfo* cls,
                             const std::string& name) {
  const ClassInfo* owner = cls->runtime_ancestor();
  if (!owner) return nullptr;
  const rt::Constant* k = runtime_class(owner)->find_constant(name);
  if (!k) return nullptr;
  // The value is copied into a literal node at check time, so running the program does not look
  // the constant up again.
  switch (k->value.kind()) {
    case rt::ValueKind::Integer:
      return std::make_unique<IntConst>(checker.types().integer(), at, k->value.as_integer());
    case rt::ValueKind::Double:
      return std::make_unique<RealConst>(checker.types().double_(), at, k->value.as_double());
    case rt::ValueKind::String:
      return std::make_unique<StrConst>(
          checker.types().string(), at,
          Str(k->value.string_bytes(), k->value.as_string().encoding()));
    case rt::ValueKind::Boolean:
      // A Boolean uses the integer node and is told apart by its type alone.
      return std::make_unique<IntConst>(checker.types().boolean(), at, k->value.as_boolean());
    // A constant of another kind has no literal node; member() then reports the name as no member
    // of the class.
    default:
      return nullptr;
  }
}

ExprPtr Host::construct(Checker& checker, Location at, const ClassInfo* cls,
                        const std::vector<const ast::Expr*>& args) {
  if (ExprPtr lib = library_new(checker, at, cls, args)) return lib;
  // The node records the class and the arguments but no Constructor. The scoring below only
  // decides whether the New is accepted, and the runtime picks the Constructor when the node is
  // run.
  auto node =
      std::make_unique<RuntimeConstruct>(checker.types().object(cls), at, runtime_class(cls));
  for (const ast::Expr* a : args) {
    if (!a) {
      checker.error(at, "a Constructor's arguments may not be left out");
      return checker.error_node(at);
    }
    node->args.push_back(checker.expr(*a));
    if (node->args.back()->type->kind == Kind::error) return checker.error_node(at);
  }
  // The Constructors of the nearest class that has any, as the runtime finds them.
  std::vector<const rt::Method*> constructors;
  // The climb stops once a class has contributed its whole list, so Constructors of different
  // classes are never scored against each other.
  for (const rt::Class* c = runtime_class(cls); c && constructors.empty(); c = c->super())
    for (const rt::Method& m : c->methods())
      if (m.is_constructor()) constructors.push_back(&m);
  if (constructors.empty()) {
    // A class without a Constructor anywhere up its line can still be created, as long as no
    // arguments are given.
    if (node->args.empty()) return node;
    checker.error(at, cls->name + " has no Constructor: New " + cls->name + " takes no arguments");
    return checker.error_node(at);
  }
  std::vector<int> scores;
  bool maybe = false;
  for (const rt::Method* m : constructors)
    scores.push_back(score(checker, m->declaration, node->args, &maybe));
  if (rt::best_overload(scores) >= constructors.size() && !maybe) {
    refuse(checker, at, "Constructor", constructors, node->args);
    return checker.error_node(at);
  }
  return node;
}

ExprPtr host_isa(const Type* boolean, Location at, ExprPtr value, const ClassInfo* cls) {
  return std::make_unique<IsAExpr>(boolean, at, std::move(value), cls);
}

StmtPtr Host::handler_stmt(Checker& checker, const ast::Stmt& s) {
  bool add = s.kind == ast::StmtKind::add_handler;
  const ast::Expr& target = *s.target;
  if (target.kind != ast::ExprKind::member) {
    checker.error(target.at, "AddHandler names an event as object.EventName");
    return nullptr;
  }
  // Only the part left of the dot is checked as an expression. The event's name stays plain text,
  // to be looked up in the object's class.
  ExprPtr object = checker.expr(*target.left);
  if (object->type->kind == Kind::error) return nullptr;
  // Null is handed down this chain: a value that is no object, or an object of no particular
  // class, ends up without an event and gets the error below.
  const ClassInfo* cls = object->type->kind == Kind::object ? object->type->cls : nullptr;
  const ClassInfo* owner = cls ? cls->runtime_ancestor() : nullptr;
  const rt::Event* event = owner ? runtime_class(owner)->find_event(target.text) : nullptr;
  if (!event) {
    checker.error(target.at, (cls ? "class '" + cls->name + "'" : type_name(object->type)) +
                                 " has no event named '" + target.text + "'");
    return nullptr;
  }
  auto node = std::make_unique<HandlerStmt>(s.at, add);
  node->event = event->name();
  node->target = std::move(object);
  const ast::Expr& address = *s.value;
  if (address.kind != ast::ExprKind::address_of) {
    checker.error(address.at, "the handler is given as AddressOf a method");
    return nullptr;
  }
  // The handler takes the object first, then the event's parameters.
  const auto& params = event->declaration.parameters;
  const Type* declared_result = event->declaration.result
                                    ? type_of(checker, *event->declaration.result)
                                    : checker.types().none();
  // An event with two parameters needs a handler with three. The first may be declared as any type
  // the object fits, while the rest must match exactly in type and ByRef. The size is compared
  // first, so params[0] is not read from an empty list.
  auto takes = [&](const Function& handler) {
    bool same = handler.params.size() == params.size() + 1 &&
                checker.fits(types_object(checker, cls), handler.params[0].type);
    for (size_t i = 0; same && i < params.size(); ++i)
      same = type_of(checker, params[i].type) == handler.params[i + 1].type &&
             params[i].byref == handler.params[i + 1].by_ref;
    return same && declared_result == handler.result;
  };
  // The test goes along with the lookup and is repeated on its result, so a handler that does not
  // match the event never gets into the node.
  Function* handler = checker.handler_function(address, node->bind_me, takes);
  if (!handler) return nullptr;
  if (!takes(*handler)) {
    checker.error(address.at, "the handler of " + event->name() + " must take the " + cls->name +
                                  " first, then the parameters of \"" + event->declaration.text +
                                  "\"; " + handler->signature() + " does not");
    return nullptr;
  }
  node->handler = handler;
  return node;
}

const Type* types_object(Checker& checker, const ClassInfo* cls) {
  return checker.types().object(cls);
}

std::string Host::did_you_mean(const std::string& name) const {
  // Constants of all plug-in classes are tried before any property or method, so a constant of a
  // later class wins over a method of an earlier one. They are also tried for short names, which
  // the length test below shuts out from the rest.
  for (const rt::Class* rc : runtime_.classes()) {
    if (rc->kind() != rt::ClassKind::Plugin) continue;
    for (const rt::Constant& k : rc->constants())
      if (rt::same_name(k.name, name)) return "; did you mean " + rc->name() + "." + k.name + "?";
  }
  // A short name (x, y, w) is more often a variable left undeclared than a member.
  if (name.size() < 4) return "";
  for (const rt::Class* rc : runtime_.classes()) {
    if (rc->kind() != rt::ClassKind::Plugin) continue;
    // The suggestion shows the name as the class declares it, not as it was written in the
    // program.
    auto member = [&](const std::string& own) {
      return "; did you mean " + own + " of a " + rc->name() + ", as in object." + own + "?";
    };
    for (const rt::Property& p : rc->properties())
      if (rt::same_name(p.name, name)) return member(p.name);
    // A Constructor is passed over because it is reached through New, not as object.Name.
    for (const rt::Method& m : rc->methods())
      if (rt::same_name(m.name(), name) && !m.is_constructor()) return member(m.name());
  }
  return "";
}

}  // namespace qvr::lang
