// Windows through the Window Manager: what creation refuses, the two regions' bounds, moving
// and sizing, attributes and alpha.
#include "window_test.h"

#include <vector>

namespace {

using WindowManagerTest = WindowTest;

// One row of the refusal table: a class and attributes to create with, the status expected, and a
// label printed when the row fails.
struct Refusal {
  const char* what;
  WindowClass window_class;
  WindowAttributes attributes;
  OSStatus status;
};

TEST_F(WindowManagerTest, CreationRefusesUnknownClassesAndAttributesTheClassDoesNotOffer) {
  // There are three kinds of refusal: a class that does not exist, attributes that do not fit the
  // class (a drawer lacking compositing counts here too), and attributes that the class offers but
  // that conflict in this combination.
  const Refusal refusals[] = {
      {"class 0", 0, 0, errUnrecognizedWindowClass},
      {"class 7, not defined", 7, 0, errUnrecognizedWindowClass},
      {"class 21", 21, 0, errUnrecognizedWindowClass},
      {"all classes is no class", kAllWindowClasses, 0, errUnrecognizedWindowClass},
      {"side title bar on a document", kDocumentWindowClass, kWindowSideTitlebarAttribute,
       errUnsupportedWindowAttributesForClass},
      {"collapse box on a floating window at creation", kFloatingWindowClass,
       kWindowCollapseBoxAttribute, errUnsupportedWindowAttributesForClass},
      {"close box on an overlay", kOverlayWindowClass, kWindowCloseBoxAttribute,
       errUnsupportedWindowAttributesForClass},
      {"resizable plain window", kPlainWindowClass, kWindowResizableAttribute,
       errUnsupportedWindowAttributesForClass},
      {"bits 13 and 14 are no attributes", kDocumentWindowClass, 1u << 13,
       errUnsupportedWindowAttributesForClass},
      {"a drawer without compositing", kDrawerWindowClass, 0,
       errUnsupportedWindowAttributesForClass},
      {"textured with unified title and toolbar", kDocumentWindowClass,
       kWindowMetalAttribute | kWindowUnifiedTitleAndToolbarAttribute, windowAttributesConflictErr},
      {"framework-scaled without compositing", kDocumentWindowClass,
       kWindowFrameworkScaledAttribute, windowAttributesConflictErr},
  };
  Rect content = Bounds(10, 10, 100, 100);
  for (const Refusal& refusal : refusals) {
    // Starts as a non-null value, so the check for nullptr below proves that a refused call clears
    // the result itself.
    WindowRef window = reinterpret_cast<WindowRef>(1);
    EXPECT_EQ(CreateNewWindow(refusal.window_class, refusal.attributes, &content, &window),
              refusal.status)
        << refusal.what;
    EXPECT_EQ(window, nullptr) << refusal.what;
  }
  // No refused creation may leave a window behind, even a partly built one.
  EXPECT_EQ(qvr::support::live_count("Window"), 0);
}

TEST_F(WindowManagerTest, CreationRefusesMissingArgumentsAndEmptyBounds) {
  WindowRef window = nullptr;
  // Bounds takes left, top, width and height, but a braced Rect is top, left, bottom, right. So
  // empty has width 0, and inverted has its bottom at 10, above its top at 50.
  Rect empty = Bounds(10, 10, 0, 20), inverted = {50, 50, 10, 10}, good = Bounds(0, 0, 5, 5);
  EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, nullptr, &window), paramErr);
  EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &good, nullptr), paramErr);
  EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &empty, &window), paramErr);
  EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &inverted, &window), paramErr);
  {
    // The arguments are good here, so memFullErr can only come from the fault. The inner braces
    // end the fault's scope right after the one call.
    qvr::support::ScopedFault fault("CreateNewWindow");
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &good, &window), memFullErr);
  }
  EXPECT_EQ(window, nullptr);
}

