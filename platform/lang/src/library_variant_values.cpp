// What host code does with a Variant itself: its members (IntegerValue, StringValue, Type…),
// VarType and IsNull, the Variant.Type… constants, and the operators, which look at the values
// the Variants hold when the program runs.
#include <cmath>
#include <cstdlib>

#include "checker.h"
#include "library_functions.h"
#include "names.h"
#include "variant_box.h"
#include "wide_nodes.h"

namespace qvr::lang {

namespace {

// The codes Type and VarType give, as the host numbers them.
enum TypeCode : int32_t {
  kTypeNil = 0,
  kTypeInteger = 2,
  kTypeLong = 3,  // Int64
  kTypeSingle = 4,
  kTypeDouble = 5,
  kTypeCurrency = 6,
  kTypeDate = 7,
  kTypeString = 8,
  kTypeObject = 9,
  kTypeBoolean = 11,
  kTypeColor = 16,
  // Stands alone and is not combined with an element's code: type_code gives just 4096 for an
  // Array, and element_code tells what its elements are.
  kTypeArray = 4096,
};

struct TypeConstant {
  const char* name;
  int32_t code;
};
// TypeInt32 and TypeInt64 are second names for the codes of TypeInteger and TypeLong. A code added
// to TypeCode needs a row here before host code can name it.
const TypeConstant kTypeConstants[] = {
    {"TypeNil", kTypeNil},       {"TypeInteger", kTypeInteger},   {"TypeInt32", kTypeInteger},
    {"TypeLong", kTypeLong},     {"TypeInt64", kTypeLong},        {"TypeSingle", kTypeSingle},
    {"TypeDouble", kTypeDouble}, {"TypeCurrency", kTypeCurrency}, {"TypeDate", kTypeDate},
    {"TypeString", kTypeString}, {"TypeObject", kTypeObject},     {"TypeBoolean", kTypeBoolean},
    {"TypeColor", kTypeColor},   {"TypeArray", kTypeArray},
};

// Array, currency and sized are tested before the runtime value because held_number also fills
// h.value for the last two: a Currency carries a Double there and would otherwise be reported as
// one.
int32_t type_code(const Held& h) {
  if (h.array) return kTypeArray;
  if (h.kind == Kind::currency) return kTypeCurrency;
  // Signedness is not told apart: a UInt64 gives 3 as an Int64 does, and every narrower width
  // gives 2.
  if (h.kind == Kind::sized) return h.bits == 64 ? kTypeLong : kTypeInteger;
  switch (h.value.kind()) {
    case rt::ValueKind::Nil:
      return kTypeNil;
    case rt::ValueKind::Integer:
      return kTypeInteger;
    case rt::ValueKind::Double:
      return kTypeDouble;
    case rt::ValueKind::Single:
      return kTypeSingle;
    case rt::ValueKind::Boolean:
      return kTypeBoolean;
    case rt::ValueKind::Color:
      return kTypeColor;
    case rt::ValueKind::String:
      return kTypeString;
    case rt::ValueKind::Object:
      return same_name(h.value.as_object().object_class().name(), "Date") ? kTypeDate : kTypeObject;
  }
  return kTypeObject;
}

// The code of an array's element type, as Type would give for one of its elements.
int32_t element_code(const Type* t) {
  switch (t->kind) {
    case Kind::integer:
    case Kind::enumeration:
      return kTypeInteger;
    case Kind::sized:
      return t->bits == 64 ? kTypeLong : kTypeInteger;
    case Kind::currency:
      return kTypeCurrency;
    case Kind::single:
      return kTypeSingle;
    case Kind::double_:
      return kTypeDouble;
    case Kind::string:
      return kTypeString;
    case Kind::boolean:
      return kTypeBoolean;
    case Kind::color:
      return kTypeColor;
    case Kind::object:
      // An object type may come without a class, so cls is tested first; such a type counts as
      // Object.
      return t->cls && same_name(t->cls->name, "Date") ? kTypeDate : kTypeObject;
    default:
      return kTypeArray;
  }
}

// Evaluates argument i and unpacks it. The reference to the Variant is dropped on return, so
// callers work from the Held alone and the argument's expression runs once per call.
Held held_arg(LibCall& c, Frame& f, size_t i) {
  Obj variant = c.args[i]->object(f);
  return held_of(variant.get());
}

// Travels as an int in LibCall::parameter. check_variant_query also casts a library function's
// parameter to it, so the order of the enumerators has to agree with the numbers given there.
enum class Query { type, is_null, is_numeric, array_element_type };

void run_query(LibCall& c, Frame& f, Slot& out) {
  Held h = held_arg(c, f, 0);
  switch (static_cast<Query>(c.parameter)) {
    case Query::type:
      out.i = type_code(h);
      return;
    case Query::is_null:
      out.i = h.is_nil();
      return;
    case Query::array_element_type:
      // Tested before the element type is read, since h.array is null for a Variant holding
      // anything else.
      if (!h.array)
        raise_error("TypeMismatchException", "ArrayElementType of a Variant holding no array");
      out.i = element_code(h.array.get()->element);
      return;
    case Query::is_numeric: {
      int32_t code = type_code(h);
      out.i = code == kTypeInteger || code == kTypeLong || code == kTypeSingle ||
              code == kTypeDouble || code == kTypeCurrency;
      // Text has the code of a String, so the line above left 0; here its content decides. The
      // whole text must be read as a number: "12" reads 2 of 2 bytes and gives true, "12abc" stops
      // short and gives false, and empty text fails on length > 0.
      if (h.value.kind() == rt::ValueKind::String) {
        std::string_view text = h.value.string_bytes();
        size_t length = 0;
        decimal_number(text, &length);
        out.i = length > 0 && length == text.size();
      }
      return;
    }
  }
}

// The members: each value member converts to its type as a Variant given where that type
// is asked for does.
struct Member {
  const char* name;
  const char* type;  // the type of the value; null for a query
  Query query;
};
// Query::type in the rows that name a type is only a filler: variant_member looks at the query
// just when the type is null.
const Member kMembers[] = {
    {"IntegerValue", "Integer", Query::type},
    {"Int32Value", "Integer", Query::type},
    {"Int64Value", "Int64", Query::type},
    {"UInt32Value", "UInt32", Query::type},
    {"UInt64Value", "UInt64", Query::type},
    {"SingleValue", "Single", Query::type},
    {"DoubleValue", "Double", Query::type},
    {"CurrencyValue", "Currency", Query::type},
    {"StringValue", "String", Query::type},
    {"BooleanValue", "Boolean", Query::type},
    {"ColorValue", "Color", Query::type},
    {"ObjectValue", "Object", Query::type},
    {"DateValue", "Date", Query::type},
    {"Type", nullptr, Query::type},
    {"IsNull", nullptr, Query::is_null},
    {"IsNumeric", nullptr, Query::is_numeric},
    {"ArrayElementType", nullptr, Query::array_element_type},
};

const Member* find_member(const std::string& name) {
  for (const Member& m : kMembers)
    if (same_name(m.name, name)) return &m;
  return nullptr;
}

// The two queries that give a type code are Integers, the other two Booleans; run_query writes
// either into out.i. Takes over the variant expression as the call's only argument.
ExprPtr query_call(Checker& checker, Location at, ExprPtr variant, Query query) {
  bool code = query == Query::type || query == Query::array_element_type;
  const Type* t = code ? checker.types().integer() : checker.types().boolean();
  auto call = std::make_unique<LibCall>(t, at, run_query);
  call->parameter = static_cast<int>(query);
  call->args.push_back(std::move(variant));
  return call;
}

// ---- operators ----

// A number a Variant holds, as the operators take it: Nil is 0, text is read as Val reads it.
struct Number {
  // The order is a ranking: arithmetic takes the larger kind of its two operands as the result's,
  // and tests such as `>= currency` and `<= uint64` split whole numbers from fractions. Moving an
  // enumerator changes results.
  enum Kind { int32, int64, uint64, currency, real } kind = int32;
  int64_t whole = 0;  // int32, int64, uint64 (its bits), currency (times 10000)
  double real_value = 0;
  // Currency 12345 gives 1.2345. The flag for uint64 matters once the top bit is set, where the
  // same bits would read as a negative int64.
  double as_real() const {
    if (kind == real) return real_value;
    if (kind == currency) return static_cast<double>(whole) / 10000.0;
    return wide_to_double(whole, kind == uint64);
  }
};

Number number_of(const Held& h) {
  Number n;
  if (h.array) raise_error("TypeMismatchException", "a Variant holding an array is not a number");
  if (h.kind == Kind::currency) {
    n.kind = Number::currency;
    n.whole = h.wide;
    return n;
  }
  if (h.kind == Kind::sized) {
    // Only an unsigned 64-bit value needs uint64; the narrower widths, UInt32 included, fit in
    // int64.
    n.kind = h.bits == 64 && h.is_unsigned ? Number::uint64 : Number::int64;
    n.whole = h.wide;
    return n;
  }
  switch (h.value.kind()) {
    case rt::ValueKind::Nil:
      // The defaults are the answer here: an int32 of 0, so Nil + 5 is the Integer 5.
      return n;
    case rt::ValueKind::Integer:
      n.whole = h.value.as_integer();
      return n;
    case rt::ValueKind::Double:
    case rt::ValueKind::Single:
      n.kind = Number::real;
      n.real_value = h.value.as_double();
      return n;
    case rt::ValueKind::String:
      // Text is real even when it looks whole, which makes the result real too: "2" + 3 gives the
      // Double 5, not an Integer.
      n.kind = Number::real;
      n.real_value = decimal_number(h.value.string_bytes());
      return n;
    default:
      raise_error("TypeMismatchException",
                  "a Variant holding " + h.value.type_name() + " is not a number");
  }
}

// The way back from number_of. For currency and 64-bit kinds h.wide keeps the exact value, while
// h.value holds an ordinary number for code that looks only there.
Held held_number(const Number& n) {
  Held h;
  switch (n.kind) {
    case Number::int32:
      h.value = rt::Value::integer(static_cast<int32_t>(n.whole));
      return h;
    case Number::real:
      h.value = rt::Value::number(n.real_value);
      return h;
    case Number::currency:
      h.kind = Kind::currency;
      h.bits = 64;
      h.wide = n.whole;
      h.value = rt::Value::number(n.as_real());
      return h;
    default:
      h.kind = Kind::sized;
      h.bits = 64;
      h.is_unsigned = n.kind == Number::uint64;
      h.wide = n.whole;
      // A small Int64 gets an Integer as its runtime value, but its kind stays sized, so type_code
      // still answers Int64. Beyond the 32-bit range h.value is a Double, which cannot hold every
      // digit past 2^53; h.wide does.
      if (!h.is_unsigned && n.whole >= INT32_MIN && n.whole <= INT32_MAX)
        h.value = rt::Value::integer(static_cast<int32_t>(n.whole));
      else
        h.value = rt::Value::number(n.as_real());
      return h;
  }
}

// Works in the wider kind of the two operands, through one of three paths: real, currency or
// whole. The operands are copies, so changing them below does not reach the caller.
Number arithmetic(ast::Op op, Number a, Number b) {
  Number r;
  r.kind = std::max(a.kind, b.kind);
  // These two are real whatever the operands: 7 / 2 gives 3.5 for two Integers, and Currency
  // divided by Currency is a Double.
  if (op == ast::Op::divide || op == ast::Op::power) r.kind = Number::real;
  if ((op == ast::Op::int_divide || op == ast::Op::modulo) && r.kind >= Number::currency) {
    // Whole division of a fraction: both made whole first.
    for (Number* n : {&a, &b}) {
      if (n->kind == Number::real) n->whole = double_to_wide(n->real_value, 64, false);
      // Integer division drops the fraction towards zero: 1.9999 is held as 19999 and becomes 1,
      // and -1.5, held as -15000, becomes -1.
      if (n->kind == Number::currency) n->whole /= 10000;
      n->kind = Number::int64;
    }
    r.kind = Number::int64;
  }
  if (r.kind == Number::real) {
    double x = a.as_real(), y = b.as_real();
    switch (op) {
      case ast::Op::add:
        r.real_value = x + y;
        break;
      case ast::Op::subtract:
        r.real_value = x - y;
        break;
      case ast::Op::multiply:
        r.real_value = x * y;
        break;
      case ast::Op::divide:
        r.real_value = x / y;
        break;
      // Power is what is left: int_divide and modulo never get here, as the block above turned a
      // real result kind into int64.
      default:
        r.real_value = std::pow(x, y);
    }
    return r;
  }
  if (r.kind == Number::currency) {
    // Brings both sides to ten-thousandths, so the whole number 3 beside a Currency becomes 30000.
    int64_t x = a.kind == Number::currency ? a.whole : a.whole * 10000;
    int64_t y = b.kind == Number::currency ? b.whole : b.whole * 10000;
    // Both factors carry the scale of 10000, so one is divided out again: 1.5 * 2 is 15000 * 20000
    // / 10000 = 30000, which is 3. Rounding takes halves away from zero. Sums and differences go
    // through uint64_t because overflow there wraps, where signed overflow would be undefined.
    if (op == ast::Op::multiply)
      r.whole = double_to_wide(std::round(static_cast<double>(x) * y / 10000.0), 64, false);
    else
      r.whole = static_cast<int64_t>(op == ast::Op::add
                                         ? static_cast<uint64_t>(x) + static_cast<uint64_t>(y)
                                         : static_cast<uint64_t>(x) - static_cast<uint64_t>(y));
    return r;
  }
  static const struct {
    ast::Op op;
    WideOp wide;
  } kOps[] = {{ast::Op::add, WideOp::add},
              {ast::Op::subtract, WideOp::sub},
              {ast::Op::multiply, WideOp::mul},
              {ast::Op::int_divide, WideOp::div},
              {ast::Op::modulo, WideOp::mod}};
  WideOp w = WideOp::add;
  for (const auto& k : kOps)
    if (k.op == op) w = k.wide;
  bool is_unsigned = r.kind == Number::uint64;
  // Two int32 operands keep a 32-bit result; it is not widened to Int64 when it grows too large.
  int bits = r.kind == Number::int32 ? 32 : 64;
  r.whole = fit_width(
      wide_apply(w, static_cast<uint64_t>(a.whole), static_cast<uint64_t>(b.whole), is_unsigned),
      bits, is_unsigned);
  return r;
}

// The order of two held values (below, at or above 0), or `unordered` for values that are only
// equal or not (colours, objects, a Nil beside a value).
constexpr int kUnordered = 2;
int order_of(const Held& a, const Held& b) {
  // Arrays are compared by identity: two different arrays with the same elements are not equal.
  if (a.array || b.array) return a.array.get() == b.array.get() ? 0 : kUnordered;
  rt::ValueKind x = a.value.kind(), y = b.value.kind();
  // Nil equals only Nil. It is not equal to 0 here, although number_of counts it as 0 in
  // arithmetic.
  if (x == rt::ValueKind::Nil || y == rt::ValueKind::Nil) return x == y ? 0 : kUnordered;
  // Comes before the numeric test, so two Strings compare as text even when both look like
  // numbers; "10" beside the Integer 9 is compared as numbers.
  if (x == rt::ValueKind::String && y == rt::ValueKind::String)
    return compare_text(a.value.string_bytes(), b.value.string_bytes());
  bool numbers = (a.value.is_number() || x == rt::ValueKind::String) &&
                 (b.value.is_number() || y == rt::ValueKind::String);
  if (numbers) {
    Number m = number_of(a), n = number_of(b);
    bool whole = m.kind <= Number::uint64 && n.kind <= Number::uint64;
    // Whole numbers are compared without going through double, which would make neighbouring large
    // Int64 values equal. Each side's signedness is passed along, as -1 and the largest UInt64
    // have the same bits.
    if (whole)
      return compare_wide(m.whole, m.kind == Number::uint64, n.whole, n.kind == Number::uint64);
    double p = m.as_real(), q = n.as_real();
    // A NaN fails all three tests and ends as unordered: it equals nothing, itself included, and <
    // or > with it raises.
    return p < q ? -1 : p > q ? 1 : p == q ? 0 : kUnordered;
  }
  if (x == rt::ValueKind::Boolean && y == rt::ValueKind::Boolean)
    return static_cast<int>(a.value.as_boolean()) - static_cast<int>(b.value.as_boolean());
  if (x == rt::ValueKind::Color && y == rt::ValueKind::Color)
    return a.value.as_color().rgb == b.value.as_color().rgb ? 0 : kUnordered;
  if (x == rt::ValueKind::Object && y == rt::ValueKind::Object)
    return a.value.as_object() == b.value.as_object() ? 0 : kUnordered;
  // Kinds that do not mix, such as a Boolean and an Integer, raise even for = and <>, unlike the
  // unordered pairs above.
  raise_error("TypeMismatchException", "a Variant holding " + a.value.type_name() +
                                           " cannot be compared with one holding " +
                                           b.value.type_name());
}

void run_operation(LibCall& c, Frame& f, Slot& out) {
  Held a = held_arg(c, f, 0), b = held_arg(c, f, 1);
  auto op = static_cast<ast::Op>(c.parameter);
  switch (op) {
    case ast::Op::equal:
    case ast::Op::not_equal:
    case ast::Op::less:
    case ast::Op::less_equal:
    case ast::Op::greater:
    case ast::Op::greater_equal: {
      int order = order_of(a, b);
      if (order == kUnordered) {
        bool ordered = op != ast::Op::equal && op != ast::Op::not_equal;
        if (ordered) {
          // Picks the operand the message names: the Nil one if there is one, otherwise the first.
          const Held& first = a.value.is_nil() || !b.value.is_nil() ? a : b;
          raise_error("TypeMismatchException",
                      first.value.is_nil()
                          ? std::string("a Nil Variant has no order")
                          : "a Variant holding " + first.value.type_name() + " has no order");
        }
        // Unordered values are simply not equal: = gives false and <> gives true.
        out.i = op == ast::Op::not_equal;
        return;
      }
      out.i = comparison_holds(op, order);
      return;
    }
    default:
      break;
  }
  // + of two Strings joins them; every other operation is on numbers.
  if (op == ast::Op::add && a.value.kind() == rt::ValueKind::String &&
      b.value.kind() == rt::ValueKind::String) {
    // "5" + "3" gives "53", while "5" - "3" goes on to the numbers below and gives 2.
    std::string joined(a.value.string_bytes());
    joined += b.value.string_bytes();
    out.p = box_held(Held{rt::Value::text(joined)});
    return;
  }
  out.p = box_held(held_number(arithmetic(op, number_of(a), number_of(b))));
}

}  // namespace

bool variant_has_member(const std::string& name) {
  return find_member(name) != nullptr;
}

void add_variant_member_names(std::vector<std::string>& names) {
  for (const Member& m : kMembers) names.push_back(std::string("Variant.") + m.name);
}

ExprPtr variant_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                       const std::vector<const ast::Expr*>* args) {
  const Member* m = find_member(name);
  // Null with no error reported means there is no such member; self has not been moved from yet,
  // so the caller still has it.
  if (!m) return nullptr;
  // args is null when the member was written without an argument list; an empty list is accepted
  // as well.
  if (args && !args->empty()) {
    checker.error(at, std::string("Variant.") + m->name + " takes no arguments");
    return checker.error_node(at);
  }
  if (!m->type) return query_call(checker, at, std::move(self), m->query);
  return unbox_variant(std::move(self), checker.named_type(m->type, at));
}

