// What the shading tests share: a client function that records what Quartz asks of it, and an
// RGB bitmap to draw into and read back.
#pragma once

#include <ApplicationServices/ApplicationServices.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "qvr/support/live_objects.h"

namespace shading_test {

// The evaluate and release-info callbacks of a CGFunction, forwarding to a Client.
struct Client {
  std::function<void(const CGFloat* in, CGFloat* out)> body;
  std::vector<std::vector<CGFloat>> inputs;  // every evaluation's inputs, in order
  size_t domain_dimension = 1;
  int releases = 0;

  static void evaluate(void* info, const CGFloat* in, CGFloat* out) {
    auto* client = static_cast<Client*>(info);
    client->inputs.emplace_back(in, in + client->domain_dimension);
    if (client->body) client->body(in, out);
  }
  static void release(void* info) { ++static_cast<Client*>(info)->releases; }
  static constexpr CGFunctionCallbacks callbacks = {0, evaluate, release};
};

// A function of one input on [0, 1] whose outputs are unclipped; body writes `outputs` values.
inline CGFunctionRef one_input_function(Client& client, size_t outputs) {
  static const CGFloat domain[2] = {0, 1};
  return CGFunctionCreate(&client, 1, domain, outputs, nullptr, &Client::callbacks);
}

struct Rgba {
  int red, green, blue, alpha;
  bool operator==(const Rgba& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
  return os << "(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

// A bitmap in cairo's own format (B, G, R, A in memory, premultiplied), filled with one colour
// first so that what a drawing leaves alone shows.
class Bitmap {
 public:
  Bitmap(int width, int height, Rgba background = {0, 0, 255, 255})
      : width_(width), height_(height), pixels_(size_t(width) * height * 4) {
    for (size_t i = 0; i < pixels_.size(); i += 4) {
      pixels_[i] = uint8_t(background.blue), pixels_[i + 1] = uint8_t(background.green);
      pixels_[i + 2] = uint8_t(background.red), pixels_[i + 3] = uint8_t(background.alpha);
    }
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    context_ = CGBitmapContextCreate(pixels_.data(), width, height, 8, size_t(width) * 4, rgb,
                                     kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(rgb);
  }
  ~Bitmap() { CGContextRelease(context_); }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  CGContextRef context() const { return context_; }
  // The pixel at user-space column x and row y (y = 0 is the bottom row).
  Rgba at(int x, int y) const {
    const uint8_t* p = &pixels_[(size_t(height_ - 1 - y) * width_ + x) * 4];
    return {p[2], p[1], p[0], p[3]};
  }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  CGContextRef context_;
};

// Every test ends with no Quartz object alive.
struct NothingLeaks : ::testing::Test {
  void TearDown() override {
    for (const char* type : {"CGFunction", "CGShading", "CGColorSpace", "CGContext"})
      EXPECT_EQ(qvr::support::live_count(type), 0) << type;
  }
};

}  // namespace shading_test
