// CGBitmapContextCreateQVR and CGBitmapContextQVR: every pixel format's bytes in host memory,
// what is refused before Quartz is asked, the getters, images that read the pixels in place,
// and the context instance giving its Quartz context back.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plugin_test.h"
#include "qvr/support/console.h"

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

using BitmapContextTest = PluginTest;

enum class Space_ { none, zero_handle, gray, rgb, cmyk };
enum class Fill { rgb, gray, alpha, cmyk };

struct Format {
  const char* name;
  Space_ space;
  int bits_per_component;
  uint32_t info;
  int bytes_per_pixel;
  Fill fill;
  std::vector<uint8_t> pixel;  // every pixel after the fill, in memory order
};

constexpr uint32_t k32Little = kCGBitmapByteOrder32Little, k32Big = kCGBitmapByteOrder32Big;
constexpr uint32_t k16Little = kCGBitmapByteOrder16Little, k16Big = kCGBitmapByteOrder16Big;

// The fills: RGB (0.5, 0.25, 0) at alpha 0.8, which is (102, 51, 0) premultiplied and alpha 204,
// over transparent memory or, without alpha, over black; gray 0.4 opaque (102); alpha 0.8
// alone (204); CMYK (0.4, 0.2, 0, 0) opaque (102, 51, 0, 0). In 5 bits 102 is 12 and 51 is 6,
// and the skipped top bit reads 1: 0xB0C0.
const std::vector<Format>& formats() {
  static const std::vector<Format> all = {
      {"PremultipliedFirstLittle",
       Space_::rgb,
       8,
       kCGImageAlphaPremultipliedFirst | k32Little,
       4,
       Fill::rgb,
       {0x00, 0x33, 0x66, 0xCC}},
      {"PremultipliedFirstDefault",
       Space_::rgb,
       8,
       kCGImageAlphaPremultipliedFirst,
       4,
       Fill::rgb,
       {0xCC, 0x66, 0x33, 0x00}},
      {"PremultipliedFirstBig",
       Space_::rgb,
       8,
       kCGImageAlphaPremultipliedFirst | k32Big,
       4,
       Fill::rgb,
       {0xCC, 0x66, 0x33, 0x00}},
      {"PremultipliedLastDefault",
       Space_::rgb,
       8,
       kCGImageAlphaPremultipliedLast,
       4,
       Fill::rgb,
       {0x66, 0x33, 0x00, 0xCC}},
      {"PremultipliedLastLittle",
       Space_::rgb,
       8,
       kCGImageAlphaPremultipliedLast | k32Little,
       4,
       Fill::rgb,
       {0xCC, 0x00, 0x33, 0x66}},
      {"SkipFirstDefault",
       Space_::rgb,
       8,
       kCGImageAlphaNoneSkipFirst,
       4,
       Fill::rgb,
       {0xFF, 0x66, 0x33, 0x00}},
      {"SkipFirstLittle",
       Space_::rgb,
       8,
       kCGImageAlphaNoneSkipFirst | k32Little,
       4,
       Fill::rgb,
       {0x00, 0x33, 0x66, 0xFF}},
      {"SkipLastDefault",
       Space_::rgb,
       8,
       kCGImageAlphaNoneSkipLast,
       4,
       Fill::rgb,
       {0x66, 0x33, 0x00, 0xFF}},
      {"SkipLastLittle",
       Space_::rgb,
       8,
       kCGImageAlphaNoneSkipLast | k32Little,
       4,
       Fill::rgb,
       {0xFF, 0x00, 0x33, 0x66}},
      {"Rgb555Default", Space_::rgb, 5, kCGImageAlphaNoneSkipFirst, 2, Fill::rgb, {0xB0, 0xC0}},
      {"Rgb555Big",
       Space_::rgb,
       5,
       kCGImageAlphaNoneSkipFirst | k16Big,
       2,
       Fill::rgb,
       {0xB0, 0xC0}},
      {"Rgb555Little",
       Space_::rgb,
       5,
       kCGImageAlphaNoneSkipFirst | k16Little,
       2,
       Fill::rgb,
       {0xC0, 0xB0}},
      {"Gray", Space_::gray, 8, kCGImageAlphaNone, 1, Fill::gray, {0x66}},
      {"AlphaOnly", Space_::zero_handle, 8, kCGImageAlphaOnly, 1, Fill::alpha, {0xCC}},
      {"CmykDefault", Space_::cmyk, 8, kCGImageAlphaNone, 4, Fill::cmyk, {0x66, 0x33, 0x00, 0x00}},
      {"CmykBig",
       Space_::cmyk,
       8,
       kCGImageAlphaNone | k32Big,
       4,
       Fill::cmyk,
       {0x66, 0x33, 0x00, 0x00}},
      {"CmykLittle",
       Space_::cmyk,
       8,
       kCGImageAlphaNone | k32Little,
       4,
       Fill::cmyk,
       {0x00, 0x00, 0x33, 0x66}},
  };
  return all;
}

class EveryFormat : public PluginTest, public ::testing::WithParamInterface<Format> {
 protected:
  ObjectRef space_for(Space_ s) {
    switch (s) {
      case Space_::zero_handle:
        // A colour-space object that wraps nothing reaches Quartz as a NULL space.
        return runtime.new_instance("CGColorSpaceQVR");
      case Space_::gray:
        return global("CGColorSpaceCreateDeviceGrayQVR");
      case Space_::rgb:
        return rgb_space();
      case Space_::cmyk:
        return global("CGColorSpaceCreateDeviceCMYKQVR");
      case Space_::none:
        break;
    }
    return nullptr;
  }
  void set_fill(const ObjectRef& context, Fill fill) {
    switch (fill) {
      case Fill::rgb:
        call(context, "SetRGBFillColor", {number(0.5), number(0.25), number(0), number(0.8)});
        break;
      case Fill::gray:
        call(context, "SetGrayFillColor", {number(0.4), number(1)});
        break;
      case Fill::alpha:
        call(context, "SetGrayFillColor", {number(0), number(0.8)});
        break;
      case Fill::cmyk:
        call(context, "SetCMYKFillColor",
             {number(0.4), number(0.2), number(0), number(0), number(1)});
        break;
    }
  }
};

