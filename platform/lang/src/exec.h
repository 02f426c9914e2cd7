// The executable form of a program: a tree of nodes, each made for the static types it works
// on, so running it needs no type tests and no name look-ups.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "array.h"
#include "object.h"
#include "slot.h"
#include "source.h"
#include "text.h"
#include "types.h"

namespace qvr::lang {

class Machine;

// One activation of a sub, function, method or event.
struct Frame {
  Slot* slots;
  void* me;        // the instance of a method (borrowed: the caller holds it)
  Slot* me_slots;  // the instance's host slots, when its class is written in host code
  Machine* machine;
  Slot result;
  int target = 0;  // the loop an Exit or Continue is looking for
};

// A host exception on its way through the interpreter to a Catch or out of the program.
struct HostError {
  HostError() = default;
  HostError(Obj exception, int line) : exception(std::move(exception)), line(line) {}
  Obj exception;
  int line = 0;  // where it was raised; 0 until a statement claims it
  // The calls it has left, innermost first: each method and the line it was at in it.
  struct Call {
    std::string method;
    int line;
  };
  std::vector<Call> calls;
  int here = 0;  // the line of the frame it is leaving now; 0 until a statement claims it
};

class Expr {
 public:
  Expr(const Type* type, Location at) : type(type), at(at) {}
  virtual ~Expr() = default;
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;

  // Each node answers the one reader that fits its type: Integer, Color and Boolean through
  // integer(), Single and Double through real(), and so on.
  virtual int32_t integer(Frame&);
  virtual double real(Frame&);
  // The integer types other than Integer, and Currency: the value's 64 bits (wide_nodes.h).
  // A node that writes its value into a slot gives it from there.
  virtual int64_t wide(Frame& f);
  virtual Str string(Frame&);
  virtual Obj object(Frame&);
  virtual Arr array(Frame&);
  // Writes the value into an empty slot, as an owned reference for counted types.
  virtual void eval_into(Frame& f, Slot& out);
  // A constant expression folds to its value at check time.
  virtual bool is_constant() const { return false; }
  // Reading it does nothing else (a constant, a variable, a property, an element): alone on a
  // line it is a mistake, not a statement.
  virtual bool only_reads() const { return is_constant(); }

  const Type* type;
  Location at;
};
using ExprPtr = std::unique_ptr<Expr>;

enum class Flow { normal, exit, next, ret };

class Stmt {
 public:
  explicit Stmt(Location at) : at(at) {}
  virtual ~Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  virtual Flow exec(Frame&) = 0;
  Location at;
};
using StmtPtr = std::unique_ptr<Stmt>;

// A run of statements; an exception leaving one of them is marked with its line.
class BlockStmt final : public Stmt {
 public:
  explicit BlockStmt(Location at) : Stmt(at) {}
  Flow exec(Frame& f) override;
  // What exec does, for the loops and calls to have in line.
  Flow run(Frame& f) {
    for (auto& s : body) {
      Flow flow;
      try {
        flow = s->exec(f);
      } catch (HostError& e) {
        mark(e, s->at.line);
        throw;
      }
      if (flow != Flow::normal) return flow;
    }
    return Flow::normal;
  }
  std::vector<StmtPtr> body;

 private:
  static void mark(HostError& e, int line);
};

// Something whose place can be written: a variable, a property, an element.
class Place : public Expr {
 public:
  using Expr::Expr;
  virtual void assign(Frame& f, Slot& value) = 0;  // takes over the value's reference
  // The slot itself, for ByRef; null when the place is not a plain slot.
  virtual Slot* address(Frame&) { return nullptr; }
  bool addressable = false;  // address() gives a slot: a variable or a property of Me
};
using PlacePtr = std::unique_ptr<Place>;

// A node that makes its value into a slot (`Node::produce`): every typed reader takes the value
// from there. The readers reach `produce` without a virtual call.
template <class Node, class Base = Expr>
class SlotExpr : public Base {
 public:
  using Base::Base;
  int32_t integer(Frame& f) override { return produced(f).i; }
  double real(Frame& f) override {
    Slot s = produced(f);
    Kind kind = this->type->kind;
    return kind == Kind::single ? s.f : kind == Kind::double_ ? s.d : s.i;
  }
  Str string(Frame& f) override { return Str::adopt(produced(f).p); }
  Obj object(Frame& f) override { return Obj::adopt(produced(f).p); }
  Arr array(Frame& f) override { return Arr::adopt(produced(f).p); }
  void eval_into(Frame& f, Slot& out) override { static_cast<Node&>(*this).produce(f, out); }

 private:
  Slot produced(Frame& f) {
    Slot s{};
    static_cast<Node&>(*this).produce(f, s);
    return s;
  }
};

}  // namespace qvr::lang
