// Small fixtures for the Quartz stand-in's tests: owned references, an RGBA bitmap to draw
// into and read back, and the check that every Quartz object made was given back.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

namespace quartz_test {

inline const char* const kQuartzTypes[] = {"CGContext", "CGPath",  "CGColorSpace",
                                           "CGColor",   "CGImage", "CGDataProvider"};

// Every test starts and ends with no Quartz object alive.
class QuartzTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* type : kQuartzTypes)
      EXPECT_EQ(qvr::support::live_count(type), 0) << type << " objects left alive";
  }
};

template <typename Ref>
struct Ref_ {
  Ref ref = nullptr;
  Ref_() = default;
  explicit Ref_(Ref r) : ref(r) {}
  Ref_(const Ref_&) = delete;
  Ref_& operator=(const Ref_&) = delete;
  ~Ref_() {
    if (ref) CFRelease(ref);
  }
  operator Ref() const { return ref; }
};
using Context = Ref_<CGContextRef>;
using Path = Ref_<CGMutablePathRef>;
using Space = Ref_<CGColorSpaceRef>;
using Color = Ref_<CGColorRef>;
using Image = Ref_<CGImageRef>;
using Provider = Ref_<CGDataProviderRef>;

struct Pixel {
  int r, g, b, a;
};

// A w × h bitmap in device RGB, premultiplied alpha first, little-endian 32-bit (cairo's own
// layout), starting transparent.
class RgbaBitmap {
 public:
  RgbaBitmap(int width, int height) : width_(width), height_(height), bytes_(width * height * 4) {
    Space rgb(CGColorSpaceCreateDeviceRGB());
    context_.ref =
        CGBitmapContextCreate(bytes_.data(), width, height, 8, width * 4, rgb,
                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
  }
  CGContextRef context() const { return context_; }
  operator CGContextRef() const { return context_; }
  // (x, y) in user space: y counts up from the bottom row.
  Pixel at(int x, int y) const {
    const uint8_t* p = &bytes_[((height_ - 1 - y) * width_ + x) * 4];
    return {p[2], p[1], p[0], p[3]};
  }
  // Writes every pixel straight into memory, as the caller of a bitmap context may.
  void fill_memory(Pixel p) {
    for (size_t i = 0; i < bytes_.size(); i += 4) {
      bytes_[i] = uint8_t(p.b), bytes_[i + 1] = uint8_t(p.g), bytes_[i + 2] = uint8_t(p.r);
      bytes_[i + 3] = uint8_t(p.a);
    }
  }
  int count_painted() const {
    int n = 0;
    for (size_t i = 3; i < bytes_.size(); i += 4) n += bytes_[i] != 0;
    return n;
  }

 private:
  int width_, height_;
  std::vector<uint8_t> bytes_;
  Context context_;
};

inline ::testing::AssertionResult near(Pixel actual, Pixel expected, int tolerance = 0) {
  auto off = [&](int a, int e) { return a > e + tolerance || a < e - tolerance; };
  if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) ||
      off(actual.a, expected.a))
    return ::testing::AssertionFailure()
           << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
           << ") is not (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
           << expected.a << ") within " << tolerance;
  return ::testing::AssertionSuccess();
}

inline bool same_rect(CGRect a, CGRect b, float tolerance = 0) {
  return std::fabs(a.origin.x - b.origin.x) <= tolerance &&
         std::fabs(a.origin.y - b.origin.y) <= tolerance &&
         std::fabs(a.size.width - b.size.width) <= tolerance &&
         std::fabs(a.size.height - b.size.height) <= tolerance;
}

}  // namespace quartz_test
