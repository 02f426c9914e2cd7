// The statement nodes: assignment, the branches and loops, Exit and Continue, Return, Raise,
// Try, and calls made for their effect.
#pragma once

#include "threads.h"

#include <vector>

#include "exec.h"
#include "nodes.h"

namespace qvr::lang {

class CallFunction;

// Evaluates an expression for its effect and drops the value.
class EvalStmt final : public Stmt {
 public:
  explicit EvalStmt(ExprPtr e);
  Flow exec(Frame& f) override;
  ExprPtr expr;

 private:
  CallFunction* call_;  // the expression, when it is a call of host code: made directly
};

class AssignStmt final : public Stmt {
 public:
  AssignStmt(Location at, PlacePtr p, ExprPtr v)
      : Stmt(at), place(std::move(p)), value(std::move(v)) {}
  Flow exec(Frame& f) override;
  PlacePtr place;
  ExprPtr value;
};

class AssignIntLocal final : public Stmt {
 public:
  AssignIntLocal(Location at, int index, ExprPtr v) : Stmt(at), index(index), value(std::move(v)) {}
  Flow exec(Frame& f) override {
    f.slots[index].i = value->integer(f);
    return Flow::normal;
  }
  int index;
  ExprPtr value;
};

class AssignDoubleLocal final : public Stmt {
 public:
  AssignDoubleLocal(Location at, int index, ExprPtr v)
      : Stmt(at), index(index), value(std::move(v)) {}
  Flow exec(Frame& f) override {
    f.slots[index].d = value->real(f);
    return Flow::normal;
  }
  int index;
  ExprPtr value;
};

// The Integer or Double in a slot, and an expression read as one.
struct IntValue {
  static int32_t& in(Slot& s) { return s.i; }
  static int32_t of(Expr& e, Frame& f) { return e.integer(f); }
};
struct DoubleValue {
  static double& in(Slot& s) { return s.d; }
  static double of(Expr& e, Frame& f) { return e.real(f); }
};

// `x = x op value` of an Integer or Double local or property of Me, in one node: the
// variable is read before the value, as the expression alone reads them.
template <typename F, typename V, typename Where>
class UpdateSlot final : public Stmt {
 public:
  UpdateSlot(Location at, Where where, ExprPtr v) : Stmt(at), where(where), value(std::move(v)) {}
  Flow exec(Frame& f) override {
    auto a = V::in(where.slot(f));
    auto b = V::of(*value, f);
    V::in(where.slot(f)) = F::apply(a, b);
    return Flow::normal;
  }
  Where where;
  ExprPtr value;
};

template <typename F>
class UpdateIntLocalConstant final : public Stmt {  // x = x op k
 public:
  UpdateIntLocalConstant(Location at, int index, int32_t k) : Stmt(at), index(index), k(k) {}
  Flow exec(Frame& f) override {
    f.slots[index].i = F::apply(f.slots[index].i, k);
    return Flow::normal;
  }
  int index;
  int32_t k;
};

class AssignIntGlobal final : public Stmt {
 public:
  AssignIntGlobal(Location at, Slot* slot, ExprPtr v) : Stmt(at), slot(slot), value(std::move(v)) {}
  Flow exec(Frame& f) override {
    slot->i = value->integer(f);
    return Flow::normal;
  }
  Slot* slot;
  ExprPtr value;
};

class AssignDoubleGlobal final : public Stmt {
 public:
  AssignDoubleGlobal(Location at, Slot* slot, ExprPtr v)
      : Stmt(at), slot(slot), value(std::move(v)) {}
  Flow exec(Frame& f) override {
    slot->d = value->real(f);
    return Flow::normal;
  }
  Slot* slot;
  ExprPtr value;
};

// Dim without a value: the variable starts again from its type's empty value.
// Runs its statement the first time it is reached, and never again: a Static's initial value.
class OnceStmt final : public Stmt {
 public:
  OnceStmt(Location at, StmtPtr s) : Stmt(at), statement(std::move(s)) {}
  Flow exec(Frame& f) override {
    if (done) return Flow::normal;
    done = true;
    return statement->exec(f);
  }
  StmtPtr statement;
  bool done = false;
};

class ClearSlot final : public Stmt {
 public:
  ClearSlot(Location at, PlacePtr p) : Stmt(at), place(std::move(p)) {}
  Flow exec(Frame& f) override;
  PlacePtr place;
};

class IfStmt final : public Stmt {
 public:
  explicit IfStmt(Location at) : Stmt(at) {}
  Flow exec(Frame& f) override {
    for (auto& arm : arms)
      if (!arm.condition || arm.condition->integer(f)) return arm.body->exec(f);
    return Flow::normal;
  }
  struct Arm {
    ExprPtr condition;  // null for Else
    std::unique_ptr<BlockStmt> body;
  };
  std::vector<Arm> arms;
};

// The loops know their own id, which Exit and Continue name.
class LoopStmt : public Stmt {
 public:
  LoopStmt(Location at, int id) : Stmt(at), id(id) {}
  // Runs the body once; true when the loop must stop, with `flow` what to give back.
  bool run_body(Frame& f, Flow& flow) {
    f.machine->step();
    Flow r = body->run(f);
    loop_boundary();
    if (r == Flow::normal) return false;
    if ((r == Flow::exit || r == Flow::next) && f.target == id) {
      flow = Flow::normal;
      return r == Flow::exit;
    }
    flow = r;
    return true;
  }
  int id;
  std::unique_ptr<BlockStmt> body;
};

class ForIntLocal final : public LoopStmt {
 public:
  using LoopStmt::LoopStmt;
  Flow exec(Frame& f) override;
  int index = 0;
  ExprPtr start, finish, step;  // step null: 1 (or -1 going down)
  bool down = false;
  // Most loops end at a constant, or at a local variable plus a constant: such an end is read
  // on every pass without a call. Made once `finish` is set.
  void shape_end();

