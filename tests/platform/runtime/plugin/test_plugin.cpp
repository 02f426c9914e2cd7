// A small plug-in for the runtime's tests, written as a plug-in for this host is written (see
// test_plugin_kit.h).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "test_plugin_kit.h"

namespace {

using namespace test_plugin;

// Registers two classes, a folderitem extension and six global methods with the host, all
// described by tables of 32-bit words. REALPluginMain stores the resolver, has fill_records build
// the tables, then passes them to the host's registration functions. The tables are static because
// they hold addresses of one another and are read again later: methods find their instance data
// through word 4 of a class record. Most methods echo, combine or report what they receive, so a
// caller can see how arguments, references, events and exceptions cross the boundary.
constexpr uint32_t kStandard = 0xFFFFFFFFu;

// ---- Records ----
uint32_t base_class[25];
uint32_t derived_class[25];
uint32_t folder_extension[25];
uint32_t base_properties[6][10];
uint32_t derived_properties[1][10];
// fill_records advances through these rows with an unchecked counter and uses all 28, so another
// method needs a larger first dimension.
uint32_t base_methods[28][4];
uint32_t derived_methods[3][4];
uint32_t extension_methods[1][4];
uint32_t base_events[1][2];
uint32_t base_constants[3][3];
uint32_t global_methods[6][4];

// TestBase instance data: Count (integer) @0, Flag (boolean) @4, Ratio (double) @8, Label
// (string) @16.
struct BaseData {
  // The offsets given to property() in fill_records are written by hand and must follow this
  // layout: two four-byte fields put ratio at 8, and its eight bytes put label at 16.
  int32_t count;
  uint32_t flag;
  double ratio;
  String label;
};
struct DerivedData {
  int32_t extra;
  int32_t spare;
};

// class_record zeroes word 4 and nothing here sets it afterwards; the host supplies the offset.
// The result is therefore meaningful only once the class is registered.
BaseData* base_data(Object self) {
  return reinterpret_cast<BaseData*>(static_cast<char*>(self) + base_class[4]);
}
// A TestDerived instance carries both blocks, each at its own offset, so base_data works on it as
// well.
DerivedData* derived_data(Object self) {
  return reinterpret_cast<DerivedData*>(static_cast<char*>(self) + derived_class[4]);
}

// The string built here is this function's own, so it is released once the box has been shown, or
// even if the host has no box function.
void message(const char* text) {
  String s = build(text);
  if (auto box = host<void (*)(String)>("RuntimeMsgBox")) box(s);
  unlock_string(s);
}

// ---- TestBase ----
void base_destructor(Object) {
  // The message makes the moment and order of destruction observable to a test.
  message("~TestBase");
}
void derived_destructor(Object) {
  message("~TestDerived");
}

// The parameter is the word from the property's record, 2 for Doubled: a count of 21 reads as 42.
int32_t doubled_get(Object self, uint32_t parameter) {
  return base_data(self)->count * static_cast<int32_t>(parameter);
}
void doubled_set(Object self, uint32_t parameter, int32_t value) {
  // Integer division drops the remainder, so assigning 43 stores 21 and reads back as 42.
  base_data(self)->count = value / static_cast<int32_t>(parameter);
}
// Where the host said TestBase's data lies.
int32_t place_get(Object, uint32_t) {
  return static_cast<int32_t>(base_class[4]);
}

void constructor(Object self, int32_t start) {
  base_data(self)->count = start;
}

// Integers, a double, a boolean, a string and an object are mixed on purpose: an argument passed
// in the wrong place or width changes the text. Only the low byte of the boolean counts, and the
// string's characters start one byte into its buffer.
String mix(Object self, int32_t i, double d, uint32_t b, String s, Object o) {
  char text[256];
  const StringRecord* record = static_cast<const StringRecord*>(s);
  std::snprintf(text, sizeof text, "self=%d i=%d d=%g b=%u s=%s o=%s", base_data(self)->count, i, d,
                b & 0xFF, record ? record->buffer + 1 : "nil", o ? "object" : "nil");
  return build(text);
}

int32_t echo_integer(Object, int32_t v) {
  return v;
}
double echo_double(Object, double v) {
  return v;
}
// Unlike the other echoes this doubles its argument, so 1.5 comes back as 3.
float echo_single(Object, float v) {
  return v * 2;
}
// Just the low byte decides: 0x100 counts as false and gives 1.
unsigned char negate(Object, uint32_t v) {
  return (v & 0xFF) ? 0 : 1;
}
uint32_t echo_color(Object, uint32_t v) {
  return v;
}
String echo_string(Object, String s) {
  // A nil string has no reference to add and is returned as it is.
  if (s)
    if (auto lock_string = host<void (*)(String)>("REALLockString")) lock_string(s);
  return s;  // one reference for the host
}
Object echo_object(Object, Object o) {
  lock(o);
  return o;  // one reference for the host
}
String nil_string(Object) {
  return nullptr;
}

// Replaces the caller's object with a new TestBase whose Count is 42.
unsigned char swap_in(Object, Object* variable) {
  // Noted before the variable is overwritten, because the result says whether the caller passed an
  // object.
  bool had = *variable != nullptr;
  // The caller's variable owns a reference, which must be given up before it is replaced. Clearing
  // it next means it does not point at the released object while the new one is being made.
  unlock(*variable);
  *variable = nullptr;
  // The new reference moves into the variable, so it is not unlocked here. If creation fails the
  // variable stays nil.
  Object fresh = new_instance("TestBase");
  if (fresh) base_data(fresh)->count = 42;
  *variable = fresh;
  return had ? 1 : 0;
}

void bump(Object, int32_t* n) {
  *n += 1;
}
void append_text(Object, String* s) {
  const StringRecord* old = static_cast<const StringRecord*>(*s);
  char text[128];
  // The old text is copied into the local buffer before its string is released. "ab" becomes "ab!"
  // and nil becomes "!"; the buffer limits the result to 127 characters.
  std::snprintf(text, sizeof text, "%s!", old ? old->buffer + 1 : "");
  unlock_string(*s);
  *s = build(text);
}

// Raises Changed(x, note); -1 when host code has no handler.
int32_t fire(Object self, double x) {
  // The event's second word is read at every call, not cached, so a value the host stores there
  // when registering is the one used.
  auto get_event = host<void* (*)(Object, long)>("GetEventInstance");
  void* handler = get_event ? get_event(self, static_cast<long>(base_events[0][1])) : nullptr;
  if (!handler) return -1;
  String note = build("note");
  // The handler is called as a plain function with the instance first and then the declared
  // parameters, so this cast must match the declaration in base_events. The note remains ours and
  // is released afterwards.
  int32_t result = reinterpret_cast<int32_t (*)(Object, double, String)>(handler)(self, x, note);
  unlock_string(note);
  return result;
}

// Creates the exception by class name, sets its Message through the host and raises it. Raising
// returns to this function, which is what allows the unlock at the end. The text still belongs to
// the caller.
void raise(const char* class_name, String text) {
  Object exception = new_instance(class_name);
  if (auto set = host<unsigned char (*)(Object, const char*, String)>("REALSetPropValueString"))
    set(exception, "Message", text);
  if (auto raise_exception = host<void (*)(Object)>("RuntimeRaiseException"))
    raise_exception(exception);
  unlock(exception);  // the host took its own reference
}

// The text came in as an argument, so it is not released here, unlike the one fail_then_return
// builds.
void fail(Object, String text) {
  raise("RuntimeException", text);
}
int32_t fail_then_return(Object) {
  String text = build("failed after all");
  raise("OutOfBoundsException", text);
  unlock_string(text);
  // Reached even though an exception was raised: the function runs to its end and still hands a
  // value to the host.
  return 7;
}

// This and total_set share one method record, whose second word holds the setter, so Total can be
// assigned like a property.
int32_t total_get(Object self) {
  return base_data(self)->count;
}
void total_set(Object self, int32_t value) {
  base_data(self)->count = value;
}

// The lookup takes a whole declaration, not just a name. A nil string or an absent host function
// answers 0, the same as a method that is not found.
unsigned char has_method(Object self, String declaration) {
  auto load = host<void* (*)(Object, const char*)>("REALLoadObjectMethod");
  const StringRecord* record = static_cast<const StringRecord*>(declaration);
  return load && record && load(self, record->buffer + 1) ? 1 : 0;
}

// Calls host code's "Twice(n as integer) as integer" on the instance, found by declaration.
int32_t call_twice(Object self, int32_t n) {
  auto load = host<void* (*)(Object, const char*)>("REALLoadObjectMethod");
  void* function = load ? load(self, "Twice(n as integer) as integer") : nullptr;
  // The cast has to agree with the declaration looked up above, since the host returns an untyped
  // pointer. -1 means no such method was found.
  return function ? reinterpret_cast<int32_t (*)(Object, int32_t)>(function)(self, n) : -1;
}

// The result is a TestBase even when called on a TestDerived, and its reference goes to the host.
Object make_sibling(Object) {
  return new_instance("TestBase");
}
// Both arguments arrive here; the default lives in the declaration, so Scaled(5) is called with
// factor 3 and gives 15.
int32_t scaled(Object, int32_t x, int32_t factor) {
  return x * factor;
}

int32_t read_int_property(Object self, String name) {
  auto get = host<unsigned char (*)(Object, const char*, long*)>("REALGetPropValueInt");
  const StringRecord* record = static_cast<const StringRecord*>(name);
  // The host writes through a long pointer, so the value is received as a long and narrowed on
  // return. -99 stands for failure and cannot be told from a property that holds -99.
  long value = -99;
  if (!get || !record || !get(self, record->buffer + 1, &value)) return -99;
  return static_cast<int32_t>(value);
}

// Pick: overloads that answer with their parameters' types and the values they were given, so
// that the caller sees which one the host chose and what it passed.
template <typename... Values>
String answer(const char* format, Values... values) {
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return build(text);
}
String pick_integer(Object, int32_t v) {
  return answer("integer %d", v);
}
String pick_double(Object, double v) {
  return answer("double %g", v);
}
String pick_single(Object, float v) {
  return answer("single %g", static_cast<double>(v));
}
String pick_string(Object, String s) {
  const StringRecord* record = static_cast<const StringRecord*>(s);
  return answer("string %s", record ? record->buffer + 1 : "nil");
}
// Shares its C++ signature with pick_derived, so only the returned text tells which overload was
// chosen.
String pick_base(Object, Object o) {
  return answer("TestBase %s", o ? "object" : "nil");
}
String pick_integer_double(Object, int32_t a, double b) {
  return answer("integer, double %d %g", a, b);
}
String pick_double_integer(Object, double a, int32_t b) {
  return answer("double, integer %g %d", a, b);
}
String pick_derived(Object, Object o) {
  return answer("TestDerived %s", o ? "object" : "nil");
}

int32_t extra_get(Object self) {
  return derived_data(self)->extra;
}

// ---- folderitem extension ----
unsigned char exists(Object item) {
  auto fs_ref = host<unsigned char (*)(Object, void*, void*)>("REALFSRefFromFolderItem");
  // An FSRef is 80 bytes. One can be made only for an item that exists, so the host's success is
  // the answer and the contents are ignored.
  unsigned char ref[80];
  return fs_ref ? fs_ref(item, ref, nullptr) : 0;
}

// ---- Globals ----
int32_t sum_integers(int32_t a, int32_t b) {
  // Global methods get no instance argument: the declared parameters come first.
  return a + b;
}
double sum_doubles(double a, double b) {
  return a + b;
}
int32_t count_array(Object list) {
  // base_data is applied to each element passed in, so these must be TestBase instances. Counts of
  // 1, 2 and 3 add up to 6.
  return sum_object_array(list, [](Object element) { return base_data(element)->count; });
}
int32_t block_size(Object block) {
  auto size = host<long (*)(Object)>("memoryBlockGetSize");
  // -2 reports that the host offers no size function, which keeps it apart from a real size.
  return size ? static_cast<int32_t>(size(block)) : -2;
}
Object wrap_block(Object block) {
  auto pointer = host<void* (*)(Object)>("memoryBlockGetPtr");
  auto wrap = host<Object (*)(void*)>("PtrToMemoryBlock");
  return pointer && wrap ? wrap(pointer(block)) : nullptr;
}
// Does not release the text, which belongs to the caller, whereas message() releases the string it
// built.
void show(String text) {
  if (auto box = host<void (*)(String)>("RuntimeMsgBox")) box(text);
}

// The parameter has two uses. With kStandard accessors it is the field's offset in the instance
// data; with accessor functions it is the extra argument they receive.
void property(uint32_t* entry, const char* name, const char* type, uint32_t getter, uint32_t setter,
              uint32_t parameter) {
  uint32_t values[10] = {0, word(name), word(type), 6, getter, setter, parameter, 0, 0, 0};
  std::memcpy(entry, values, sizeof values);
}

// The declaration is text that the compiler cannot compare with the function, so parameter types,
// byref pointers and the result must be matched by hand. The address of the text is stored, not a
// copy, so it has to outlive the record; string literals do.
template <typename Function>
void method(uint32_t* entry, Function function, const char* declaration, uint32_t setter = 0) {
  uint32_t values[4] = {function_word(function), setter, word(declaration), 4};
  std::memcpy(entry, values, sizeof values);
}

void class_record(uint32_t* record, const char* name, const char* super, uint32_t size,
                  uint32_t destructor, uint32_t* properties, uint32_t property_count,
                  uint32_t* methods, uint32_t method_count, uint32_t flags) {
  // Clearing all 25 words first means anything not set below is zero. Event and constant words
  // must therefore be added after this call, or they would be wiped.
  std::memset(record, 0, 25 * 4);
  record[0] = 9;
  record[1] = word(name);
  record[2] = word(super);
  record[3] = size;
  record[6] = destructor;
  record[7] = word(properties);
  record[8] = property_count;
  record[9] = word(methods);
  record[10] = method_count;
  record[20] = flags;
}

void fill_records() {
  // The last argument of the first four is the field's offset in BaseData: 0, 4, 8 and 16.
  property(base_properties[0], "Count", "Integer", kStandard, kStandard, 0);
  property(base_properties[1], "Flag", "Boolean", kStandard, kStandard, 4);
  property(base_properties[2], "Ratio", "Double", kStandard, kStandard, 8);
  property(base_properties[3], "Label", "String", kStandard, kStandard, 16);
  property(base_properties[4], "Doubled", "Integer", function_word(doubled_get),
           function_word(doubled_set), 2);
  // With no setter function, the setter word is 0.
  property(base_properties[5], "Place", "Integer", function_word(place_get), 0, 0);
  uint32_t m = 0;
  method(base_methods[m++], constructor, "Constructor(start as integer)");
  method(base_methods[m++], mix,
         "Mix(i as integer, d as double, b as boolean, s as string, o as TestBase) as string");
  // The two Echo entries share a name and differ only in parameter type, so the host must choose
  // by the argument.
  method(base_methods[m++], echo_integer, "Echo(v as integer) as integer");
  method(base_methods[m++], echo_double, "Echo(v as double) as double");
  method(base_methods[m++], echo_single, "EchoSingle(v as single) as single");
  method(base_methods[m++], negate, "Negate(v as boolean) as boolean");
  method(base_methods[m++], echo_color, "EchoColor(v as color) as color");
  method(base_methods[m++], echo_string, "EchoString(v as string) as string");
  method(base_methods[m++], echo_object, "EchoObject(v as TestBase) as TestBase");
  method(base_methods[m++], nil_string, "NilString as string");
  // A byref parameter reaches the function as a pointer to the caller's variable.
  method(base_methods[m++], swap_in, "SwapIn(byref target as TestBase) as boolean");
  method(base_methods[m++], bump, "Bump(byref n as integer)");
  method(base_methods[m++], append_text, "Append(byref s as string)");
  method(base_methods[m++], fire, "Fire(x as double) as integer");
  method(base_methods[m++], fail, "Fail(text as string)");
  method(base_methods[m++], fail_then_return, "FailThenReturn as integer");
  method(base_methods[m++], total_get, "Total as integer", function_word(total_set));
  method(base_methods[m++], has_method, "HasMethod(declaration as string) as boolean");
  method(base_methods[m++], make_sibling, "MakeSibling as TestBase");
  method(base_methods[m++], scaled,
         "Scaled(x as integer, optional factor as integer = 3) as integer");
  method(base_methods[m++], read_int_property, "ReadInt(name as string) as integer");
  // Seven Pick overloads belong to TestBase and an eighth to TestDerived, so a call on a derived
  // instance has to weigh candidates from both classes.
  method(base_methods[m++], pick_integer, "Pick(v as integer) as string");
  method(base_methods[m++], pick_double, "Pick(v as double) as string");
  method(base_methods[m++], pick_single, "Pick(v as single) as string");
  method(base_methods[m++], pick_string, "Pick(v as string) as string");
  method(base_methods[m++], pick_base, "Pick(v as TestBase) as string");
  method(base_methods[m++], pick_integer_double, "Pick(a as integer, b as double) as string");
  method(base_methods[m++], pick_double_integer, "Pick(a as double, b as integer) as string");
  // By now m has counted 28 rows, which becomes the record's method count.
  class_record(base_class, "TestBase", nullptr, sizeof(BaseData), function_word(base_destructor),
               &base_properties[0][0], 6, &base_methods[0][0], m, 4);
  base_events[0][0] = word("Changed(x as double, note as string) as integer");
  base_events[0][1] = 0;
  base_class[11] = word(&base_events[0][0]);
  base_class[12] = 1;
  // Each constant is a name and its value as source text, so the string keeps its quotes inside
  // the literal.
  const char* constants[3] = {"kAnswer=42", "kHalf=0.5", "kGreeting=\"hello\""};
  for (int i = 0; i < 3; ++i)
    base_constants[i][0] = word(constants[i]), base_constants[i][1] = base_constants[i][2] = 0;
  base_class[18] = word(&base_constants[0][0]);
  // Must equal the number of rows filled in the loop above.
  base_class[19] = 3;

  // Offset 0 is counted from the derived block, so Extra does not overlap Count, which is at 0 in
  // the base block.
  property(derived_properties[0], "Extra", "Integer", kStandard, kStandard, 0);
  method(derived_methods[0], extra_get, "ExtraValue as integer");
  method(derived_methods[1], call_twice, "CallTwice(n as integer) as integer");
  method(derived_methods[2], pick_derived, "Pick(v as TestDerived) as string");
  class_record(derived_class, "TestDerived", "TestBase", sizeof(DerivedData),
               function_word(derived_destructor), &derived_properties[0][0], 1,
               &derived_methods[0][0], 3, 4);

  method(extension_methods[0], exists, "TestExists as boolean");
  // method() has just written 4 into this word, so the change to 0 has to come after it.
  extension_methods[0][3] = 0;
  // An extension names an existing class and brings no superclass, instance data or destructor of
  // its own.
  class_record(folder_extension, "folderitem", nullptr, 0, 0, nullptr, 0, &extension_methods[0][0],
               1, 0);

  method(global_methods[0], sum_integers, "TestSum(a as integer, b as integer) as integer");
  method(global_methods[1], sum_doubles, "TestSum(a as double, b as double) as double");
  method(global_methods[2], count_array, "TestCountArray(list() as TestBase) as integer");
  method(global_methods[3], block_size, "TestBlockSize(m as memoryblock) as integer");
  method(global_methods[4], wrap_block, "TestWrapBlock(m as memoryblock) as memoryblock");
  method(global_methods[5], show, "TestShow(text as string)");
}

}  // namespace

// C linkage and default visibility keep the name unmangled and exported, so that it can be looked
// up in the built plug-in.
extern "C" __attribute__((visibility("default"))) void REALPluginMain(Resolver resolve) {
  // Has to come first, since host functions are looked up through this resolver.
  resolver = resolve;
  fill_records();
  if (auto version = host<void (*)(int)>("RegisterPluginVersion")) version(9);
  if (auto add_class = host<void (*)(void*)>("PluginRegisterClass")) {
    // The base goes first because the record of TestDerived names TestBase as its superclass.
    add_class(base_class);
    add_class(derived_class);
  }
  if (auto extend = host<void (*)(void*)>("PluginRegisterClassExtension")) extend(folder_extension);
  if (auto add_method = host<void (*)(void*)>("PluginRegisterMethod"))
    for (auto& entry : global_methods) add_method(entry);
}
