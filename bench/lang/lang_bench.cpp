// Host code against Lua 5.4 on five workloads, each run from its source text in the same
// process and each giving the same answer in both languages: a loop of integer arithmetic with
// a function call and a method call; string building; an array of Doubles (Lua floats) filled
// and summed; objects made, linked and walked; and calls through interfaces, delegates, events
// and computed properties. The work runs inside a function in both, so that its variables are
// locals; Integers are Lua integers and Doubles are Lua floats.
//
// Also host code handling an overlay's mouse-moved events, beside the same handler called from
// host code itself.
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

struct Workload {
  const char* host;  // prints the answer; the count arrives as Args(0)
  const char* lua;   // sets the global `result`; the count arrives as the global `count`
  long (*expected)(long count);
};

const Workload kLoop = {
    R"(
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
)",
    R"(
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

result = loop(count)
)",
    [](long n) {
      long s = 0, total = 0;
      for (long i = 1; i <= n; ++i) s += (i * 3 + 7) % 1000, total += i % 7;
      return s + total;
    }};

// Short lines of digits built, joined into one text, and the text split at its sevens.
const Workload kStrings = {
    R"(
Function Build(n As Integer) As Integer
  Dim line As String
  Dim lines() As String
  For i As Integer = 1 To n
    line = Str(i Mod 97) + "," + Str(i Mod 13)
    lines.Append line
  Next
  Dim text As String = Join(lines, ";")
  Return Len(text) + Ubound(Split(text, "7"))
End Function

Print Str(Build(Val(Args(0))))
)",
    R"(
local function build(n)
  local lines = {}
  for i = 1, n do
    local line = tostring(i % 97) .. "," .. tostring(i % 13)
    lines[#lines + 1] = line
  end
  local text = table.concat(lines, ";")
  local _, sevens = string.gsub(text, "7", "")
  return #text + sevens
end

result = build(count)
)",
    [](long n) {
      std::string text;
      for (long i = 1; i <= n; ++i) {
        if (i > 1) text += ";";
        text += std::to_string(i % 97) + "," + std::to_string(i % 13);
      }
      long sevens = 0;
      for (char c : text) sevens += c == '7';
      return long(text.size()) + sevens;
    }};

// An array of Doubles filled, then summed over three passes; every value is a quarter, so the
// sums are exact and the same in any order.
const Workload kArrays = {
    R"(
Function Sum(n As Integer) As Integer
  Dim values() As Double
  Redim values(n - 1)
  For i As Integer = 0 To n - 1
    values(i) = (i Mod 100) * 0.25
  Next
  Dim total As Double
  For pass As Integer = 1 To 3
    For i As Integer = 0 To n - 1
      total = total + values(i)
    Next
  Next
  Return total
End Function

Print Str(Sum(Val(Args(0))))
)",
    R"(
local function sum(n)
  local values = {}
  for i = 0, n - 1 do
    values[i + 1] = (i % 100) * 0.25
  end
  local total = 0.0
  for pass = 1, 3 do
    for i = 0, n - 1 do
      total = total + values[i + 1]
    end
  end
  return math.tointeger(total)
end

result = sum(count)
)",
    [](long n) {
      double total = 0;
      for (int pass = 0; pass < 3; ++pass)
        for (long i = 0; i < n; ++i) total += (i % 100) * 0.25;
      return long(total);
    }};

// Objects made, each with two fields, kept in an array, then their fields read back twice.
const Workload kObjects = {
    R"(
Class Item
  Dim Value As Integer
  Dim Weight As Integer
End Class

Function Weigh(n As Integer) As Integer
  Dim items() As Item
  For i As Integer = 1 To n
    Dim made As New Item
    made.Value = i Mod 1000
    made.Weight = i Mod 3
    items.Append made
  Next
  Dim total As Integer
  For pass As Integer = 1 To 2
    For i As Integer = 0 To Ubound(items)
      Dim here As Item = items(i)
      total = total + here.Value * here.Weight
    Next
  Next
  Return total
End Function

Print Str(Weigh(Val(Args(0))))
)",
    R"(
