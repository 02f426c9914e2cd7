// Nodes that make, index and change arrays.
#pragma once

#include <vector>

#include "exec.h"
#include "machine.h"

namespace qvr::lang {

// Dim a(n): an array of n + 1 empty elements; n = -1 makes it empty. Dim a(n, m): n + 1 rows
// of m + 1.
class NewArray final : public Expr {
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
class ArrayLiteral final : public Expr {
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
Slot& checked_element(ArrayRec* rec, int32_t index);
// a(row, column) of a two-dimensional array, each index checked against its own bound.
Slot& checked_element(ArrayRec* rec, int32_t row, int32_t column);
inline Slot& checked_element(const Arr& a, int32_t index) {
  return checked_element(a.get(), index);
}

// The local variable `e` is, when it is one (a plain local, not a ByRef parameter); else -1.
int local_index(const Expr* e);
// The same for an Integer local.
int int_local_index(const Expr* e);

// a(i), or a(i, j) of a two-dimensional array; readable and assignable.
class ElementPlace final : public Place {
 public:
  bool only_reads() const override { return true; }
  ElementPlace(const Type* t, Location at, ExprPtr array, ExprPtr index, ExprPtr column = nullptr)
      : Place(t, at),
        array_expr(std::move(array)),
        index(std::move(index)),
        column(std::move(column)),
        array_local(local_index(array_expr.get())),
        index_local(int_local_index(this->index.get())),
        element_kind(t->kind) {}
  int32_t integer(Frame& f) override {
    if (in_local()) return local_element(f).i;
    return other_integer(f);
  }
  double real(Frame& f) override {
    if (in_local()) return real_of(local_element(f));
    return other_real(f);
  }
  Str string(Frame& f) override {
    Arr hold;
    return Str::retain(element(f, hold).p);
  }
  Obj object(Frame& f) override {
    Arr hold;
    return Obj::retain(element(f, hold).p);
  }
  Arr array(Frame& f) override {
    Arr hold;
    return Arr::retain(element(f, hold).p);
  }
  void eval_into(Frame& f, Slot& out) override {
    Arr hold;
    out = element(f, hold);
    slot_retain(type, out);
  }
  void assign(Frame& f, Slot& value) override {
    Arr hold;
    Slot& s = element(f, hold);
    // The old value is given back last, once the element is not touched any more.
    Slot old = s;
    s = value;
    slot_release(type, old);
  }
  ExprPtr array_expr, index, column;
  // The local variable that holds the array, when array_expr is one: see element().
  int array_local;
  // The Integer local variable that is the index, when it is one: read without a call.
  int index_local;
  Kind element_kind;

  // One index into an array held in a local variable: the element is reached as a slot.
  bool in_local() const { return array_local >= 0 && !column; }
  Slot& local_element(Frame& f) {
    int32_t i = index_local >= 0 ? f.slots[index_local].i : index->integer(f);
    auto* rec = static_cast<ArrayRec*>(f.slots[array_local].p);
    if (rec && static_cast<uint32_t>(i) < rec->items.size()) return rec->items[i];
    return checked_element(rec, i);  // raises
  }

 private:
  // The element, found once its indexes are known, which may call code that resizes the
  // array: the bounds are checked after. An array in any place but a local is held in `hold`
  // from before the indexes run, since they may replace it there. A local is read after them
  // instead, without a reference of its own: each use of the element ends before anything
  // else runs, and only this frame (or a ByRef argument in an index) changes the variable.
  Slot& element(Frame& f, Arr& hold) {
    return in_local() ? local_element(f) : other_element(f, hold);
  }
  double real_of(const Slot& s) const {
    if (element_kind == Kind::double_) return s.d;
    return element_kind == Kind::single ? static_cast<double>(s.f) : static_cast<double>(s.i);
  }
  Slot& other_element(Frame& f, Arr& hold);
  // The readers of an element not reached by local_element, kept out of the quick ones.
  [[gnu::noinline]] int32_t other_integer(Frame& f);
  [[gnu::noinline]] double other_real(Frame& f);
};

// a(i) = value, where a is a local variable and its elements are not counted (numbers,
// Booleans, Colors): the value is worked out first, then the element found, as AssignStmt
// does, and stored in it.
class AssignLocalElement final : public Stmt {
 public:
  AssignLocalElement(Location at, std::unique_ptr<ElementPlace> place, ExprPtr value)
      : Stmt(at), place(std::move(place)), value(std::move(value)) {}
  Flow exec(Frame& f) override {
    Slot v{};
    value->eval_into(f, v);
    place->local_element(f) = v;
    return Flow::normal;
  }
  std::unique_ptr<ElementPlace> place;
  ExprPtr value;
};

// Changes an array in place: Append, Insert, Remove, Redim.
class ArrayChange final : public SlotExpr<ArrayChange> {
 public:
  enum class What { append, insert, remove, redim, pop };
  ArrayChange(const Type* t, Location at, What what, ExprPtr array)
      : SlotExpr(t, at), what(what), array_expr(std::move(array)) {}
  void produce(Frame& f, Slot& out);
  What what;
  ExprPtr array_expr, index, value;  // Redim: the new upper bounds in index and value
};

// Ubound(a) and a.Ubound: the last index, -1 when empty.
class ArrayUbound final : public Expr {
 public:
  ArrayUbound(const Type* t, Location at, ExprPtr array)
      : Expr(t, at), array_expr(std::move(array)), array_local(local_index(array_expr.get())) {}
  int32_t integer(Frame& f) override {
    if (array_local >= 0) return last_index(static_cast<ArrayRec*>(f.slots[array_local].p));
    Arr a = array_expr->array(f);
    return last_index(a.get());
  }
  double real(Frame& f) override { return integer(f); }
  ExprPtr array_expr;
  int array_local;  // the local variable that holds the array, read without a reference

 private:
  static int32_t last_index(ArrayRec* rec) {
    if (!rec) raise_nil_object("the array is Nil");
    return static_cast<int32_t>(rec->items.size()) - 1;
  }
};

}  // namespace qvr::lang
