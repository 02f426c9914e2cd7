// Nodes that reach into the host runtime: calls of plug-in and built-in methods by their
// declarations, properties by name, New of runtime classes, IsA, AddHandler.
#pragma once

#include <string>
#include <vector>

#include "host.h"

namespace qvr::lang {

// A value that crosses into the runtime and back, with each node's reader on top.
class RuntimeExpr : public SlotExpr<RuntimeExpr, Place> {
 public:
  using SlotExpr::SlotExpr;
  void produce(Frame& f, Slot& out);
  void assign(Frame&, Slot&) override;  // not assignable unless a subclass says so
  virtual rt::Value fetch(Frame& f) = 0;
};

// A method of a plug-in or of the host, called through the runtime. With `method` set the
// runtime calls that declaration; otherwise it chooses among the overloads named `name`.
class RuntimeCall : public RuntimeExpr {
 public:
  RuntimeCall(const Type* t, Location at, std::string name)
      : RuntimeExpr(t, at), name(std::move(name)) {}
  rt::Value fetch(Frame& f) override;
  void assign(Frame& f, Slot& value) override;  // an assignable method: obj.M = v
  std::string name;
  const rt::Method* method = nullptr;
  bool global = false;
  ExprPtr self;
  std::vector<ExprPtr> args;
  std::vector<PlacePtr> refs;  // ByRef arguments: written back after the call

 private:
  // The argument list of the last call, kept (emptied) for the next one, so that a call in a
  // loop makes no new list; a call made while it is in use (recursion) makes its own.
  std::vector<rt::Value> spare_;
  bool spare_in_use_ = false;
};

// A property by name; assignable when the runtime lets it be written.
class RuntimeProperty : public RuntimeExpr {
 public:
  bool only_reads() const override { return true; }
  RuntimeProperty(const Type* t, Location at, ExprPtr self, std::string name)
      : RuntimeExpr(t, at), self(std::move(self)), name(std::move(name)) {}
  rt::Value fetch(Frame& f) override;
  void assign(Frame& f, Slot& value) override;
  ExprPtr self;
  std::string name;
};

// New of a runtime class: the runtime runs its Constructor.
class RuntimeConstruct : public RuntimeExpr {
 public:
  RuntimeConstruct(const Type* t, Location at, const rt::Class* cls)
      : RuntimeExpr(t, at), cls(cls) {}
  rt::Value fetch(Frame& f) override;
  const rt::Class* cls;
  std::vector<ExprPtr> args;
};

class IsAExpr : public Expr {
 public:
  IsAExpr(const Type* t, Location at, ExprPtr value, const ClassInfo* cls)
      : Expr(t, at), value(std::move(value)), cls(cls) {}
  int32_t integer(Frame& f) override;
  ExprPtr value;
  const ClassInfo* cls;
};

// ClassName(value): the same object seen as an instance of the class; one that is not raises
// TypeMismatchException. Nil stays Nil.
class CastExpr : public Expr {
 public:
  CastExpr(const Type* t, Location at, ExprPtr value, const ClassInfo* cls)
      : Expr(t, at), value(std::move(value)), cls(cls) {}
  Obj object(Frame& f) override;
  ExprPtr value;
  const ClassInfo* cls;
};

class HandlerStmt : public Stmt {
 public:
  HandlerStmt(Location at, bool add) : Stmt(at), add(add) {}
  Flow exec(Frame& f) override;
  bool add;
  ExprPtr target;  // the object whose event is handled
  std::string event;
  Function* handler = nullptr;  // takes the object first
  bool bind_me = false;         // a method of Me handles the event
};

}  // namespace qvr::lang
