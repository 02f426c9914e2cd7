// CGPictureContextQVR through the host: its GWorld and context, pictures copied out of it, its
// alpha channel read out as a grey mask and written from one (a 32-bit GWorld picture, or any
// other picture redrawn into one), GWorldHandle, the two destructors and the faults of the
// allocations.
#include <Carbon/Carbon.h>
#include <REALplugin.h>

#include "plugin_test.h"

using namespace plugin_test;
using ::testing::ElementsAre;

namespace {

// A pixel as a GWorld stores it: alpha, red, green, blue.
struct Argb {
  // Ints, not bytes, so that picture_pixel can answer with -1, which no stored byte reads as, and
  // so that a failed comparison prints numbers instead of characters.
  int a, r, g, b;
  friend bool operator==(const Argb& x, const Argb& y) {
    return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b;
  }
  // GoogleTest uses this to show both pixels when an EXPECT_EQ on them fails.
  friend std::ostream& operator<<(std::ostream& out, const Argb& p) {
    return out << "{" << p.a << ", " << p.r << ", " << p.g << ", " << p.b << "}";
  }
};

class PictureContextTest : public PluginTest {
 protected:
  ObjectRef new_picture_context(int width, int height) {
    return runtime.construct(runtime.get_class("CGPictureContextQVR"),
                             {integer(width), integer(height)});
  }
  ContextFields* fields(const ObjectRef& instance) { return context_fields(runtime, instance); }
  // The address of a pixel in a 32-bit GWorld, y counted down from the top row. The row step comes
  // from the pixmap, since rows may be longer than 4 bytes times the width: (3, 2) lies at 2 * row
  // bytes + 12. Nothing checks the bounds, so x and y must lie inside the GWorld.
  static uint8_t* pixel(GWorldPtr world, int x, int y) {
    PixMapHandle pixmap = GetGWorldPixMap(world);
    return reinterpret_cast<uint8_t*>(GetPixBaseAddr(pixmap)) + y * GetPixRowBytes(pixmap) + 4 * x;
  }
  // The record keeps the GWorld's address as an integer, hence the widening to uintptr_t before
  // the cast. The instance still owns what this gives back.
  GWorldPtr gworld_of(const ObjectRef& instance) {
    return reinterpret_cast<GWorldPtr>(uintptr_t(fields(instance)->gworld));
  }
  // Writes the four bytes straight to memory, past the context, so a test can store pairs that
  // drawing would not leave behind, such as a colour larger than its alpha.
  void set_pixel(GWorldPtr world, int x, int y, Argb p) {
    uint8_t* at = pixel(world, x, y);
    at[0] = uint8_t(p.a), at[1] = uint8_t(p.r), at[2] = uint8_t(p.g), at[3] = uint8_t(p.b);
  }
  static Argb read(const uint8_t* at) { return {at[0], at[1], at[2], at[3]}; }

