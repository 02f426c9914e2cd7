/*
 * Rewrites the syntax tree in place so that a member access on a bare name becomes one name when
 * the two spell a class declared in a module. A first pass collects the folded names of such
 * classes; if there are none, the tree is left untouched, and otherwise a walk goes through
 * classes, methods, enumerations and the main block down to their expressions. The set must be
 * complete before the walk, since a class may be used ahead of its declaration.
 */
#include "class_paths.h"

#include <set>

#include "names.h"

namespace qvr::lang {

namespace {

class ClassPaths {
 public:
  explicit ClassPaths(const ast::Program& program) {
    for (const ast::Class& c : program.classes)
      if (!c.module.empty()) nested_.insert(fold(c.name));
  }
  bool any() const { return !nested_.empty(); }

  void program(ast::Program& p) {
    for (ast::Class& c : p.classes) class_(c);
    for (ast::Method& m : p.methods) method(m);
    for (ast::Enum& e : p.enums) enumeration(e);
    block(p.main);
  }

 private:
  void class_(ast::Class& c) {
    for (ast::Property& p : c.properties) property(p);
    for (ast::ComputedProperty& cp : c.computed) {
      method(cp.getter);
      method(cp.setter);
    }
    for (ast::ConstDecl& k : c.constants) expr(k.value);
    for (ast::Method& m : c.methods) method(m);
    for (ast::Method& m : c.event_definitions) method(m);
    for (ast::Method& m : c.delegates) method(m);
    for (ast::Enum& e : c.enums) enumeration(e);
  }
  void property(ast::Property& p) {
    expr(p.value);
    exprs(p.new_args);
    exprs(p.bounds);
  }
  void method(ast::Method& m) {
    for (ast::Param& p : m.params) expr(p.default_value);
    block(m.body);
  }
  void enumeration(ast::Enum& e) {
    for (ast::EnumMember& m : e.members) expr(m.value);
  }
  void block(ast::Block& b) {
    for (ast::StmtPtr& s : b)
      if (s) statement(*s);
  }
  void statement(ast::Stmt& s) {
    for (ast::DimName& n : s.names) exprs(n.bounds);
    exprs(s.new_args);
    expr(s.value);
    expr(s.target);
    for (ast::IfArm& arm : s.arms) {
      expr(arm.condition);
      block(arm.body);
    }
    for (ast::CaseClause& c : s.cases) {
      for (ast::CaseClause::Test& t : c.tests) {
        expr(t.value);
        expr(t.range_end);
      }
      block(c.body);
    }
    expr(s.start);
    expr(s.finish);
    expr(s.step);
    block(s.body);
    for (ast::Stmt::Catch& c : s.catches) block(c.body);
    block(s.finally_body);
  }
  void exprs(std::vector<ast::ExprPtr>& list) {
    for (ast::ExprPtr& e : list) expr(e);
  }
  // Operands come first, so the innermost pair joins before its parent is tested: in
  // Shapes.Circle.Count, Shapes.Circle becomes a name, then the parent looks up the three-part
  // path, finds no such class and stays a member.
  void expr(ast::ExprPtr& e) {
    if (!e) return;
    expr(e->left);
    expr(e->right);
    exprs(e->args);
    if (e->kind == ast::ExprKind::member && e->left && e->left->kind == ast::ExprKind::name &&
        nested_.count(fold(e->left->text + "." + e->text))) {
      e->kind = ast::ExprKind::name;
      e->text = e->left->text + "." + e->text;
      e->at = e->left->at;
      // Freed last, because the text and the location above are read from it.
      e->left.reset();
    }
  }

  std::set<std::string> nested_;  // Module.Class, folded
};

}  // namespace

void join_class_paths(ast::Program& program) {
  ClassPaths paths(program);
  if (paths.any()) paths.program(program);
}

}  // namespace qvr::lang
