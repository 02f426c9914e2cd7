// CFNumber and CFBoolean.
#include <CoreFoundation/CFNumber.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "qvr/cf/journal.h"
#include "qvr/cf/object.h"

namespace qvr::cf {
namespace {

// What a number type is on this platform: its storage type, and whether it is a float.
struct NumberKind {
  // Implements CFNumber and CFBoolean. A requested number type is first reduced to one of six
  // sized storage types; a number then keeps its value as a 64-bit integer or a double, and the
  // storage type decides which one counts. Reading a value out converts it to the requested type
  // and reports whether anything was lost. Comparison works across integers and floats without
  // rounding either side, and equality rests on it. The two booleans are immortal objects built at
  // start-up.
  CFNumberType storage;  // one of the sized types 1...6
  size_t size;
  bool is_float;
};

// Fills kind and returns true, or returns false and leaves it untouched, so callers must test the
// result before using it. The C types share the entry of their sized equivalent: long and CFIndex
// are 4-byte integers here, CGFloat a 4-byte float.
bool kind_of(CFNumberType type, NumberKind* kind) {
  switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
      *kind = {kCFNumberSInt8Type, 1, false};
      return true;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
      *kind = {kCFNumberSInt16Type, 2, false};
      return true;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
      *kind = {kCFNumberSInt32Type, 4, false};
      return true;
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
      *kind = {kCFNumberSInt64Type, 8, false};
      return true;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
    case kCFNumberCGFloatType:
      *kind = {kCFNumberFloat32Type, 4, true};
      return true;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
      *kind = {kCFNumberFloat64Type, 8, true};
      return true;
    default:
      return false;
  }
}

// Immutable once built. The field that does not match the kind is 0 and carries no meaning.
class Number final : public Object {
 public:
  static const TypeInfo& info() {
    static const TypeInfo& type = register_type("CFNumber", "num");
    return type;
  }
  Number(NumberKind kind, int64_t integer, double real)
      : Object(info()), kind_(kind), integer_(integer), real_(real) {}

  const NumberKind& kind() const { return kind_; }
  int64_t integer() const { return integer_; }
  double real() const { return real_; }

  // -1, 0 or 1; NaN sorts below every other value and equals itself.
  int compare(const Number& other) const {
    if (!kind_.is_float && !other.kind_.is_float)
      return integer_ < other.integer_ ? -1 : integer_ > other.integer_ ? 1 : 0;
    if (kind_.is_float && other.kind_.is_float) return compare_reals(real_, other.real_);
    // Swaps the sides so that the mixed case below always has the integer on the left, then flips
    // the sign back.
    if (kind_.is_float) return -other.compare(*this);
    // The helper orders the real against the integer, so its answer is negated: for 3 against 3.5
    // it says 1 and the result is -1.
    return -compare_real_with(other.real_, integer_);
  }

  bool equals(const Object& other) const override {
    // Equality ignores the type: an integer 1 equals a float 1.0.
    return compare(static_cast<const Number&>(other)) == 0;
  }
  // Equal numbers hash alike: a float that holds an integer hashes as that integer.
  CFHashCode hash() const override {
    int64_t as_integer = integer_;
    if (kind_.is_float) {
      // The limit keeps the cast within 64-bit range, and infinities fail it. -0.0 becomes 0 here
      // and so hashes like 0.0, although their bits differ.
      if (std::nearbyint(real_) == real_ && std::fabs(real_) < 9.2e18) {
        as_integer = static_cast<int64_t>(real_);
      } else {
        uint64_t bits;
        std::memcpy(&bits, &real_, sizeof bits);
        return static_cast<CFHashCode>(bits ^ bits >> 32);
      }
    }
    // The shift binds tighter than the xor, folding the high half into the low: 5 hashes to 5, and
    // -1 to 0.
    return static_cast<CFHashCode>(as_integer ^ as_integer >> 32);
  }
  std::string describe() const override { return shown(); }

  std::string shown() const {
    if (!kind_.is_float) return std::to_string(integer_);
    // real_ holds a 4-byte float widened to double; it is narrowed again so that it is formatted
    // as the type it was created with.
    if (kind_.size == 4) return support::format_number(static_cast<float>(real_));
    return support::format_number(real_);
  }

 private:
  static int compare_reals(double a, double b) {
    // Both NaN gives 0, only the left one -1, only the right one 1. Plain comparisons would call
    // NaN equal to everything.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) ? (std::isnan(b) ? 0 : -1) : 1;
    return a < b ? -1 : a > b ? 1 : 0;
  }
  // Compares a double with an integer exactly, also where the integer has no exact double.
  static int compare_real_with(double real, int64_t integer) {
    if (std::isnan(real)) return -1;
    // These two tests keep the cast below defined. 2^63 is one past the largest integer, hence >=,
    // while -2^63 is itself an integer, hence <.
    if (real >= 9223372036854775808.0) return 1;
    if (real < -9223372036854775808.0) return -1;
    double truncated = std::trunc(real);
    int64_t whole = static_cast<int64_t>(truncated);
    // Comparing as integers keeps every digit: 9007199254740992.0 against 9007199254740993 gives
    // -1, where converting the integer to double would make them equal.
    if (whole != integer) return whole < integer ? -1 : 1;
    // With equal whole parts the fraction decides: -2.5 against -2 truncates to -2, lies below it,
    // and gives -1.
    return real > truncated ? 1 : real < truncated ? -1 : 0;
  }