local function weigh(n)
  local items = {}
  for i = 1, n do
    local made = {value = i % 1000, weight = i % 3}
    items[#items + 1] = made
  end
  local total = 0
  for pass = 1, 2 do
    for i = 1, #items do
      local here = items[i]
      total = total + here.value * here.weight
    end
  end
  return total
end

result = weigh(count)
)",
    [](long n) {
      long total = 0;
      for (long i = 1; i <= n; ++i) total += (i % 1000) * (i % 3);
      return 2 * total;
    }};

// Runs host code's `source` with the count as Args(0) and checks the number it prints. Each
// run defines its classes anew, so each gets a runtime of its own (made untimed), with the
// standard plug-ins when the program uses them.
void run_host_code(benchmark::State& state, const char* source, long expected, bool plugins) {
  long count = long(state.range(0));
  qvr::lang::RunOptions options;
  options.args = {std::to_string(count)};
  options.out = std::tmpfile();
  for (auto _ : state) {
    state.PauseTiming();
    auto runtime = std::make_unique<qvr::runtime::Runtime>();
    if (plugins) runtime->load_standard_plugins();
    std::rewind(options.out);
    state.ResumeTiming();
    if (qvr::lang::run_source("bench.rbs", source, options) != 0) state.SkipWithError("failed");
    state.PauseTiming();
    runtime.reset();
    state.ResumeTiming();
  }
  char line[64] = {};
  std::rewind(options.out);
  if (!std::fgets(line, sizeof line, options.out) || std::stol(line) != expected)
    state.SkipWithError("wrong answer");
  std::fclose(options.out);
  state.SetItemsProcessed(state.iterations() * count);
}

void HostCode(benchmark::State& state, const Workload* work) {
  run_host_code(state, work->host, work->expected(long(state.range(0))), false);
}

void Lua(benchmark::State& state, const Workload* work) {
  long count = long(state.range(0));
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_pushinteger(L, count);
  lua_setglobal(L, "count");
  for (auto _ : state)
    if (luaL_dostring(L, work->lua) != LUA_OK) state.SkipWithError(lua_tostring(L, -1));
  lua_getglobal(L, "result");
  if (!lua_isinteger(L, -1) || lua_tointeger(L, -1) != work->expected(count))
    state.SkipWithError("wrong answer");
  lua_close(L);
  state.SetItemsProcessed(state.iterations() * count);
}

// Calls that find their method as the program runs: through an interface, a delegate, an
// event a class defines (implemented by a subclass) and a computed property; in Lua a method
// looked up in a metatable, a local function, a function kept in a field, and a getter.
const Workload kDispatch = {
    R"(
Interface Shape
  Function Area(k As Integer) As Integer
End Interface
Delegate Function Stepper(x As Integer) As Integer

Class Square Implements Shape
  Side As Integer = 3
  New Event Grew(by As Integer) As Integer
  Function Area(k As Integer) As Integer
    Return Side * k
  End Function
  Property Twice As Integer
    Get
      Return Side * 2
    End Get
  End Property
  Function Grow(by As Integer) As Integer
    Return RaiseEvent Grew(by)
  End Function
End Class

Class Loud Inherits Square
  Event Grew(by As Integer) As Integer
    Return by + 1
  End Event
End Class

Function Halve(x As Integer) As Integer
  Return x \ 2
End Function

Function RunDispatch(n As Integer) As Integer
  Dim sq As New Loud
  Dim s As Shape = sq
  Dim f As Stepper = AddressOf Halve
  Dim total As Integer
  For i As Integer = 1 To n
    total = total + s.Area(i Mod 5) + f.Invoke(i Mod 9) + sq.Grow(i Mod 3) + sq.Twice
  Next
  Return total
End Function

Print Str(RunDispatch(Val(Args(0))))
)",
    R"(