TEST_F(WindowManagerTest, ANewWindowIsHiddenAndHasTheAttributesOfItsClass) {
  // Creation keeps what was asked for and adds the attributes that belong to the class. An overlay
  // asked only to ignore clicks also gets no shadow, while a drawer gets nothing extra.
  const struct {
    WindowClass window_class;
    WindowAttributes asked, got;
  } cases[] = {
      {kDocumentWindowClass, kWindowStandardDocumentAttributes,
       kWindowStandardDocumentAttributes | kWindowInWindowMenuAttribute},
      {kOverlayWindowClass, kWindowIgnoreClicksAttribute,
       kWindowIgnoreClicksAttribute | kWindowNoShadowAttribute},
      {kFloatingWindowClass, kWindowCloseBoxAttribute,
       kWindowCloseBoxAttribute | kWindowHideOnSuspendAttribute},
      {kUtilityWindowClass, 0, kWindowHideOnFullScreenAttribute},
      {kDrawerWindowClass, kWindowCompositingAttribute, kWindowCompositingAttribute},
  };
  for (const auto& c : cases) {
    WindowRef window = Make(c.window_class, Bounds(0, 0, 10, 10), c.asked);
    WindowAttributes attributes = 0;
    WindowClass window_class = 0;
    EXPECT_EQ(GetWindowAttributes(window, &attributes), noErr);
    EXPECT_EQ(attributes, c.got) << "class " << c.window_class;
    EXPECT_EQ(GetWindowClass(window, &window_class), noErr);
    EXPECT_EQ(window_class, c.window_class);
    EXPECT_FALSE(IsWindowVisible(window));
    DisposeWindow(window);
  }
}

TEST_F(WindowManagerTest,
       ADocumentWindowsStructureIsItsContentWithTheFrameAndAnOverlaysIsItsContent) {
  WindowRef document = Make(kDocumentWindowClass, Bounds(100, 50, 200, 150));
  WindowRef overlay = Make(kOverlayWindowClass, Bounds(100, 50, 200, 150));
  Rect r;
  ASSERT_EQ(GetWindowBounds(document, kWindowContentRgn, &r), noErr);
  EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
            (std::vector<int>{50, 100, 200, 300}));
  // The document frame adds 22 above the content and 1 on each other side: 50 - 22 = 28, 100 - 1 =
  // 99, 200 + 1 = 201 and 300 + 1 = 301.
  ASSERT_EQ(GetWindowBounds(document, kWindowStructureRgn, &r), noErr);
  EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
            (std::vector<int>{28, 99, 201, 301}));
  ASSERT_EQ(GetWindowBounds(overlay, kWindowStructureRgn, &r), noErr);
  EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
            (std::vector<int>{50, 100, 200, 300}));

  // Setting the structure places the content inside the frame.
  Rect structure = {0, 0, 123, 52};
  // The same frame is taken off again: from 123 by 52, the content runs from top 22 to bottom 122
  // and from left 1 to right 51.
  ASSERT_EQ(SetWindowBounds(document, kWindowStructureRgn, &structure), noErr);
  ASSERT_EQ(GetWindowBounds(document, kWindowContentRgn, &r), noErr);
  EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
            (std::vector<int>{22, 1, 122, 51}));
  Rect port;
  // Port bounds are in the port's own coordinates, so they begin at 0, 0 and show only the new
  // content size, 100 high and 50 wide.
  GetPortBounds(GetWindowPort(document), &port);
  EXPECT_EQ((std::vector<int>{port.top, port.left, port.bottom, port.right}),
            (std::vector<int>{0, 0, 100, 50}));
}

