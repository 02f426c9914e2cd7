// Pixels as the tests read them back from 32-bit bitmaps in cairo's own layout (premultiplied,
// alpha first, little-endian: B, G, R, A in memory), whether a test drew into the bitmap through
// Quartz directly or through the plug-in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

namespace test_support {

struct Rgba {
  int r, g, b, a;
  friend bool operator==(const Rgba& x, const Rgba& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }
  friend bool operator!=(const Rgba& x, const Rgba& y) { return !(x == y); }
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// The pixel whose four bytes start at `bytes`.
inline Rgba native_pixel(const uint8_t* bytes) {
  return {bytes[2], bytes[1], bytes[0], bytes[3]};
}

// Each channel within `tolerance` of the expected one.
inline ::testing::AssertionResult near(const Rgba& actual, const Rgba& expected,
                                       int tolerance = 0) {
  auto off = [&](int a, int e) { return std::abs(a - e) > tolerance; };
  if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
      off(actual.a, expected.a))
    return ::testing::AssertionFailure()
           << "pixel " << actual << " is not " << expected << " within " << tolerance;
  return ::testing::AssertionSuccess();
}

}  // namespace test_support
