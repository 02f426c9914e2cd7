// Pictures and graphics in the host: 32-bit pictures as GWorlds and the others as images, what
// the picture entry points give and take, drawing with a graphics object, and PNG files.
#include <Carbon/Carbon.h>
#include <REALplugin.h>

#include <cstdio>
#include <cstring>

#include "qvr/runtime/folder_item.h"
#include "runtime_test.h"

namespace qvr::runtime {
namespace {

// Checks pictures from two sides: through properties and methods as host code uses them, and
// through plug-in entry points looked up by name. The fixture turns a picture into raw data:
// describe() fetches its description, and gworld_pixel() follows that to one pixel in memory, so
// drawing is judged by stored bytes. The tests also follow ownership, comparing GWorld counts
// before and after references are dropped.
class PictureTest : public testing::RuntimeTest {
 protected:
  template <typename Function>
  Function entry(const char* name) {
    return rt().entry_point<Function>(name);
  }
  REALpictureDescription describe(const ObjectRef& picture) {
    REALpictureDescription description;
    // Filling with 0xAB makes a field the entry point leaves unwritten show up as an absurd value
    // instead of a plausible zero.
    std::memset(&description, 0xAB, sizeof description);
    entry<void (*)(Object*, REALpictureDescription*)>("lockPictureDescription")(picture.get(),
                                                                                &description);
    // The description is returned after unlocking, so its pictureData pointer is used unlocked.
    // Callers must keep their reference to the picture for as long as they read through it.
    entry<void (*)(Object*)>("unlockPictureDescription")(picture.get());
    return description;
  }
  // A pixel's bytes as stored (alpha, red, green, blue) in a GWorld picture.
  uint32_t gworld_pixel(const ObjectRef& picture, int x, int y) {
    REALpictureDescription d = describe(picture);
    EXPECT_EQ(d.pictureType, kREALPictureGWorld);
    PixMapHandle pixmap = GetGWorldPixMap(static_cast<GWorldPtr>(d.pictureData));
    // The row length comes from the pixmap because rows may be padded beyond 4 * width. Pixel (4,
    // 3) lies three full rows plus 16 bytes in.
    const auto* p = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(pixmap)) +
                    y * GetPixRowBytes(pixmap) + 4 * x;
    // Joining single bytes gives the same number on either byte order: stored FF 10 20 30 reads as
    // 0xFF102030.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
  ObjectRef graphics_of(const ObjectRef& picture) {
    return rt().get_property(picture, "Graphics").as_object();
  }
  std::string temporary(const char* name) { return ::testing::TempDir() + name; }
};

TEST_F(PictureTest, A32BitPictureIsAGWorldAndTheOthersImagesOfTheHosts) {
  ObjectRef gworld = rt().make_picture(5, 4, 32);
  REALpictureDescription d = describe(gworld);
  EXPECT_EQ(d.pictureType, kREALPictureGWorld);
  EXPECT_EQ(d.width, 5);
  EXPECT_EQ(d.height, 4);
  EXPECT_EQ(support::live_count("GWorld"), 1);
  // In a 5 by 4 picture (4, 3) is the last pixel, so the white fill has to reach the far corner.
  EXPECT_EQ(gworld_pixel(gworld, 4, 3), 0xFFFFFFFFu);  // white to start with
  ObjectRef image = rt().make_picture(5, 4, 8);
  EXPECT_EQ(describe(image).pictureType, 2);
  EXPECT_EQ(rt().get_property(image, "Depth"), Value::integer(8));
  // An unsupported depth or an empty size yields no picture at all.
  EXPECT_EQ(rt().make_picture(5, 4, 7), nullptr);
  EXPECT_EQ(rt().make_picture(0, 4), nullptr);
  // The 8-bit picture is still alive here, so a count of 0 also shows that it holds no GWorld.
  gworld = nullptr;
  EXPECT_EQ(support::live_count("GWorld"), 0);
}

TEST_F(PictureTest, ABuiltPictureCopiesTheGWorldOrTakesItOver) {
  // QuickDraw orders a Rect top, left, bottom, right: this is 2 rows of 3 columns, hence the Width
  // of 3 below.
  Rect bounds = {0, 0, 2, 3};
  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  auto build = entry<Object* (*)(GWorldPtr, unsigned char)>("REALBuildPictureFromGWorld");
  // The entry point hands over a reference, which adopt() takes on so that it is released with the
  // ObjectRef.
  ObjectRef copy = ObjectRef::adopt(build(world, false));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(describe(copy).pictureData, world);
  EXPECT_EQ(rt().get_property(copy, "Width"), Value::integer(3));
  EXPECT_EQ(support::live_count("GWorld"), 2);
  // From here the picture owns world, and the test must not dispose of it itself.
  ObjectRef taken = ObjectRef::adopt(build(world, true));
  EXPECT_EQ(describe(taken).pictureData, world);
  // Dropping the last reference disposes of world, leaving just the copy's GWorld. The world
  // pointer dangles afterwards.
  taken = nullptr;
  EXPECT_EQ(support::live_count("GWorld"), 1) << "the picture disposed of the GWorld it took";
  EXPECT_EQ(build(nullptr, true), nullptr);
}

TEST_F(PictureTest, NewPictureAndItsGraphicsComeWithAReferenceForTheCaller) {
  auto new_picture = entry<Object* (*)(long, long, long)>("newPicture");
  auto graphics_getter = entry<Object* (*)(Object*)>("pluginPictureGraphicsGetter");
  Object* picture = new_picture(3, 3, 32);
  ASSERT_NE(picture, nullptr);
  Object* graphics = graphics_getter(picture);
  ASSERT_NE(graphics, nullptr);
  // The second call returns the same object but adds another reference, which is why graphics is
  // adopted twice below.
  EXPECT_EQ(graphics, graphics_getter(picture)) << "one graphics object per picture";
  // Each temporary ObjectRef dies at the end of its statement and gives back one reference: two
  // for the graphics, one for the picture.
  ObjectRef::adopt(graphics);
  ObjectRef::adopt(graphics);
  ObjectRef::adopt(picture);
  EXPECT_EQ(new_picture(0, 3, 32), nullptr);
  EXPECT_EQ(new_picture(3, 3, 5), nullptr);
}

TEST_F(PictureTest, GraphicsFillAndDrawLinesOpaqueInTheForeColour) {
  ObjectRef picture = rt().make_picture(6, 6);
  ObjectRef g = graphics_of(picture);
  rt().set_property(g, "ForeColor", Value::color(0x102030));
  // Left 1, top 1, width 2, height 3 covers columns 1 to 2 and rows 1 to 3. So (2, 3) is the last
  // pixel inside, and (3, 1) and (1, 4) are the first ones outside.
  rt().call_method(g, "FillRect",
                   {Value::integer(1), Value::integer(1), Value::integer(2), Value::integer(3)});
  EXPECT_EQ(gworld_pixel(picture, 1, 1), 0xFF102030u);
  EXPECT_EQ(gworld_pixel(picture, 2, 3), 0xFF102030u);
  EXPECT_EQ(gworld_pixel(picture, 3, 1), 0xFFFFFFFFu);
  EXPECT_EQ(gworld_pixel(picture, 1, 4), 0xFFFFFFFFu);
  rt().set_property(g, "ForeColor", Value::color(0xFF0000));
  rt().call_method(g, "DrawLine",
                   {Value::integer(0), Value::integer(5), Value::integer(5), Value::integer(0)});
  // Both end points belong to the line: i = 0 checks (0, 5) and i = 5 checks (5, 0).
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gworld_pixel(picture, i, 5 - i), 0xFFFF0000u) << i;
  // Far outside the picture: clipped, and no time spent walking the line.
  rt().call_method(g, "DrawLine",
                   {Value::integer(-2000000000), Value::integer(0), Value::integer(2000000000),
                    Value::integer(0)});
  // The diagonal touched row 0 only at column 5, so red here comes from the long line. Its span of
  // 4,000,000,000 does not fit a signed 32-bit integer.
  EXPECT_EQ(gworld_pixel(picture, 3, 0), 0xFFFF0000u);
  // A negative height with an oversized width only has to return; no pixel is checked afterwards.
  rt().call_method(
      g, "FillRect",
      {Value::integer(4), Value::integer(4), Value::integer(100000), Value::integer(-5)});
}

TEST_F(PictureTest, DrawPictureScalesTheSourceRectangleOntoTheDestination) {
  // Depth 24 makes the source an image while the target is a GWorld, so the drawing crosses both
  // kinds of storage.
  ObjectRef source = rt().make_picture(2, 1, 24);
  ObjectRef sg = graphics_of(source);
  rt().set_property(sg, "ForeColor", Value::color(0x0000FF));
  rt().call_method(sg, "FillRect",
                   {Value::integer(1), Value::integer(0), Value::integer(1), Value::integer(1)});
  ObjectRef target = rt().make_picture(8, 2);
  // After the source come the destination's left, top, width and height, then the same four for
  // the source. Stretching 2 by 1 to 8 by 2 gives each source pixel four columns: 0 to 3 white, 4
  // to 7 blue, with no blending at the edge.
  std::vector<Value> args = {Value(source),     Value::integer(0), Value::integer(0),
                             Value::integer(8), Value::integer(2), Value::integer(0),
                             Value::integer(0), Value::integer(2), Value::integer(1)};
  rt().call_method(graphics_of(target), "DrawPicture", args);
  EXPECT_EQ(gworld_pixel(target, 3, 1), 0xFFFFFFFFu);
  EXPECT_EQ(gworld_pixel(target, 4, 0), 0xFF0000FFu);
  EXPECT_EQ(gworld_pixel(target, 7, 1), 0xFF0000FFu);
}

TEST_F(PictureTest, SavedPicturesAreOpaquePngsThatOpenAsImages) {
  ObjectRef picture = rt().make_picture(3, 2);
  ObjectRef g = graphics_of(picture);
  rt().set_property(g, "ForeColor", Value::color(0x336699));
  rt().call_method(g, "FillRect",
                   {Value::integer(0), Value::integer(0), Value::integer(1), Value::integer(1)});
  // QuickDraw leaves the alpha byte alone; the file is opaque whatever it holds.
  REALpictureDescription d = describe(picture);
  PixMapHandle pixmap = GetGWorldPixMap(static_cast<GWorldPtr>(d.pictureData));
  // Byte 4 is the alpha of the second pixel, as each pixel takes four bytes.
  reinterpret_cast<uint8_t*>(GetPixBaseAddr(pixmap))[4] = 0;
  std::string path = temporary("qvr-picture.png");
  ObjectRef file = make_folder_item(path);
  rt().call_method(picture, "Save", {Value(file)});
  ObjectRef opened = rt().call_method(file, "OpenAsPicture").as_object();
  // Removing the file before the assertion keeps a failure from leaving it behind. The pixels
  // below are thus read with the file already gone.
  std::remove(path.c_str());
  ASSERT_NE(opened, nullptr);
  REALpictureDescription read = describe(opened);
  EXPECT_EQ(read.pictureType, 2) << "a picture read from a file is no GWorld";
  EXPECT_EQ(read.width, 3);
  const auto* pixels = static_cast<const uint8_t*>(read.pictureData);
  EXPECT_EQ((std::vector<int>{pixels[0], pixels[1], pixels[2], pixels[3]}),
            (std::vector<int>{255, 0x33, 0x66, 0x99}));
  // The alpha zeroed before saving comes back as 255.
  EXPECT_EQ(pixels[4], 255);
  EXPECT_EQ(rt().call_method(make_folder_item(temporary("qvr-none.png")), "OpenAsPicture"),
            Value());
}

}  // namespace
}  // namespace qvr::runtime
