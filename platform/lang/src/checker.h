// Checks a parsed program and turns it into executable nodes: every name is resolved to a
// slot, a property, a method or a plug-in member, and every expression gets its static type.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qvr/runtime/overloads.h"

#include "ast.h"
#include "exec.h"
#include "program.h"
#include "types.h"

namespace qvr::lang {

class Machine;
class Checker;
class Host;

// The checked program: what runs, and what it is made of.
struct CompiledProgram {
  Types types;
  std::vector<std::unique_ptr<ClassInfo>> classes;
  std::vector<std::unique_ptr<Function>> functions;
  Function* main = nullptr;
  std::map<std::string, int> global_slots;  // each global's slot, by folded name
  // Each window's implicit instance by folded class name, for the project to open its default
  // window as host code naming it would.
  std::map<std::string, ExprPtr> implicit_instances;
};

// A built-in function or sub of the library (library.h); `make` checks the arguments and
// builds the node.
struct LibraryFunction;
struct Builtin {
  const LibraryFunction* function;
  ExprPtr make(Checker& checker, Location at, std::vector<ExprPtr>& args) const;
};
const std::map<std::string, Builtin>& library();

class Checker {
 public:
  Checker(ast::Program& program, CompiledProgram& out, Diagnostics& diagnostics, Machine& machine,
          Host& host);
  void run();

  // ---- used by the library and the host bindings ----
  Types& types() { return out_.types; }
  Host& host() { return host_; }
  void error(Location at, const std::string& message);
  // An expression converted to a type, or an error node after reporting `what` does not fit.
  ExprPtr convert(ExprPtr e, const Type* to, const std::string& what);
  bool fits(const Type* from, const Type* to) const;
  ExprPtr error_node(Location at);
  // The class a name names from the code being checked: inside a module (its methods and the
  // code of its classes) the module's own classes by their own names first; a class of a
  // module only where it may be named.
  ClassInfo* find_class(const std::string& name) const;
  // Checks the argument count of a library call; false (after reporting) when it is wrong.
  bool arity(Location at, const char* name, std::vector<ExprPtr>& args, size_t min, size_t max);
  bool any_error(const std::vector<ExprPtr>& args) const;
  // The class of a runtime object type by name (MemoryBlock, FolderItem...), or null.
  const Type* object_type(const char* class_name);

  ExprPtr expr(const ast::Expr& e);
  PlacePtr place_of(const ast::Expr& e) { return place(e); }
  // The method AddressOf names, for AddHandler; bind_me when it is a method of Me.
  // Of several versions, the one `takes` accepts: that of the event's parameters.
  Function* handler_function(const ast::Expr& address, bool& bind_me,
                             const std::function<bool(const Function&)>& takes);
  ClassInfo* current_class() const { return current_class_; }
  ExprPtr expr_as(const ast::Expr& e, const Type* to, const std::string& what);
  // The type a name gives in a declaration ("Int64", "Date"), reported at `at` when unknown.
  const Type* named_type(const std::string& name, Location at);
  // The type of an arithmetic result on two integer types: the wider, Integer at least;
  // unsigned when the wider one is (or both are, at one width).
  const Type* promoted(const Type* a, const Type* b);

 private:
  struct Local {
    int slot = -1;
    const Type* type = nullptr;
    bool by_ref = false;
    bool global = false;
    Slot* fixed = nullptr;  // a global kept apart: a Static variable
    const ConstantInfo* constant = nullptr;
    // A Shared property: the class that declares it, and who may name it.
    const ClassInfo* owner = nullptr;
    ast::Access access = ast::Access::public_;
  };
  struct Loop {
    ast::LoopKind kind;
    int id;
  };

  // declarations
  void declare_classes();
  void declare_members(ClassInfo& cls);
  Function* declare_method(const ast::Method& m, ClassInfo* owner);
  // True (after reporting it at fn) when one of `others` takes the same parameters as `fn`.
  bool declared_before(const Function& fn, const std::vector<Function*>& others);
  void declare_globals();
  const Type* resolve(const ast::TypeRef& ref);
  // Integer, Int8 … Int64, UInt8 … UInt64 by folded name; null for other names.
  const Type* integer_type(const std::string& folded);
  // Enumerations: declared before anything that may name their types.
  void declare_enums();
  const Type* declare_enum(const ast::Enum& e, const std::string& qualified);
  // The enumeration a type name names ("Kind", "Shapes.Kind"), seen from the code being
  // checked; null when none.
  const Type* find_enum(const std::string& name) const;
  // The enumeration an expression names (Kind, Shapes.Kind), unless a variable hides it.
  const Type* enum_named(const ast::Expr& e);
  // Integer(e), Kind(3), CType(value, T): the value as the type, by an explicit conversion.
  ExprPtr cast_to(Location at, ExprPtr value, const Type* to);
  // Kind(3), Integer(x): the one argument converted to the type; an error node otherwise.
  ExprPtr conversion(Location at, const Type* to, const std::vector<const ast::Expr*>& args);
  // The type an expression names when it is written as a type (CType's second argument).
  const Type* type_in_expression(const ast::Expr& e);
  const Type* type_in_expression_or_null(const ast::Expr& e);
  ConstantInfo make_constant(const ast::ConstDecl& k);
  void compile_function(Function& fn);
  void compile_main();
  // The value a property declaration gives its property of type `t`; null when it gives none.
  ExprPtr initial_value(const ast::Property& p, const Type* t);