ExprPtr variant_type_constant(Checker& checker, Location at, const std::string& name) {
  for (const TypeConstant& k : kTypeConstants)
    if (same_name(k.name, name))
      return std::make_unique<IntConst>(checker.types().integer(), at, k.code);
  return nullptr;
}

ExprPtr check_variant_query(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  if (!c.arity(at, call_name(fn), args, 1, 1)) return nullptr;
  // Converting first lets the query take a value of another type too; it is boxed and then asked
  // like any Variant.
  ExprPtr variant = c.convert(std::move(args[0]), c.object_type("Variant"), "the value");
  if (variant->type->kind == Kind::error) return nullptr;
  return query_call(c, at, std::move(variant), static_cast<Query>(fn.parameter));
}

ExprPtr variant_operation(Checker& checker, ast::Op op, Location at, ExprPtr l, ExprPtr r) {
  const Type* variant = checker.object_type("Variant");
  for (ExprPtr* side : {&l, &r}) {
    // Refused before the conversion so that the error points at the operand itself and names its
    // type. Kind::none is an expression that gives no value.
    if ((*side)->type->kind == Kind::array || (*side)->type->kind == Kind::none) {
      checker.error((*side)->at, "a Variant cannot hold " + a_type((*side)->type));
      return checker.error_node(at);
    }
    *side = checker.convert(std::move(*side), variant, "an operand");
  }
  bool compare = op == ast::Op::equal || op == ast::Op::not_equal || op == ast::Op::less ||
                 op == ast::Op::less_equal || op == ast::Op::greater ||
                 op == ast::Op::greater_equal;
  // The type has to match the slot run_operation fills: comparisons write a Boolean to out.i,
  // everything else a boxed Variant to out.p. A new comparison operator belongs in both places.
  auto call =
      std::make_unique<LibCall>(compare ? checker.types().boolean() : variant, at, run_operation);
  call->parameter = static_cast<int>(op);
  call->args.push_back(std::move(l));
  call->args.push_back(std::move(r));
  return call;
}

}  // namespace qvr::lang
