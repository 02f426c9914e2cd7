// CopyPictureMask and SetMask of a 4096 × 4096 picture context, each called through the host
// runtime as host code calls it, beside memcpy of the context's 64 MB in the same run. The
// goal is twice memcpy's time at most: both walk the pixels once, byte by byte along each row,
// with one allocation at most (CopyPictureMask's mask GWorld; the 32-bit mask of SetMask is
// made once, outside the loop).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "qvr/runtime/runtime.h"

namespace {

using qvr::runtime::ObjectRef;
using qvr::runtime::Runtime;
using qvr::runtime::Value;

constexpr int kSide = 4096;
constexpr size_t kBytes = size_t(kSide) * kSide * 4;

// One runtime for the whole run: the plug-ins are loaded once.
Runtime& runtime() {
  static Runtime* the_runtime = [] {
    auto* made = new Runtime;
    made->load_standard_plugins();
    return made;
  }();
  return *the_runtime;
}

ObjectRef picture_context() {
  Runtime& rt = runtime();
  return rt.construct(rt.get_class("CGPictureContextQVR"),
                      {Value::integer(kSide), Value::integer(kSide)});
}

void memcpy_of_the_pixels(benchmark::State& state) {
  std::vector<uint8_t> from(kBytes, 0x5A), to(kBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void copy_picture_mask(benchmark::State& state) {
  ObjectRef context = picture_context();
  for (auto _ : state) {
    ObjectRef mask = runtime().call_method(context, "CopyPictureMask").as_object();
    benchmark::DoNotOptimize(mask.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void set_mask(benchmark::State& state) {
  ObjectRef context = picture_context();
  ObjectRef mask = runtime().make_picture(kSide, kSide, 32);
  for (auto _ : state) {
    Value done = runtime().call_method(context, "SetMask", {Value(mask)});
    benchmark::DoNotOptimize(done);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

}  // namespace

BENCHMARK(memcpy_of_the_pixels)->Unit(benchmark::kMillisecond);
BENCHMARK(copy_picture_mask)->Unit(benchmark::kMillisecond);
BENCHMARK(set_mask)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
