/*
 * Checks how CFNumber stores, converts, compares and hashes values, and how the boolean constants
 * behave. A table gives the size, stored type and sample for each number type, and Store turns a
 * sample into the raw bytes that CFNumberCreate reads; the round-trip test loops over that table.
 * The other tests use hand-picked values at the edge of what a type can hold. The expected sizes
 * fit a platform where long and CFIndex take four bytes, so the table holds only there.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "cf_test.h"

namespace {

using NumberTest = CFTest;

struct TypeCase {
  CFNumberType type;
  size_t size;
  bool is_float;
  // The type CFNumberGetType is expected to report. It is a fixed-width one: a number made as
  // kCFNumberIntType reports kCFNumberSInt32Type.
  CFNumberType storage;
  double sample;  // a value every type of that size holds exactly
};

// A sample narrower than eight bytes must be exact in its own type, because the round trip also
// compares it with a double. 0.15625 is 5/32, so a float holds it exactly.
const TypeCase kTypes[] = {
    {kCFNumberSInt8Type, 1, false, kCFNumberSInt8Type, -100},
    {kCFNumberSInt16Type, 2, false, kCFNumberSInt16Type, -30000},
    {kCFNumberSInt32Type, 4, false, kCFNumberSInt32Type, -2000000000},
    {kCFNumberSInt64Type, 8, false, kCFNumberSInt64Type, -9000000000000000000.0},
    {kCFNumberFloat32Type, 4, true, kCFNumberFloat32Type, 0.15625},
    {kCFNumberFloat64Type, 8, true, kCFNumberFloat64Type, 0.1},
    {kCFNumberCharType, 1, false, kCFNumberSInt8Type, 100},
    {kCFNumberShortType, 2, false, kCFNumberSInt16Type, 30000},
    {kCFNumberIntType, 4, false, kCFNumberSInt32Type, 2000000000},
    {kCFNumberLongType, 4, false, kCFNumberSInt32Type, -7},
    {kCFNumberLongLongType, 8, false, kCFNumberSInt64Type, 9000000000000000000.0},
    {kCFNumberFloatType, 4, true, kCFNumberFloat32Type, -2.5},
    {kCFNumberDoubleType, 8, true, kCFNumberFloat64Type, 1e300},
    {kCFNumberCFIndexType, 4, false, kCFNumberSInt32Type, 123456},
    {kCFNumberNSIntegerType, 4, false, kCFNumberSInt32Type, -123456},
    {kCFNumberCGFloatType, 4, true, kCFNumberFloat32Type, 1.5},
};

// Writes `value` as the C type behind a number type, into `bytes`.
void Store(const TypeCase& c, double value, unsigned char* bytes) {
  if (c.is_float) {
    if (c.size == 4) {
      float f = static_cast<float>(value);
      std::memcpy(bytes, &f, 4);
    } else {
      std::memcpy(bytes, &value, 8);
    }
    return;
  }
  // One cast from double serves the four integer widths. The value must fit the target type, and a
  // double outside the int64_t range would make this cast undefined.
  int64_t wide = static_cast<int64_t>(value);
  if (c.size == 1) {
    int8_t v = static_cast<int8_t>(wide);
    std::memcpy(bytes, &v, 1);
  } else if (c.size == 2) {
    int16_t v = static_cast<int16_t>(wide);
    std::memcpy(bytes, &v, 2);
  } else if (c.size == 4) {
    int32_t v = static_cast<int32_t>(wide);
    std::memcpy(bytes, &v, 4);
  } else {
    std::memcpy(bytes, &wide, 8);
  }
}

TEST_F(NumberTest, EveryTypeRoundTripsItsValue) {
  for (const TypeCase& c : kTypes) {
    unsigned char in[8] = {}, out[8] = {}, expected[8] = {};
    Store(c, c.sample, in);
    Store(c, c.sample, expected);
    Owned<CFNumberRef> number(CFNumberCreate(nullptr, c.type, in));
    ASSERT_NE(number.get(), nullptr) << "type " << c.type;
    EXPECT_EQ(CFNumberGetType(number.get()), c.storage) << "type " << c.type;
    EXPECT_EQ(CFNumberGetByteSize(number.get()), static_cast<CFIndex>(c.size));
    EXPECT_EQ(CFNumberIsFloatType(number.get()) != 0, c.is_float) << "type " << c.type;
    EXPECT_TRUE(CFNumberGetValue(number.get(), c.type, out)) << "type " << c.type;
    EXPECT_EQ(std::memcmp(out, expected, c.size), 0) << "type " << c.type;
    // A double holds every value of the narrower types exactly.
    if (c.size < 8) {
      // Eight-byte types skip this check, because a 64-bit integer can need more than the 53 bits
      // of precision a double has.
      double wide = 0;
      EXPECT_TRUE(CFNumberGetValue(number.get(), kCFNumberFloat64Type, &wide));
      EXPECT_EQ(wide, c.sample) << "type " << c.type;
    }
  }
}

TEST_F(NumberTest, LossyConversionsSayFalseButStoreTheConvertedValue) {
  double fraction = 3.75;
  Owned<CFNumberRef> real(CFNumberCreate(nullptr, kCFNumberDoubleType, &fraction));
  SInt32 truncated = 0;
  EXPECT_FALSE(CFNumberGetValue(real.get(), kCFNumberSInt32Type, &truncated));
  EXPECT_EQ(truncated, 3);
  float narrowed = 0;
  EXPECT_TRUE(CFNumberGetValue(real.get(), kCFNumberFloat32Type, &narrowed)) << "3.75 is exact";
  EXPECT_EQ(narrowed, 3.75f);

  double tenth = 0.1;
  Owned<CFNumberRef> inexact(CFNumberCreate(nullptr, kCFNumberFloat64Type, &tenth));
  EXPECT_FALSE(CFNumberGetValue(inexact.get(), kCFNumberFloat32Type, &narrowed));
  EXPECT_EQ(narrowed, 0.1f);

  // 300 is 256 + 44, so keeping only the low byte leaves 44. Sixteen bits hold 300 whole.
  SInt32 big = 300;
  Owned<CFNumberRef> integer(CFNumberCreate(nullptr, kCFNumberSInt32Type, &big));
  SInt8 small = 0;
  EXPECT_FALSE(CFNumberGetValue(integer.get(), kCFNumberSInt8Type, &small));
  EXPECT_EQ(small, 44);
  SInt16 medium = 0;
  EXPECT_TRUE(CFNumberGetValue(integer.get(), kCFNumberSInt16Type, &medium));
  EXPECT_EQ(medium, 300);

  // 2^53 + 1 is the first positive integer a double cannot hold. It lies halfway between two
  // doubles and goes to the even one, 9007199254740992.
  SInt64 odd = (SInt64(1) << 53) + 1;
  Owned<CFNumberRef> wide(CFNumberCreate(nullptr, kCFNumberSInt64Type, &odd));
  double rounded = 0;
  EXPECT_FALSE(CFNumberGetValue(wide.get(), kCFNumberFloat64Type, &rounded));
  EXPECT_EQ(rounded, 9007199254740992.0);

  // 1e40 is above the largest float, about 3.4e38. As an integer it is clamped to the type's
  // maximum, whereas the integer 300 above wraps.
  double huge = 1e40;
  Owned<CFNumberRef> too_big(CFNumberCreate(nullptr, kCFNumberDoubleType, &huge));
  EXPECT_FALSE(CFNumberGetValue(too_big.get(), kCFNumberFloatType, &narrowed));
  EXPECT_FALSE(CFNumberGetValue(too_big.get(), kCFNumberIntType, &truncated));
  EXPECT_EQ(truncated, std::numeric_limits<SInt32>::max());

  // NaN has no integer form, so that conversion reports a loss. As a float it stays NaN and counts
  // as exact, although NaN is not equal to itself.
  double nan = std::nan("");
  Owned<CFNumberRef> not_a_number(CFNumberCreate(nullptr, kCFNumberDoubleType, &nan));
  EXPECT_FALSE(CFNumberGetValue(not_a_number.get(), kCFNumberSInt32Type, &truncated));
  EXPECT_TRUE(CFNumberGetValue(not_a_number.get(), kCFNumberFloatType, &narrowed));
  EXPECT_TRUE(std::isnan(narrowed));
}

TEST_F(NumberTest, NumbersCompareAndHashByValueAcrossTypes) {
  int one = 1;
  double one_real = 1.0, one_and_half = 1.5;
  SInt64 big = SInt64(1) << 60;
  double big_real = 1152921504606846976.0;
  Owned<CFNumberRef> a(CFNumberCreate(nullptr, kCFNumberIntType, &one));
  Owned<CFNumberRef> b(CFNumberCreate(nullptr, kCFNumberDoubleType, &one_real));
  Owned<CFNumberRef> c(CFNumberCreate(nullptr, kCFNumberDoubleType, &one_and_half));
  Owned<CFNumberRef> d(CFNumberCreate(nullptr, kCFNumberSInt64Type, &big));
  Owned<CFNumberRef> e(CFNumberCreate(nullptr, kCFNumberFloat64Type, &big_real));
  EXPECT_TRUE(CFEqual(a.get(), b.get()));
  EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  EXPECT_FALSE(CFEqual(a.get(), c.get()));
  EXPECT_TRUE(CFEqual(d.get(), e.get()));
  EXPECT_EQ(CFHash(d.get()), CFHash(e.get()));
  // 1 against 1.5 would come out equal if the real were first cut down to an integer.
  EXPECT_EQ(CFNumberCompare(a.get(), c.get(), nullptr), kCFCompareLessThan);
  EXPECT_EQ(CFNumberCompare(c.get(), b.get(), nullptr), kCFCompareGreaterThan);
  EXPECT_EQ(CFNumberCompare(d.get(), e.get(), nullptr), kCFCompareEqualTo);
}

TEST_F(NumberTest, UnknownTypesAndMissingValuesMakeNoNumber) {
  int value = 1;
  EXPECT_EQ(CFNumberCreate(nullptr, 0, &value), nullptr);
  // 17 is one past the sixteen types in the table, and 0 is below the first.
  EXPECT_EQ(CFNumberCreate(nullptr, 17, &value), nullptr);
  EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberIntType, nullptr), nullptr);
  Owned<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberIntType, &value));
  EXPECT_FALSE(CFNumberGetValue(number.get(), 17, &value));
  // Armed last because the earlier calls need real results. The arguments below are valid, so the
  // null comes from the fault.
  qvr::support::ScopedFault fault("CFNumberCreate");
  EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberLongType, &value), nullptr);
}

TEST_F(NumberTest, BooleansAreTwoImmortalConstants) {
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
  EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
  EXPECT_NE(CFBooleanGetTypeID(), CFNumberGetTypeID());
  EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
  CFIndex count = CFGetRetainCount(kCFBooleanTrue);
  // These two releases have no matching retain. The constant's count must not move, and it must
  // stay usable afterwards.
  CFRelease(kCFBooleanTrue);
  CFRelease(kCFBooleanTrue);
  EXPECT_EQ(CFGetRetainCount(kCFBooleanTrue), count);
  EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
  EXPECT_EQ(qvr::support::live_count("CFBoolean"), 0);
}

}  // namespace
