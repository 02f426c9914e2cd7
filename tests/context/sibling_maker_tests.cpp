// The sibling plug-in's makers that host code draws with: device colour spaces, generic colours,
// and images read from and written to PNG files.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "files.h"
#include "plugin_test.h"

using namespace plugin_test;

namespace {

// Every test gets a temporary folder of its own, so files of the same name in two tests cannot
// meet.
class SiblingMakerTest : public PluginTest {
 protected:
  std::string file(const std::string& name) const { return temporary.file(name); }
  test_support::TemporaryFolder temporary;
  // Refers into temporary, so it has to be declared after it: members are initialised in the order
  // they are declared.
  const std::string& folder = temporary.path();
};

}  // namespace

TEST_F(SiblingMakerTest, ColourSpaceMakersWrapDeviceSpaces) {
  struct Case {
    const char* maker;
    CGColorSpaceModel model;
    size_t components;
  };
  for (Case c : {Case{"CGColorSpaceCreateDeviceRGBQVR", kCGColorSpaceModelRGB, 3},
                 Case{"CGColorSpaceCreateDeviceGrayQVR", kCGColorSpaceModelMonochrome, 1},
                 Case{"CGColorSpaceCreateDeviceCMYKQVR", kCGColorSpaceModelCMYK, 4}}) {
    ObjectRef space = global(c.maker);
    ASSERT_TRUE(space) << c.maker;
    EXPECT_EQ(space.object_class().name(), "CGColorSpaceQVR");
    // The Quartz reference sits in the first word of the instance. It is only borrowed here, so
    // the test does not release it and uses it while space is alive.
    auto quartz = static_cast<CGColorSpaceRef>(first_word(space));
    EXPECT_EQ(CGColorSpaceGetModel(quartz), c.model) << c.maker;
    // A colour space does not count alpha, hence 3, 1 and 4; the colours in the next test do count
    // it, hence 4 for RGB and 2 for grey.
    EXPECT_EQ(CGColorSpaceGetNumberOfComponents(quartz), c.components) << c.maker;
  }
}

TEST_F(SiblingMakerTest, ColourMakersKeepTheirComponentsAndAlpha) {
  ObjectRef rgb = global("CGColorCreateGenericRGBQVR",
                         {number(0.25), number(0.5), number(0.75), number(0.125)});
  ObjectRef gray = global("CGColorCreateGenericGrayQVR", {number(0.5), number(1)});
  ASSERT_TRUE(rgb);
  ASSERT_TRUE(gray);
  auto rgb_color = static_cast<CGColorRef>(first_word(rgb));
  ASSERT_EQ(CGColorGetNumberOfComponents(rgb_color), 4u);
  const CGFloat* c = CGColorGetComponents(rgb_color);
  // All four values are exact in binary, so comparing floats for equality is sound here.
  EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.125f}));
  auto gray_color = static_cast<CGColorRef>(first_word(gray));
  EXPECT_EQ(CGColorGetNumberOfComponents(gray_color), 2u);
  EXPECT_EQ(CGColorGetAlpha(gray_color), 1.0f);
}

TEST_F(SiblingMakerTest, AnImageGoesToAPNGFileAndComesBack) {
  Bitmap source = bitmap(5, 3);
  call(source.context, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
  call(source.context, "FillRect", {Value(rect(0, 0, 5, 3))});
  call(source.context, "SetRGBFillColor", {number(0), number(0), number(1), number(1)});
  // Two blue pixels in one corner of the red make the picture uneven both ways, so an image that
  // comes back mirrored or upside down fails the comparison.
  call(source.context, "FillRect", {Value(rect(0, 0, 2, 1))});
  ObjectRef image = call(source.context, "CGImage", {boolean(false), integer(0)}).as_object();
  ASSERT_TRUE(image);
  EXPECT_EQ(runtime.get_property(image, "Width").as_integer(), 5);
  EXPECT_EQ(runtime.get_property(image, "Height").as_integer(), 3);

  ObjectRef png = make_folder_item(file("drawing.png"));
  // Describing the file does not create it. This check lets the later one prove that WritePNG did.
  EXPECT_FALSE(folder_item_exists(png));
  EXPECT_TRUE(call(image, "WritePNG", {Value(png)}).as_boolean());
  ASSERT_TRUE(folder_item_exists(png));

  ObjectRef read = global("CGImageCreateWithPNGFileQVR", {Value(png)});
  ASSERT_TRUE(read);
  EXPECT_EQ(read.object_class().name(), "CGImageQVR");
  EXPECT_EQ(runtime.get_property(read, "Width").as_integer(), 5);
  EXPECT_EQ(runtime.get_property(read, "Height").as_integer(), 3);
  Bitmap target = bitmap(5, 3);
  // The target rectangle has the image's own size, so each pixel lands on one pixel and the
  // colours can be compared exactly.
  call(target.context, "DrawPicture", {Value(read), Value(rect(0, 0, 5, 3))});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(target.at(x, y), x < 2 && y == 0 ? (Rgba{0, 0, 255, 255}) : (Rgba{255, 0, 0, 255}))
          << x << ", " << y;
}

TEST_F(SiblingMakerTest, FilesThatCannotBeWrittenOrReadGiveFalseOrNil) {
  Bitmap source = bitmap(2, 2);
  ObjectRef image = call(source.context, "CGImage", {boolean(false), integer(0)}).as_object();
  // The folder in this path does not exist, so the same item serves for a write that fails here
  // and a read that fails further down.
  ObjectRef missing_folder = make_folder_item(folder + "/no such folder/drawing.png");
  EXPECT_FALSE(call(image, "WritePNG", {Value(missing_folder)}).as_boolean());
  EXPECT_FALSE(call(image, "WritePNG", {Value()}).as_boolean());
  // The path itself can be written to; only the missing image is left as a reason for false.
  EXPECT_FALSE(call(runtime.new_instance("CGImageQVR"), "WritePNG",
                    {Value(make_folder_item(file("empty.png")))})
                   .as_boolean())
      << "an instance without an image";

  std::string text = file("not a picture.png");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(text) << "just text";
  // The file exists and opens, so the nil here comes from its content, while the two cases after
  // it have no file at all.
  EXPECT_FALSE(global("CGImageCreateWithPNGFileQVR", {Value(make_folder_item(text))}));
  EXPECT_FALSE(global("CGImageCreateWithPNGFileQVR", {Value(missing_folder)}));
  EXPECT_FALSE(global("CGImageCreateWithPNGFileQVR", {Value()}));
}