TEST_F(WindowManagerTest, CollapsingEmptiesTheContentRegionAndLeavesThePortsWhereItWas) {
  struct Case {
    const char* name;
    WindowClass window_class;
    WindowAttributes attributes;
    WindowRegionCode code;
    // Sides in the order top, left, bottom, right. The content made below is {60, 10, 130, 60}. A
    // document's title bar starts 22 above it, at 38, and a utility window's 16 above, at 44;
    // without a title bar a frame of 1 remains, at 59.
    std::vector<int> expanded, collapsed;
  } cases[] = {
      // clang-format off
      {"document structure", kDocumentWindowClass, 0, kWindowStructureRgn,
       {38, 9, 131, 61}, {38, 9, 131, 61}},
      {"document content", kDocumentWindowClass, 0, kWindowContentRgn,
       {60, 10, 130, 60}, {0, 0, 0, 0}},
      {"document port", kDocumentWindowClass, 0, kWindowGlobalPortRgn,
       {60, 10, 130, 60}, {60, 10, 130, 60}},
      {"document title bar", kDocumentWindowClass, 0, kWindowTitleBarRgn,
       {38, 9, 60, 61}, {38, 9, 60, 61}},
      {"utility title bar", kUtilityWindowClass, 0, kWindowTitleBarRgn,
       {44, 9, 60, 61}, {44, 9, 60, 61}},
      {"no title bar: structure", kDocumentWindowClass, kWindowNoTitleBarAttribute,
       kWindowStructureRgn, {59, 9, 131, 61}, {59, 9, 131, 61}},
      {"no title bar: title bar", kDocumentWindowClass, kWindowNoTitleBarAttribute,
       kWindowTitleBarRgn, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"overlay content", kOverlayWindowClass, 0, kWindowContentRgn,
       {60, 10, 130, 60}, {0, 0, 0, 0}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRef window = Make(c.window_class, Bounds(10, 60, 50, 70), c.attributes);
    ShowWindow(window);
    RgnHandle region = NewRgn();
    // Checks one region code through both calls, which must agree. The same region handle is
    // reused for each state, so GetWindowRegion has to replace the old contents. Bounds starts at
    // -1 because an untouched zero rectangle would pass for an empty region.
    auto both = [&](const std::vector<int>& expected) {
      Rect bounds = {-1, -1, -1, -1}, of_region;
      EXPECT_EQ(GetWindowBounds(window, c.code, &bounds), noErr);
      EXPECT_EQ(Sides(bounds), expected);
      EXPECT_EQ(GetWindowRegion(window, c.code, region), noErr);
      GetRegionBounds(region, &of_region);
      EXPECT_EQ(Sides(of_region), expected);
    };
    EXPECT_FALSE(IsWindowCollapsed(window));
    both(c.expanded);
    EXPECT_EQ(CollapseWindow(window, true), noErr);
    EXPECT_TRUE(IsWindowCollapsed(window));
    both(c.collapsed);
    // Expanding must bring back the first set of bounds exactly, so collapsing may not lose the
    // content's place.
    EXPECT_EQ(CollapseWindow(window, false), noErr);
    EXPECT_FALSE(IsWindowCollapsed(window));
    both(c.expanded);
    DisposeRgn(region);
    DisposeWindow(window);
  }
  // Both arguments are bad, and the window is the one reported: it is checked before the region.
  EXPECT_EQ(GetWindowRegion(nullptr, kWindowContentRgn, nullptr), errInvalidWindowRef);
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 60, 50, 70));
  EXPECT_EQ(GetWindowRegion(window, kWindowContentRgn, nullptr), paramErr);
  RgnHandle region = NewRgn();
  EXPECT_EQ(GetWindowRegion(window, kWindowGrowRgn, region), errWindowRegionCodeInvalid);
  DisposeRgn(region);
  // The region is already disposed of, so this is a stale pointer that was never a window. It has
  // to be refused without being used as one.
  EXPECT_EQ(CollapseWindow(reinterpret_cast<WindowRef>(region), true), errInvalidWindowRef);
}