  NumberKind kind_;
  int64_t integer_;
  double real_;
};

// The output is written even when the value does not fit: 300 stored as int8_t leaves 44 and
// returns false.
template <typename Integer>
bool store_integer(int64_t value, void* out) {
  Integer narrowed = static_cast<Integer>(value);  // wraps, as a C conversion does
  std::memcpy(out, &narrowed, sizeof narrowed);
  return static_cast<int64_t>(narrowed) == value;
}

// Unlike the integer case this clamps: for int8_t, 300.7 gives 127, 3.5 gives 3 and NaN gives 0,
// all returning false. True means the value was whole and in range.
template <typename Integer>
bool store_integer_from_real(double value, void* out) {
  Integer narrowed = 0;
  bool exact = false;
  if (!std::isnan(value)) {
    double truncated = std::trunc(value);
    // The bounds come from the minimum because it is a power of two and exact as a double, whereas
    // the largest int64_t is not.
    constexpr double lowest = static_cast<double>(std::numeric_limits<Integer>::min());
    constexpr double beyond = -lowest;  // 2^(bits-1), the first value past the largest
    // Tested after truncation, so -128.9 still fits int8_t as -128, though not exactly.
    if (truncated < lowest) {
      narrowed = std::numeric_limits<Integer>::min();
    } else if (truncated >= beyond) {
      narrowed = std::numeric_limits<Integer>::max();
    } else {
      narrowed = static_cast<Integer>(truncated);
      exact = truncated == value;
    }
  }
  std::memcpy(out, &narrowed, sizeof narrowed);
  return exact;
}

// Writes target.size bytes to out in every case and returns whether the value survived unchanged.
// A false result therefore still leaves the converted value behind.
bool store(const Number& number, const NumberKind& target, void* out) {
  if (!number.kind().is_float) {
    int64_t value = number.integer();
    switch (target.storage) {
      case kCFNumberSInt8Type:
        return store_integer<int8_t>(value, out);
      case kCFNumberSInt16Type:
        return store_integer<int16_t>(value, out);
      case kCFNumberSInt32Type:
        return store_integer<int32_t>(value, out);
      case kCFNumberSInt64Type:
        return store_integer<int64_t>(value, out);
      case kCFNumberFloat32Type: {
        // volatile: the value must be rounded to its type before it is compared, also where
        // the conversion runs on the x87 unit with its wider registers
        volatile float narrowed = static_cast<float>(value);
        std::memcpy(out, const_cast<float*>(&narrowed), sizeof narrowed);
        // The range is tested before the cast back, since the largest int64_t rounds up to 2^63,
        // which no longer fits. 16777217 becomes 16777216 and returns false.
        return narrowed >= -9223372036854775808.0f && narrowed < 9223372036854775808.0f &&
               static_cast<int64_t>(narrowed) == value;
      }
      // The one storage type left is the 8-byte float, exact for integers up to 2^53 and for some
      // beyond.
      default: {
        volatile double widened = static_cast<double>(value);
        std::memcpy(out, const_cast<double*>(&widened), sizeof widened);
        return widened >= -9223372036854775808.0 && widened < 9223372036854775808.0 &&
               static_cast<int64_t>(widened) == value;
      }
    }
  }
  double value = number.real();
  switch (target.storage) {
    case kCFNumberSInt8Type:
      return store_integer_from_real<int8_t>(value, out);
    case kCFNumberSInt16Type:
      return store_integer_from_real<int16_t>(value, out);
    case kCFNumberSInt32Type:
      return store_integer_from_real<int32_t>(value, out);
    case kCFNumberSInt64Type:
      return store_integer_from_real<int64_t>(value, out);
    case kCFNumberFloat32Type: {
      float narrowed = static_cast<float>(value);
      std::memcpy(out, &narrowed, sizeof narrowed);
      // NaN never equals itself, so it needs a test of its own to count as stored without loss.
      return static_cast<double>(narrowed) == value || (std::isnan(value) && std::isnan(narrowed));
    }
    default:
      std::memcpy(out, &value, sizeof value);
      return true;
  }
}

// The value behind valuePtr as a number of `kind`.
Number* read_number(const NumberKind& kind, const void* value) {
  // The sample only supplies the type. Copying the bytes works for any alignment; value must point
  // to at least kind.size of them.
  auto read = [value](auto sample) {
    decltype(sample) v;
    std::memcpy(&v, value, sizeof v);
    return v;
  };
  switch (kind.storage) {
    case kCFNumberSInt8Type:
      // Narrow integers are widened with their sign, so later code handles a single integer width.
      return new Number(kind, read(int8_t()), 0);
    case kCFNumberSInt16Type:
      return new Number(kind, read(int16_t()), 0);
    case kCFNumberSInt32Type:
      return new Number(kind, read(int32_t()), 0);
    case kCFNumberSInt64Type:
      return new Number(kind, read(int64_t()), 0);
    case kCFNumberFloat32Type:
      return new Number(kind, 0, read(float()));
    default:
      return new Number(kind, 0, read(double()));
  }
}

// Only the two constants below are instances. They are marked immortal under their public names,
// so their lifetime does not hang on retain counts.
class BooleanValue final : public Object {
 public:
  static const TypeInfo& info() {
    static const TypeInfo& type = register_type("CFBoolean", "bool");
    return type;
  }
  explicit BooleanValue(bool value) : Object(info()), value_(value) {
    make_immortal(value ? "kCFBooleanTrue" : "kCFBooleanFalse");
  }
  bool value() const { return value_; }
  CFHashCode hash() const override { return value_ ? 1 : 0; }
  std::string describe() const override { return value_ ? "true" : "false"; }

