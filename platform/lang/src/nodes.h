// The expression nodes of the pure language: constants, variables, arithmetic, comparisons
// and conversions, one class for each operation and operand type.
#pragma once

#include <cmath>
#include <cstdint>

#include "exec.h"
#include "machine.h"
#include "program.h"

namespace qvr::lang {

// ---- constants ----

class IntConst final : public Expr {
 public:
  IntConst(const Type* t, Location at, int32_t v) : Expr(t, at), value(v) {}
  int32_t integer(Frame&) override { return value; }
  double real(Frame&) override { return value; }
  void eval_into(Frame&, Slot& out) override { out.i = value; }
  bool is_constant() const override { return true; }
  int32_t value;
};

class RealConst final : public Expr {
 public:
  RealConst(const Type* t, Location at, double v) : Expr(t, at), value(v) {}
  double real(Frame&) override { return value; }
  bool is_constant() const override { return true; }
  double value;
};

class StrConst final : public Expr {
 public:
  StrConst(const Type* t, Location at, Str v) : Expr(t, at), value(std::move(v)) {}
  Str string(Frame&) override { return value; }
  bool is_constant() const override { return true; }
  Str value;
};

class NilConst final : public Expr {
 public:
  using Expr::Expr;
  Obj object(Frame&) override { return Obj(); }
  Arr array(Frame&) override { return Arr(); }
  Str string(Frame&) override { return Str(); }
  bool is_constant() const override { return true; }
};

// An expression that does nothing: Super.Constructor when no base class has one.
class NoValue final : public Expr {
 public:
  using Expr::Expr;
  void eval_into(Frame&, Slot&) override {}
};

// ---- variables ----

// Reads and writes one slot by a typed access; Where says how the slot is found.
struct InFrame {
  int index;
  Slot& slot(Frame& f) const { return f.slots[index]; }
};
struct ByRefInFrame {
  int index;
  Slot& slot(Frame& f) const { return *f.slots[index].ref; }
};
struct Global {
  Slot* at;
  Slot& slot(Frame&) const { return *at; }
};
struct OfMe {  // a property of Me, in a method of a class written in host code
  int index;
  Slot& slot(Frame& f) const { return f.me_slots[index]; }
};

template <typename Where>
class Variable final : public Place {
 public:
  bool only_reads() const override { return true; }
  Variable(const Type* t, Location at, Where where) : Place(t, at), where(where) {
    addressable = true;
  }
  int32_t integer(Frame& f) override { return where.slot(f).i; }
  double real(Frame& f) override {
    Slot& s = where.slot(f);
    return type->kind == Kind::single ? s.f : type->kind == Kind::double_ ? s.d : s.i;
  }
  Str string(Frame& f) override { return Str::retain(where.slot(f).p); }
  Obj object(Frame& f) override { return Obj::retain(where.slot(f).p); }
  Arr array(Frame& f) override { return Arr::retain(where.slot(f).p); }
  void eval_into(Frame& f, Slot& out) override {
    out = where.slot(f);
    slot_retain(type, out);
  }
  void assign(Frame& f, Slot& value) override {
    Slot& s = where.slot(f);
    slot_release(type, s);
    s = value;
  }
  Slot* address(Frame& f) override { return &where.slot(f); }
  Where where;
};

// Integer and Double locals get nodes of their own: they carry the tight loops.
class IntLocal final : public Place {
 public:
  bool only_reads() const override { return true; }
  IntLocal(const Type* t, Location at, int index) : Place(t, at), index(index) {
    addressable = true;
  }
  int32_t integer(Frame& f) override { return f.slots[index].i; }
  double real(Frame& f) override { return f.slots[index].i; }
  void eval_into(Frame& f, Slot& out) override { out.i = f.slots[index].i; }
  void assign(Frame& f, Slot& value) override { f.slots[index].i = value.i; }
  Slot* address(Frame& f) override { return &f.slots[index]; }
  int index;
};

class DoubleLocal final : public Place {
 public:
  bool only_reads() const override { return true; }
  DoubleLocal(const Type* t, Location at, int index) : Place(t, at), index(index) {
    addressable = true;
  }
  double real(Frame& f) override { return f.slots[index].d; }
  void eval_into(Frame& f, Slot& out) override { out.d = f.slots[index].d; }
  void assign(Frame& f, Slot& value) override { f.slots[index].d = value.d; }
  Slot* address(Frame& f) override { return &f.slots[index]; }
  int index;
};

// Integer and Double globals: the variables of a program's top level.
class IntGlobal final : public Place {
 public:
  bool only_reads() const override { return true; }
  IntGlobal(const Type* t, Location at, Slot* slot) : Place(t, at), slot(slot) {
    addressable = true;
  }
  int32_t integer(Frame&) override { return slot->i; }
  double real(Frame&) override { return slot->i; }
  void eval_into(Frame&, Slot& out) override { out.i = slot->i; }
  void assign(Frame&, Slot& value) override { slot->i = value.i; }
  Slot* address(Frame&) override { return slot; }
  Slot* slot;
};

class DoubleGlobal final : public Place {
 public:
  bool only_reads() const override { return true; }
  DoubleGlobal(const Type* t, Location at, Slot* slot) : Place(t, at), slot(slot) {
    addressable = true;
  }
  double real(Frame&) override { return slot->d; }
  void eval_into(Frame&, Slot& out) override { out.d = slot->d; }
  void assign(Frame&, Slot& value) override { slot->d = value.d; }
  Slot* address(Frame&) override { return slot; }
  Slot* slot;
};

// ---- conversions ----

// The same bits seen as another type: an enumeration member as an Integer, and back.
class Retyped final : public Expr {
 public:
  Retyped(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  int32_t integer(Frame& f) override { return operand->integer(f); }
  double real(Frame& f) override { return operand->integer(f); }
  void eval_into(Frame& f, Slot& out) override { operand->eval_into(f, out); }
  bool is_constant() const override { return operand->is_constant(); }
  ExprPtr operand;
};

class IntToReal final : public Expr {
 public:
  IntToReal(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  double real(Frame& f) override { return operand->integer(f); }
  ExprPtr operand;
};

// The host truncates toward zero; what does not fit becomes the Intel "integer indefinite".
inline int32_t real_to_int(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

class RealToInt final : public Expr {
 public:
  RealToInt(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  int32_t integer(Frame& f) override { return real_to_int(operand->real(f)); }
  double real(Frame& f) override { return integer(f); }
  ExprPtr operand;
};

class RealToSingle final : public Expr {
 public:
  RealToSingle(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  double real(Frame& f) override { return static_cast<float>(operand->real(f)); }
  ExprPtr operand;
};

// A Single's slot holds a float, a Double's a double: the value is exact in both, the slot
// is not the same.
class SingleToDouble final : public Expr {
 public:
  SingleToDouble(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  double real(Frame& f) override { return operand->real(f); }
  ExprPtr operand;
};

// ---- arithmetic ----

inline int32_t wrap(uint32_t v) {
  return static_cast<int32_t>(v);
}

// The integer operations, each a function object so that one template makes the node for
// every shape of operands: the general one, and those that read a local or a constant directly
// (the shapes that tight loops are made of).
struct OpAdd {
  static int32_t apply(int32_t a, int32_t b) {
    return wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
  }
};
struct OpSub {
  static int32_t apply(int32_t a, int32_t b) {
    return wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
  }
};
struct OpMul {
  static int32_t apply(int32_t a, int32_t b) {
    return wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
  }
};
// Only with a constant divisor that is neither 0 nor -1.
struct OpDivByConstant {
  static int32_t apply(int32_t a, int32_t b) { return a / b; }
};
struct OpModByConstant {
  static int32_t apply(int32_t a, int32_t b) { return a % b; }
};
struct OpAnd {
  static int32_t apply(int32_t a, int32_t b) { return a & b; }
};
struct OpOr {
  static int32_t apply(int32_t a, int32_t b) { return a | b; }
};
struct OpXor {
  static int32_t apply(int32_t a, int32_t b) { return a ^ b; }
};
struct OpEq {
  static int32_t apply(int32_t a, int32_t b) { return a == b; }
};
struct OpNe {
  static int32_t apply(int32_t a, int32_t b) { return a != b; }
};
struct OpLt {
  static int32_t apply(int32_t a, int32_t b) { return a < b; }
};
struct OpLe {
  static int32_t apply(int32_t a, int32_t b) { return a <= b; }
};
struct OpGt {
  static int32_t apply(int32_t a, int32_t b) { return a > b; }
};
struct OpGe {
  static int32_t apply(int32_t a, int32_t b) { return a >= b; }
};

template <typename F>
class IntBinary final : public Expr {
 public:
  IntBinary(const Type* t, Location at, ExprPtr l, ExprPtr r)
      : Expr(t, at), left(std::move(l)), right(std::move(r)) {}
  int32_t integer(Frame& f) override {
    int32_t a = left->integer(f);
    return F::apply(a, right->integer(f));
  }
  double real(Frame& f) override { return integer(f); }
  void eval_into(Frame& f, Slot& out) override { out.i = integer(f); }
  ExprPtr left, right;
};

template <typename F>
class IntBinaryConstant final : public Expr {  // x op k
 public:
  IntBinaryConstant(const Type* t, Location at, ExprPtr l, int32_t k)
      : Expr(t, at), left(std::move(l)), k(k) {}
  int32_t integer(Frame& f) override { return F::apply(left->integer(f), k); }
  double real(Frame& f) override { return integer(f); }
  void eval_into(Frame& f, Slot& out) override { out.i = integer(f); }
  ExprPtr left;
  int32_t k;
};

template <typename F>
class IntLocalConstant final : public Expr {  // local op k
 public:
  IntLocalConstant(const Type* t, Location at, int index, int32_t k)
      : Expr(t, at), index(index), k(k) {}
  int32_t integer(Frame& f) override { return F::apply(f.slots[index].i, k); }
  double real(Frame& f) override { return integer(f); }
  void eval_into(Frame& f, Slot& out) override { out.i = integer(f); }
  int index;
  int32_t k;
};

template <typename F>
class IntLocalLocal final : public Expr {  // local op local
 public:
  IntLocalLocal(const Type* t, Location at, int a, int b) : Expr(t, at), a(a), b(b) {}
  int32_t integer(Frame& f) override { return F::apply(f.slots[a].i, f.slots[b].i); }
  double real(Frame& f) override { return integer(f); }
  void eval_into(Frame& f, Slot& out) override { out.i = integer(f); }
  int a, b;
};

template <typename F>
class IntLocalExpr final : public Expr {  // local op x
 public:
  IntLocalExpr(const Type* t, Location at, int index, ExprPtr r)
      : Expr(t, at), index(index), right(std::move(r)) {}
  int32_t integer(Frame& f) override { return F::apply(f.slots[index].i, right->integer(f)); }
  double real(Frame& f) override { return integer(f); }
  void eval_into(Frame& f, Slot& out) override { out.i = integer(f); }
  int index;
  ExprPtr right;
};

// Division by a constant as a multiplication by its reciprocal (the method compilers use), for
// the divisors 2 and above in size; others go through IntDiv.
struct Divider {
  int32_t d = 0;
  int32_t magic = 0;
  int shift = 0;
  static bool usable(int32_t d) { return d != 0 && d != 1 && d != -1 && d != INT32_MIN; }
  explicit Divider(int32_t divisor);
  int32_t quotient(int32_t n) const {
    int32_t q = static_cast<int32_t>((static_cast<int64_t>(magic) * n) >> 32);
    if (d > 0 && magic < 0) q += n;
    if (d < 0 && magic > 0) q -= n;
    q >>= shift;
    return q + static_cast<int32_t>(static_cast<uint32_t>(q) >> 31);
  }
  int32_t remainder(int32_t n) const {
    return wrap(static_cast<uint32_t>(n) -
                static_cast<uint32_t>(quotient(n)) * static_cast<uint32_t>(d));
  }
};

template <bool Modulo>
class IntDivideByConstant final : public Expr {
 public:
  IntDivideByConstant(const Type* t, Location at, ExprPtr l, int local, Divider by)
      : Expr(t, at), left(std::move(l)), local(local), by(by) {}
  int32_t integer(Frame& f) override {
    int32_t n = local >= 0 ? f.slots[local].i : left->integer(f);
    return Modulo ? by.remainder(n) : by.quotient(n);
  }
  double real(Frame& f) override { return integer(f); }
  void eval_into(Frame& f, Slot& out) override { out.i = integer(f); }
  ExprPtr left;  // null when the dividend is the local variable
  int local;
  Divider by;
};

using IntAdd = IntBinary<OpAdd>;
using IntSub = IntBinary<OpSub>;
using IntMul = IntBinary<OpMul>;
using IntAnd = IntBinary<OpAnd>;
using IntOr = IntBinary<OpOr>;
using IntXor = IntBinary<OpXor>;
using IntEq = IntBinary<OpEq>;
using IntNe = IntBinary<OpNe>;
using IntLt = IntBinary<OpLt>;
using IntLe = IntBinary<OpLe>;
using IntGt = IntBinary<OpGt>;
using IntGe = IntBinary<OpGe>;

// Integer division and Mod by zero raise, as in the host.
[[noreturn]] void raise_divide_by_zero();

class IntDiv final : public Expr {
 public:
  IntDiv(const Type* t, Location at, ExprPtr l, ExprPtr r, bool modulo)
      : Expr(t, at), left(std::move(l)), right(std::move(r)), modulo(modulo) {}
  int32_t integer(Frame& f) override {
    int32_t a = left->integer(f);
    int32_t b = right->integer(f);
    if (b == 0) raise_divide_by_zero();
    if (b == -1) return modulo ? 0 : wrap(0u - static_cast<uint32_t>(a));
    return modulo ? a % b : a / b;
  }
  double real(Frame& f) override { return integer(f); }
  ExprPtr left, right;
  bool modulo;
};

// The Double operations, shaped after their operands like the integer ones.
struct OpRealAdd {
  static double apply(double a, double b) { return a + b; }
};
struct OpRealSub {
  static double apply(double a, double b) { return a - b; }
};
struct OpRealMul {
  static double apply(double a, double b) { return a * b; }
};
struct OpRealDiv {
  static double apply(double a, double b) { return a / b; }
};
struct OpRealPow {
  static double apply(double a, double b) { return std::pow(a, b); }
};

template <typename F>
class RealBinary final : public Expr {
 public:
  RealBinary(const Type* t, Location at, ExprPtr l, ExprPtr r)
      : Expr(t, at), left(std::move(l)), right(std::move(r)) {}
  double real(Frame& f) override {
    double a = left->real(f);
    return F::apply(a, right->real(f));
  }
  void eval_into(Frame& f, Slot& out) override { out.d = real(f); }
  ExprPtr left, right;
};

template <typename F>
class RealBinaryConstant final : public Expr {  // x op k
 public:
  RealBinaryConstant(const Type* t, Location at, ExprPtr l, double k)
      : Expr(t, at), left(std::move(l)), k(k) {}
  double real(Frame& f) override { return F::apply(left->real(f), k); }
  void eval_into(Frame& f, Slot& out) override { out.d = real(f); }
  ExprPtr left;
  double k;
};

template <typename F>
class RealLocalConstant final : public Expr {  // Double local op k
 public:
  RealLocalConstant(const Type* t, Location at, int index, double k)
      : Expr(t, at), index(index), k(k) {}
  double real(Frame& f) override { return F::apply(f.slots[index].d, k); }
  void eval_into(Frame& f, Slot& out) override { out.d = real(f); }
  int index;
  double k;
};

template <typename F>
class RealLocalLocal final : public Expr {  // Double local op Double local
 public:
  RealLocalLocal(const Type* t, Location at, int a, int b) : Expr(t, at), a(a), b(b) {}
  double real(Frame& f) override { return F::apply(f.slots[a].d, f.slots[b].d); }
  void eval_into(Frame& f, Slot& out) override { out.d = real(f); }
  int a, b;
};

template <typename F>
class RealLocalExpr final : public Expr {  // Double local op x
 public:
  RealLocalExpr(const Type* t, Location at, int index, ExprPtr r)
      : Expr(t, at), index(index), right(std::move(r)) {}
  double real(Frame& f) override {
    double a = f.slots[index].d;
    return F::apply(a, right->real(f));
  }
  void eval_into(Frame& f, Slot& out) override { out.d = real(f); }
  int index;
  ExprPtr right;
};

using RealAdd = RealBinary<OpRealAdd>;
using RealSub = RealBinary<OpRealSub>;
using RealMul = RealBinary<OpRealMul>;
using RealDiv = RealBinary<OpRealDiv>;
using RealPow = RealBinary<OpRealPow>;

#define QVR_REAL_COMPARE(Name, expression)                        \
  class Name final : public Expr {                                \
   public:                                                        \
    Name(const Type* t, Location at, ExprPtr l, ExprPtr r)        \
        : Expr(t, at), left(std::move(l)), right(std::move(r)) {} \
    int32_t integer(Frame& f) override {                          \
      double a = left->real(f);                                   \
      double b = right->real(f);                                  \
      return expression;                                          \
    }                                                             \
    ExprPtr left, right;                                          \
  };

QVR_REAL_COMPARE(RealEq, a == b)
QVR_REAL_COMPARE(RealNe, a != b)
QVR_REAL_COMPARE(RealLt, a < b)
QVR_REAL_COMPARE(RealLe, a <= b)
QVR_REAL_COMPARE(RealGt, a > b)
QVR_REAL_COMPARE(RealGe, a >= b)
#undef QVR_REAL_COMPARE

class IntNegate final : public Expr {
 public:
  IntNegate(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  int32_t integer(Frame& f) override {
    return wrap(0u - static_cast<uint32_t>(operand->integer(f)));
  }
  double real(Frame& f) override { return integer(f); }
  ExprPtr operand;
};

class RealNegate final : public Expr {
 public:
  RealNegate(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  double real(Frame& f) override { return -operand->real(f); }
  ExprPtr operand;
};

class BitNot final : public Expr {
 public:
  BitNot(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  int32_t integer(Frame& f) override { return ~operand->integer(f); }
  double real(Frame& f) override { return integer(f); }
  ExprPtr operand;
};

class BoolNot final : public Expr {
 public:
  BoolNot(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  int32_t integer(Frame& f) override { return !operand->integer(f); }
  ExprPtr operand;
};

// And and Or on booleans look at the right side only when they need it.
class BoolAnd final : public Expr {
 public:
  BoolAnd(const Type* t, Location at, ExprPtr l, ExprPtr r)
      : Expr(t, at), left(std::move(l)), right(std::move(r)) {}
  int32_t integer(Frame& f) override { return left->integer(f) && right->integer(f); }
  ExprPtr left, right;
};

class BoolOr final : public Expr {
 public:
  BoolOr(const Type* t, Location at, ExprPtr l, ExprPtr r)
      : Expr(t, at), left(std::move(l)), right(std::move(r)) {}
  int32_t integer(Frame& f) override { return left->integer(f) || right->integer(f); }
  ExprPtr left, right;
};

// ---- strings ----

// Whether a comparison holds of two values whose order is `c` (below, at or above 0).
inline int32_t comparison_holds(ast::Op op, int c) {
  switch (op) {
    case ast::Op::equal:
      return c == 0;
    case ast::Op::not_equal:
      return c != 0;
    case ast::Op::less:
      return c < 0;
    case ast::Op::less_equal:
      return c <= 0;
    case ast::Op::greater:
      return c > 0;
    default:
      return c >= 0;
  }
}

class StrConcat final : public Expr {
 public:
  StrConcat(const Type* t, Location at, ExprPtr l, ExprPtr r)
      : Expr(t, at), left(std::move(l)), right(std::move(r)) {}
  Str string(Frame& f) override {
    Str a = left->string(f);
    return concat(a, right->string(f));
  }
  ExprPtr left, right;
};

class StrCompare final : public Expr {
 public:
  StrCompare(const Type* t, Location at, ExprPtr l, ExprPtr r, ast::Op op)
      : Expr(t, at), left(std::move(l)), right(std::move(r)), op(op) {}
  int32_t integer(Frame& f) override {
    Str a = left->string(f);
    Str b = right->string(f);
    return comparison_holds(op, compare_text(a.view(), b.view()));
  }
  ExprPtr left, right;
  ast::Op op;
};

// ---- objects ----

// `a Is b`, and `=` between objects: the same instance (Nil equals Nil).
class SameObject final : public Expr {
 public:
  SameObject(const Type* t, Location at, ExprPtr l, ExprPtr r, bool negate)
      : Expr(t, at), left(std::move(l)), right(std::move(r)), negate(negate) {}
  int32_t integer(Frame& f) override {
    bool same;
    if (left->type->kind == Kind::array || right->type->kind == Kind::array)
      same = left->array(f).get() == right->array(f).get();
    else
      same = left->object(f).get() == right->object(f).get();
    return same != negate;
  }
  ExprPtr left, right;
  bool negate;
};

}  // namespace qvr::lang