std::string format_name(const ::testing::TestParamInfo<Format>& info) {
  return info.param.name;
}

}  // namespace

TEST_P(EveryFormat, OneFillReadsBackByteByByteInMemoryOrder) {
  const Format& f = GetParam();
  const int width = 3, height = 2, padding = 3 * f.bytes_per_pixel;  // rows hold whole pixels
  const int row = width * f.bytes_per_pixel + padding;
  Bitmap b = bitmap(width, height, f.bits_per_component, row, space_for(f.space), f.info);
  ASSERT_TRUE(b.context) << "the plug-in refused the format";
  // Bytes past the pixels of a row belong to the caller: the fill leaves them alone.
  for (int y = 0; y < height; ++y) std::memset(b.bytes() + y * row + row - padding, 0xAB, padding);

  set_fill(b.context, f.fill);
  call(b.context, "FillRect", {Value(rect(0, 0, width, height))});

  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = b.bytes() + y * row + x * f.bytes_per_pixel;
      EXPECT_EQ(std::vector<uint8_t>(p, p + f.bytes_per_pixel), f.pixel)
          << "pixel " << x << " of memory row " << y;
    }
    for (int i = 0; i < padding; ++i)
      EXPECT_EQ(b.bytes()[y * row + row - padding + i], 0xAB) << "padding of memory row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Bitmap, EveryFormat, ::testing::ValuesIn(formats()), format_name);

TEST_F(BitmapContextTest, AnOpaqueCMYKFillKeepsEachComponentIncludingBlack) {
  // Within one device space nothing needs converting: the four components are stored as given.
  Bitmap b = bitmap(2, 2, 8, 8, global("CGColorSpaceCreateDeviceCMYKQVR"), kCGImageAlphaNone);
  ASSERT_TRUE(b.context);
  call(b.context, "SetCMYKFillColor",
       {number(0.4), number(0.2), number(0), number(0.6), number(1)});
  call(b.context, "FillRect", {Value(rect(0, 0, 2, 2))});
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::vector<uint8_t>(b.bytes() + 4 * i, b.bytes() + 4 * i + 4),
              (std::vector<uint8_t>{0x66, 0x33, 0x00, 0x99}))
        << "pixel " << i;
}

TEST_F(BitmapContextTest, DrawsOverWhatHostCodeWroteIntoTheBlock) {
  struct Case {
    uint32_t info;
    int red, green, blue, alpha;  // byte places of the components
  };
  for (Case c : {Case{kNativeFormat, 2, 1, 0, 3},
                 Case{kCGImageAlphaPremultipliedFirst | k32Big, 1, 2, 3, 0}}) {
    SCOPED_TRACE(c.info);
    Bitmap b = bitmap(4, 4, 8, 16, rgb_space(), c.info);
    ASSERT_TRUE(b.context);
    // Opaque blue, written by host code after the context was made.
    for (int i = 0; i < 16; ++i) {
      b.bytes()[4 * i + c.blue] = 255;
      b.bytes()[4 * i + c.alpha] = 255;
    }
    call(b.context, "SetRGBFillColor", {number(1), number(0), number(0), number(0.5)});
    call(b.context, "FillRect", {Value(rect(1, 1, 2, 2))});

    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const uint8_t* p = b.bytes() + 16 * y + 4 * x;
        bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
        EXPECT_NEAR(p[c.red], inside ? 128 : 0, 1) << x << ", " << y;
        EXPECT_EQ(p[c.green], 0);
        EXPECT_NEAR(p[c.blue], inside ? 127 : 255, 1) << x << ", " << y;
        EXPECT_EQ(p[c.alpha], 255);
      }
  }
}

TEST_F(BitmapContextTest, UserSpaceStartsAtTheLastRowInMemory) {
  Bitmap b = bitmap(4, 3);
  call(b.context, "SetRGBFillColor", {number(0), number(0), number(1), number(1)});
  call(b.context, "FillRect", {Value(rect(1, 0, 1, 1))});
  for (int row = 0; row < 3; ++row)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(b.bytes()[row * 16 + 4 * x + 3], row == 2 && x == 1 ? 255 : 0)
          << "memory row " << row << ", x " << x;
}

// ---- What is refused -------------------------------------------------------------------------

TEST_F(BitmapContextTest, RefusesBadArgumentsWithoutAskingQuartz) {
  ObjectRef space = rgb_space();
  ObjectRef block = make_memory_block(64);
  struct Case {
    const char* name;
    Value data;
    int width, height;
    Value space;
  };
  for (const Case& c : {Case{"width 0", Value(block), 0, 4, Value(space)},
                        Case{"height -1", Value(block), 4, -1, Value(space)},
                        Case{"nil memory block", Value(), 4, 4, Value(space)},
                        Case{"nil colour space", Value(block), 4, 4, Value()}}) {
    journal_on();
    Value result = runtime.call_global(
        "CGBitmapContextCreateQVR",
        std::vector<Value>{c.data, integer(c.width), integer(c.height), integer(8), integer(16),
                           c.space, integer(kNativeFormat)});
    EXPECT_TRUE(result.is_nil()) << c.name;
    EXPECT_THAT(quartz_calls(), IsEmpty()) << c.name;
  }
}