TEST_F(WindowManagerTest, BoundsCallsRefuseOtherRegionsUnknownWindowsAndEmptyBounds) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 30, 40, 50));
  // Four different values, so that a write by a refused call would show.
  Rect untouched = {1, 2, 3, 4};
  EXPECT_EQ(GetWindowBounds(window, kWindowGrowRgn, &untouched), errWindowRegionCodeInvalid);
  EXPECT_EQ((std::vector<int>{untouched.top, untouched.left}), (std::vector<int>{1, 2}));
  EXPECT_EQ(GetWindowBounds(window, kWindowContentRgn, nullptr), paramErr);
  // The address of a local rectangle stands in for a window: a non-null pointer that the server
  // never gave out.
  EXPECT_EQ(GetWindowBounds(reinterpret_cast<WindowRef>(&untouched), kWindowContentRgn, &untouched),
            errInvalidWindowRef);
  // Top and bottom are both 10, so the height is 0 although the width is 30.
  Rect empty = {10, 10, 10, 40};
  EXPECT_EQ(SetWindowBounds(window, kWindowContentRgn, &empty), paramErr);
  EXPECT_EQ(SetWindowBounds(window, kWindowUpdateRgn, &untouched), errWindowRegionCodeInvalid);
  // The global port region can be read with GetWindowBounds but not set. The rectangle is a valid
  // 2 by 2, so only the region code can be the reason for the refusal.
  EXPECT_EQ(SetWindowBounds(window, kWindowGlobalPortRgn, &untouched), errWindowRegionCodeInvalid);
  // A structure too small to hold the frame leaves no content.
  Rect frame_only = {0, 0, 20, 20};
  // With 22 taken off the top and 1 off the bottom, a height of 20 would leave a content height of
  // -3.
  EXPECT_EQ(SetWindowBounds(window, kWindowStructureRgn, &frame_only), paramErr);
  Rect r;
  // After all the refused calls the window still has the bounds it was made with.
  GetWindowBounds(window, kWindowContentRgn, &r);
  EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
            (std::vector<int>{30, 10, 80, 50}));
}

TEST_F(WindowManagerTest, SizeWindowKeepsTheTopLeftAndMoveWindowTheSize) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 30, 40, 50));
  // Width comes before height: right becomes 10 + 70 = 80 and bottom 30 + 20 = 50.
  SizeWindow(window, 70, 20, true);
  Rect r;
  GetWindowBounds(window, kWindowContentRgn, &r);
  EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
            (std::vector<int>{30, 10, 50, 80}));
  // One zero side makes the whole call void. The height of 5 is not applied either, as the final
  // bounds are still 20 high.
  SizeWindow(window, 0, 5, true);  // ignored
  // Takes left, then top, of the content and not of the structure, so the content starts at
  // exactly 200, 300.
  MoveWindow(window, 200, 300, false);
  GetWindowBounds(window, kWindowContentRgn, &r);
  EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
            (std::vector<int>{300, 200, 320, 270}));
}

