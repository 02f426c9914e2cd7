// Small fixtures for the Quartz stand-in's tests: owned references, an RGBA bitmap to draw
// into and read back, and the check that every object made was given back.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pixels.h"
#include "stand_in_test.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

namespace quartz_test {

using test_support::near;
using test_support::Rgba;

// Every test ends with the objects alive that were alive when it began.
using QuartzTest = test_support::StandInTest;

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

// A w × h bitmap in device RGB, premultiplied alpha first, little-endian 32-bit (cairo's own
// layout), transparent to start with or filled with `background`, so that what a drawing leaves
// alone shows.
class RgbaBitmap {
 public:
  RgbaBitmap(int width, int height, Rgba background = {0, 0, 0, 0})
      : width_(width), height_(height), bytes_(size_t(width) * height * 4) {
    fill_memory(background);
    Space rgb(CGColorSpaceCreateDeviceRGB());
    context_.ref =
        CGBitmapContextCreate(bytes_.data(), width, height, 8, width * 4, rgb,
                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
  }
  CGContextRef context() const { return context_; }
  operator CGContextRef() const { return context_; }
  // (x, y) in user space: y counts up from the bottom row.
  Rgba at(int x, int y) const {
    return test_support::native_pixel(&bytes_[(size_t(height_ - 1 - y) * width_ + x) * 4]);
  }
  // Writes every pixel straight into memory, as the caller of a bitmap context may.
  void fill_memory(Rgba p) {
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

inline bool same_rect(CGRect a, CGRect b, float tolerance = 0) {
  return std::fabs(a.origin.x - b.origin.x) <= tolerance &&
         std::fabs(a.origin.y - b.origin.y) <= tolerance &&
         std::fabs(a.size.width - b.size.width) <= tolerance &&
         std::fabs(a.size.height - b.size.height) <= tolerance;
}

}  // namespace quartz_test