TEST_F(BitmapContextTest, AFormatQuartzRefusesGivesNil) {
  struct Case {
    const char* name;
    int bits_per_component, bytes_per_row;
    uint32_t info;
  };
  ObjectRef space = rgb_space();
  for (Case c : {Case{"16 bits a component", 16, 64, kCGImageAlphaPremultipliedLast},
                 Case{"alpha not premultiplied", 8, 16, kCGImageAlphaLast},
                 Case{"rows too short for the width", 8, 12, kNativeFormat},
                 Case{"rows of no whole number of pixels", 8, 18, kNativeFormat}}) {
    support::console_capture(true);
    Bitmap b = bitmap(4, 4, c.bits_per_component, c.bytes_per_row, space, c.info);
    EXPECT_FALSE(b.context) << c.name;
    // Quartz says why on the console, one line that a user running host code sees.
    const std::vector<std::string>& said = support::console_captured();
    ASSERT_EQ(said.size(), 1u) << c.name;
    EXPECT_NE(said[0].find("CGBitmapContextCreate: unsupported parameter combination: "),
              std::string::npos)
        << said[0];
    EXPECT_NE(said[0].find(std::to_string(c.bytes_per_row) + " bytes/row."), std::string::npos)
        << said[0];
  }
  EXPECT_EQ(support::live_count("host:CGBitmapContextQVR"), 0);
}

TEST_F(BitmapContextTest, AContextThatNoInstanceCanHoldIsReleased) {
  ObjectRef space = rgb_space();
  ObjectRef block = make_memory_block(64);
  runtime.withhold("PluginNewInstance");
  journal_on();
  Value result =
      runtime.call_global("CGBitmapContextCreateQVR",
                          std::vector<Value>{Value(block), integer(4), integer(4), integer(8),
                                             integer(16), Value(space), integer(kNativeFormat)});
  runtime.offer_again("PluginNewInstance");
  EXPECT_TRUE(result.is_nil());
  EXPECT_THAT(lines_of("CGBitmapContextCreate"), ElementsAre(::testing::EndsWith("-> ctx1")));
  EXPECT_THAT(lines_of("CGContextRelease"), ElementsAre("CGContextRelease(ctx1)"));
  EXPECT_EQ(support::live_count("CGContext"), 0);
}

TEST_F(BitmapContextTest, RefusesABlockSmallerThanItsRows) {
  ObjectRef space = rgb_space();
  for (long size : {4 * 16 - 1L, 4 * 16L}) {
    ObjectRef block = make_memory_block(size);
    journal_on();
    Value result =
        runtime.call_global("CGBitmapContextCreateQVR",
                            std::vector<Value>{Value(block), integer(4), integer(4), integer(8),
                                               integer(16), Value(space), integer(kNativeFormat)});
    if (size < 64) {
      EXPECT_TRUE(result.is_nil()) << "a block of " << size << " bytes for 4 rows of 16";
      EXPECT_THAT(lines_of("CGBitmapContextCreate"), IsEmpty());
    } else {
      EXPECT_FALSE(result.is_nil()) << "a block of exactly 4 rows of 16 bytes";
    }
  }
}

// A bytes-per-row of 0 asks Quartz for its own row size, which it pads to a multiple of four
// bytes: the block must hold that many rows of that size.
struct ComputedRowCase {
  const char* name;
  int width, height, bits_per_component;
  uint32_t info;
  long block_size;  // -1: a block over memory whose size the host does not know
  int bytes_per_row;
  bool made;
};

TEST_F(BitmapContextTest, TheBlockMustHoldTheRowsTheContextEndsUpWith) {
  const ComputedRowCase cases[] = {
      {"16 bytes for 64 rows of 256", 64, 64, 8, kNativeFormat, 16, 0, false},
      {"one byte short of 64 rows of 256", 64, 64, 8, kNativeFormat, 64 * 256 - 1, 0, false},
      {"exactly 64 rows of 256", 64, 64, 8, kNativeFormat, 64 * 256, 0, true},
      {"a block of unknown size", 64, 64, 8, kNativeFormat, -1, 0, true},
      {"alpha rows of 5 bytes padded to 8", 5, 4, 8, kCGImageAlphaOnly, 4 * 5, 0, false},
      {"alpha rows padded, room for them", 5, 4, 8, kCGImageAlphaOnly, 4 * 8, 0, true},
      {"rows too short for the width", 64, 4, 8, kNativeFormat, 4 * 256, 255, false},
  };
  for (const ComputedRowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Memory enough for any of the cases, behind a block of unknown size.
    std::vector<uint8_t> memory(64 * 256);
    ObjectRef block =
        c.block_size < 0 ? wrap_memory(memory.data()) : make_memory_block(c.block_size);
    ObjectRef space = c.info == kCGImageAlphaOnly ? ObjectRef() : rgb_space();
    Value result = runtime.call_global(
        "CGBitmapContextCreateQVR",
        std::vector<Value>{Value(block), integer(c.width), integer(c.height),
                           integer(c.bits_per_component), integer(c.bytes_per_row),
                           space ? Value(space) : Value(runtime.new_instance("CGColorSpaceQVR")),
                           integer(int32_t(c.info))});
    EXPECT_EQ(!result.is_nil(), c.made);
    // Drawing is tried only where the block holds the rows: elsewhere it would write past it.
    if (c.made && !result.is_nil()) {
      ObjectRef context = result.as_object();
      long row = runtime.get_property(context, "BitmapBytesPerRow").as_integer();
      EXPECT_GE(row, long(c.width) * (c.info == kCGImageAlphaOnly ? 1 : 4));
      // Filling the whole bitmap writes the block's rows and nothing beyond them.
      call(context, "SetRGBFillColor", {number(1), number(1), number(1), number(1)});
      call(context, "FillRect", {Value(rect(0, 0, c.width, c.height))});
      const uint8_t* bytes = static_cast<const uint8_t*>(memory_block_data(block));
      EXPECT_EQ(bytes[0], 0xFF);
      EXPECT_EQ(bytes[(c.height - 1) * row + c.width - 1], 0xFF);
    }
    result = Value();
    EXPECT_EQ(support::live_count("CGContext"), 0) << "a refused context is given back";
  }
}

