// GWorlds and the Quartz contexts over a port's pixels, as the plug-in uses them: statuses,
// the pixel layout, begin/end pairing, the journal, faults and what is given back.
#include <Carbon/Carbon.h>
#include <CoreGraphics/CoreGraphics.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stand_in_test.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

namespace {

namespace support = qvr::support;

// Reads pixels straight from the GWorld's memory, so drawing is checked without relying on the
// context that did it. A test disposes of the worlds it makes.
class QuickDrawTest : public test_support::StandInTest {
 protected:
  // A Rect lists top, left, bottom, right, so {0, 0, 3, 4} is three rows of four pixels. On
  // failure the result is null and the failure is recorded.
  static GWorldPtr MakeGWorld(Rect bounds) {
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    return world;
  }
  // Counts rows from the top of the memory, not from the port's bounds. Rows are stepped by their
  // byte length, which may include padding, and neither index is checked.
  static const uint8_t* PixelAt(GWorldPtr world, int column, int row) {
    PixMapHandle pixmap = GetGWorldPixMap(world);
    return reinterpret_cast<const uint8_t*>(GetPixBaseAddr(pixmap)) + row * GetPixRowBytes(pixmap) +
           4 * column;
  }
  // In memory order: alpha, red, green, blue. The values are widened to int so that a failed
  // comparison prints numbers and not characters.
  static std::vector<int> Bytes(const uint8_t* pixel) {
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
  }
  // How many pixels have any byte set.
  static int Painted(GWorldPtr world) {
    // Height and width are taken as differences, so bounds that do not start at zero count
    // correctly.
    Rect bounds;
    GetPortBounds(world, &bounds);
    int count = 0;
    for (int row = 0; row < bounds.bottom - bounds.top; ++row)
      for (int column = 0; column < bounds.right - bounds.left; ++column) {
        const uint8_t* p = PixelAt(world, column, row);
        // Alpha counts too, so an opaque black pixel is painted although its colour bytes are
        // zero.
        count += (p[0] | p[1] | p[2] | p[3]) != 0;
      }
    return count;
  }
  // Takes colour before premultiplication, and a rectangle whose y runs up from the bottom edge,
  // opposite to the rows of PixelAt.
  static void Fill(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a, CGRect rect) {
    CGContextSetRGBFillColor(context, r, g, b, a);
    CGContextFillRect(context, rect);
  }
};

// One call of NewGWorld and the status it must give. When out or has_bounds is false, a null
// pointer is passed for that argument.
struct NewGWorldCase {
  const char* name;
  bool out;
  short depth;
  bool has_bounds;
  Rect bounds;
  QDErr status;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const NewGWorldCase& c, std::ostream* out) {
  *out << c.name;
}

class NewGWorldStatus : public QuickDrawTest,
                        public ::testing::WithParamInterface<NewGWorldCase> {};

TEST_P(NewGWorldStatus, GivesTheStatusAndAWorldOnlyOnSuccess) {
  const NewGWorldCase& c = GetParam();
  // A made-up address that is not null, so the test can tell a variable set to null on failure
  // from one left alone.
  GWorldPtr world = reinterpret_cast<GWorldPtr>(uintptr_t(0x1234));
  QDErr status = NewGWorld(c.out ? &world : nullptr, c.depth, c.has_bounds ? &c.bounds : nullptr,
                           nullptr, nullptr, 0);
  EXPECT_EQ(status, c.status);
  if (!c.out) return;
  if (status != noErr) {
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(support::live_count("GWorld"), 0);
    return;
  }
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(support::live_count("GWorld"), 1);
  Rect bounds = {9, 9, 9, 9};
  // The call returns the very pointer it was given, which lets callers use it inside an
  // expression.
  EXPECT_EQ(GetPortBounds(world, &bounds), &bounds);
  EXPECT_EQ(bounds.top, c.bounds.top);
  EXPECT_EQ(bounds.left, c.bounds.left);
  EXPECT_EQ(bounds.bottom, c.bounds.bottom);
  EXPECT_EQ(bounds.right, c.bounds.right);
  // Holds for the case with depth 0 as well, which asks for the default depth.
  EXPECT_EQ(GetPixDepth(GetGWorldPixMap(world)), 32);
  DisposeGWorld(world);
  EXPECT_EQ(support::live_count("GWorld"), 0);
}

// The refused sizes are empty or inverted rectangles and give paramErr. TooLarge is well formed
// but 65535 pixels each way: rows of 262140 bytes round up to 262144, about 17 billion bytes in
// all, so it fails for memory instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewGWorldStatus,
    ::testing::Values(NewGWorldCase{"Depth32", true, 32, true, {0, 0, 10, 20}, noErr},
                      NewGWorldCase{"DepthZeroMeans32", true, 0, true, {0, 0, 3, 4}, noErr},
                      NewGWorldCase{"OffsetBounds", true, 32, true, {-5, 10, 15, 30}, noErr},
                      NewGWorldCase{"NullOut", false, 32, true, {0, 0, 10, 20}, paramErr},
                      NewGWorldCase{"NullBounds", true, 32, false, {}, paramErr},
                      NewGWorldCase{"NoHeight", true, 32, true, {4, 0, 4, 20}, paramErr},
                      NewGWorldCase{"NoWidth", true, 32, true, {0, 7, 10, 7}, paramErr},
                      NewGWorldCase{"Inverted", true, 32, true, {10, 0, 0, 20}, paramErr},
                      NewGWorldCase{"Depth8", true, 8, true, {0, 0, 10, 20}, paramErr},
                      NewGWorldCase{
                          "TooLarge", true, 32, true, {-32768, -32768, 32767, 32767}, memFullErr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickDrawTest, PixelsAreZeroedWith32BitsAndAlignedRows) {
  Rect bounds = {0, 0, 7, 5};
  GWorldPtr world = MakeGWorld(bounds);
  PixMapHandle pixmap = GetGWorldPixMap(world);
  ASSERT_NE(pixmap, nullptr);
  EXPECT_TRUE(LockPixels(pixmap));
  EXPECT_EQ(GetPixDepth(pixmap), 32);
  long row_bytes = GetPixRowBytes(pixmap);
  EXPECT_EQ(row_bytes, 32);  // 5 pixels of 4 bytes, rounded up to 16 bytes
  auto* base = reinterpret_cast<uint8_t*>(GetPixBaseAddr(pixmap));
  ASSERT_NE(base, nullptr);
  int nonzero = 0;
  // Covers 7 rows of 32 bytes, 224 in all, so the 12 padding bytes of each row must be zero too.
  for (long i = 0; i < 7 * row_bytes; ++i) nonzero += base[i] != 0;
  EXPECT_EQ(nonzero, 0);
  base[7 * row_bytes - 1] = 0xAB;  // the last byte is ours to write
  UnlockPixels(pixmap);
  DisposeGWorld(world);
}

TEST_F(QuickDrawTest, AFillThroughTheBegunContextLandsInBigEndianArgbWithYUp) {
  GWorldPtr world = MakeGWorld({0, 0, 3, 4});
  CGContextRef context = nullptr;
  ASSERT_EQ(QDBeginCGContext(world, &context), noErr);
  ASSERT_NE(context, nullptr);
  Fill(context, 1, 0, 0, 1, CGRectMake(0, 0, 1, 1));        // bottom left
  // Blue is stored multiplied by alpha: 0.8 of 255 is 204, or 0xCC, in both the alpha and the blue
  // byte.
  Fill(context, 0, 0, 1, 0.8f, CGRectMake(3, 2, 1, 1));     // top right, premultiplied
  Fill(context, 0, 1, 0, 1, CGRectMake(100, 100, 10, 10));  // outside: nothing
  // Drawing at y = 0 lands in the last of the three rows, and y = 2 in row 0: the row is 2 - y.
  EXPECT_EQ(Bytes(PixelAt(world, 0, 2)), (std::vector<int>{0xFF, 0xFF, 0x00, 0x00}));
  EXPECT_EQ(Bytes(PixelAt(world, 3, 0)), (std::vector<int>{0xCC, 0x00, 0x00, 0xCC}));
  // Two, not three: the fill outside the port must not wrap into some other row.
  EXPECT_EQ(Painted(world), 2);
  EXPECT_EQ(QDEndCGContext(world, &context), noErr);
  DisposeGWorld(world);
}

TEST_F(QuickDrawTest, APortIsBegunOnceUntilItIsEnded) {
  GWorldPtr world = MakeGWorld({0, 0, 2, 2});
  CGContextRef begun = nullptr;
  ASSERT_EQ(QDBeginCGContext(world, &begun), noErr);
  EXPECT_EQ(support::live_count("CGContext"), 1);

  // A refused begin leaves the caller's variable as it was, so the mark must survive. NewGWorld
  // differs here, as it sets its variable to null on failure.
  CGContextRef second = reinterpret_cast<CGContextRef>(uintptr_t(0x77));
  EXPECT_EQ(QDBeginCGContext(world, &second), paramErr);
  EXPECT_EQ(second, reinterpret_cast<CGContextRef>(uintptr_t(0x77)));
  EXPECT_EQ(support::live_count("CGContext"), 1);

  // Ending with another context, or without a variable, changes nothing.
  CGContextRef other = nullptr;
  ASSERT_EQ(CreateCGContextForPort(world, &other), noErr);
  CGContextRef kept = other;
  // The context is alive and draws to this same port, yet it is not the one that was begun, so the
  // pairing refuses it.
  EXPECT_EQ(QDEndCGContext(world, &other), paramErr);
  EXPECT_EQ(other, kept);
  EXPECT_EQ(QDEndCGContext(world, nullptr), paramErr);
  CGContextRelease(other);
  Fill(begun, 1, 1, 1, 1, CGRectMake(0, 0, 1, 1));  // still alive and drawing
  EXPECT_EQ(Painted(world), 1);

  // A successful end sets the variable passed to null; the copy keeps the old address in begun for
  // the second end below.
  CGContextRef variable = begun;
  EXPECT_EQ(QDEndCGContext(world, &variable), noErr);
  EXPECT_EQ(variable, nullptr);
  EXPECT_EQ(support::live_count("CGContext"), 0);

  // Ended: a second end is refused, a new begin succeeds.
  CGContextRef stale = begun;
  // Holds the address of a context that has ended. The refusal shows that the port, not the
  // caller's variable, decides whether something is begun.
  EXPECT_EQ(QDEndCGContext(world, &stale), paramErr);
  EXPECT_EQ(stale, begun);
  CGContextRef again = nullptr;
  EXPECT_EQ(QDBeginCGContext(world, &again), noErr);
  EXPECT_EQ(QDEndCGContext(world, &again), noErr);
  DisposeGWorld(world);
}

TEST_F(QuickDrawTest, EndingOnAnotherPortIsRefused) {
  GWorldPtr first = MakeGWorld({0, 0, 2, 2});
  GWorldPtr second = MakeGWorld({0, 0, 2, 2});
  CGContextRef context = nullptr;
  ASSERT_EQ(QDBeginCGContext(first, &context), noErr);
  CGContextRef variable = context;
  // The context belongs to the other port. Ending it on the right one afterwards succeeds, which
  // shows that the refused call did not end or release it.
  EXPECT_EQ(QDEndCGContext(second, &variable), paramErr);
  EXPECT_EQ(variable, context);
  EXPECT_EQ(QDEndCGContext(first, &variable), noErr);
  DisposeGWorld(second);
  DisposeGWorld(first);
}

TEST_F(QuickDrawTest, ContextsCreatedForAPortAreTheCallersAndIndependentOfBegin) {
  GWorldPtr world = MakeGWorld({0, 0, 2, 3});
  CGContextRef begun = nullptr;
  ASSERT_EQ(QDBeginCGContext(world, &begun), noErr);
  CGContextRef own = nullptr;
  ASSERT_EQ(CreateCGContextForPort(world, &own), noErr);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, begun);
  // One context from the begin and one from the create, each counted until it is given back.
  EXPECT_EQ(support::live_count("CGContext"), 2);
  // The world is two rows of three pixels, so x = 2, y = 1 is the last pixel of row 0.
  Fill(own, 0, 1, 0, 1, CGRectMake(2, 1, 1, 1));  // top right
  EXPECT_EQ(Bytes(PixelAt(world, 2, 0)), (std::vector<int>{0xFF, 0x00, 0xFF, 0x00}));
  CGContextRelease(own);
  EXPECT_EQ(support::live_count("CGContext"), 1);
  // Releasing the created context left the begun one in place, so its end still succeeds.
  EXPECT_EQ(QDEndCGContext(world, &begun), noErr);

  // Not begun at all: still a context of its own.
  ASSERT_EQ(CreateCGContextForPort(world, &own), noErr);
  CGContextRelease(own);
  DisposeGWorld(world);

  CGContextRef none = nullptr;
  EXPECT_EQ(CreateCGContextForPort(nullptr, &none), paramErr);
  EXPECT_EQ(none, nullptr);
}

TEST_F(QuickDrawTest, WhatIsNotAPortIsRefusedWithoutBeingRead) {
  // Far smaller than a port, so a call that treated it as one would read beyond it. The last check
  // shows that nothing was written to it either.
  int not_a_port = 0;
  auto bogus = reinterpret_cast<CGrafPtr>(&not_a_port);
  CGContextRef context = nullptr;
  EXPECT_EQ(QDBeginCGContext(bogus, &context), paramErr);
  EXPECT_EQ(QDBeginCGContext(nullptr, &context), paramErr);
  EXPECT_EQ(CreateCGContextForPort(bogus, &context), paramErr);
  EXPECT_EQ(QDEndCGContext(bogus, &context), paramErr);
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(GetGWorldPixMap(bogus), nullptr);
  auto bogus_pixmap = reinterpret_cast<PixMapHandle>(&not_a_port);
  EXPECT_FALSE(LockPixels(bogus_pixmap));
  EXPECT_EQ(GetPixBaseAddr(bogus_pixmap), nullptr);
  EXPECT_EQ(GetPixRowBytes(nullptr), 0);
  EXPECT_EQ(GetPixDepth(nullptr), 0);
  Rect bounds = {1, 2, 3, 4};
  // An unknown port gives an empty rectangle, so a loop over its rows or columns, as in Painted,
  // does nothing.
  GetPortBounds(bogus, &bounds);
  EXPECT_EQ(bounds.bottom - bounds.top, 0);
  EXPECT_EQ(bounds.right - bounds.left, 0);
  EXPECT_EQ(GetPortBounds(nullptr, nullptr), nullptr);
  DisposeGWorld(nullptr);
  DisposeGWorld(bogus);
  EXPECT_EQ(not_a_port, 0);
}

TEST_F(QuickDrawTest, DisposingAGWorldEndsItsBegunContextAndForgetsIt) {
  GWorldPtr world = MakeGWorld({0, 0, 4, 4});
  CGContextRef begun = nullptr;
  ASSERT_EQ(QDBeginCGContext(world, &begun), noErr);
  EXPECT_EQ(support::live_count("GWorld"), 1);
  EXPECT_EQ(support::live_count("CGContext"), 1);
  // Disposing while a context is begun releases that context too, so both counts drop to zero
  // without an end.
  DisposeGWorld(world);
  EXPECT_EQ(support::live_count("GWorld"), 0);
  EXPECT_EQ(support::live_count("CGContext"), 0);
  // The pointer is stale by now; the call must answer null because it no longer knows it as a
  // GWorld.
  EXPECT_EQ(GetGWorldPixMap(world), nullptr);
  DisposeGWorld(world);  // a second time: no longer a GWorld, ignored
  EXPECT_EQ(support::live_count("GWorld"), 0);
}

TEST_F(QuickDrawTest, JournalLinesShowWorldsContextsAndStatuses) {
  support::journal_enable(true);
  Rect bounds = {0, 0, 2, 3};
  GWorldPtr first = nullptr, world = nullptr;
  // Of these three calls the middle one fails and uses up no number, so the next world is gworld2.
  // Results are not checked here, as the journal lines hold them.
  NewGWorld(&first, 32, &bounds, nullptr, nullptr, 0);
  NewGWorld(&world, 32, nullptr, nullptr, nullptr, 0);
  NewGWorld(&world, 0, &bounds, nullptr, nullptr, 4);
  PixMapHandle pixmap = GetGWorldPixMap(world);
  // Three pixels of four bytes make 12, rounded up to the 16 in the journal line.
  GetPixRowBytes(pixmap);
  CGContextRef context = nullptr;
  QDBeginCGContext(world, &context);
  // Asking for the variable's tag gives the name under which the end below is recorded, so the
  // expected line can be built from it.
  std::string variable = support::tag(&context, "var");
  QDBeginCGContext(world, &context);
  QDEndCGContext(world, &context);
  DisposeGWorld(world);
  DisposeGWorld(first);
  support::journal_enable(false);
  EXPECT_EQ(support::journal_lines(),
            (std::vector<std::string>{
                "NewGWorld(<GWorldPtr>, 32, {0, 0, 2, 3}, NULL, NULL, 0) -> 0, gworld1",
                "NewGWorld(<GWorldPtr>, 32, NULL, NULL, NULL, 0) -> -50",
                "NewGWorld(<GWorldPtr>, 0, {0, 0, 2, 3}, NULL, NULL, 4) -> 0, gworld2",
                "GetGWorldPixMap(gworld2) -> pixmap1",
                "GetPixRowBytes(pixmap1) -> 16",
                "QDBeginCGContext(gworld2, <CGContextRef>) -> 0, ctx1",
                "QDBeginCGContext(gworld2, <CGContextRef>) -> -50",
                "QDEndCGContext(gworld2, " + variable + " {ctx1}) -> 0",
                "DisposeGWorld(gworld2)",
                "DisposeGWorld(gworld1)",
            }));
  EXPECT_EQ(variable, "var1");
}

TEST_F(QuickDrawTest, ArmedFaultsFailTheirCallsAsTheRealOnesFail) {
  Rect bounds = {0, 0, 2, 2};
  GWorldPtr world = nullptr;
  // Armed without a scope, the fault is spent on the next call, and the call after it succeeds.
  support::fault_arm("NewGWorld");
  EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), memFullErr);
  EXPECT_EQ(world, nullptr);
  EXPECT_EQ(support::live_count("GWorld"), 0);
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);  // once only

  PixMapHandle pixmap = GetGWorldPixMap(world);
  {
    // Here the fault is bound to the block, and the lock that follows it works again.
    support::ScopedFault fault("LockPixels");
    EXPECT_FALSE(LockPixels(pixmap));
  }
  EXPECT_TRUE(LockPixels(pixmap));

  CGContextRef context = nullptr;
  {
    support::ScopedFault fault("QDBeginCGContext");
    EXPECT_EQ(QDBeginCGContext(world, &context), paramErr);
    EXPECT_EQ(context, nullptr);
  }
  ASSERT_EQ(QDBeginCGContext(world, &context), noErr);  // the failed begin left it unbegun
  {
    support::ScopedFault fault("QDEndCGContext");
    // A failed end changes nothing: the variable is still set and the port still begun, so the
    // same pair can be ended afterwards.
    EXPECT_EQ(QDEndCGContext(world, &context), paramErr);
    EXPECT_NE(context, nullptr);
  }
  EXPECT_EQ(QDEndCGContext(world, &context), noErr);
  {
    support::ScopedFault fault("CreateCGContextForPort");
    EXPECT_EQ(CreateCGContextForPort(world, &context), paramErr);
  }
  // The begun context has ended and the failed create made none, so no context is left before the
  // world is disposed of.
  EXPECT_EQ(support::live_count("CGContext"), 0);
  DisposeGWorld(world);
}

}  // namespace
