// What the path and shading tests share: the runtime with both plug-ins loaded, makers of the
// sibling value objects as host code makes them, and a bitmap context made through the
// plug-in over a memory block whose pixels the tests read back.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "qvr/runtime/runtime.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

namespace paths_test {

namespace rt = qvr::runtime;
namespace support = qvr::support;
using rt::ObjectRef;
using rt::Value;

inline Value num(double v) {
  return Value::number(v);
}

struct Box {
  double x, y, width, height;
  friend bool operator==(const Box& a, const Box& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};
inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "}";
}

struct Rgba {
  int red, green, blue, alpha;
  friend bool operator==(const Rgba& a, const Rgba& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
  }
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

class PluginTest : public ::testing::Test {
 protected:
  rt::Runtime runtime;

  void SetUp() override {
    runtime.load_standard_plugins();
    support::journal_clear();
  }
  void TearDown() override {
    support::journal_enable(false);
    support::journal_clear();
  }

  void journal_on() {
    support::journal_clear();
    support::journal_enable(true);
  }
  std::vector<std::string> journal_of(const std::string& call) {
    return support::journal_lines_starting(call + "(");
  }

  // ---- Sibling value objects, made as host code makes them (New with a constructor) ----
  ObjectRef rect(double x, double y, double width, double height) {
    return runtime.construct(runtime.get_class("CGRectQVR"),
                             {num(x), num(y), num(width), num(height)});
  }
  ObjectRef point(double x, double y) {
    return runtime.construct(runtime.get_class("CGPointQVR"), {num(x), num(y)});
  }
  ObjectRef transform(double a, double b, double c, double d, double tx, double ty) {
    return runtime.construct(runtime.get_class("CGAffineTransformQVR"),
                             {num(a), num(b), num(c), num(d), num(tx), num(ty)});
  }
  ObjectRef translation(double tx, double ty) { return transform(1, 0, 0, 1, tx, ty); }

  Box box_of(const Value& rect_value) {
    ObjectRef r = rect_value.as_object();
    return {runtime.get_property(r, "X").as_double(), runtime.get_property(r, "Y").as_double(),
            runtime.get_property(r, "Width").as_double(),
            runtime.get_property(r, "Height").as_double()};
  }
  CGPoint point_of(const Value& point_value) {
    ObjectRef p = point_value.as_object();
    return {CGFloat(runtime.get_property(p, "X").as_double()),
            CGFloat(runtime.get_property(p, "Y").as_double())};
  }

  // ---- The plug-in's objects ----
  ObjectRef new_mutable_path() { return runtime.construct(runtime.get_class("CGMutablePathQVR")); }
  // The Quartz object an instance holds in its Handle.
  template <typename Ref = CGPathRef>
  Ref handle_of(const ObjectRef& object) {
    return reinterpret_cast<Ref>(
        static_cast<uintptr_t>(runtime.get_property(object, "Handle").as_integer()));
  }
  bool release_of(const ObjectRef& object) {
    return runtime.get_property(object, "Release").as_boolean();
  }

  // A CGColorSpaceQVR of the sibling plug-in wrapping a device colour space, which the
  // instance owns and releases when it goes.
  ObjectRef color_space(CGColorSpaceRef space) {
    ObjectRef object = runtime.new_instance("CGColorSpaceQVR");
    *static_cast<CGColorSpaceRef*>(
        rt::instance_data(object.get(), runtime.get_class("CGColorSpaceQVR"))) = space;
    return object;
  }
  ObjectRef rgb() { return color_space(CGColorSpaceCreateDeviceRGB()); }
};

// A CGBitmapContextQVR made by CGBitmapContextCreateQVR over a host memory block of 32-bit
// pixels (premultiplied, alpha first, little-endian: B, G, R, A in memory), transparent black
// to begin with.
class Bitmap {
 public:
  Bitmap(rt::Runtime& runtime, ObjectRef space, int width, int height)
      : width_(width), height_(height), pixels_(rt::make_memory_block(long(width) * height * 4)) {
    context_ =
        runtime
            .call_global(
                "CGBitmapContextCreateQVR",
                {Value(pixels_), Value::integer(width), Value::integer(height), Value::integer(8),
                 Value::integer(width * 4), Value(space),
                 Value::integer(kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little)})
            .as_object();
  }
  const ObjectRef& context() const { return context_; }
  // The pixel at user-space column x and row y (y = 0 is the bottom row).
  Rgba at(int x, int y) const {
    const auto* p = static_cast<const uint8_t*>(rt::memory_block_data(pixels_)) +
                    (size_t(height_ - 1 - y) * width_ + x) * 4;
    return {p[2], p[1], p[0], p[3]};
  }

 private:
  int width_, height_;
  ObjectRef pixels_;
  ObjectRef context_;
};

}  // namespace paths_test
