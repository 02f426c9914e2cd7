// What a host object costs to make and give back, beside the zeroed memory it lives in.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "qvr/runtime/runtime.h"

namespace {

using qvr::runtime::Class;
using qvr::runtime::ObjectRef;
using qvr::runtime::Runtime;

// The anchor: the zeroed block an object of the smallest size takes, and nothing else.
void zeroed_block(benchmark::State& state) {
  constexpr size_t kSmallestObject = qvr::runtime::kObjectHeaderSize + 16;
  for (auto _ : state) {
    void* block = std::calloc(1, kSmallestObject);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}
BENCHMARK(zeroed_block);

// PluginNewInstance's work and the last reference given back: an exception object, which has
// no state of a built-in class and no plug-in destructor.
void object_made_and_given_back(benchmark::State& state) {
  Runtime runtime;
  const Class& cls = runtime.get_class("RuntimeException");
  for (auto _ : state) {
    ObjectRef object = runtime.new_instance(cls);
    benchmark::DoNotOptimize(object.get());
  }
}
BENCHMARK(object_made_and_given_back);

}  // namespace

BENCHMARK_MAIN();
