/*
 * Makes host values for the tests, reads them back through the runtime and checks that a test has
 * given everything back. The order around the base fixture matters: SetUp loads the plug-ins
 * before StandInTest counts live objects, so what loading creates belongs to the baseline, and
 * TearDown drains the pools and adds its allowances before StandInTest compares the counts. A
 * Bitmap has the plug-in draw into a host memory block and reads pixels straight from that block,
 * so no further plug-in call stands between drawing and checking.
 */
#include "plugin_test.h"

#include <Carbon/Carbon.h>
#include <REALplugin.h>

#include <cstring>
#include <ostream>
#include <stdexcept>

#include "qvr/cocoa/autorelease.h"

namespace plugin_test {

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "{" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "}";
}

void PluginTest::SetUp() {
  runtime.load_standard_plugins();
  StandInTest::SetUp();
}

void PluginTest::TearDown() {
  support::journal_enable(false);
  support::journal_clear();
  // Cocoa's pools are drained as at the end of the process; the dictionary that the plug-in
  // family shares under 'QVRi' lives as long as the process.
  qvr::cocoa::drain_all_autorelease_pools();
  SInt32 shared_dictionary = 0;
  // The selector answers only once the shared dictionary is registered, so a test that never
  // caused it to be made gets no allowance for it.
  if (Gestalt(0x51565269, &shared_dictionary) == noErr) expect_left_alive({{"CFDictionary", 1}});
  long host_objects = 0;
  // The runtime counts host objects alone, so only types with the "host:" prefix are summed: an
  // allowance of two such objects and one CFDictionary gives 2 here.
  for (const auto& [type, count] : left_alive())
    if (type.rfind("host:", 0) == 0) host_objects += count;
  EXPECT_EQ(runtime.live_object_count(), host_objects) << support::describe_live_objects();
  StandInTest::TearDown();
}

std::vector<std::string> PluginTest::quartz_calls() const {
  return support::journal_lines_starting("CG");
}

// The whole declaration text must match, character for character. This reaches one particular
// overload, and a misspelt declaration throws instead of testing another method.
const Method& PluginTest::declared_global(std::string_view declaration) const {
  for (const Method* m : runtime.all_global_methods())
    if (m->declaration.text == declaration) return *m;
  throw std::invalid_argument("no global method " + std::string(declaration));
}

const Method& PluginTest::declared_method(std::string_view class_name,
                                          std::string_view declaration) const {
  for (const Method& m : runtime.get_class(class_name).methods())
    if (m.declaration.text == declaration) return m;
  throw std::invalid_argument("no method " + std::string(declaration) + " of " +
                              std::string(class_name));
}

ObjectRef PluginTest::rect(double x, double y, double width, double height) {
  return runtime.construct(runtime.get_class("CGRectQVR"),
                           {number(x), number(y), number(width), number(height)});
}

ObjectRef PluginTest::point(double x, double y) {
  return runtime.construct(runtime.get_class("CGPointQVR"), {number(x), number(y)});
}

ObjectRef PluginTest::transform(double a, double b, double c, double d, double tx, double ty) {
  return runtime.construct(runtime.get_class("CGAffineTransformQVR"),
                           {number(a), number(b), number(c), number(d), number(tx), number(ty)});
}

ObjectRef PluginTest::array_of(const char* class_name, const std::vector<ObjectRef>& elements) {
  ObjectRef array = make_array(TypeRef::object(class_name));
  for (const ObjectRef& element : elements) array_append(array, Value(element));
  return array;
}

// The handle is stored in the instance without being retained, so the caller's own reference
// passes to the instance and must not be released again by the caller.
ObjectRef PluginTest::color_space(CGColorSpaceRef space) {
  ObjectRef object = runtime.new_instance("CGColorSpaceQVR");
  *static_cast<CGColorSpaceRef*>(
      instance_data(object.get(), runtime.get_class("CGColorSpaceQVR"))) = space;
  return object;
}

Box PluginTest::box_of(const Value& rect_value) {
  ObjectRef r = rect_value.as_object();
  return {runtime.get_property(r, "X").as_double(), runtime.get_property(r, "Y").as_double(),
          runtime.get_property(r, "Width").as_double(),
          runtime.get_property(r, "Height").as_double()};
}

CGPoint PluginTest::point_of(const Value& point_value) {
  ObjectRef p = point_value.as_object();
  return {CGFloat(runtime.get_property(p, "X").as_double()),
          CGFloat(runtime.get_property(p, "Y").as_double())};
}

// The pointer leads into the instance itself: writes through it change what the plug-in sees, and
// it must not be used after the instance has gone.
ContextFields* context_fields(Runtime& runtime, const ObjectRef& instance) {
  return static_cast<ContextFields*>(
      instance_data(instance.get(), runtime.get_class("CGContextQVR")));
}

// Handles are stored as 32-bit words even where pointers are wider. The word is zero-extended
// through uintptr_t, which gives the right pointer only for objects whose addresses fit in 32
// bits.
void* first_word(const ObjectRef& object) {
  uint32_t word;
  std::memcpy(&word, reinterpret_cast<char*>(object.get()) + kREALObjectHeaderSize, sizeof word);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(word));
}

Bitmap::Bitmap(Runtime& runtime, int width, int height, int bits_per_component, int bytes_per_row,
               const ObjectRef& space, uint32_t bitmap_info)
    : block(make_memory_block(long(height) * bytes_per_row)),
      width(width),
      height(height),
      bytes_per_row(bytes_per_row) {
  // The block must exist by now, since the plug-in is handed it as the drawing memory; holding it
  // as a member keeps it alive as long as the Bitmap.
  context =
      runtime
          .call_global("CGBitmapContextCreateQVR",
                       {Value(block), integer(width), integer(height), integer(bits_per_component),
                        integer(bytes_per_row), Value(space), integer(int32_t(bitmap_info))})
          .as_object();
}

CGContextRef Bitmap::quartz() const {
  return static_cast<CGContextRef>(first_word(context));
}

// Rows lie top first in memory while y counts from the bottom: with a height of 10, y = 0 reads
// row 9 and y = 9 reads row 0. Both coordinates must lie inside the bitmap, as they go unchecked
// into the address.
Rgba Bitmap::at(int x, int y) const {
  return test_support::native_pixel(bytes() + (height - 1 - y) * bytes_per_row + 4 * x);
}

int Bitmap::painted() const {
  int count = 0;
  // Rows are stepped by bytes_per_row but only width pixels are looked at, so padding at the end
  // of a row is not counted. Alpha is the fourth byte of a pixel.
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) count += bytes()[row * bytes_per_row + 4 * x + 3] != 0;
  return count;
}

}  // namespace plugin_test
