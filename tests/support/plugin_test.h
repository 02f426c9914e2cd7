// The plug-ins as host code uses them, for every test of libqvr.so: the runtime loads
// libqvr-siblings.so and libqvr.so, the tests make host values, call what the plug-ins
// registered, read the pixels of bitmap contexts made through the plug-in, look at the journal,
// and end with nothing left alive.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pixels.h"
#include "stand_in_test.h"
#include "qvr/runtime/runtime.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

namespace plugin_test {

using namespace qvr::runtime;
namespace rt = qvr::runtime;
namespace support = qvr::support;

// ---- Host values, as host code passes them ----
inline Value number(double v) {
  return Value::number(v);
}
inline Value integer(int32_t v) {
  return Value::integer(v);
}
inline Value boolean(bool v) {
  return Value::boolean(v);
}
// A host string; nullptr passes nil (the empty string, as the host passes it).
inline Value text(const char* utf8) {
  return utf8 ? Value::text(utf8) : Value();
}

// cairo's own layout: premultiplied, alpha first, little-endian 32-bit (B, G, R, A in memory).
constexpr uint32_t kNativeFormat = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;

using test_support::near;
using test_support::Rgba;

struct Box {
  double x, y, width, height;
  friend bool operator==(const Box& a, const Box& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};
std::ostream& operator<<(std::ostream& out, const Box& b);

// A bitmap context made by CGBitmapContextCreateQVR over a host memory block, which starts
// zeroed (transparent, or black without alpha); the context is nil when the plug-in gives nil.
struct Bitmap {
  // Any format, over a block of height × bytes_per_row bytes.
  Bitmap(Runtime& runtime, int width, int height, int bits_per_component, int bytes_per_row,
         const ObjectRef& space, uint32_t bitmap_info);
  // The native format in `space`, rows of 4 × width bytes.
  Bitmap(Runtime& runtime, const ObjectRef& space, int width, int height)
      : Bitmap(runtime, width, height, 8, 4 * width, space, kNativeFormat) {}

  ObjectRef block;
  ObjectRef context;
  int width = 0, height = 0, bytes_per_row = 0;

  uint8_t* bytes() const { return static_cast<uint8_t*>(memory_block_data(block)); }
  CGContextRef quartz() const;
  // A pixel of the native format at (x, y) in user space: y counts up from the bottom row.
  Rgba at(int x, int y) const;
  // The number of pixels of the native format with a non-zero alpha.
  int painted() const;
};

// The Quartz object a sibling handle object or a CGContextQVR holds in its first word.
void* first_word(const ObjectRef& object);

// The CGContextQVR record as the host lays it out in an instance of CGContextQVR or of one of
// its subclasses, which share it.
struct ContextFields {
  uint32_t context;
  uint32_t gworld;
  uint32_t port;
  int32_t status;
};
ContextFields* context_fields(Runtime& runtime, const ObjectRef& instance);

class PluginTest : public test_support::StandInTest {
 public:
  Runtime runtime;

  // Loads the plug-ins, then begins as every stand-in test does.
  void SetUp() override;
  // Every host object given back, but for those the test says it leaves alive, and every Core
  // Foundation and Quartz object made since the plug-ins were loaded given back exactly once.
  void TearDown() override;
  using StandInTest::expect_left_alive;

  // ---- The journal ----
  using StandInTest::journal_off;
  using StandInTest::journal_on;
  using StandInTest::lines_of;
  // The recorded lines that begin with "CG" (the Quartz calls).
  std::vector<std::string> quartz_calls() const;

  // ---- Calls ----
  Value call(const ObjectRef& object, std::string_view name, std::vector<Value> args = {}) {
    return runtime.call_method(object, name, args);
  }
  ObjectRef global(std::string_view name, std::vector<Value> args = {}) {
    return runtime.call_global(name, args).as_object();
  }
  // The global method, or the method of `class_name`, registered with exactly `declaration`,
  // and a call of it as registered, no overload chosen; the instance is nil for a global.
  const Method& declared_global(std::string_view declaration) const;
  const Method& declared_method(std::string_view class_name, std::string_view declaration) const;
  Value call(const Method& method, std::vector<Value> args, const ObjectRef& self = nullptr) {
    return runtime.call(method, self, args);
  }

  // ---- Host values made as host code makes them (New with a constructor) ----
  ObjectRef rect(double x, double y, double width, double height);
  ObjectRef point(double x, double y);
  ObjectRef transform(double a, double b, double c, double d, double tx, double ty);
  ObjectRef translation(double tx, double ty) { return transform(1, 0, 0, 1, tx, ty); }
  // An array of the class's objects (nil elements where `elements` holds nil).
  ObjectRef array_of(const char* class_name, const std::vector<ObjectRef>& elements);
  // A device RGB CGColorSpaceQVR, made by the sibling plug-in's maker.
  ObjectRef rgb_space() { return global("CGColorSpaceCreateDeviceRGBQVR"); }
  // A CGColorSpaceQVR wrapping `space`, which the instance owns and releases when it goes.
  ObjectRef color_space(CGColorSpaceRef space);

  // ---- The plug-in's objects ----
  ObjectRef new_mutable_path() { return runtime.construct(runtime.get_class("CGMutablePathQVR")); }

  // ---- Reading host values back ----
  Box box_of(const Value& rect_value);
  CGPoint point_of(const Value& point_value);
  // The Handle and the Release flag of a CGPathQVR, CGFunctionQVR or CGShadingQVR.
  template <typename Ref = CGPathRef>
  Ref handle_of(const ObjectRef& object) {
    return reinterpret_cast<Ref>(
        static_cast<uintptr_t>(runtime.get_property(object, "Handle").as_integer()));
  }
  bool release_of(const ObjectRef& object) {
    return runtime.get_property(object, "Release").as_boolean();
  }

  // ---- Bitmap contexts through the plug-in ----
  // A native-format device RGB bitmap of width × height.
  Bitmap bitmap(int width, int height) { return Bitmap(runtime, rgb_space(), width, height); }
  Bitmap bitmap(int width, int height, int bits_per_component, int bytes_per_row,
                const ObjectRef& space, uint32_t bitmap_info) {
    return Bitmap(runtime, width, height, bits_per_component, bytes_per_row, space, bitmap_info);
  }
};

}  // namespace plugin_test