 private:
  int32_t end_value(Frame& f) {
    if (end_local >= 0) return wrap(static_cast<uint32_t>(f.slots[end_local].i) + end_offset);
    if (end_constant) return static_cast<int32_t>(end_offset);
    return finish->integer(f);
  }
  int end_local = -1;
  bool end_constant = false;
  uint32_t end_offset = 0;  // added to the local, or the constant itself
};

class ForGeneric final : public LoopStmt {  // a Double variable, or any place
 public:
  using LoopStmt::LoopStmt;
  Flow exec(Frame& f) override;
  PlacePtr variable;
  ExprPtr start, finish, step;
  bool down = false;

 private:
  // A variable of an integer type other than Integer: its bounds are of its type, the step an
  // Int64.
  Flow exec_wide(Frame& f);
};

class ForEachStmt final : public LoopStmt {
 public:
  using LoopStmt::LoopStmt;
  Flow exec(Frame& f) override;
  PlacePtr variable;
  ExprPtr array;
};

class WhileStmt final : public LoopStmt {
 public:
  using LoopStmt::LoopStmt;
  Flow exec(Frame& f) override;
  ExprPtr condition;  // null: forever (a Do loop without condition)
  bool until = false;
  bool test_at_end = false;
};

class JumpStmt final : public Stmt {  // Exit and Continue
 public:
  JumpStmt(Location at, Flow flow, int target) : Stmt(at), flow(flow), target(target) {}
  Flow exec(Frame& f) override {
    f.target = target;
    return flow;
  }
  Flow flow;
  int target;
};

class ReturnStmt final : public Stmt {
 public:
  ReturnStmt(Location at, ExprPtr v) : Stmt(at), value(std::move(v)) {}
  Flow exec(Frame& f) override;
  ExprPtr value;  // null in a Sub
};

class ReturnInt final : public Stmt {
 public:
  ReturnInt(Location at, ExprPtr v) : Stmt(at), value(std::move(v)) {}
  Flow exec(Frame& f) override {
    f.result.i = value->integer(f);
    return Flow::ret;
  }
  ExprPtr value;
};

class ReturnDouble final : public Stmt {
 public:
  ReturnDouble(Location at, ExprPtr v) : Stmt(at), value(std::move(v)) {}
  Flow exec(Frame& f) override {
    f.result.d = value->real(f);
    return Flow::ret;
  }
  ExprPtr value;
};

// An Integer or Double property of Me, as the methods of a class use it.
class AssignMeInt final : public Stmt {
 public:
  AssignMeInt(Location at, int slot, ExprPtr v) : Stmt(at), slot(slot), value(std::move(v)) {}
  Flow exec(Frame& f) override {
    int32_t v = value->integer(f);
    f.me_slots[slot].i = v;
    return Flow::normal;
  }
  int slot;
  ExprPtr value;
};

class AssignMeDouble final : public Stmt {
 public:
  AssignMeDouble(Location at, int slot, ExprPtr v) : Stmt(at), slot(slot), value(std::move(v)) {}
  Flow exec(Frame& f) override {
    double v = value->real(f);
    f.me_slots[slot].d = v;
    return Flow::normal;
  }
  int slot;
  ExprPtr value;
};

class RaiseStmt final : public Stmt {
 public:
  RaiseStmt(Location at, ExprPtr v) : Stmt(at), value(std::move(v)) {}
  Flow exec(Frame& f) override;
  ExprPtr value;
};

class TryStmt final : public Stmt {
 public:
  explicit TryStmt(Location at) : Stmt(at) {}
  Flow exec(Frame& f) override;
  struct Catch {
    const ClassInfo* cls = nullptr;  // null: every exception
    PlacePtr variable;               // null when unnamed
    std::unique_ptr<BlockStmt> body;
  };
  std::unique_ptr<BlockStmt> body;
  std::vector<Catch> catches;
  std::unique_ptr<BlockStmt> finally;

 private:
  Flow handle(Frame& f, HostError& error, bool& handled);
};

// True when the object is an instance of the class or of a subclass.
bool object_isa(void* object, const ClassInfo* cls);

}  // namespace qvr::lang