TEST_F(WindowManagerTest, ResizingKeepsThePixelsBothSizesShareAndShowsTheBackgroundElsewhere) {
  WindowRef document = Make(kDocumentWindowClass, Bounds(0, 0, 4, 4));
  WindowRef overlay = Make(kOverlayWindowClass, Bounds(0, 0, 4, 4));
  EXPECT_EQ(PortPixel(document, 3, 3), 0xFFFFFFFFu);  // opaque white background
  EXPECT_EQ(PortPixel(overlay, 3, 3), 0x00000000u);   // transparent
  // Pixels read back as alpha, red, green, blue from the high byte down, so this opaque red is
  // 0xFFFF0000 and the overlay's blue is 0xFF0000FF.
  Paint(document, 1, 0, 0, 1);
  Paint(overlay, 0, 0, 1, 1);
  SizeWindow(document, 8, 6, true);
  SizeWindow(overlay, 8, 6, true);
  EXPECT_EQ(PortPixel(document, 3, 3), 0xFFFF0000u);
  // This pixel is outside the old 4 by 4 in both directions. The next one, at 5, 1, is in a row
  // both sizes share but past the old width, so it catches rows copied with the wrong length.
  EXPECT_EQ(PortPixel(document, 7, 5), 0xFFFFFFFFu);
  EXPECT_EQ(PortPixel(document, 5, 1), 0xFFFFFFFFu);
  EXPECT_EQ(PortPixel(overlay, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(PortPixel(overlay, 7, 5), 0u);
}

TEST_F(WindowManagerTest, AttributesChangeWithinWhatTheClassOffersAfterCreation) {
  WindowRef floating = Make(kFloatingWindowClass, Bounds(0, 0, 10, 10));
  WindowRef document = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10), kWindowMetalAttribute);
  WindowAttributes before, after;
  GetWindowAttributes(floating, &before);
  // The same attribute is refused for a floating window at creation, so what a class offers at
  // creation and what it offers later are separate sets.
  EXPECT_EQ(ChangeWindowAttributes(floating, kWindowCollapseBoxAttribute, 0), noErr);
  GetWindowAttributes(floating, &after);
  EXPECT_EQ(after, before | kWindowCollapseBoxAttribute);

  GetWindowAttributes(document, &before);
  EXPECT_EQ(ChangeWindowAttributes(document, kWindowCompositingAttribute, 0),
            windowAttributeImmutableErr);
  // Immutable means that it can be neither set nor cleared: this is refused even though the window
  // was made without the attribute.
  EXPECT_EQ(ChangeWindowAttributes(document, 0, kWindowFrameworkScaledAttribute),
            windowAttributeImmutableErr);
  EXPECT_EQ(ChangeWindowAttributes(document, kWindowSideTitlebarAttribute, 0),
            errUnsupportedWindowAttributesForClass);
  // Refused because the window was made textured; the class itself offers both attributes.
  EXPECT_EQ(ChangeWindowAttributes(document, kWindowUnifiedTitleAndToolbarAttribute, 0),
            windowAttributesConflictErr);
  // A refused change must leave everything as it was, so after four of them the attributes equal
  // the first reading.
  GetWindowAttributes(document, &after);
  EXPECT_EQ(after, before);
  // Clearing textured first lets unified title and toolbar in.
  EXPECT_EQ(ChangeWindowAttributes(document, kWindowUnifiedTitleAndToolbarAttribute,
                                   kWindowMetalAttribute),
            noErr);
  GetWindowAttributes(document, &after);
  // Clearing and setting came in one call, so the conflict is judged on the result of both. The
  // mask leaves out the attributes that the class adds.
  EXPECT_EQ(after & (kWindowUnifiedTitleAndToolbarAttribute | kWindowMetalAttribute),
            WindowAttributes(kWindowUnifiedTitleAndToolbarAttribute));
  EXPECT_EQ(ChangeWindowAttributes(nullptr, 0, 0), errInvalidWindowRef);
}

TEST_F(WindowManagerTest, AlphaIsClampedToZeroToOne) {
  WindowRef window = Make(kOverlayWindowClass, Bounds(0, 0, 10, 10));
  // Starts outside the valid range, so the 1 read next must have been written by the call: a new
  // window is fully opaque.
  CGFloat alpha = -1;
  EXPECT_EQ(GetWindowAlpha(window, &alpha), noErr);
  EXPECT_EQ(alpha, 1.0f);
  // Each entry pairs with the one at the same index in got: 2 comes down to 1 and -3 up to 0. All
  // the expected values are exact in binary, so plain equality works.
  const float asked[] = {0.25f, 2.0f, -3.0f};
  const float got[] = {0.25f, 1.0f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SetWindowAlpha(window, asked[i]), noErr);
    GetWindowAlpha(window, &alpha);
    EXPECT_EQ(alpha, got[i]);
  }
  EXPECT_EQ(SetWindowAlpha(nullptr, 1), errInvalidWindowRef);
  EXPECT_EQ(GetWindowAlpha(window, nullptr), paramErr);
}