TEST_F(BitmapContextTest, ABlockOfUnknownSizeIsTakenAsLargeEnough) {
  std::vector<uint8_t> memory(4 * 16);
  ObjectRef block = wrap_memory(memory.data());
  ObjectRef context =
      global("CGBitmapContextCreateQVR", {Value(block), integer(4), integer(4), integer(8),
                                          integer(16), Value(rgb_space()), integer(kNativeFormat)});
  ASSERT_TRUE(context);
  call(context, "SetRGBFillColor", {number(1), number(1), number(1), number(1)});
  call(context, "FillRect", {Value(rect(0, 0, 4, 4))});
  EXPECT_EQ(memory, std::vector<uint8_t>(64, 0xFF)) << "the context draws into that memory";
}

TEST_F(BitmapContextTest, AColorSpaceObjectWrappingNothingReachesQuartzAsNull) {
  ObjectRef empty = runtime.new_instance("CGColorSpaceQVR");
  journal_on();
  Bitmap rgb = bitmap(2, 2, 8, 8, empty, kNativeFormat);
  EXPECT_FALSE(rgb.context) << "Quartz makes no RGB context without a colour space";
  Bitmap alpha = bitmap(2, 2, 8, 2, empty, kCGImageAlphaOnly);
  EXPECT_TRUE(alpha.context) << "an alpha-only context needs none";
  std::vector<std::string> lines = lines_of("CGBitmapContextCreate");
  ASSERT_THAT(lines, SizeIs(2));
  EXPECT_THAT(lines[0], ::testing::HasSubstr(", NULL, ")) << lines[0];
  EXPECT_THAT(lines[0], ::testing::EndsWith("-> NULL"));
  EXPECT_THAT(lines[1], ::testing::HasSubstr(", NULL, ")) << lines[1];
}

// ---- The getters -----------------------------------------------------------------------------

TEST_F(BitmapContextTest, GettersGiveWhatTheContextWasMadeWith) {
  struct Case {
    int width, height, bits_per_component, bytes_per_row;
    uint32_t info;
    int bits_per_pixel, alpha_info;
  };
  ObjectRef space = rgb_space();
  for (Case c :
       {Case{5, 3, 8, 24, kNativeFormat, 32, kCGImageAlphaPremultipliedFirst},
        Case{7, 2, 5, 16, kCGImageAlphaNoneSkipFirst | k16Little, 16, kCGImageAlphaNoneSkipFirst},
        Case{3, 4, 8, 12, kCGImageAlphaNoneSkipLast, 32, kCGImageAlphaNoneSkipLast}}) {
    Bitmap b = bitmap(c.width, c.height, c.bits_per_component, c.bytes_per_row, space, c.info);
    ASSERT_TRUE(b.context);
    auto get = [&](const char* name) { return runtime.get_property(b.context, name).as_integer(); };
    EXPECT_EQ(get("BitmapWidth"), c.width);
    EXPECT_EQ(get("BitmapHeight"), c.height);
    EXPECT_EQ(get("BitmapBitsPerComponent"), c.bits_per_component);
    EXPECT_EQ(get("BitmapBitsPerPixel"), c.bits_per_pixel);
    EXPECT_EQ(get("BitmapBytesPerRow"), c.bytes_per_row);
    EXPECT_EQ(get("BitmapAlphaInfo"), c.alpha_info) << "the alpha info without the byte order";
  }
}

TEST_F(BitmapContextTest, BitmapDataIsTheBlocksOwnMemory) {
  Bitmap b = bitmap(4, 4);
  ObjectRef data = runtime.get_property(b.context, "BitmapData").as_object();
  ASSERT_TRUE(data);
  EXPECT_EQ(memory_block_data(data), memory_block_data(b.block));
  EXPECT_EQ(memory_block_size(data), -1) << "a block over the pixels gives no size";
}

TEST_F(BitmapContextTest, BitmapColorSpaceWrapsTheContextsSpaceWithAReferenceOfItsOwn) {
  Bitmap b = bitmap(2, 2);
  CGColorSpaceRef space = CGBitmapContextGetColorSpace(b.quartz());
  CFIndex before = CFGetRetainCount(space);
  {
    ObjectRef wrapper = runtime.get_property(b.context, "BitmapColorSpace").as_object();
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper.object_class().name(), "CGColorSpaceQVR");
    EXPECT_EQ(first_word(wrapper), space);
    EXPECT_EQ(CFGetRetainCount(space), before + 1);
  }
  EXPECT_EQ(CFGetRetainCount(space), before) << "the wrapper gave back only its own reference";
}

TEST_F(BitmapContextTest, AHandleObjectTheHostCannotMakeLeavesNoReferenceBehind) {
  // The plug-in has not asked for PluginNewInstance yet, so it never gets it: the context
  // instance is made by the host and given a Quartz context of its own.
  runtime.withhold("PluginNewInstance");
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  ObjectRef context = runtime.new_instance("CGBitmapContextQVR");
  runtime.set_property(context, "Handle",
                       integer(int32_t(uintptr_t(
                           CGBitmapContextCreate(nullptr, 2, 2, 8, 8, space, kNativeFormat)))));
  CFIndex references = CFGetRetainCount(space);
  Value wrapper = runtime.get_property(context, "BitmapColorSpace");
  Value image = call(context, "CGImage", {boolean(false), integer(0)});
  EXPECT_TRUE(wrapper.is_nil());
  EXPECT_TRUE(image.is_nil());
  EXPECT_EQ(CFGetRetainCount(space), references) << "the colour space's reference was given back";
  EXPECT_EQ(support::live_count("CGImage"), 0) << "the image was released";
  CGColorSpaceRelease(space);
}