  // A pixel of a host picture, read through its description as a plug-in reads it; {-1…} when
  // the picture is no GWorld.
  Argb picture_pixel(const ObjectRef& picture, int x, int y) {
    // Both entry points are looked up by name in the host and called through the signature written
    // here, so the casts must match the host's functions.
    auto lock =
        runtime.entry_point<void (*)(Object*, REALpictureDescription*)>("lockPictureDescription");
    auto unlock = runtime.entry_point<void (*)(Object*)>("unlockPictureDescription");
    REALpictureDescription description;
    lock(picture.get(), &description);
    Argb p = {-1, -1, -1, -1};
    // pictureData is a GWorld only for this picture type; for another type the cast would read
    // unrelated memory, so p stays at -1. The pixel is copied into p before the unlock, while the
    // description still holds.
    if (description.pictureType == kREALPictureGWorld)
      p = read(pixel(static_cast<GWorldPtr>(description.pictureData), x, y));
    unlock(picture.get());
    return p;
  }
  // A 32-bit picture of one grey per column, as host code draws one.
  ObjectRef grey_picture(int width, int height, const std::vector<uint32_t>& colours) {
    ObjectRef picture = runtime.make_picture(width, height, 32);
    ObjectRef g = runtime.get_property(picture, "Graphics").as_object();
    for (int x = 0; x < width; ++x) {
      // Column x takes colour x modulo the size of the list: four colours over four columns give
      // each its own, and a single colour fills the whole picture. The list must not be empty, or
      // the modulo divides by zero.
      runtime.set_property(g, "ForeColor", Value::color(colours[size_t(x) % colours.size()]));
      call(g, "FillRect", {integer(x), integer(0), integer(1), integer(height)});
    }
    return picture;
  }
};

TEST_F(PictureContextTest, AConstructedContextDrawsIntoItsLockedGWorldAlphaFirst) {
  ObjectRef instance = new_picture_context(4, 3);
  ContextFields* record = fields(instance);
  ASSERT_NE(record->context, 0u);
  ASSERT_NE(record->gworld, 0u);
  // No window port was begun for this context; it draws into the GWorld alone.
  EXPECT_EQ(record->port, 0u);
  EXPECT_EQ(record->status, 0);
  // The property is a signed 32-bit integer, so the field goes through the same cast before the
  // two are compared.
  EXPECT_EQ(runtime.get_property(instance, "GWorldHandle").as_integer(), int32_t(record->gworld));
  call(instance, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
  // Columns 0 and 1 are filled over the full height of 3; column 3 keeps the cleared pixels the
  // test reads below.
  call(instance, "FillRect", {Value(rect(0, 0, 2, 3))});
  // User space's y goes up from the bottom row; the GWorld's top row comes first.
  EXPECT_EQ(read(pixel(gworld_of(instance), 0, 0)), (Argb{255, 255, 0, 0}));
  EXPECT_EQ(read(pixel(gworld_of(instance), 3, 2)), (Argb{0, 0, 0, 0}));
  EXPECT_EQ(runtime.get_property(instance, "BitmapWidth").as_integer(), 4);
}

TEST_F(PictureContextTest, AContextOfNoWidthHasNothingAndCopiesNothing) {
  ObjectRef instance = new_picture_context(0, 5);
  ContextFields* record = fields(instance);
  EXPECT_EQ(record->context, 0u);
  EXPECT_EQ(record->gworld, 0u);
  // An empty size is not reported as an error: the status stays 0, unlike that of a failed
  // allocation.
  EXPECT_EQ(record->status, 0);
  EXPECT_EQ(call(instance, "CopyPicture").as_object(), nullptr);
  EXPECT_EQ(call(instance, "CopyPictureMask").as_object(), nullptr);
  // The mask itself is a good one, so the false comes from the context having no GWorld to write
  // to.
  EXPECT_EQ(call(instance, "SetMask", {Value(grey_picture(2, 2, {0}))}), boolean(false));
  // GWorldHandle takes no value while the field is 0.
  runtime.set_property(instance, "GWorldHandle", integer(1234));
  EXPECT_EQ(runtime.get_property(instance, "GWorldHandle").as_integer(), 0);
}

TEST_F(PictureContextTest, AFailedGWorldLeavesItsStatusAndAFailedLockAGWorldWithoutAContext) {
  {
    // The fault ends with this inner block, so the second half gets a real GWorld and fails only
    // at the lock.
    support::ScopedFault fault("NewGWorld");
    ObjectRef instance = new_picture_context(4, 4);
    EXPECT_EQ(fields(instance)->status, memFullErr);
    EXPECT_EQ(fields(instance)->gworld, 0u);
    EXPECT_EQ(fields(instance)->context, 0u);
  }
  support::ScopedFault fault("LockPixels");
  ObjectRef instance = new_picture_context(4, 4);
  // A failed lock leaves no error in the status; only the missing context beside a GWorld tells of
  // it.
  EXPECT_EQ(fields(instance)->status, 0);
  EXPECT_NE(fields(instance)->gworld, 0u);
  EXPECT_EQ(fields(instance)->context, 0u);
  // The one alive belongs to the second instance, since the first never got any. Giving up the
  // instance must dispose of it even though no context was made.
  EXPECT_EQ(support::live_count("GWorld"), 1);
  instance = nullptr;
  EXPECT_EQ(support::live_count("GWorld"), 0);
}

TEST_F(PictureContextTest, CopyPictureIsAnIndependentPictureOfTheGWorldsPixels) {
  ObjectRef instance = new_picture_context(3, 2);
  call(instance, "SetRGBFillColor", {number(0), number(0), number(1), number(1)});
  call(instance, "FillRect", {Value(rect(0, 0, 3, 2))});
  // Switched on after the drawing, so that the journal holds only what CopyPicture does.
  // ElementsAre with one matcher also demands that the picture is built by exactly one call.
  journal_on();
  ObjectRef picture = call(instance, "CopyPicture").as_object();
  EXPECT_THAT(journal_off("REALBuildPictureFromGWorld"),
              ElementsAre(::testing::HasSubstr(", false)")));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(runtime.get_property(picture, "Width").as_integer(), 3);
  EXPECT_EQ(support::live_count("GWorld"), 2);  // the instance keeps its own
  // Clearing the source after the copy is what proves independence: if both shared their pixels,
  // the blue read below would be gone.
  call(instance, "ClearRect", {Value(rect(0, 0, 3, 2))});
  EXPECT_EQ(picture_pixel(picture, 2, 1), (Argb{255, 0, 0, 255}));
}

TEST_F(PictureContextTest, TheMaskIsBlackWhereOpaqueWhiteWhereTransparentAndTheGreyBetween) {
  ObjectRef instance = new_picture_context(5, 1);  // four pixels at a time, then one
  GWorldPtr world = gworld_of(instance);
  // The last column is the one left over after a group of four; its alpha of 30 must come out as
  // 255 - 30 = 225.
  set_pixel(world, 4, 0, {30, 30, 30, 30});
  set_pixel(world, 0, 0, {255, 10, 20, 30});
  set_pixel(world, 1, 0, {0, 0, 0, 0});
  set_pixel(world, 2, 0, {64, 64, 0, 64});
  set_pixel(world, 3, 0, {155, 1, 2, 3});
  ObjectRef mask = call(instance, "CopyPictureMask").as_object();
  ASSERT_NE(mask, nullptr);
  // Each grey is 255 minus the alpha: 255 gives 0, 0 gives 255, 64 gives 191 and 155 gives 100.
  // The source's colours play no part, and the mask's own alpha byte stays 0.
  EXPECT_EQ(picture_pixel(mask, 0, 0), (Argb{0, 0, 0, 0}));
  EXPECT_EQ(picture_pixel(mask, 1, 0), (Argb{0, 255, 255, 255}));
  EXPECT_EQ(picture_pixel(mask, 2, 0), (Argb{0, 191, 191, 191}));
  EXPECT_EQ(picture_pixel(mask, 3, 0), (Argb{0, 100, 100, 100}));
  EXPECT_EQ(picture_pixel(mask, 4, 0), (Argb{0, 225, 225, 225}));
  // The host took the mask's GWorld over: it goes with the picture.
  EXPECT_EQ(support::live_count("GWorld"), 2);
  mask = nullptr;
  EXPECT_EQ(support::live_count("GWorld"), 1);
}

TEST_F(PictureContextTest, CopyPictureMaskGivesNilWhenItsGWorldCannotBeMadeOrLocked) {
  ObjectRef instance = new_picture_context(4, 4);
  {
    support::ScopedFault fault("NewGWorld");
    EXPECT_EQ(call(instance, "CopyPictureMask").as_object(), nullptr);
  }
  // Set only now because constructing a context locks its GWorld too; with the fault in place
  // earlier, the instance would have no context to start with.
  support::ScopedFault fault("LockPixels");
  EXPECT_EQ(call(instance, "CopyPictureMask").as_object(), nullptr);
  EXPECT_EQ(support::live_count("GWorld"), 1) << "the mask's GWorld is disposed of";
}

TEST_F(PictureContextTest, SetMaskWritesAlphaFromTheMasksRedAlone) {
  ObjectRef instance = new_picture_context(4, 1);
  GWorldPtr world = gworld_of(instance);
  // An alpha of 7 is none of the expected results, and the three different colours would show any
  // write that strays from the alpha byte.
  for (int x = 0; x < 4; ++x) set_pixel(world, x, 0, {7, 40, 50, 60});
  // Alpha becomes 255 minus the red: 0xFF gives 0, 0x00 gives 255 and 0x64, which is 100, gives
  // 155. The last colour has the same red with other green and blue, so it must give 155 again.
  ObjectRef mask = grey_picture(4, 1, {0xFFFFFF, 0x000000, 0x646464, 0x6400FF});
  EXPECT_EQ(call(instance, "SetMask", {Value(mask)}), boolean(true));
  EXPECT_EQ(read(pixel(world, 0, 0)), (Argb{0, 40, 50, 60}));
  EXPECT_EQ(read(pixel(world, 1, 0)), (Argb{255, 40, 50, 60}));
  EXPECT_EQ(read(pixel(world, 2, 0)), (Argb{155, 40, 50, 60}));
  EXPECT_EQ(read(pixel(world, 3, 0)), (Argb{155, 40, 50, 60}));  // green and blue do nothing
  // A grey mask read back gives the same greys.
  ObjectRef again = call(instance, "CopyPictureMask").as_object();
  // The way back: the alpha of 155 reads out as 255 - 155 = 100, the grey that was put in.
  EXPECT_EQ(picture_pixel(again, 2, 0), (Argb{0, 100, 100, 100}));
}

TEST_F(PictureContextTest, SetMaskWritesOnlyWhereTheContextAndTheMaskBothLie) {
  ObjectRef instance = new_picture_context(3, 3);
  GWorldPtr world = gworld_of(instance);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) set_pixel(world, x, y, {200, 0, 0, 0});
  // The 2 × 1 mask lies at the top left corner. (1, 0) is its last pixel and turns 255; (2, 0) is
  // past its width and (0, 1) past its height, so both keep 200.
  EXPECT_EQ(call(instance, "SetMask", {Value(grey_picture(2, 1, {0x000000}))}), boolean(true));
  EXPECT_EQ(read(pixel(world, 1, 0)).a, 255);
  EXPECT_EQ(read(pixel(world, 2, 0)).a, 200);
  EXPECT_EQ(read(pixel(world, 0, 1)).a, 200);
  // A larger mask: the context's 3 × 3 only, and nothing written past them.
  EXPECT_EQ(call(instance, "SetMask", {Value(grey_picture(40, 40, {0xFFFFFF}))}), boolean(true));
  EXPECT_EQ(read(pixel(world, 2, 2)).a, 0);
}

TEST_F(PictureContextTest, AMaskThatIsNoGWorldIsRedrawnIntoA32BitCopyFirst) {
  ObjectRef instance = new_picture_context(2, 2);
  ObjectRef mask = runtime.make_picture(2, 2, 24);  // an image of the host's, white
  ObjectRef g = runtime.get_property(mask, "Graphics").as_object();
  runtime.set_property(g, "ForeColor", Value::color(0x505050));
  // Only the lower row turns grey. With the upper row left white, the two results differ and a
  // copy drawn upside down would show.
  call(g, "FillRect", {integer(0), integer(1), integer(2), integer(1)});
  // Counted with the mask already made, so that the equal count at the end speaks of the temporary
  // copy alone.
  long pictures = support::live_count("host:picture");
  journal_on();
  EXPECT_EQ(call(instance, "SetMask", {Value(mask)}), boolean(true));
  std::vector<std::string> lines = journal_off();
  auto called = [&](const char* name) {
    // rfind with position 0 matches only at the start of a line, so a name that turns up among
    // another call's arguments is not counted.
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.rfind(name, 0) == 0; });
  };
  EXPECT_EQ(called("newPicture(2, 2, 32)"), 1);
  EXPECT_EQ(called("pluginPictureGraphicsGetter("), 1);
  EXPECT_EQ(called("REALLoadObjectMethod("), 1);
  // How often the pictures are locked is left open; what matters is that each lock is undone.
  EXPECT_EQ(called("lockPictureDescription("), called("unlockPictureDescription("));
  GWorldPtr world = gworld_of(instance);
  EXPECT_EQ(read(pixel(world, 0, 0)).a, 0);         // white
  // 0x50 is 80, so the alpha is 255 - 80 = 175.
  EXPECT_EQ(read(pixel(world, 1, 1)).a, 255 - 80);  // the grey drawn
  EXPECT_EQ(support::live_count("host:picture"), pictures) << "the copy is given back";
}

