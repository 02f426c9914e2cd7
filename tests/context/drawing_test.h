// The drawing contexts of libqvr.so as host code uses them: the runtime loads both plug-ins, and
// the tests make bitmap contexts over host memory blocks, call the registered methods by name
// and read the pixels, the journal and the live-object counts.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qvr/runtime/runtime.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

namespace drawing_test {

using namespace qvr::runtime;
namespace support = qvr::support;

inline Value number(double v) {
  return Value::number(v);
}
inline Value integer(int32_t v) {
  return Value::integer(v);
}
inline Value boolean(bool v) {
  return Value::boolean(v);
}

// cairo's own layout: the format that needs no conversion.
constexpr uint32_t kNativeFormat = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;

struct Rgba {
  int r, g, b, a;
  friend bool operator==(const Rgba& x, const Rgba& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }
};
std::ostream& operator<<(std::ostream& out, const Rgba& p);

struct Bitmap;

class DrawingTest : public ::testing::Test {
 public:
  Runtime runtime;

  void SetUp() override;
  // Every host object and every Quartz object the test made has been given back.
  void TearDown() override;

  // Starts recording the journal afresh.
  void journal_on();
  // The recorded lines that begin with "CG" (the Quartz calls), in order.
  std::vector<std::string> quartz_calls() const;
  // The recorded lines of calls of that name.
  std::vector<std::string> lines_of(const std::string& call) const;

  Value call(const ObjectRef& object, std::string_view name, std::vector<Value> args = {}) {
    return runtime.call_method(object, name, args);
  }
  ObjectRef global(std::string_view name, std::vector<Value> args = {}) {
    return runtime.call_global(name, args).as_object();
  }

  ObjectRef rect(double x, double y, double width, double height);
  ObjectRef point(double x, double y);
  ObjectRef transform(double a, double b, double c, double d, double tx, double ty);
  ObjectRef rgb_space() { return global("CGColorSpaceCreateDeviceRGBQVR"); }
  // An array of the class's objects (nil elements where `elements` holds nil).
  ObjectRef array_of(const char* class_name, const std::vector<ObjectRef>& elements);

  // A native-format RGB bitmap of width × height (rows of 4 × width bytes).
  Bitmap bitmap(int width, int height);
  // A bitmap in any format over a block of height × bytes_per_row bytes; the context is nil
  // when the plug-in gives nil.
  Bitmap bitmap(int width, int height, int bits_per_component, int bytes_per_row,
                const ObjectRef& space, uint32_t bitmap_info);

  // The Quartz object a sibling handle object or a CGContextQVR holds in its first word.
  static void* first_word(const ObjectRef& object);
};

// A bitmap context over a host memory block, as CGBitmapContextCreateQVR makes it; the
// memory starts zeroed (transparent, or black without alpha).
struct Bitmap {
  ObjectRef block;
  ObjectRef context;
  int width = 0, height = 0, bytes_per_row = 0;

  uint8_t* bytes() const { return static_cast<uint8_t*>(memory_block_data(block)); }
  CGContextRef quartz() const {
    return static_cast<CGContextRef>(DrawingTest::first_word(context));
  }
  // A pixel of the native format at (x, y) in user space: y counts up from the bottom row.
  Rgba at(int x, int y) const;
  // The number of pixels of the native format with a non-zero alpha.
  int painted() const;
};

}  // namespace drawing_test