TEST_F(BitmapContextTest, GettersOnAnInstanceWithoutAContextGiveQuartzsNeutralValues) {
  ObjectRef empty = runtime.new_instance("CGBitmapContextQVR");
  EXPECT_EQ(runtime.get_property(empty, "BitmapWidth").as_integer(), 0);
  EXPECT_EQ(runtime.get_property(empty, "BitmapBytesPerRow").as_integer(), 0);
  EXPECT_TRUE(runtime.get_property(empty, "BitmapData").is_nil());
  EXPECT_TRUE(runtime.get_property(empty, "BitmapColorSpace").is_nil());
  EXPECT_TRUE(call(empty, "CGImage", {boolean(false), integer(0)}).is_nil());
}

// ---- Images of the pixels --------------------------------------------------------------------

TEST_F(BitmapContextTest, AnImageReadsThePixelsInPlace) {
  Bitmap source = bitmap(2, 2);
  ObjectRef image = call(source.context, "CGImage", {boolean(true), integer(3)}).as_object();
  ASSERT_TRUE(image);
  auto quartz_image = static_cast<CGImageRef>(first_word(image));
  EXPECT_TRUE(CGImageGetShouldInterpolate(quartz_image));
  EXPECT_EQ(CGImageGetRenderingIntent(quartz_image), 3);

  // Pixels written by host code after the image was made are what the image shows.
  for (int i = 0; i < 4; ++i) {
    uint8_t green[4] = {0x00, 0xFF, 0x00, 0xFF};
    std::memcpy(source.bytes() + 4 * i, green, 4);
  }
  Bitmap target = bitmap(4, 4);
  call(target.context, "DrawPicture", {Value(image), Value(rect(0, 0, 4, 4))});
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(target.at(x, y), (Rgba{0, 255, 0, 255})) << x << ", " << y;
}

TEST_F(BitmapContextTest, AnImageShowsTheColoursInEveryByteOrder) {
  for (uint32_t info : {kNativeFormat, uint32_t(kCGImageAlphaPremultipliedFirst),
                        kCGImageAlphaPremultipliedLast | k32Little}) {
    SCOPED_TRACE(info);
    Bitmap source = bitmap(2, 2, 8, 8, rgb_space(), info);
    ASSERT_TRUE(source.context);
    call(source.context, "SetRGBFillColor", {number(1), number(0.2), number(0), number(1)});
    call(source.context, "FillRect", {Value(rect(0, 0, 2, 2))});
    ObjectRef image = call(source.context, "CGImage", {boolean(false), integer(0)}).as_object();
    ASSERT_TRUE(image);
    Bitmap target = bitmap(2, 2);
    call(target.context, "DrawPicture", {Value(image), Value(rect(0, 0, 2, 2))});
    EXPECT_EQ(target.at(0, 0), (Rgba{255, 51, 0, 255}));
    EXPECT_EQ(target.at(1, 1), (Rgba{255, 51, 0, 255}));
  }
}

// A picture of the context, reading its memory in place, drawn back into the same context
// over the pixels it shows: in every byte order that holds cairo's bytes reordered (drawn into
// where they lie) the memory ends as it does in the native one, the padding of each row left
// as host code wrote it.
TEST_F(BitmapContextTest, APictureOfTheContextDrawnIntoItselfDrawsAlikeInEveryByteOrder) {
  constexpr int kWidth = 13, kHeight = 9, kRow = kWidth * 4 + 8;
  struct Order {
    uint32_t info;
    int at[4];  // where cairo's blue, green, red and alpha lie in the format's pixel
  };
  const Order native = {kNativeFormat, {0, 1, 2, 3}};
  const Order orders[] = {
      {kCGImageAlphaPremultipliedFirst | k32Big, {3, 2, 1, 0}},
      {kCGImageAlphaPremultipliedFirst, {3, 2, 1, 0}},
      {kCGImageAlphaPremultipliedLast, {2, 1, 0, 3}},
      {kCGImageAlphaPremultipliedLast | k32Little, {1, 2, 3, 0}},
  };
  // The memory, read in cairo's byte order.
  auto draw = [&](const Order& order) {
    Bitmap b = bitmap(kWidth, kHeight, 8, kRow, rgb_space(), order.info);
    std::vector<uint8_t> bytes(size_t(kRow) * kHeight);
    EXPECT_TRUE(b.context);
    if (!b.context) return bytes;
    std::memset(b.bytes(), 0x5A, bytes.size());
    call(b.context, "SetRGBFillColor", {number(0.9), number(0.1), number(0.2), number(1)});
    call(b.context, "FillRect", {Value(rect(0, 0, 6, kHeight))});
    call(b.context, "SetRGBFillColor", {number(0.1), number(0.3), number(0.9), number(0.5)});
    call(b.context, "FillRect", {Value(rect(5.5, 0.5, 7, 6.25))});
    ObjectRef image = call(b.context, "CGImage", {boolean(true), integer(0)}).as_object();
    EXPECT_TRUE(image);
    call(b.context, "DrawPicture", {Value(image), Value(rect(2.5, 1.25, 9, 6.5))});
    call(b.context, "StrokeRect", {Value(rect(1.5, 1.5, 10, 6))});
    for (size_t p = 0; p < bytes.size() / 4; ++p)
      for (int k = 0; k < 4; ++k) bytes[4 * p + k] = b.bytes()[4 * p + order.at[k]];
    return bytes;
  };
  const std::vector<uint8_t> expected = draw(native);
  for (int y = 0; y < kHeight; ++y)
    for (int i = kWidth * 4; i < kRow; ++i) ASSERT_EQ(expected[y * kRow + i], 0x5A);
  for (const Order& order : orders) EXPECT_EQ(draw(order), expected) << std::hex << order.info;
}

TEST_F(BitmapContextTest, AnImageOutlivesItsContext) {
  ObjectRef image;
  Bitmap source = bitmap(2, 2);
  call(source.context, "SetRGBFillColor", {number(0), number(0), number(1), number(1)});
  call(source.context, "FillRect", {Value(rect(0, 0, 2, 2))});
  image = call(source.context, "CGImage", {boolean(false), integer(0)}).as_object();
  source.context.reset();
  EXPECT_EQ(support::live_count("CGContext"), 0);

  Bitmap target = bitmap(2, 2);
  call(target.context, "DrawPicture", {Value(image), Value(rect(0, 0, 2, 2))});
  EXPECT_EQ(target.at(1, 0), (Rgba{0, 0, 255, 255}));
}