TEST_F(PictureContextTest, SetMaskRefusesNilAndMasksItCannotRead) {
  ObjectRef instance = new_picture_context(2, 2);
  GWorldPtr world = gworld_of(instance);
  set_pixel(world, 0, 0, {9, 9, 9, 9});
  EXPECT_EQ(call(instance, "SetMask", {Value()}), boolean(false));
  // The plug-in can no longer make the 32-bit copy that such a mask needs, while the test's own
  // make_picture still works.
  runtime.withhold("newPicture");
  EXPECT_EQ(call(instance, "SetMask", {Value(runtime.make_picture(2, 2, 8))}), boolean(false));
  // Neither refused call may have touched the pixels, not even in part.
  EXPECT_EQ(read(pixel(world, 0, 0)), (Argb{9, 9, 9, 9}));
}

TEST_F(PictureContextTest, GWorldHandleTakesAGWorldOnlyWhenItHoldsOne) {
  ObjectRef instance = new_picture_context(2, 2);
  GWorldPtr own = gworld_of(instance);
  // A Rect runs top, left, bottom, right: this one is a single pixel.
  Rect bounds = {0, 0, 1, 1};
  GWorldPtr other = nullptr;
  ASSERT_EQ(NewGWorld(&other, 32, &bounds, nullptr, nullptr, 0), noErr);
  // Setting the property swaps the field and disposes of nothing, so the test has to dispose of
  // the first GWorld itself.
  runtime.set_property(instance, "GWorldHandle", integer(int32_t(uintptr_t(other))));
  EXPECT_EQ(gworld_of(instance), other);
  DisposeGWorld(own);  // the instance no longer holds it; it disposes of the other one
  instance = nullptr;
  EXPECT_EQ(support::live_count("GWorld"), 0);
}