  // statements
  std::unique_ptr<BlockStmt> block(const ast::Block& b, Location at, bool new_scope = true);
  void statement(const ast::Stmt& s, BlockStmt& into);
  void dim(const ast::Stmt& s, BlockStmt& into);
  void assign(const ast::Stmt& s, BlockStmt& into);
  ExprPtr assigns_call(const ast::Expr& target, const ast::Expr& value);
  StmtPtr if_stmt(const ast::Stmt& s);
  StmtPtr select_stmt(const ast::Stmt& s);
  StmtPtr for_stmt(const ast::Stmt& s);
  StmtPtr for_each_stmt(const ast::Stmt& s);
  StmtPtr loop_stmt(const ast::Stmt& s);
  StmtPtr jump_stmt(const ast::Stmt& s);
  StmtPtr return_stmt(const ast::Stmt& s);
  StmtPtr try_stmt(const ast::Stmt& s);
  StmtPtr handler_stmt(const ast::Stmt& s);
  StmtPtr host_handler_stmt(const ast::Stmt& s, const Function* event);
  StmtPtr redim_stmt(const ast::Stmt& s);
  int new_slot(const Type* t);
  Local* declare_local(Location at, const std::string& name, const Type* t);
  Local* find_local(const std::string& name);
  PlacePtr local_place(const Local& l, Location at);

  // expressions
  ExprPtr literal(const ast::Expr& e);
  ExprPtr name_expr(const ast::Expr& e);
  ExprPtr member_expr(const ast::Expr& e);
  ExprPtr call_expr(const ast::Expr& e);
  ExprPtr unary_expr(const ast::Expr& e);
  ExprPtr unary_node(const ast::Expr& e, ExprPtr operand);
  ExprPtr binary_node(const ast::Expr& e, ExprPtr l, ExprPtr r);
  ExprPtr binary_expr(const ast::Expr& e);
  ExprPtr arithmetic(ast::Op op, Location at, ExprPtr l, ExprPtr r);
  ExprPtr comparison(ast::Op op, Location at, ExprPtr l, ExprPtr r);
  ExprPtr wide_arithmetic(ast::Op op, Location at, ExprPtr l, ExprPtr r);

  // operators overloaded by host classes (check_operators.cpp); null when none applies
  bool overridden(const Function* fn) const;  // some subclass overrides the method
  // The overload of `name` on `cls` taking one argument of type `arg` (none when null), a
  // Sub or a Function as `sub` says; null when none takes it.
  Function* operator_method(const ClassInfo* cls, const std::string& name, const Type* arg,
                            bool sub);
  ExprPtr operator_call(Location at, Function* fn, ExprPtr self, ExprPtr arg);
  ExprPtr overloaded_binary(ast::Op op, Location at, ExprPtr& l, ExprPtr& r);
  ExprPtr overloaded_unary(ast::Op op, Location at, ExprPtr& operand);
  ExprPtr converted_by_operator(ExprPtr& e, const Type* to);
  bool operator_converts(const Type* from, const Type* to);
  qvr::runtime::Fit converting_fit(const Type* from, const Type* to, bool byref);
  ExprPtr looked_up(Location at, ExprPtr& self, const std::string& name);
  ExprPtr subscripted(Location at, ExprPtr& self, const std::vector<const ast::Expr*>& args);
  ExprPtr logic(ast::Op op, Location at, ExprPtr l, ExprPtr r);
  ExprPtr new_expr(const ast::Expr& e);
  ExprPtr new_of(const ast::TypeRef& type, const std::vector<ast::ExprPtr>& args, Location at);
  ExprPtr isa_expr(const ast::Expr& e);
  ExprPtr constant_node(const ConstantInfo& k, Location at);
  PlacePtr place(const ast::Expr& e);  // an assignable expression, or null after an error
  ExprPtr fold_constant(ExprPtr e);
  ExprPtr convert_wide(ExprPtr e, const Type* to);