// ---- The instance and its context ------------------------------------------------------------

TEST_F(BitmapContextTest, HandleIsTheQuartzContextAndTheLastReferenceReleasesIt) {
  Bitmap b = bitmap(3, 2);
  auto handle = runtime.get_property(b.context, "Handle").as_integer();
  EXPECT_EQ(reinterpret_cast<CGContextRef>(static_cast<uintptr_t>(handle)), b.quartz());
  EXPECT_EQ(CGBitmapContextGetWidth(b.quartz()), 3u);
  EXPECT_EQ(CFGetRetainCount(b.quartz()), 1) << "the instance holds the one reference";
  EXPECT_EQ(support::live_count("CGContext"), 1);
  b.context.reset();
  EXPECT_EQ(support::live_count("CGContext"), 0);
}

TEST_F(BitmapContextTest, AHandleSetToZeroIsNotReleased) {
  Bitmap b = bitmap(2, 2);
  CGContextRef context = b.quartz();
  runtime.set_property(b.context, "Handle", integer(0));
  journal_on();
  b.context.reset();
  EXPECT_THAT(lines_of("CGContextRelease"), IsEmpty());
  EXPECT_EQ(support::live_count("CGContext"), 1) << "the context that was held is not released";
  CGContextRelease(context);
}

TEST_F(BitmapContextTest, InterpolationQualityReachesTheContext) {
  Bitmap b = bitmap(2, 2);
  EXPECT_EQ(runtime.get_property(b.context, "InterpolationQuality").as_integer(),
            kCGInterpolationDefault);
  for (int quality : {kCGInterpolationNone, kCGInterpolationHigh, kCGInterpolationLow}) {
    runtime.set_property(b.context, "InterpolationQuality", integer(quality));
    EXPECT_EQ(CGContextGetInterpolationQuality(b.quartz()), quality);
    EXPECT_EQ(runtime.get_property(b.context, "InterpolationQuality").as_integer(), quality);
  }
}

TEST_F(BitmapContextTest, InterpolationQualityDecidesHowAnImageIsScaled) {
  // A 2 × 1 image, black and white, drawn 8 pixels wide: without interpolation every pixel is
  // one of the two; with it, the middle pixels lie between them.
  Bitmap source = bitmap(2, 1);
  call(source.context, "SetGrayFillColor", {number(1), number(1)});
  call(source.context, "FillRect", {Value(rect(1, 0, 1, 1))});
  call(source.context, "SetGrayFillColor", {number(0), number(1)});
  call(source.context, "FillRect", {Value(rect(0, 0, 1, 1))});
  ObjectRef image = call(source.context, "CGImage", {boolean(true), integer(0)}).as_object();
  for (int quality : {kCGInterpolationNone, kCGInterpolationHigh}) {
    Bitmap target = bitmap(8, 1);
    runtime.set_property(target.context, "InterpolationQuality", integer(quality));
    call(target.context, "DrawPicture", {Value(image), Value(rect(0, 0, 8, 1))});
    int between = 0;
    for (int x = 0; x < 8; ++x) between += target.at(x, 0).r != 0 && target.at(x, 0).r != 255;
    if (quality == kCGInterpolationNone)
      EXPECT_EQ(between, 0);
    else
      EXPECT_GE(between, 2);
  }
}

