/*
 * Fixture helpers for drawing tests that go through the plugin runtime and then check the
 * resulting pixels, the journalled calls and the objects left alive. Set-up loads the standard
 * plugins and starts with an empty, disabled journal, so a test records nothing until it calls
 * journal_on. Bitmaps pair a memory block with a context created over it, and the pixel readers
 * work on the bytes directly.
 */
#include "drawing_test.h"

#include <REALplugin.h>

#include <ostream>

namespace drawing_test {

std::ostream& operator<<(std::ostream& out, const Rgba& p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

namespace {

const char* const kQuartzTypes[] = {"CGContext", "CGPath",  "CGColorSpace",
                                    "CGColor",   "CGImage", "CGDataProvider"};

}  // namespace

void DrawingTest::SetUp() {
  runtime.load_standard_plugins();
  support::journal_enable(false);
  support::journal_clear();
}

// Objects kept in fixture members must be released before this runs, whereas locals of the test
// body are already gone. EXPECT rather than ASSERT lets one run report leaks for several types.
void DrawingTest::TearDown() {
  support::journal_enable(false);
  support::journal_clear();
  EXPECT_EQ(runtime.live_object_count(), 0) << support::describe_live_objects();
  for (const char* type : kQuartzTypes)
    EXPECT_EQ(support::live_count(type), 0) << type << " objects left alive";
}

void DrawingTest::journal_on() {
  support::journal_clear();
  support::journal_enable(true);
}

std::vector<std::string> DrawingTest::quartz_calls() const {
  return support::journal_lines_starting("CG");
}

// The appended parenthesis ends the name, so asking for CGContextAddLine does not also match
// CGContextAddLines.
std::vector<std::string> DrawingTest::lines_of(const std::string& call) const {
  return support::journal_lines_starting(call + "(");
}

ObjectRef DrawingTest::rect(double x, double y, double width, double height) {
  return runtime.construct(runtime.get_class("CGRectQVR"),
                           {number(x), number(y), number(width), number(height)});
}

ObjectRef DrawingTest::point(double x, double y) {
  return runtime.construct(runtime.get_class("CGPointQVR"), {number(x), number(y)});
}

ObjectRef DrawingTest::transform(double a, double b, double c, double d, double tx, double ty) {
  return runtime.construct(runtime.get_class("CGAffineTransformQVR"),
                           {number(a), number(b), number(c), number(d), number(tx), number(ty)});
}

ObjectRef DrawingTest::array_of(const char* class_name, const std::vector<ObjectRef>& elements) {
  ObjectRef array = make_array(TypeRef::object(class_name));
  for (const ObjectRef& element : elements) array_append(array, Value(element));
  return array;
}

// Reads the 32 bits just after the object header and zero-extends them to pointer width.
void* DrawingTest::first_word(const ObjectRef& object) {
  uint32_t word;
  std::memcpy(&word, reinterpret_cast<char*>(object.get()) + kREALObjectHeaderSize, sizeof word);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(word));
}

Bitmap DrawingTest::bitmap(int width, int height) {
  return bitmap(width, height, 8, 4 * width, rgb_space(), kNativeFormat);
}

Bitmap DrawingTest::bitmap(int width, int height, int bits_per_component, int bytes_per_row,
                           const ObjectRef& space, uint32_t bitmap_info) {
  Bitmap b;
  b.width = width, b.height = height, b.bytes_per_row = bytes_per_row;
  b.block = make_memory_block(long(height) * bytes_per_row);
  b.context = global("CGBitmapContextCreateQVR",
                     {Value(b.block), integer(width), integer(height), integer(bits_per_component),
                      integer(bytes_per_row), Value(space), integer(int32_t(bitmap_info))});
  return b;
}

// Here y counts up from the bottom row, while memory starts at the top. With height 3 and 16 bytes
// per row, at(1, 0) reads offset 2 * 16 + 4 = 36. Bytes are stored blue, green, red, alpha.
Rgba Bitmap::at(int x, int y) const {
  const uint8_t* p = bytes() + (height - 1 - y) * bytes_per_row + 4 * x;
  return {p[2], p[1], p[0], p[3]};
}

// Counts pixels with nonzero alpha, so opaque black counts too. Stepping by bytes_per_row skips
// row padding.
int Bitmap::painted() const {
  int count = 0;
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) count += bytes()[row * bytes_per_row + 4 * x + 3] != 0;
  return count;
}

}  // namespace drawing_test
