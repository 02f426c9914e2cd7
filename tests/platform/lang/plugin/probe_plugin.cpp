// A small plug-in for the language's tests, written the way plug-ins for this host are (see
// test_plugin_kit.h).
//
// LangProbe: Value (Integer @0), Ratio (Double @8) and Weight (Single @16) with the host's
// standard accessors, a Constructor, methods of each kind of parameter, overloads of Pick that
// tell which was chosen, an assignable Level, the event Measure(x as double) as double, and two
// constants. LangProbeError: an exception class of
// the plug-in. Globals: ProbeTwice for Integer and for Double.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "test_plugin_kit.h"

namespace {

using namespace test_plugin;

struct ProbeData {
  int32_t value;
  int32_t level;
  double ratio;
  float weight;
};

uint32_t probe_class[25];
uint32_t error_class[25];
uint32_t probe_properties[3][10];
uint32_t probe_methods[17][4];
uint32_t probe_events[1][2];
uint32_t probe_constants[2][3];
uint32_t globals[2][4];

ProbeData* data(Object self) {
  return reinterpret_cast<ProbeData*>(static_cast<char*>(self) + probe_class[4]);
}

void constructor(Object self, int32_t start) {
  data(self)->value = start;
}
int32_t add(Object self, int32_t n) {
  return data(self)->value += n;
}
double scale(Object self, double by) {
  return data(self)->ratio *= by;
}
void swap(Object, int32_t* a, int32_t* b) {
  int32_t t = *a;
  *a = *b;
  *b = t;
}
// Replaces the caller's probe with a new one whose Value is one more.
void advance(Object, Object* probe) {
  int32_t next = *probe ? data(*probe)->value + 1 : 0;
  unlock(*probe);
  *probe = new_instance("LangProbe");
  if (*probe) data(*probe)->value = next;
}
int32_t sum(Object, Object list) {
  return sum_object_array(list, [](Object element) { return data(element)->value; });
}
// Raises LangProbeError with the text as its message.
void fail(Object, String text) {
  Object e = new_instance("LangProbeError");
  if (auto set = host<unsigned char (*)(Object, const char*, String)>("REALSetPropValueString"))
    set(e, "Message", text);
  if (auto raise = host<void (*)(Object)>("RuntimeRaiseException")) raise(e);
  unlock(e);
}
// Raises Measure(x) on the instance and gives its result; -1 without a handler.
double fire(Object self, double x) {
  auto get_event = host<void* (*)(Object, long)>("GetEventInstance");
  void* handler = get_event ? get_event(self, static_cast<long>(probe_events[0][1])) : nullptr;
  if (!handler) return -1;
  return reinterpret_cast<double (*)(Object, double)>(handler)(self, x);
}
String shout(Object, String text) {
  const StringRecord* s = static_cast<const StringRecord*>(text);
  char out[256];
  int n = std::snprintf(out, sizeof out, "%s!", s ? s->buffer + 1 : "(nil)");
  return build(out, n);
}
// Calls host code's "Twice(n as integer) as integer" on the instance, found by its declaration;
// -1 when host code has no such method.
int32_t call_twice(Object self, int32_t n) {
  auto load = host<void* (*)(Object, const char*)>("REALLoadObjectMethod");
  void* method = load ? load(self, "Twice(n as integer) as integer") : nullptr;
  return method ? reinterpret_cast<int32_t (*)(Object, int32_t)>(method)(self, n) : -1;
}
int32_t level_get(Object self) {
  return data(self)->level;
}
void level_set(Object self, int32_t v) {
  data(self)->level = v * 10;
}
int32_t twice_integer(int32_t n) {
  return 2 * n;
}
double twice_double(double d) {
  return 2 * d;
}
// A Single in and out, through the instance's Weight.
float weigh(Object self, float x) {
  return data(self)->weight = x;
}

// Pick: overloads that answer with their parameters' types and the values they were given.
String picked(const char* types, Object probe, const char* more) {
  char out[128];
  int n = probe ? std::snprintf(out, sizeof out, "%s %d%s", types, data(probe)->value, more)
                : std::snprintf(out, sizeof out, "%s nil%s", types, more);
  return build(out, n);
}
String pick_probe(Object, Object probe) {
  return picked("LangProbe", probe, "");
}
String pick_integer(Object, int32_t n) {
  char out[64];
  return build(out, std::snprintf(out, sizeof out, "integer %d", n));
}
String pick_string(Object, String text) {
  const StringRecord* s = static_cast<const StringRecord*>(text);
  char out[128];
  return build(out, std::snprintf(out, sizeof out, "string %s", s ? s->buffer + 1 : "nil"));
}
String pick_probe_integer(Object, Object probe, int32_t n) {
  char more[32];
  std::snprintf(more, sizeof more, " %d", n);
  return picked("LangProbe, integer", probe, more);
}
String pick_probe_double(Object, Object probe, double d) {
  char more[32];
  std::snprintf(more, sizeof more, " %g", d);
  return picked("LangProbe, double", probe, more);
}

void property(uint32_t* e, const char* name, const char* type, uint32_t place) {
  uint32_t v[10] = {0, word(name), word(type), 6, 0xFFFFFFFFu, 0xFFFFFFFFu, place, 0, 0, 0};
  std::memcpy(e, v, sizeof v);
}
void method(uint32_t* e, uint32_t function, const char* declaration, uint32_t setter = 0) {
  uint32_t v[4] = {function, setter, word(declaration), 4};
  std::memcpy(e, v, sizeof v);
}

void fill() {
  property(probe_properties[0], "Value", "Integer", 0);
  property(probe_properties[1], "Ratio", "Double", 8);
  property(probe_properties[2], "Weight", "Single", 16);
  int m = 0;
  method(probe_methods[m++], function_word(constructor), "Constructor(start as integer)");
  method(probe_methods[m++], function_word(add), "Add(n as integer) as integer");
  method(probe_methods[m++], function_word(scale), "Scale(by as double) as double");
  method(probe_methods[m++], function_word(swap), "Swap(byref a as integer, byref b as integer)");
  method(probe_methods[m++], function_word(advance), "Advance(byref probe as LangProbe)");
  method(probe_methods[m++], function_word(sum), "Sum(list() as LangProbe) as integer");
  method(probe_methods[m++], function_word(fail), "Fail(text as string)");
  method(probe_methods[m++], function_word(fire), "Fire(x as double) as double");
  method(probe_methods[m++], function_word(shout), "Shout(text as string) as string");
  method(probe_methods[m++], function_word(level_get), "Level as integer",
         function_word(level_set));
  method(probe_methods[m++], function_word(call_twice), "CallTwice(n as integer) as integer");
  method(probe_methods[m++], function_word(weigh), "Weigh(x as single) as single");
  method(probe_methods[m++], function_word(pick_probe), "Pick(p as LangProbe) as string");
  method(probe_methods[m++], function_word(pick_integer), "Pick(n as integer) as string");
  method(probe_methods[m++], function_word(pick_string), "Pick(s as string) as string");
  method(probe_methods[m++], function_word(pick_probe_integer),
         "Pick(p as LangProbe, n as integer) as string");
  method(probe_methods[m++], function_word(pick_probe_double),
         "Pick(p as LangProbe, d as double) as string");
  std::memset(probe_class, 0, sizeof probe_class);
  probe_class[0] = 9;
  probe_class[1] = word("LangProbe");
  probe_class[3] = sizeof(ProbeData);
  probe_class[7] = word(probe_properties);
  probe_class[8] = 3;
  probe_class[9] = word(probe_methods);
  probe_class[10] = static_cast<uint32_t>(m);
  probe_events[0][0] = word("Measure(x as double) as double");
  probe_class[11] = word(probe_events);
  probe_class[12] = 1;
  probe_constants[0][0] = word("kProbeLimit=100");
  probe_constants[1][0] = word("kProbeName=\"probe\"");
  probe_class[18] = word(probe_constants);
  probe_class[19] = 2;
  probe_class[20] = 4;

  std::memset(error_class, 0, sizeof error_class);
  error_class[0] = 9;
  error_class[1] = word("LangProbeError");
  error_class[2] = word("RuntimeException");
  error_class[20] = 4;

  method(globals[0], function_word(twice_integer), "ProbeTwice(n as integer) as integer");
  method(globals[1], function_word(twice_double), "ProbeTwice(d as double) as double");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void REALPluginMain(Resolver resolve) {
  resolver = resolve;
  fill();
  if (auto version = host<void (*)(int)>("RegisterPluginVersion")) version(9);
  if (auto add_class = host<void (*)(void*)>("PluginRegisterClass")) {
    add_class(probe_class);
    add_class(error_class);
  }
  if (auto add_method = host<void (*)(void*)>("PluginRegisterMethod"))
    for (auto& g : globals) add_method(g);
}
