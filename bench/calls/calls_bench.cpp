// CGContextQVR.SetLineWidth on a bitmap context: called directly as the C function the plug-in
// registered (the anchor), through the runtime by name as host code's calls arrive, through the
// runtime with the method found once, and from host code in a loop beside the same loop with
// the call left out. The line width is the cheapest drawing state there is, so what is measured
// is the call path itself. Also a call by name among overloads beside one of a single
// declaration, and New CGRectQVR through the runtime beside its Constructor called directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "qvr/lang/lang.h"
#include "qvr/runtime/runtime.h"

namespace {

namespace rt = qvr::runtime;
using rt::ObjectRef;
using rt::Value;

constexpr int kSide = 16;

// A runtime with both plug-ins and a small bitmap context made as host code makes it.
struct Context {
  Context() {
    runtime.load_standard_plugins();
    block = rt::make_memory_block(long(kSide) * kSide * 4);
    std::vector<Value> create = {Value(block),
                                 Value::integer(kSide),
                                 Value::integer(kSide),
                                 Value::integer(8),
                                 Value::integer(kSide * 4),
                                 runtime.call_global("CGColorSpaceCreateDeviceRGBQVR"),
                                 Value::integer(2 /* premultiplied first */)};
    context = runtime.call_global("CGBitmapContextCreateQVR", create).as_object();
    set_line_width = runtime.get_class("CGContextQVR").methods_named("SetLineWidth").at(0);
  }
  rt::Runtime runtime;
  ObjectRef block, context;
  const rt::Method* set_line_width = nullptr;
};

void DirectCall(benchmark::State& state) {
  Context c;
  auto function = reinterpret_cast<void (*)(void*, double)>(c.set_line_width->function);
  void* instance = c.context.get();
  double width = 1.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(width);
    function(instance, width);
  }
}
BENCHMARK(DirectCall);

void RuntimeCallByName(benchmark::State& state) {
  Context c;
  std::vector<Value> args = {Value::number(1.5)};
  for (auto _ : state) c.runtime.call_method(c.context, "SetLineWidth", args);
}
BENCHMARK(RuntimeCallByName);

void RuntimeCallFound(benchmark::State& state) {
  Context c;
  std::vector<Value> args = {Value::number(1.5)};
  for (auto _ : state) c.runtime.call(*c.set_line_width, c.context, args);
}
BENCHMARK(RuntimeCallFound);

// A call by name of a method with four overloads, beside the same call of a name with one
// declaration (host code's methods, so that only finding the declaration differs): the runtime
// finds the overload it chose before for arguments of the same kinds.
struct Overloaded {
  Overloaded() {
    rt::Class& picker = runtime.define_class("Picker");
    auto one = [](const ObjectRef&, std::vector<Value>&) { return Value::integer(1); };
    for (const char* declaration : {"Pick(v as integer) as integer", "Pick(v as string) as integer",
                                    "Pick(v as double) as integer", "Pick(v as boolean) as integer",
                                    "PickDouble(v as double) as integer"})
      picker.define_method(declaration, one);
    object = runtime.new_instance(picker);
  }
  rt::Runtime runtime;
  ObjectRef object;
};

void CallByNameAmongOverloads(benchmark::State& state, const char* name) {
  Overloaded o;
  std::vector<Value> args = {Value::number(1.5)};
  for (auto _ : state) benchmark::DoNotOptimize(o.runtime.call_method(o.object, name, args));
}
BENCHMARK_CAPTURE(CallByNameAmongOverloads, four, "Pick");
BENCHMARK_CAPTURE(CallByNameAmongOverloads, one, "PickDouble");

// New CGRectQVR(x, y, w, h) as host code makes it (the Constructor chosen and called through
// the runtime), beside the same object made and its Constructor's function called directly.
void NewRectThroughTheRuntime(benchmark::State& state) {
  Context c;
  const rt::Class& rect = c.runtime.get_class("CGRectQVR");
  for (auto _ : state) {
    ObjectRef made = c.runtime.construct(
        rect, {Value::number(1), Value::number(2), Value::number(3), Value::number(4)});
    benchmark::DoNotOptimize(made.get());
  }
}
BENCHMARK(NewRectThroughTheRuntime);

void NewRectConstructorCalledDirectly(benchmark::State& state) {
  Context c;
  const rt::Class& rect = c.runtime.get_class("CGRectQVR");
  auto constructor = reinterpret_cast<void (*)(void*, double, double, double, double)>(
      rect.methods_named("Constructor").at(0)->function);
  for (auto _ : state) {
    // The arguments as host code hands them over, made and given back as the subject's are.
    std::vector<Value> args = {Value::number(1), Value::number(2), Value::number(3),
                               Value::number(4)};
    ObjectRef made = c.runtime.new_instance(rect);
    constructor(made.get(), args[0].as_double(), args[1].as_double(), args[2].as_double(),
                args[3].as_double());
    benchmark::DoNotOptimize(made.get());
  }
}
BENCHMARK(NewRectConstructorCalledDirectly);

// Host code: a loop of state.range(0) turns, with or without the call.
std::string host_loop(bool with_call) {
  return std::string(R"(
Dim pixels As New MemoryBlock(16 * 16 * 4)
Dim ctx As CGBitmapContextQVR = CGBitmapContextCreateQVR(pixels, 16, 16, 8, 64, CGColorSpaceCreateDeviceRGBQVR, 2)
Dim n As Integer = Val(Args(0))
Dim w As Double = 1.5
For i As Integer = 1 To n
)") + (with_call ? "  ctx.SetLineWidth(w)\n" : "  w = w + 0\n") +
         R"(Next
Print Str(n)
)";
}

void HostCode(benchmark::State& state, bool with_call) {
  rt::Runtime runtime;
  runtime.load_standard_plugins();
  qvr::lang::RunOptions options;
  options.args = {std::to_string(state.range(0))};
  options.out = std::tmpfile();
  std::string source = host_loop(with_call);
  for (auto _ : state)
    if (qvr::lang::run_source("calls.rbs", source, options) != 0) state.SkipWithError("failed");
  std::fclose(options.out);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(HostCode, plugin_call, true)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostCode, empty_loop, false)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