TEST_F(WindowManagerTest, DisposingGivesTheWindowAndItsPortBackAndForgetsIt) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10));
  // Has to be fetched before the disposal, since afterwards the window no longer leads to its
  // port.
  CGrafPtr port = GetWindowPort(window);
  EXPECT_EQ(qvr::support::live_count("Window"), 1);
  EXPECT_EQ(qvr::support::live_count("CGrafPort"), 1);
  DisposeWindow(window);
  EXPECT_EQ(qvr::support::live_count("Window"), 0);
  EXPECT_EQ(qvr::support::live_count("CGrafPort"), 0);
  EXPECT_EQ(GetWindowPort(window), nullptr);
  Rect r;
  EXPECT_EQ(GetWindowBounds(window, kWindowContentRgn, &r), errInvalidWindowRef);
  // The port is gone as well, and asking for its pixels through the old pointer must end in
  // nullptr, not in a stale address.
  EXPECT_EQ(GetPixBaseAddr(GetGWorldPixMap(port)), nullptr);
  DisposeWindow(window);  // a second time: ignored
}

TEST_F(WindowManagerTest, AContextBegunOnAWindowsPortOutlivesTheWindowUntilItIsEnded) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10));
  CGrafPtr port = GetWindowPort(window);
  CGContextRef begun = nullptr, made = nullptr;
  // The two contexts are given back differently: one that was begun must be ended with its port,
  // while one that was made belongs to the caller, who releases it.
  ASSERT_EQ(QDBeginCGContext(port, &begun), noErr);
  ASSERT_EQ(CreateCGContextForPort(port, &made), noErr);
  DisposeWindow(window);
  // Both still draw, into pixels no longer shown.
  CGContextFillRect(begun, CGRectMake(0, 0, 10, 10));
  CGContextFillRect(made, CGRectMake(0, 0, 10, 10));
  CGContextRelease(made);
  // The one left is the begun context, which neither the window's disposal nor the release of the
  // other context has ended.
  EXPECT_EQ(qvr::support::live_count("CGContext"), 1);
  // Ending has to work with a port whose window is gone, and it also clears the caller's variable.
  EXPECT_EQ(QDEndCGContext(port, &begun), noErr);
  EXPECT_EQ(begun, nullptr);
  EXPECT_EQ(qvr::support::live_count("CGContext"), 0);
}

TEST_F(WindowManagerTest, AContextKeepsDrawingIntoItsPixelsWhenTheWindowIsResized) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10));
  CGContextRef made = nullptr;
  ASSERT_EQ(CreateCGContextForPort(GetWindowPort(window), &made), noErr);
  // Resizing gives the window new pixels, while the context made earlier keeps the old 10 by 10
  // ones.
  SizeWindow(window, 4, 4, true);
  CGContextSetRGBFillColor(made, 0, 1, 0, 1);
  CGContextFillRect(made, CGRectMake(0, 0, 10, 10));  // the old pixels, not the new
  // Pixel 3, 3 is inside the new 4 by 4 and inside the green fill as well. It stays white only
  // because the fill went to the old pixels.
  EXPECT_EQ(PortPixel(window, 3, 3), 0xFFFFFFFFu);
  CGContextRelease(made);
}

TEST_F(WindowManagerTest, CallsAreJournaledWithTheirStatuses) {
  // Has to come before the calls, as the whole journal is compared and CreateNewWindow must be its
  // first line.
  qvr::support::journal_enable(true);
  Rect content = Bounds(1, 2, 3, 4);
  WindowRef window = nullptr;
  CreateNewWindow(kOverlayWindowClass, kWindowIgnoreClicksAttribute, &content, &window);
  ShowWindow(window);
  DisposeWindow(window);
  // The content is logged as top, left, bottom, right, so Bounds(1, 2, 3, 4) appears as {2, 1, 6,
  // 4}. The result argument shows only its type, and the window follows the status. The window has
  // a numbered name instead of an address, so the lines are the same on every run. Calls that
  // return nothing have no arrow.
  EXPECT_EQ(qvr::support::journal_lines(),
            (std::vector<std::string>{
                "CreateNewWindow(14, 0x20000000, {2, 1, 6, 4}, <WindowRef>) -> 0, window1",
                "ShowWindow(window1)", "DisposeWindow(window1)"}));
}

}  // namespace