namespace {

enum class RectWork { fill, stroke };
enum class RectClip { none, whole_pixels, part_pixels };

struct RectColour {
  double red, green, blue;
};

// A rectangle filled or stroked over host pixels, and how: the CTM, the colours and their
// alpha, the context's alpha, the line, antialiasing and the clip.
struct RectDrawing {
  RectWork work = RectWork::fill;
  Box rect = {0, 0, 0, 0};
  std::array<double, 6> ctm = {1, 0, 0, 1, 0, 0};
  RectColour fill = {0.9, 0.35, 0.1}, stroke = {0.15, 0.6, 0.85};
  double colour_alpha = 1, context_alpha = 1, line_width = 2;
  CGLineCap cap = kCGLineCapButt;
  double miter_limit = 10;
  bool antialias = true;
  RectClip clip = RectClip::none;
};

// A format that holds cairo's four bytes of premultiplied ARGB, and where its alpha byte lies.
struct ByteOrder {
  const char* name;
  uint32_t format;
  int alpha_at;
};
const ByteOrder kNativeOrder = {"native", kNativeFormat, 3};
const ByteOrder kBigEndianOrder = {"big-endian ARGB", kCGImageAlphaPremultipliedFirst | k32Big, 0};

// The bytes of a width × height block in the order's format after the rectangle was drawn
// twice, by the rectangle call or as a path, over premultiplied pixels of every alpha that
// host code wrote, and a few that no premultiplied pixel can be.
std::vector<uint8_t> drawn_over_host_pixels(PluginTest& test, const RectDrawing& d, int width,
                                            int height, const ByteOrder& order, bool as_path) {
  const int row = width * 4;
  Bitmap b = test.bitmap(width, height, 8, row, test.rgb_space(), order.format);
  EXPECT_TRUE(b.context);
  if (!b.context) return {};
  for (int p = 0; p < width * height; ++p) {
    uint8_t alpha = uint8_t(p * 41 + 9);
    uint8_t* pixel = b.bytes() + 4 * p;
    for (int k = 0; k < 4; ++k) pixel[k] = uint8_t(alpha * (k + p % 3) / 5);
    pixel[order.alpha_at] = alpha;
    if (p % 37 == 0) pixel[(order.alpha_at + 1) % 4] = 255;
  }
  const auto& m = d.ctm;
  test.call(b.context, "ConcatCTM", {Value(test.transform(m[0], m[1], m[2], m[3], m[4], m[5]))});
  for (auto [method, colour] :
       {std::pair{"SetRGBFillColor", d.fill}, std::pair{"SetRGBStrokeColor", d.stroke}})
    test.call(
        b.context, method,
        {number(colour.red), number(colour.green), number(colour.blue), number(d.colour_alpha)});
  test.call(b.context, "SetLineWidth", {number(d.line_width)});
  test.call(b.context, "SetLineCap", {integer(d.cap)});
  test.call(b.context, "SetMiterLimit", {number(d.miter_limit)});
  test.call(b.context, "SetShouldAntialias", {boolean(d.antialias)});
  test.call(b.context, "SetAlpha", {number(d.context_alpha)});
  if (d.clip == RectClip::whole_pixels)
    test.call(b.context, "ClipToRect", {Value(test.rect(3, 2, 17, 13))});
  if (d.clip == RectClip::part_pixels)
    test.call(b.context, "ClipToRect", {Value(test.rect(3.5, 2, 17, 12.75))});
  const Box& r = d.rect;
  bool fill = d.work == RectWork::fill;
  for (int round = 0; round < 2; ++round) {
    if (!as_path) {
      test.call(b.context, fill ? "FillRect" : "StrokeRect",
                {Value(test.rect(r.x, r.y, r.width, r.height))});
      continue;
    }
    test.call(b.context, "BeginPath");
    test.call(b.context, "AddRect", {Value(test.rect(r.x, r.y, r.width, r.height))});
    test.call(b.context, fill ? "FillPath" : "StrokePath");
  }
  return std::vector<uint8_t>(b.bytes(), b.bytes() + row * height);
}

// The rectangle call draws what the rectangle's path draws, and changes the pixels unless
// `blank`.
void expect_rect_draws_its_path(PluginTest& test, const RectDrawing& d, int width, int height,
                                const ByteOrder& order, bool blank) {
  const std::vector<uint8_t> by_rect = drawn_over_host_pixels(test, d, width, height, order, false),
                             by_path = drawn_over_host_pixels(test, d, width, height, order, true);
  ASSERT_FALSE(by_path.empty());
  EXPECT_EQ(by_rect, by_path);
  RectDrawing none = d;
  none.colour_alpha = 0;
  EXPECT_EQ(by_path == drawn_over_host_pixels(test, none, width, height, order, true), blank)
      << (blank ? "the rectangle leaves the pixels alone" : "the rectangle changes the pixels");
}

}  // namespace

// FillRect and StrokeRect over whole pixels of host memory in cairo's own format and in
// big-endian ARGB draw, byte for byte, what the same rectangle added as a path and filled or
// stroked draws, over translucent pixels host code wrote: opaque and translucent colours, the
// context's alpha, a clip of whole pixels and one that cuts pixels, a rectangle off the pixels.
TEST_F(BitmapContextTest, RectanglesOverHostPixelsDrawWhatTheirPathsDraw) {
  constexpr auto fill = RectWork::fill, stroke = RectWork::stroke;
  struct Case {
    const char* name;
    RectWork work;
    RectClip clip;
    Box rect;
    double colour_alpha = 1, context_alpha = 1;
  };
  const Case cases[] = {
      {"an opaque fill", fill, RectClip::none, {2, 3, 15, 9}},
      {"a translucent fill", fill, RectClip::none, {4, 1, 17, 14}, 0.55},
      {"an opaque fill at alpha 0.4", fill, RectClip::none, {0, 0, 24, 10}, 1, 0.4},
      {"a translucent fill at alpha 0.6", fill, RectClip::none, {6, 5, 12, 12}, 0.7, 0.6},
      {"a fill clipped on whole pixels", fill, RectClip::whole_pixels, {1, 1, 22, 16}, 0.8},
      {"a fill clipped across pixels", fill, RectClip::part_pixels, {1, 1, 22, 16}, 0.8},
      {"a fill off the pixels", fill, RectClip::none, {3.5, 2, 10, 8.25}, 0.8},
      {"an opaque stroke", stroke, RectClip::none, {3, 2, 16, 12}},
      {"a translucent stroke at alpha 0.5", stroke, RectClip::none, {2, 4, 19, 10}, 0.65, 0.5},
      {"a stroke clipped on whole pixels", stroke, RectClip::whole_pixels, {1, 4, 21, 8}, 0.75},
      {"a stroke clipped across pixels", stroke, RectClip::part_pixels, {1, 4, 21, 8}, 0.75},
      {"a stroke off the pixels", stroke, RectClip::none, {4.5, 3, 12, 9}, 0.75},
  };
  for (const ByteOrder& order : {kNativeOrder, kBigEndianOrder})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + order.name);
      RectDrawing d;
      d.work = c.work, d.clip = c.clip, d.rect = c.rect;
      d.colour_alpha = c.colour_alpha, d.context_alpha = c.context_alpha;
      expect_rect_draws_its_path(*this, d, 24, 18, order, false);
    }
}

