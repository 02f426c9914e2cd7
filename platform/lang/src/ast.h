// The syntax tree of a host program, as the parser reads it; names are not yet resolved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source.h"

namespace qvr::lang::ast {

struct Expr;
struct Stmt;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

// A type as written: `Integer`, `CGPointQVR`, `String()` (an array when `array` is set).
struct TypeRef {
  Location at;
  std::string name;  // empty when no type was written
  bool array = false;
  int dims = 1;  // of an array: T() has one, T(,) two
};

enum class ExprKind {
  integer,
  real,
  string,
  color,
  boolean,
  nil,
  name,
  member,       // object.name
  call,         // callee(args): a call or an index, told apart when names are resolved
  unary,        // op operand
  binary,       // left op right
  new_object,   // New T(args)
  isa,          // left IsA T
  address_of,   // AddressOf name
  raise_event,  // RaiseEvent Name(args): text is the event, args its arguments
  me,
  super,  // only as Super.Method
};

enum class Op {
  none,
  negate,
  logical_not,
  power,
  multiply,
  divide,
  int_divide,
  modulo,
  add,
  subtract,
  concat,  // &
  equal,
  not_equal,
  less,
  less_equal,
  greater,
  greater_equal,
  is,  // object identity
  logical_and,
  logical_or,
  logical_xor,
};

struct Expr {
  ExprKind kind;
  Location at;
  int64_t integer = 0;
  double real = 0;
  std::string text;  // name, member name, string literal, type name of New and IsA
  Op op = Op::none;
  ExprPtr left;                // operand, callee, object of a member
  ExprPtr right;               // right operand
  std::vector<ExprPtr> args;   // call and New arguments; a null entry is an omitted argument
  bool parenthesised = false;  // `(x)` passes a copy, not the variable itself
  int depth = 1;               // the longest chain of nodes from here down, this one counted
};

struct Param {
  Location at;
  std::string name;
  TypeRef type;
  bool by_ref = false;
  bool optional = false;
  bool extends = false;      // Extends: the method is called as a member of this argument
  bool assigns = false;      // Assigns: the value on the right of `obj.M(args) = value`
  bool param_array = false;  // ParamArray: the rest of the arguments, as an array of the type
  ExprPtr default_value;
};

// Who may name a member: Public (a module's are global), Protected (a module's only as
// Module.Member; a class's in its subclasses) or Private (only inside its class or module).
enum class Access { public_, protected_, private_ };

enum class StmtKind {
  dim,
  constant,
  assign,
  call,  // an expression evaluated for its effect
  if_,
  select,
  for_to,
  for_each,
  while_,
  do_loop,
  exit,
  continue_,
  return_,
  raise,
  try_,
  add_handler,
  remove_handler,
  redim,
};

struct DimName {
  Location at;
  std::string name;
  std::vector<ExprPtr> bounds;  // Dim a(4): upper bound; Dim b(): empty array
  bool array = false;
};

struct CaseClause {
  Location at;
  // Each test is a value, a `To` range (value, range_end) or an `Is` comparison (op, value).
  struct Test {
    ExprPtr value;
    ExprPtr range_end;
    Op is_op = Op::none;
  };
  std::vector<Test> tests;  // empty for Case Else
  Block body;
};

struct IfArm {
  Location at;
  ExprPtr condition;  // null for Else
  Block body;
};

enum class LoopKind { none, for_, while_, do_, sub, function };

struct Stmt {
  StmtKind kind;
  Location at;
  // dim
  std::vector<DimName> names;
  TypeRef type;
  bool is_static = false;  // Static: one variable per method, kept between calls
  bool as_new = false;     // Dim p As New T(args)
  std::vector<ExprPtr> new_args;
  ExprPtr value;  // initial value, assigned value, returned or raised value, condition
  // assign: target = value; call: value; add/remove handler: target, value
  ExprPtr target;
  // if / select
  std::vector<IfArm> arms;
  std::vector<CaseClause> cases;
  // loops
  std::string variable;   // for and for each loop variable
  TypeRef variable_type;  // `For i As Integer`
  ExprPtr start, finish, step;
  bool down = false;
  bool until = false;  // do: the condition ends the loop when true
  bool test_at_end = false;
  LoopKind exit_kind = LoopKind::none;  // exit and continue: which construct
  Block body;
  // try
  struct Catch {
    Location at;
    std::string name;  // empty: the exception is not named
    TypeRef type;      // empty: every exception
    Block body;
  };
  std::vector<Catch> catches;
  bool has_finally = false;
  Block finally_body;
};

struct Method {
  Location at;
  std::string name;
  std::vector<Param> params;
  TypeRef result;  // empty name for a Sub
  bool is_function = false;
  bool is_event = false;  // an Event block implementing a base class's event
  bool is_shared = false;
  // A signature without a body: an event a class defines (New Event), a method of an
  // interface, a delegate type.
  bool is_signature = false;
  Access access = Access::public_;
  Block body;
};

struct Property {
  Location at;
  std::string name;
  TypeRef type;
  ExprPtr value;  // initial value
  bool as_new = false;
  std::vector<ExprPtr> new_args;
  std::vector<ExprPtr> bounds;  // Dim a(3) As Integer inside a class
  bool array = false;
  bool is_shared = false;  // one value for the class, not one per instance
  Access access = Access::public_;
};

// Property Name As T with Get … End Get and/or Set(value As T) … End Set: reading runs the
// getter, assigning the setter; without a setter the property is read-only.
struct ComputedProperty {
  Location at;
  std::string name;
  TypeRef type;
  bool is_shared = false;
  Access access = Access::public_;
  bool has_getter = false;
  bool has_setter = false;
  Method getter;  // Function Name() As T
  Method setter;  // Sub Name(value As T): `value` unless Set names its parameter
};

struct ConstDecl {
  Location at;
  std::string name;
  TypeRef type;
  ExprPtr value;
  Access access = Access::public_;
};

// Enum Name [As IntegerType] … End Enum: members numbered from 0, each one more than the one
// before it unless it gives its value.
struct EnumMember {
  Location at;
  std::string name;
  ExprPtr value;  // null: one more than the member before it
};

struct Enum {
  Location at;
  std::string name;
  TypeRef type;        // empty: Integer
  std::string module;  // the module it was declared in; empty at the top level or in a class
  Access access = Access::public_;  // of one declared in a class
  std::vector<EnumMember> members;
};

enum class ClassKind { class_, module, interface };

// A class, a module (only Shared members, no instances) or an interface (method signatures).
struct Class {
  Location at;
  std::string name;  // Module.Name for a class or interface declared in a module
  ClassKind kind = ClassKind::class_;
  // The module a class or interface is declared in (empty at the top level), and who may name
  // it: a Public one by its own name too, a Protected one only as Module.Name outside the
  // module, a Private one only inside it.
  std::string module;
  Access access = Access::public_;
  TypeRef base;
  std::vector<TypeRef> interfaces;  // Implements I, J
  std::vector<Property> properties;
  std::vector<ComputedProperty> computed;
  std::vector<ConstDecl> constants;
  std::vector<Method> methods;            // the constructor is the method named Constructor
  std::vector<Method> event_definitions;  // New Event Name(…): raised with RaiseEvent
  std::vector<Method> delegates;          // Delegate Sub/Function types
  std::vector<Enum> enums;
  // A window of a project whose class's name also stands for its one implicit instance.
  bool implicit_instance = false;

  // The name it is declared with, without its module's.
  std::string own_name() const { return module.empty() ? name : name.substr(module.size() + 1); }
  // Puts a class or interface into a module, as the module's code or a project places it.
  void place_in(const std::string& module_name) {
    module = module_name;
    name = module_name + "." + name;
  }
};

struct Program {
  std::vector<Class> classes;     // classes, modules and interfaces, in the order written
  std::vector<Method> methods;    // global subs and functions, outside every module
  std::vector<Method> delegates;  // Delegate types outside every class and module
  Block main;                     // top-level statements, constants included
  std::vector<Enum> enums;        // of the top level and of modules
};

}  // namespace qvr::lang::ast