  // calls
  ExprPtr call_function(Location at, const std::vector<Function*>& overloads,
                        const std::vector<const ast::Expr*>& args, ExprPtr self, bool use_me,
                        bool dynamic, const std::string& what);
  Function* choose(Location at, const std::vector<Function*>& overloads,
                   const std::vector<const ast::Expr*>& args, const std::string& what,
                   std::vector<ExprPtr>* checked);
  ExprPtr method_call(Location at, ExprPtr self, const ClassInfo* cls, const std::string& name,
                      const std::vector<const ast::Expr*>& args, bool has_args, bool super_call);
  ExprPtr index_expr(Location at, ExprPtr array, const std::vector<const ast::Expr*>& args);
  const std::vector<Function*>* host_methods(const ClassInfo* cls, const std::string& name,
                                             bool own_only = false) const;
  const PropertyInfo* host_property(const ClassInfo* cls, const std::string& name) const;
  const ConstantInfo* class_constant(const ClassInfo* cls, const std::string& name) const;
  ExprPtr builtin_call(Location at, const std::string& name,
                       const std::vector<const ast::Expr*>& args);
  // Shared members of a class or its bases (host code's classes): a property is a global
  // slot, a method a function without Me. `shared_scope` is the class whose shared members
  // bare names reach: that of the method being compiled.
  Local* shared_property(const ClassInfo* cls, const std::string& name);
  const std::vector<Function*>* shared_methods(const ClassInfo* cls, const std::string& name) const;
  const ClassInfo* shared_scope() const;
  // A call of a Shared method of `cls` by name; null when it has none.
  ExprPtr shared_call(Location at, const ClassInfo* cls, const std::string& name,
                      const std::vector<const ast::Expr*>& args);
  ExprPtr shared_of_instance(Location at, const ClassInfo* cls, const std::string& name,
                             const std::vector<const ast::Expr*>& args, bool has_args);
  void declare_shared_property(ClassInfo& cls, const ast::Property& p);
  void publish_module(ClassInfo& module);
  // The event named so that a class of the chain from `cls` defines, or null.
  const Function* defined_event(const ClassInfo* cls, const std::string& name) const;
  // The class from `cls` up that implements the event, or null.
  const ClassInfo* implementer(const ClassInfo* cls, const Function* def) const;
  void link_events(const std::vector<ClassInfo*>& classes);
  void link_interfaces(const std::vector<ClassInfo*>& classes);
  // Delegate types: named first (classes and their members may use them), then given their
  // signatures once every class is known.
  struct DelegateDecl {
    ClassInfo* type;
    const ast::Method* decl;
    ClassInfo* owner;  // the class or module it is declared in; null at the top level
  };
  std::vector<DelegateDecl> name_delegates();
  void sign_delegates(const std::vector<DelegateDecl>& delegates);
  ExprPtr address_of_expr(const ast::Expr& e);
  // AddressOf a method with several versions, given to a delegate type: the version of the
  // delegate's parameters and result; an error node when none or several fit, or when `to` is
  // no delegate type.
  ExprPtr chosen_version(ExprPtr e, const Type* to);
  // value.Name(args) as a call of a method declared `Extends` for the value's type, the value
  // first; null when no such method takes it. Members of a class come before them.
  ExprPtr extension_call(Location at, const ast::Expr& value, const Type* type,
                         const std::string& name, const std::vector<const ast::Expr*>& args);
  // The parameters before a ParamArray (all of them when there is none).
  static size_t fixed_params(const Function& fn) {
    return !fn.params.empty() && fn.params.back().param_array ? fn.params.size() - 1
                                                              : fn.params.size();
  }
  // A call of a delegate's method: `d.Invoke(args)`, `d(args)`.
  ExprPtr delegate_call(Location at, ExprPtr delegate, const std::vector<const ast::Expr*>& args);
  bool is_delegate(const Type* t) const {
    return t->kind == Kind::object && t->cls && t->cls->delegate_signature;
  }
  // A type declared inside the class (or module) whose code is being checked, or a base.
  ClassInfo* scoped_class(const std::string& name) const;
  ExprPtr raise_event(const ast::Expr& e);
  void declare_computed(ClassInfo& cls, const ast::ComputedProperty& cp);
  const ComputedInfo* computed_of(const ClassInfo* cls, const std::string& name) const;
  // A computed property read (its getter) or assigned (its setter), on `self` (null: Me, or
  // no object for a Shared one); null after reporting that it cannot be.
  PlacePtr computed_place(Location at, ExprPtr self, const ComputedInfo& c, bool assigned);
  // A computed property a bare name reaches: of the class being compiled (or its bases), else
  // a Public one of a module.
  const ComputedInfo* reachable_computed(const std::string& name) const;
  // The class a program's declaration made, by its full name, wherever it may be named.
  ClassInfo* declared_class(const ast::Class& c) const;
  // The module whose code, or the code of whose classes, is being checked; null outside.
  const ClassInfo* code_module() const;
  // True (after reporting it) when `name` names a class of a module that the code being
  // checked may not name so: a Private one outside the module, a Protected one outside it by
  // its own name alone (a Protected enumeration of a module too). For the message of a class
  // or type not found.
  bool hidden_class(Location at, const std::string& name);
  // The module whose Protected member has that name, for the message of a name not found.
  const ClassInfo* module_of_protected(const std::string& name) const;
  // True (after reporting) when `name` is a Private member of the module `cls` and the code
  // being checked is outside it.
  bool private_outside(Location at, const ClassInfo* cls, const std::string& name);
  ExprPtr address_of(const ast::Expr& e, const Type*& handler_class);
  // Who may name a member of a class: any code a Public one, the code of the class and of its
  // subclasses a Protected one, the class's own code only a Private one. `reaches` tells
  // whether the code being checked may; `out_of_reach` reports it when it may not. A module's
  // members keep the module's rule (module_of_protected, private_outside).
  const ClassInfo* code_class() const;
  bool reaches(const ClassInfo* owner, ast::Access access) const;
  bool out_of_reach(Location at, const std::string& name, const ClassInfo* owner,
                    ast::Access access);
  // A delegate type or an enumeration declared in a class or module, named where it may not be:
  // reported.
  void type_out_of_reach(Location at, const Type* t);
  // A property of each instance (of `self`, or of Me when it is null) and a Shared property,
  // as places; null after reporting that the code being checked may not name it.
  PlacePtr property_place(Location at, ExprPtr self, const PropertyInfo& p);
  PlacePtr shared_place(Location at, const std::string& name, const Local& s);
  // A window class named as an object: its implicit instance; null when it has none.
  ExprPtr implicit_instance(Location at, const ClassInfo* cls);
  bool has_implicit_instance(const ClassInfo* cls) const {
    return cls && implicit_slots_.count(cls) != 0;
  }
  // A place read as a value; an error node for a place refused (null).
  ExprPtr read_of(PlacePtr place, Location at) {
    return place ? ExprPtr(std::move(place)) : error_node(at);
  }

