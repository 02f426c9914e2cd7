// Nodes that make, index and change arrays.
#pragma once

#include <vector>

#include "exec.h"
#include "machine.h"

namespace qvr::lang {

// Dim a(n): an array of n + 1 empty elements; n = -1 makes it empty.
class NewArray : public Expr {
 public:
  NewArray(const Type* t, Location at, ExprPtr bound) : Expr(t, at), bound(std::move(bound)) {}
  Arr array(Frame& f) override {
    int32_t n = bound ? bound->integer(f) : -1;
    if (n < -1) raise_out_of_bounds("an array's upper bound cannot be " + std::to_string(n));
    return Arr(type->element, n + 1);
  }
  ExprPtr bound;
};

// Array(a, b, c)
class ArrayLiteral : public Expr {
 public:
  ArrayLiteral(const Type* t, Location at) : Expr(t, at) {}
  Arr array(Frame& f) override {
    Arr a(type->element, 0);
    a.get()->items.reserve(items.size());
    for (auto& e : items) {
      Slot s{};
      e->eval_into(f, s);
      a.get()->items.push_back(s);
    }
    return a;
  }
  std::vector<ExprPtr> items;
};

ArrayRec& checked_array(const Arr& a);
Slot& checked_element(const Arr& a, int32_t index);

// a(i), readable and assignable.
class ElementPlace : public Place {
 public:
  bool only_reads() const override { return true; }
  ElementPlace(const Type* t, Location at, ExprPtr array, ExprPtr index)
      : Place(t, at), array_expr(std::move(array)), index(std::move(index)) {}
  int32_t integer(Frame& f) override {
    Arr a = array_expr->array(f);
    return checked_element(a, index->integer(f)).i;
  }
  double real(Frame& f) override {
    Arr a = array_expr->array(f);
    Slot& s = checked_element(a, index->integer(f));
    return type->kind == Kind::single ? s.f : type->kind == Kind::double_ ? s.d : s.i;
  }
  Str string(Frame& f) override {
    Arr a = array_expr->array(f);
    return Str::retain(checked_element(a, index->integer(f)).p);
  }
  Obj object(Frame& f) override {
    Arr a = array_expr->array(f);
    return Obj::retain(checked_element(a, index->integer(f)).p);
  }
  Arr array(Frame& f) override {
    Arr a = array_expr->array(f);
    return Arr::retain(checked_element(a, index->integer(f)).p);
  }
  void eval_into(Frame& f, Slot& out) override {
    Arr a = array_expr->array(f);
    out = checked_element(a, index->integer(f));
    slot_retain(type, out);
  }
  void assign(Frame& f, Slot& value) override {
    Arr a = array_expr->array(f);
    Slot& s = checked_element(a, index->integer(f));
    slot_release(type, s);
    s = value;
  }
  ExprPtr array_expr, index;
};

// Changes an array in place: Append, Insert, Remove, Redim.
class ArrayChange : public SlotExpr<ArrayChange> {
 public:
  enum class What { append, insert, remove, redim, pop };
  ArrayChange(const Type* t, Location at, What what, ExprPtr array)
      : SlotExpr(t, at), what(what), array_expr(std::move(array)) {}
  void produce(Frame& f, Slot& out);
  What what;
  ExprPtr array_expr, index, value;
};

// Ubound(a) and a.Ubound: the last index, -1 when empty.
class ArrayUbound : public Expr {
 public:
  ArrayUbound(const Type* t, Location at, ExprPtr array)
      : Expr(t, at), array_expr(std::move(array)) {}
  int32_t integer(Frame& f) override {
    Arr a = array_expr->array(f);
    return static_cast<int32_t>(checked_array(a).items.size()) - 1;
  }
  double real(Frame& f) override { return integer(f); }
  ExprPtr array_expr;
};

}  // namespace qvr::lang
