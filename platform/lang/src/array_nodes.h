// Nodes that make, index and change arrays.
#pragma once

#include <vector>

#include "exec.h"
#include "machine.h"

namespace qvr::lang {

// Dim a(n): an array of n + 1 empty elements; n = -1 makes it empty. Dim a(n, m): n + 1 rows
// of m + 1.
class NewArray : public Expr {
 public:
  NewArray(const Type* t, Location at, ExprPtr bound, ExprPtr column_bound = nullptr)
      : Expr(t, at), bound(std::move(bound)), column_bound(std::move(column_bound)) {}
  Arr array(Frame& f) override {
    int32_t n = bound ? bound->integer(f) : -1;
    int32_t m = column_bound ? column_bound->integer(f) : 0;
    if (n < -1 || m < -1)
      raise_out_of_bounds("an array's upper bound cannot be " + std::to_string(n < -1 ? n : m));
    if (!column_bound) return Arr(type->element, n + 1);
    if (static_cast<long long>(n + 1) * (m + 1) > (1 << 28))
      raise_out_of_bounds("an array of " + std::to_string(n + 1) + " x " + std::to_string(m + 1));
    Arr a(type->element, (n + 1) * (m + 1));
    a.get()->columns = m + 1;
    a.get()->rows = n + 1;
    return a;
  }
  ExprPtr bound, column_bound;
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
// a(row, column) of a two-dimensional array, each index checked against its own bound.
Slot& checked_element(const Arr& a, int32_t row, int32_t column);

// a(i), or a(i, j) of a two-dimensional array; readable and assignable.
class ElementPlace : public Place {
 public:
  bool only_reads() const override { return true; }
  ElementPlace(const Type* t, Location at, ExprPtr array, ExprPtr index, ExprPtr column = nullptr)
      : Place(t, at),
        array_expr(std::move(array)),
        index(std::move(index)),
        column(std::move(column)) {}
  int32_t integer(Frame& f) override {
    Arr a = array_expr->array(f);
    return element(f, a).i;
  }
  double real(Frame& f) override {
    Arr a = array_expr->array(f);
    Slot& s = element(f, a);
    return type->kind == Kind::single ? s.f : type->kind == Kind::double_ ? s.d : s.i;
  }
  Str string(Frame& f) override {
    Arr a = array_expr->array(f);
    return Str::retain(element(f, a).p);
  }
  Obj object(Frame& f) override {
    Arr a = array_expr->array(f);
    return Obj::retain(element(f, a).p);
  }
  Arr array(Frame& f) override {
    Arr a = array_expr->array(f);
    return Arr::retain(element(f, a).p);
  }
  void eval_into(Frame& f, Slot& out) override {
    Arr a = array_expr->array(f);
    out = element(f, a);
    slot_retain(type, out);
  }
  void assign(Frame& f, Slot& value) override {
    Arr a = array_expr->array(f);
    Slot& s = element(f, a);
    slot_release(type, s);
    s = value;
  }
  ExprPtr array_expr, index, column;

 private:
  Slot& element(Frame& f, const Arr& a) {
    int32_t i = index->integer(f);
    return column ? checked_element(a, i, column->integer(f)) : checked_element(a, i);
  }
};

// Changes an array in place: Append, Insert, Remove, Redim.
class ArrayChange : public SlotExpr<ArrayChange> {
 public:
  enum class What { append, insert, remove, redim, pop };
  ArrayChange(const Type* t, Location at, What what, ExprPtr array)
      : SlotExpr(t, at), what(what), array_expr(std::move(array)) {}
  void produce(Frame& f, Slot& out);
  What what;
  ExprPtr array_expr, index, value;  // Redim: the new upper bounds in index and value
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