  ast::Program& program_;
  CompiledProgram& out_;
  Diagnostics& diagnostics_;
  Machine& machine_;
  Host& host_;

  std::map<std::string, ClassInfo*> classes_;
  std::map<std::string, std::vector<Function*>> functions_;
  std::map<std::string, Local> globals_;
  std::map<std::string, Local> shared_;  // "class.property", folded
  std::map<std::string, ConstantInfo> constants_;
  std::map<std::string, const ComputedInfo*> global_computed_;  // Public ones of modules
  std::map<Function*, const Function*> implemented_;
  std::map<std::string, std::vector<Function*>> extensions_;  // by folded name
  std::map<const ClassInfo*, int> implicit_slots_;  // the global of each implicit instance
  bool assigning_ = false;  // the call being chosen is that of an assignment (Assigns)
  ClassInfo* delegate_storage_ = nullptr;  // made when AddressOf is first used
  std::map<const Function*, ClassInfo*>
      method_types_;  // the type of AddressOf each method  // event implementations: what they
                      // implement
  std::map<std::string, const Type*> enums_;  // by folded name, and module.name, class.name
  // The enumerations of classes and modules: who declares each (its folded name), and who
  // may name it.
  struct EnumScope {
    std::string owner;
    ast::Access access;
  };
  std::map<const Type*, EnumScope> owned_enums_;
  // The class whose members are being declared: the types they name are seen from it.
  const ClassInfo* declaring_ = nullptr;
  struct Declaring {
    Declaring(const ClassInfo*& at, const ClassInfo* cls) : at(at), outer(at) { at = cls; }
    ~Declaring() { at = outer; }
    const ClassInfo*& at;
    const ClassInfo* outer;
  };

  // the function being compiled
  Function* current_ = nullptr;
  ClassInfo* current_class_ = nullptr;
  bool in_main_ = false;
  std::vector<std::map<std::string, Local>> scopes_;
  std::vector<std::unique_ptr<ConstantInfo>> local_constants_;
  std::vector<Loop> loops_;
  int next_slot_ = 0;
  int next_loop_id_ = 1;
  std::vector<std::pair<int, const Type*>> counted_;
  std::vector<const Type*> slot_types_;
};

}  // namespace qvr::lang
