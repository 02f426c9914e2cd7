// A tight loop of integer arithmetic, a function call and a method call on an object, written
// in host code and in Lua 5.4, each run from its source text in the same process. The loop runs
// inside a function in both, so that its variables are locals.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "qvr/lang/lang.h"
#include "qvr/runtime/runtime.h"

namespace {

constexpr int kIterations = 1000000;

const char* kHostCode = R"(
Class Counter
  Dim Total As Integer
  Sub Add(n As Integer)
    Total = Total + n
  End Sub
End Class

Function Mix(x As Integer) As Integer
  Return (x * 3 + 7) Mod 1000
End Function

Function RunLoop(n As Integer) As Integer
  Dim c As New Counter
  Dim s As Integer
  For i As Integer = 1 To n
    s = s + Mix(i)
    c.Add(i Mod 7)
  Next
  Return s + c.Total
End Function

Print Str(RunLoop(Val(Args(0))))
)";

const char* kLua = R"(
local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({total = 0}, Counter) end
function Counter:add(n) self.total = self.total + n end

local function mix(x) return (x * 3 + 7) % 1000 end

local function loop(n)
  local c = Counter.new()
  local s = 0
  for i = 1, n do
    s = s + mix(i)
    c:add(i % 7)
  end
  return s + c.total
end

result = loop(iterations)
)";

// The answer both must give.
long expected() {
  long s = 0, total = 0;
  for (long i = 1; i <= kIterations; ++i) {
    s += (i * 3 + 7) % 1000;
    total += i % 7;
  }
  return s + total;
}

void HostCode(benchmark::State& state) {
  qvr::lang::RunOptions options;
  options.args = {std::to_string(kIterations)};
  options.out = std::tmpfile();
  for (auto _ : state) {
    // Each run defines its classes anew, so each gets a runtime of its own (made untimed).
    state.PauseTiming();
    auto runtime = std::make_unique<qvr::runtime::Runtime>();
    std::rewind(options.out);
    state.ResumeTiming();
    if (qvr::lang::run_source("bench.rbs", kHostCode, options) != 0) state.SkipWithError("failed");
    state.PauseTiming();
    runtime.reset();
    state.ResumeTiming();
  }
  char line[64] = {};
  std::rewind(options.out);
  if (!std::fgets(line, sizeof line, options.out) || std::stol(line) != expected())
    state.SkipWithError("wrong answer");
  std::fclose(options.out);
  state.SetItemsProcessed(state.iterations() * kIterations);
}
BENCHMARK(HostCode)->Unit(benchmark::kMillisecond);

void Lua(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_pushinteger(L, kIterations);
  lua_setglobal(L, "iterations");
  for (auto _ : state)
    if (luaL_dostring(L, kLua) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
  lua_getglobal(L, "result");
  if (lua_tointeger(L, -1) != expected()) state.SkipWithError("wrong answer");
  lua_close(L);
  state.SetItemsProcessed(state.iterations() * kIterations);
}
BENCHMARK(Lua)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
