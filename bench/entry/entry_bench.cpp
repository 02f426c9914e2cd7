// The cost of a stand-in entry point with the journal off: each C call beside the same work done
// through the stand-in's own objects, without the entry (no journal line, no fault check, no
// guard), in the same run. A retain and release pair is almost all entry; a small fill is
// almost all drawing. A Cocoa message adds objc_msgSend's lookup to its method's entry: the same
// pair sent as two messages, and a message to nil, which the trampoline answers at once, beside
// a call of an empty function.
#include <ApplicationServices/ApplicationServices.h>
#include <CoreFoundation/CoreFoundation.h>
#include <benchmark/benchmark.h>
#include <objc/message.h>

#include <cstdint>
#include <vector>

#include "qvr/cf/object.h"
#include "qvr/quartz/context_internal.h"
#include "qvr/quartz/painting.h"
#include "qvr/support/journal.h"

namespace {

using namespace qvr;

CFStringRef new_string() {
  qvr::support::journal_enable(false);
  return CFStringCreateWithCString(nullptr, "retained", kCFStringEncodingUTF8);
}

void retain_release_entry(benchmark::State& state) {
  CFStringRef string = new_string();
  for (auto _ : state) {
    CFRetain(string);
    CFRelease(string);
    benchmark::ClobberMemory();
  }
  CFRelease(string);
}

void retain_release_work(benchmark::State& state) {
  CFStringRef string = new_string();
  cf::Object* object = cf::object_of(string);
  for (auto _ : state) {
    object->retain();
    object->release();
    benchmark::ClobberMemory();
  }
  CFRelease(string);
}

void retain_release_message(benchmark::State& state) {
  CFStringRef string = new_string();
  id object = reinterpret_cast<id>(const_cast<__CFString*>(string));
  auto send = reinterpret_cast<id (*)(id, SEL)>(objc_msgSend);
  SEL retain = sel_registerName("retain");
  SEL release = sel_registerName("release");
  for (auto _ : state) {
    send(object, retain);
    send(object, release);
    benchmark::ClobberMemory();
  }
  CFRelease(string);
}

__attribute__((noinline)) id nothing(id self, SEL) {
  benchmark::ClobberMemory();
  return self;
}

void empty_call(benchmark::State& state) {
  auto call = nothing;
  benchmark::DoNotOptimize(call);
  SEL selector = sel_registerName("currentContext");
  for (auto _ : state) benchmark::DoNotOptimize(call(nullptr, selector));
}

void message_to_nil(benchmark::State& state) {
  auto send = reinterpret_cast<id (*)(id, SEL)>(objc_msgSend);
  SEL selector = sel_registerName("currentContext");
  for (auto _ : state) benchmark::DoNotOptimize(send(nullptr, selector));
}

// A 4 × 4 pixel-aligned square on a 64 × 64 bitmap.
constexpr size_t kSide = 64;
constexpr CGRect kSquare = {{8, 8}, {4, 4}};

struct Bitmap {
  Bitmap() : pixels(kSide * kSide * 4) {
    qvr::support::journal_enable(false);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    context = CGBitmapContextCreate(pixels.data(), kSide, kSide, 8, kSide * 4, rgb,
                                    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(rgb);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
  }
  ~Bitmap() { CGContextRelease(context); }
  std::vector<uint8_t> pixels;
  CGContextRef context;
};

void fill_rect_entry(benchmark::State& state) {
  Bitmap bitmap;
  for (auto _ : state) {
    CGContextFillRect(bitmap.context, kSquare);
    benchmark::DoNotOptimize(bitmap.pixels.data());
  }
}

void fill_rect_work(benchmark::State& state) {
  Bitmap bitmap;
  quartz::Context* context = quartz::context_of(bitmap.context);
  for (auto _ : state) {
    quartz::PathData path;
    path.add_rect(&context->ctm(), kSquare);
    quartz::fill_path(*context, path, quartz::FillRule::winding);
    benchmark::DoNotOptimize(bitmap.pixels.data());
  }
}

}  // namespace

BENCHMARK(retain_release_work);
BENCHMARK(retain_release_entry);
BENCHMARK(retain_release_message);
BENCHMARK(empty_call);
BENCHMARK(message_to_nil);
BENCHMARK(fill_rect_work);
BENCHMARK(fill_rect_entry);

BENCHMARK_MAIN();