// FillRect and StrokeRect with edges inside pixels, over host pixels in cairo's own format and
// in the other orders of its four bytes, draw byte for byte what the same rectangle added as a
// path and filled or stroked draws: rectangles inside one pixel and across pixel lines, edges a
// step of cairo's grid of 1/256 pixel from a pixel line or halfway between two steps, under
// flipping, scaling and turning CTMs; opaque colours, translucent ones, one whose alpha rounds
// to opaque and a clear one, at the context's alpha; thin, wide and cut-off lines and other
// caps; clips of whole pixels and across pixels, and rectangles past the bitmap's edges.
TEST_F(BitmapContextTest, FractionalRectanglesOverHostPixelsDrawWhatTheirPathsDraw) {
  constexpr int kWidth = 26, kHeight = 21;
  constexpr double kStep = 1.0 / 256;
  using Ctm = std::array<double, 6>;
  const Ctm identity = {1, 0, 0, 1, 0, 0}, flipped = {1, 0, 0, -1, 0, kHeight},
            doubled_and_mirrored = {-2, 0, 0, 2, kWidth, 0.5}, uneven = {1.5, 0, 0, 0.75, 0.3, 1},
            quarter_turn = {0, 1, -1, 0, kWidth - 1.5, 0.25};
  struct Case {
    const char* name;
    Box rect;
    Ctm ctm;
    double colour_alpha = 0.6, context_alpha = 1, line_width = 1.5;
    RectClip clip = RectClip::none;
    CGLineCap cap = kCGLineCapButt;
    double miter_limit = 10;
    bool antialias = true;
  };
  const Box quarters = {3.37, 2.61, 12.25, 9.5}, wide = {2.2, 1.7, 20.5, 16.25};
  std::vector<Case> cases = {
      {"inside one pixel", {5.3, 4.2, 0.4, 0.5}, identity},
      {"across a pixel's corner", {5.75, 4.5, 0.5, 0.75}, identity},
      {"offsets and sizes of quarters and thirds", quarters, identity},
      {"a step past whole pixels", {3 + kStep, 2 + kStep, 10, 8}, identity},
      {"a step short of whole pixels", {3 - kStep, 2 - kStep, 10 + 2 * kStep, 8}, identity},
      {"halfway between steps", {3 + 1.5 * kStep, 2 + 2.5 * kStep, 9 + 0.5 * kStep, 8}, identity},
      // cairo rounds these to the grid as if they were halfway.
      {"a float's step past halfway between steps",
       {3 + 2.5 * kStep + std::ldexp(1, -22), 2 + 0.5 * kStep + std::ldexp(1, -22), 9, 8},
       identity},
      {"off cairo's grid", {4.0023, 3.0061, 11.0023, 7.4997}, identity},
      {"of negative size", {17.6, 14.3, -9.2, -7.7}, identity},
      {"flipped", {3.3, 4.7, 11.4, 6.9}, flipped},
      {"doubled and mirrored", {1.3, 2.2, 5.15, 4.4}, doubled_and_mirrored},
      {"scaled unevenly", {2.3, 3.1, 12.2, 14.9}, uneven},
      {"turned a right angle", {2.6, 3.3, 12.1, 9.8}, quarter_turn},
      {"opaque", quarters, identity, 1},
      {"opaque at the context's alpha", quarters, identity, 1, 0.45},
      {"translucent at the context's alpha", quarters, identity, 0.8, 0.7},
      {"all but opaque", quarters, identity, 0.999},
      {"clear", quarters, identity, 0},
      {"clipped on whole pixels", wide, identity, 0.8, 1, 1.5, RectClip::whole_pixels},
      {"clipped across pixels", wide, identity, 0.8, 1, 1.5, RectClip::part_pixels},
      {"past the bitmap's edges", {-0.6, -0.45, 26.35, 21.2}, identity},
      {"past the bottom left", {-4.6, -3.2, 8.7, 7.4}, flipped},
      {"far past the bitmap's sides", {-1e6, 3.3, 2e6 + 0.3, 9.4}, identity},
      {"on whole pixels ten million pixels past its sides",
       {-1e7, 3, 2e7 + 20, 9},
       identity,
       0.7,
       1,
       2},
      {"with a line far wider than the bitmap", quarters, identity, 0.7, 1, 1e4},
      {"with a thin line", quarters, identity, 0.8, 1, 0.3},
      {"with a line too thin to draw", quarters, identity, 0.8, 1, 0.04},
      {"narrower than its line", {6.4, 3.2, 1.25, 10.5}, identity, 0.7, 1, 2.5},
      {"with round caps", quarters, identity, 0.7, 1, 2, RectClip::none, kCGLineCapRound},
      {"with its corners cut off", quarters, identity, 0.7, 1, 3, RectClip::none, kCGLineCapButt,
       1.2},
      {"aliased", quarters, identity, 0.7, 1, 1.5, RectClip::none, kCGLineCapButt, 10, false},
  };
  // Edges a step or two from a pixel line on either side, and near the middle of a pixel.
  for (int step : {0, 1, 2, 127, 128, 129, 254, 255}) {
    double f = step * kStep;
    cases.push_back({"edges a few steps from a pixel line or its middle",
                     {4 + f, 3 + f, 9 + (255 - step) * kStep, 7 + f},
                     identity});
  }
  const RectColour colours[] = {{0.9, 0.35, 0.1}, {0.27, 0.73, 0.51}, {0.61, 0.08, 0.97}};
  const ByteOrder orders[] = {
      kNativeOrder,
      kBigEndianOrder,
      {"RGBA", kCGImageAlphaPremultipliedLast, 3},
      {"little-endian RGBA", kCGImageAlphaPremultipliedLast | k32Little, 0},
  };
  for (const ByteOrder& order : orders)
    for (const Case& c : cases)
      for (RectWork work : {RectWork::fill, RectWork::stroke})
        for (const RectColour& colour : colours) {
          SCOPED_TRACE(std::string(work == RectWork::fill ? "a fill " : "a stroke ") + c.name +
                       ", " + order.name + ", colour " + std::to_string(&colour - colours));
          RectDrawing d;
          d.work = work, d.rect = c.rect, d.ctm = c.ctm, d.fill = d.stroke = colour;
          d.colour_alpha = c.colour_alpha, d.context_alpha = c.context_alpha;
          d.line_width = c.line_width, d.clip = c.clip, d.cap = c.cap;
          d.miter_limit = c.miter_limit, d.antialias = c.antialias;
          // Nothing shows of the clear colour, nor of the line cairo leaves out.
          bool blank = c.colour_alpha == 0 || (work == RectWork::stroke && c.line_width < 0.05);
          expect_rect_draws_its_path(*this, d, kWidth, kHeight, order, blank);
        }
}