local Square = {}
Square.__index = Square
function Square.new() return setmetatable({side = 3}, Square) end
function Square:area(k) return self.side * k end
function Square:twice() return self.side * 2 end
function Square:grow(by) return self.grew(by) end

local function halve(x) return x // 2 end

local function dispatch(n)
  local sq = Square.new()
  sq.grew = function(by) return by + 1 end
  local s = sq
  local f = halve
  local total = 0
  for i = 1, n do
    total = total + s:area(i % 5) + f(i % 9) + sq:grow(i % 3) + sq:twice()
  end
  return total
end

result = dispatch(count)
)",
    [](long n) {
      long total = 0;
      for (long i = 1; i <= n; ++i) total += 3 * (i % 5) + (i % 9) / 2 + (i % 3 + 1) + 6;
      return total;
    }};

// Host code handling an overlay's mouse-moved event, raised for each WindowServer.MouseMove
// through the overlay's main event handler: a method added with AddHandler, and the Event of
// a subclass; beside the same loop calling that method itself. Each prints the moves its
// handler saw.
const std::string kMovedParameters =
    "x As Double, y As Double, ModifierKeys As Integer, MouseDeltaX As Double, MouseDeltaY As "
    "Double";
const std::string kOnMoved =
    "Dim seen As Integer\n"
    "Function OnMoved(o As OverlayWindowQVR, " +
    kMovedParameters +
    ") As Boolean\n"
    "  seen = seen + 1\n"
    "  Return False\n"
    "End Function\n";

// An overlay `o` of `cls` under the pointer's path, then a loop doing `each_time`.
std::string overlay_loop(const std::string& cls, const std::string& set_up,
                         const std::string& each_time) {
  return "Dim o As New " + cls + "\nCall o.Create(100, 100, 400, 300)\n" + set_up +
         "o.Show\nFor i As Integer = 1 To Val(Args(0))\n  " + each_time + "\nNext\no.Close\n";
}

const std::string kMove = "WindowServer.MouseMove 150 + (i Mod 2), 200";
const std::string kMovesByAddHandler =
    kOnMoved +
    overlay_loop("OverlayWindowQVR",
                 "AddHandler o.MouseMoved, AddressOf OnMoved\no.InstallEventHandler\n", kMove) +
    "Print Str(seen)\n";
const std::string kMovesByEvent =
    "Class Spot Inherits OverlayWindowQVR\n"
    "  Dim Seen As Integer\n"
    "  Event MouseMoved(" +
    kMovedParameters +
    ") As Boolean\n"
    "    Seen = Seen + 1\n"
    "    Return False\n"
    "  End Event\n"
    "End Class\n" +
    overlay_loop("Spot", "o.InstallEventHandler\n", kMove) + "Print Str(o.Seen)\n";
const std::string kMovesCalledDirectly =
    kOnMoved +
    overlay_loop("OverlayWindowQVR", "", "Call OnMoved(o, 150 + (i Mod 2), 200, 0, 1, 0)") +
    "Print Str(seen)\n";

void HostCodeOverlay(benchmark::State& state, const std::string* source) {
  run_host_code(state, source->c_str(), long(state.range(0)), true);
}

}  // namespace

// The loop at three counts, for the cost per turn; the others at one.
BENCHMARK_CAPTURE(HostCode, loop, &kLoop)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(3000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lua, loop, &kLoop)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(3000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostCode, strings, &kStrings)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lua, strings, &kStrings)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostCode, arrays, &kArrays)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lua, arrays, &kArrays)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostCode, objects, &kObjects)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lua, objects, &kObjects)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostCode, dispatch, &kDispatch)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lua, dispatch, &kDispatch)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostCodeOverlay, add_handler, &kMovesByAddHandler)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostCodeOverlay, event, &kMovesByEvent)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HostCodeOverlay, called_directly, &kMovesCalledDirectly)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