 private:
  bool value_;
};

}  // namespace
}  // namespace qvr::cf

using namespace qvr::cf;

// The type is registered by the static inside info() on first use, so this works during static
// initialisation.
const CFBooleanRef kCFBooleanTrue = as_ref<CFBooleanRef>(new BooleanValue(true));
const CFBooleanRef kCFBooleanFalse = as_ref<CFBooleanRef>(new BooleanValue(false));

CFTypeID CFBooleanGetTypeID(void) {
  Entry call("CFBooleanGetTypeID");
  return BooleanValue::info().id;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
  Entry call("CFBooleanGetValue", boolean);
  const auto* object = cast<const BooleanValue>(boolean);
  // A null reference or an object of another type reads as false.
  return call.returns(object && object->value());
}

CFTypeID CFNumberGetTypeID(void) {
  Entry call("CFNumberGetTypeID");
  return Number::info().id;
}

CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr) {
  // Opened without arguments, because the value can be shown only once it has been read; they are
  // added below.
  Entry call("CFNumberCreate");
  return call.returns(guarded<CFNumberRef>(nullptr, [&]() -> CFNumberRef {
    NumberKind kind;
    bool known = kind_of(theType, &kind);
    // An unknown type or a null pointer makes no number, and the call returns NULL.
    Number* made = known && valuePtr ? read_number(kind, valuePtr) : nullptr;
    // The value as read, so the line shows what was asked for even when the call then fails.
    call.args(allocator, theType, lazy([made] { return made ? made->shown() : "NULL"; }));
    if (call.faulted()) {
      // Deleted directly, as no reference to it has been handed out yet.
      delete made;
      made = nullptr;
    }
    return as_ref<CFNumberRef>(made);
  }));
}

CFNumberType CFNumberGetType(CFNumberRef number) {
  Entry call("CFNumberGetType", number);
  const auto* object = cast<const Number>(number);
  // Reports the storage type, not the one given at creation: a number made as kCFNumberIntType
  // answers kCFNumberSInt32Type. 0 is no number type and stands for a bad reference.
  return call.returns(object ? object->kind().storage : 0);
}

CFIndex CFNumberGetByteSize(CFNumberRef number) {
  Entry call("CFNumberGetByteSize", number);
  const auto* object = cast<const Number>(number);
  return call.returns(object ? static_cast<CFIndex>(object->kind().size) : 0);
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
  Entry call("CFNumberIsFloatType", number);
  const auto* object = cast<const Number>(number);
  return call.returns(object && object->kind().is_float);
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
  Entry call("CFNumberGetValue", number, theType, present(valuePtr, "<value>"));
  const auto* object = cast<const Number>(number);
  NumberKind kind;
  // The order matters: kind is unset until kind_of succeeds, and store needs it. False may also
  // mean a lossy conversion, in which case valuePtr has been written.
  return call.returns(object && valuePtr && kind_of(theType, &kind) &&
                      store(*object, kind, valuePtr));
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void*) {
  Entry call("CFNumberCompare", number, otherNumber, qvr::support::Raw{"<context>"});
  const auto* a = cast<const Number>(number);
  const auto* b = cast<const Number>(otherNumber);
  // The -1, 0 and 1 of compare are the values of CFComparisonResult. If either side is not a
  // number, the answer is 0, the same as for equal numbers.
  return call.returns(static_cast<CFComparisonResult>(a && b ? a->compare(*b) : 0));
}
