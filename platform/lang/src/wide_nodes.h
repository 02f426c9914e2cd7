// The nodes of the integer types other than Integer (Int8 … Int64, UInt8 … UInt64) and of
// Currency. Their values are read through wide() as 64 bits: a type narrower than 64 bits
// holds its value sign- or zero-extended, UInt64 its bit pattern, Currency the amount times
// 10000. Every operation works on the 64 bits and wraps the result to its type's width, as the
// host's integer arithmetic does.
#pragma once

#include <cmath>
#include <cstdint>

#include "exec.h"
#include "nodes.h"

namespace qvr::lang {

// A value's bits made a value of `bits` width: the bits above cut off, then sign-extended for a
// signed type.
inline int64_t fit_width(uint64_t v, int bits, bool is_unsigned) {
  if (bits >= 64) return static_cast<int64_t>(v);
  uint64_t mask = (uint64_t{1} << bits) - 1;
  v &= mask;
  if (!is_unsigned && (v >> (bits - 1)) & 1) v |= ~mask;
  return static_cast<int64_t>(v);
}

// A 64-bit value of its type as a Double: UInt64 reads its bits as unsigned.
inline double wide_to_double(int64_t v, bool is_unsigned) {
  return is_unsigned ? static_cast<double>(static_cast<uint64_t>(v)) : static_cast<double>(v);
}

// A Double made whole toward zero as the width asks; what no 64-bit integer holds becomes the
// Intel "integer indefinite", as for Integer.
inline int64_t double_to_wide(double v, int bits, bool is_unsigned) {
  if (is_unsigned && bits == 64 && v >= 9223372036854775808.0 && v < 18446744073709551616.0)
    return static_cast<int64_t>(static_cast<uint64_t>(v));
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
  return fit_width(static_cast<uint64_t>(static_cast<int64_t>(v)), bits, is_unsigned);
}

// The order of two integer values of any types: by what they are worth, so that -1 is below
// every unsigned value (the host compares through the common type; this is the order that
// type's values have wherever the two agree).
inline int compare_wide(int64_t a, bool a_unsigned, int64_t b, bool b_unsigned) {
  if (a_unsigned && b_unsigned) {
    uint64_t x = static_cast<uint64_t>(a), y = static_cast<uint64_t>(b);
    return x < y ? -1 : x > y;
  }
  if (a_unsigned && a < 0) return 1;  // at or above 2^63: above every signed value
  if (b_unsigned && b < 0) return -1;
  return a < b ? -1 : a > b;
}

class WideConst : public Expr {
 public:
  WideConst(const Type* t, Location at, int64_t v) : Expr(t, at), value(v) {}
  int64_t wide(Frame&) override { return value; }
  void eval_into(Frame&, Slot& out) override { out.l = value; }
  bool is_constant() const override { return true; }
  int64_t value;
};

// Integer to a wider or narrower integer type.
class IntToWide : public Expr {
 public:
  IntToWide(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  int64_t wide(Frame& f) override {
    return fit_width(static_cast<uint64_t>(static_cast<int64_t>(operand->integer(f))), type->bits,
                     type->is_unsigned);
  }
  void eval_into(Frame& f, Slot& out) override { out.l = wide(f); }
  bool is_constant() const override { return operand->is_constant(); }
  ExprPtr operand;
};

// One integer type other than Integer to another, or to Integer.
class WideToWide : public Expr {
 public:
  WideToWide(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  int64_t wide(Frame& f) override {
    return fit_width(static_cast<uint64_t>(operand->wide(f)), type->bits, type->is_unsigned);
  }
  void eval_into(Frame& f, Slot& out) override { out.l = wide(f); }
  bool is_constant() const override { return operand->is_constant(); }
  ExprPtr operand;
};

class WideToInt : public Expr {
 public:
  WideToInt(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  int32_t integer(Frame& f) override {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(operand->wide(f))));
  }
  double real(Frame& f) override { return integer(f); }
  bool is_constant() const override { return operand->is_constant(); }
  ExprPtr operand;
};

class WideToReal : public Expr {
 public:
  WideToReal(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  double real(Frame& f) override {
    double v = wide_to_double(operand->wide(f), operand->type->is_unsigned);
    if (operand->type->kind == Kind::currency) v /= 10000.0;
    return type->kind == Kind::single ? static_cast<float>(v) : v;
  }
  bool is_constant() const override { return operand->is_constant(); }
  ExprPtr operand;
};

class RealToWide : public Expr {
 public:
  RealToWide(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  int64_t wide(Frame& f) override {
    double v = operand->real(f);
    // Currency rounds to its fourth decimal (halves away from zero), as the host stores an amount.
    if (type->kind == Kind::currency) return double_to_wide(std::round(v * 10000.0), 64, false);
    return double_to_wide(v, type->bits, type->is_unsigned);
  }
  void eval_into(Frame& f, Slot& out) override { out.l = wide(f); }
  bool is_constant() const override { return operand->is_constant(); }
  ExprPtr operand;
};

// An integer made Currency (times 10000), or Currency made whole (toward zero).
class CurrencyScale : public Expr {
 public:
  CurrencyScale(const Type* t, ExprPtr e) : Expr(t, e->at), operand(std::move(e)) {}
  int64_t wide(Frame& f) override {
    int64_t v = operand->wide(f);
    if (type->kind == Kind::currency)
      return static_cast<int64_t>(static_cast<uint64_t>(v) * 10000u);
    return v / 10000;
  }
  void eval_into(Frame& f, Slot& out) override { out.l = wide(f); }
  bool is_constant() const override { return operand->is_constant(); }
  ExprPtr operand;
};

// The operations on 64 bits; `is_unsigned` is the result type's.
enum class WideOp { add, sub, mul, div, mod, bit_and, bit_or, bit_xor };

// Integer division and Mod by zero raise, as in the host.
[[noreturn]] void raise_divide_by_zero();

inline uint64_t wide_apply(WideOp op, uint64_t a, uint64_t b, bool is_unsigned) {
  switch (op) {
    case WideOp::add:
      return a + b;
    case WideOp::sub:
      return a - b;
    case WideOp::mul:
      return a * b;
    case WideOp::div:
    case WideOp::mod: {
      if (b == 0) raise_divide_by_zero();
      if (is_unsigned) return op == WideOp::div ? a / b : a % b;
      int64_t x = static_cast<int64_t>(a), y = static_cast<int64_t>(b);
      if (y == -1) return op == WideOp::div ? 0 - a : 0;  // INT64_MIN / -1 wraps
      return static_cast<uint64_t>(op == WideOp::div ? x / y : x % y);
    }
    case WideOp::bit_and:
      return a & b;
    case WideOp::bit_or:
      return a | b;
    case WideOp::bit_xor:
      return a ^ b;
  }
  return 0;
}

class WideBinary : public Expr {
 public:
  WideBinary(const Type* t, Location at, WideOp op, ExprPtr l, ExprPtr r)
      : Expr(t, at), op(op), left(std::move(l)), right(std::move(r)) {}
  int64_t wide(Frame& f) override {
    uint64_t a = static_cast<uint64_t>(left->wide(f));
    uint64_t b = static_cast<uint64_t>(right->wide(f));
    return fit_width(wide_apply(op, a, b, type->is_unsigned), type->bits, type->is_unsigned);
  }
  void eval_into(Frame& f, Slot& out) override { out.l = wide(f); }
  WideOp op;
  ExprPtr left, right;
};

// Currency: sums and differences are exact on the fixed point; products and quotients go
// through Double and round to the fourth decimal.
class CurrencyBinary : public Expr {
 public:
  CurrencyBinary(const Type* t, Location at, ast::Op op, ExprPtr l, ExprPtr r)
      : Expr(t, at), op(op), left(std::move(l)), right(std::move(r)) {}
  int64_t wide(Frame& f) override {
    int64_t a = left->wide(f), b = right->wide(f);
    switch (op) {
      case ast::Op::add:
        return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
      case ast::Op::subtract:
        return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
      case ast::Op::multiply:
        return double_to_wide(std::round(static_cast<double>(a) * static_cast<double>(b) / 10000.0),
                              64, false);
      default:
        if (b == 0) raise_divide_by_zero();
        return double_to_wide(std::round(static_cast<double>(a) / static_cast<double>(b) * 10000.0),
                              64, false);
    }
  }
  void eval_into(Frame& f, Slot& out) override { out.l = wide(f); }
  ast::Op op;
  ExprPtr left, right;
};

class WideCompare : public Expr {
 public:
  WideCompare(const Type* t, Location at, ast::Op op, ExprPtr l, ExprPtr r)
      : Expr(t, at), op(op), left(std::move(l)), right(std::move(r)) {}
  int32_t integer(Frame& f) override {
    int64_t a = left->wide(f);
    return comparison_holds(
        op, compare_wide(a, left->type->is_unsigned, right->wide(f), right->type->is_unsigned));
  }
  ast::Op op;
  ExprPtr left, right;
};

class WideNegate : public Expr {
 public:
  WideNegate(const Type* t, ExprPtr e, bool bit_not)
      : Expr(t, e->at), operand(std::move(e)), bit_not(bit_not) {}
  int64_t wide(Frame& f) override {
    uint64_t v = static_cast<uint64_t>(operand->wide(f));
    return fit_width(bit_not ? ~v : 0 - v, type->bits, type->is_unsigned);
  }
  void eval_into(Frame& f, Slot& out) override { out.l = wide(f); }
  ExprPtr operand;
  bool bit_not;  // Not: every bit flipped
};

}  // namespace qvr::lang