TEST_F(PictureContextTest, TheGWorldIsDisposedOfOnceWhicheverDestructorRunsFirst) {
  ObjectRef instance = new_picture_context(2, 2);
  journal_on();
  // Fetches the destructor registered for one class, to be run by hand on an instance that is
  // still held. The instance is destroyed once more when its reference goes, so the destructors
  // have to bear being run again.
  auto destructor_of = [&](const char* name) {
    return reinterpret_cast<void (*)(REALobject)>(runtime.get_class(name).destructor());
  };
  destructor_of("CGPictureContextQVR")(reinterpret_cast<REALobject>(instance.get()));
  destructor_of("CGContextQVR")(reinterpret_cast<REALobject>(instance.get()));
  EXPECT_EQ(lines_of("DisposeGWorld").size(), 1u);
  EXPECT_EQ(lines_of("CGContextRelease").size(), 1u);
  EXPECT_EQ(support::live_count("GWorld"), 0);
  // With the field back at 0, a later destructor run has no stale address to dispose of.
  EXPECT_EQ(fields(instance)->gworld, 0u);
  // The other order: the context goes first, then its GWorld, and the picture context's own
  // destructor finds nothing left.
  ObjectRef other = new_picture_context(2, 2);
  journal_on();
  destructor_of("CGContextQVR")(reinterpret_cast<REALobject>(other.get()));
  destructor_of("CGPictureContextQVR")(reinterpret_cast<REALobject>(other.get()));
  std::vector<std::string> given_back = journal_off();
  auto at = [&](const char* call) {
    // The index of the first line that starts with the call, or the number of lines when there is
    // none. A missing DisposeGWorld would therefore still pass the order check, which is why its
    // lines are counted as well.
    return std::find_if(given_back.begin(), given_back.end(),
                        [&](const std::string& l) { return l.rfind(call, 0) == 0; }) -
           given_back.begin();
  };
  // The context draws into the GWorld's pixels, so it must be released while they still exist.
  EXPECT_LT(at("CGContextRelease("), at("DisposeGWorld("));
  EXPECT_EQ(std::count_if(given_back.begin(), given_back.end(),
                          [](const std::string& l) { return l.rfind("DisposeGWorld(", 0) == 0; }),
            1);
  EXPECT_EQ(support::live_count("GWorld"), 0);
}

}  // namespace
