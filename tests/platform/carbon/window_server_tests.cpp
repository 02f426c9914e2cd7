// The window server: what the screen shows (flushed pixels only, in the window order, with
// alpha), paint requests and the clock.
#include "window_test.h"

#include <objc/message.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "qvr/cocoa/graphics_context.h"

namespace {

namespace server = qvr::carbon::window_server;
using WindowServerTest = WindowTest;

TEST_F(WindowServerTest, TheScreenIs1440By900UnlessSetAndShowsTheDesktopWithoutWindows) {
  EXPECT_EQ(server::screen_width(), 1440);
  EXPECT_EQ(server::screen_height(), 900);
  server::set_screen_size(64, 48);
  server::set_desktop_colour(0x102030);
  server::ScreenImage shot = server::screenshot();
  ASSERT_EQ(shot.width, 64);
  ASSERT_EQ(shot.height, 48);
  EXPECT_EQ(shot.at(0, 0), 0xFF102030u);
  EXPECT_EQ(shot.at(63, 47), 0xFF102030u);
  EXPECT_THROW(server::set_screen_size(0, 10), std::invalid_argument);
  EXPECT_THROW(server::set_screen_size(10, 40000), std::invalid_argument);
}

TEST_F(WindowServerTest, OnlyFlushedPixelsOfVisibleWindowsReachTheScreen) {
  server::set_screen_size(40, 40);
  server::set_desktop_colour(0x000000);
  WindowRef window = Make(kOverlayWindowClass, Bounds(10, 10, 20, 20));
  CGContextRef context = nullptr;
  ASSERT_EQ(QDBeginCGContext(GetWindowPort(window), &context), noErr);
  CGContextSetRGBFillColor(context, 1, 0, 0, 1);
  CGContextFillRect(context, CGRectMake(0, 0, 20, 20));
  EXPECT_EQ(server::screenshot().at(15, 15), 0xFF000000u);  // hidden
  ShowWindow(window);
  EXPECT_EQ(server::screenshot().at(15, 15), 0xFF000000u);  // not flushed yet

  // A region flushes only its part: the port's top-left 5 × 5.
  RgnHandle region = NewRgn();
  SetRectRgn(region, 0, 0, 5, 5);
  QDFlushPortBuffer(GetWindowPort(window), region);
  DisposeRgn(region);
  server::ScreenImage shot = server::screenshot();
  EXPECT_EQ(shot.at(12, 12), 0xFFFF0000u);
  EXPECT_EQ(shot.at(16, 16), 0xFF000000u);
  QDFlushPortBuffer(GetWindowPort(window), nullptr);
  shot = server::screenshot();
  EXPECT_EQ(shot.at(29, 29), 0xFFFF0000u);
  EXPECT_EQ(shot.at(30, 30), 0xFF000000u);  // outside the window
  EXPECT_EQ(shot.at(9, 9), 0xFF000000u);
  HideWindow(window);
  EXPECT_EQ(server::screenshot().at(15, 15), 0xFF000000u);
  QDEndCGContext(GetWindowPort(window), &context);
}

TEST_F(WindowServerTest, FlushingAContextOnAWindowsPortShowsThePort) {
  server::set_screen_size(20, 20);
  WindowRef window = Make(kOverlayWindowClass, Bounds(0, 0, 10, 10));
  ShowWindow(window);
  CGContextRef context = nullptr;
  ASSERT_EQ(CreateCGContextForPort(GetWindowPort(window), &context), noErr);
  CGContextSetRGBFillColor(context, 0, 0, 1, 1);
  CGContextFillRect(context, CGRectMake(0, 0, 10, 10));
  EXPECT_EQ(server::screenshot().at(5, 5), server::desktop_colour());
  CGContextFlush(context);
  EXPECT_EQ(server::screenshot().at(5, 5), 0xFF0000FFu);
  DisposeWindow(window);
  CGContextFlush(context);  // the window is gone: nothing to show, nothing touched
  CGContextRelease(context);
}

TEST_F(WindowServerTest, ADocumentWindowShowsItsFrameAndItsWhiteBackground) {
  server::set_screen_size(60, 60);
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 30, 20, 20));
  ShowWindow(window);
  server::ScreenImage shot = server::screenshot();
  EXPECT_EQ(shot.at(20, 40), 0xFFFFFFFFu);              // content: the background
  EXPECT_EQ(shot.at(20, 15), 0xFFE2E2E2u);              // title bar
  EXPECT_EQ(shot.at(9, 40), 0xFF8A8A8Au);               // left edge
  EXPECT_EQ(shot.at(20, 50), 0xFF8A8A8Au);              // bottom edge
  EXPECT_EQ(shot.at(20, 7), server::desktop_colour());  // above the title bar
}

// The darkest channel-maximum in a part of the screen, and how many of its pixels are dark
// (no channel above 0x60): the title's text is dark on the light bar, nothing else there is.
struct Ink {
  int darkest = 255;
  int dark = 0;
  int leftmost = -1, rightmost = -1;  // of the dark pixels
};

Ink InkIn(const server::ScreenImage& shot, int left, int top, int right, int bottom) {
  Ink ink;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      uint32_t p = shot.at(x, y);
      int brightest = std::max({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
      ink.darkest = std::min(ink.darkest, brightest);
      if (brightest > 0x60) continue;
      ++ink.dark;
      if (ink.leftmost < 0 || x < ink.leftmost) ink.leftmost = x;
      ink.rightmost = std::max(ink.rightmost, x);
    }
  return ink;
}

void SetTitle(WindowRef window, const char* title) {
  CFStringRef string = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
  EXPECT_EQ(SetWindowTitleWithCFString(window, string), noErr);
  CFRelease(string);
}

TEST_F(WindowServerTest, TheTitleBarShowsTheTitleInDarkTextOnlyWhereTheClassHasATitleBar) {
  struct Case {
    const char* name;
    WindowClass window_class;
    WindowAttributes attributes;
    const char* title;
    bool text;
  } cases[] = {
      {"document window", kDocumentWindowClass, kWindowStandardDocumentAttributes, "Drawing", true},
      {"document window, empty title", kDocumentWindowClass, 0, "", false},
      {"utility window (small title bar)", kUtilityWindowClass, 0, "Tools", true},
      {"movable modal window", kMovableModalWindowClass, 0, "Options", true},
      {"document window without a title bar", kDocumentWindowClass, kWindowNoTitleBarAttribute,
       "Drawing", false},
      {"plain window", kPlainWindowClass, 0, "Drawing", false},
      {"overlay window", kOverlayWindowClass, 0, "Drawing", false},
      {"help window", kHelpWindowClass, 0, "Drawing", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server::reset();
    server::set_screen_size(400, 200);
    server::set_desktop_colour(0xA0B0C0);  // light: no dark pixels but the text's
    WindowRef window = Make(c.window_class, Bounds(50, 60, 300, 100), c.attributes);
    SetTitle(window, c.title);
    ShowWindow(window);
    // The 22 rows above the content are the title bar where there is one, the desktop or the
    // edge where there is none.
    Ink ink = InkIn(server::screenshot(), 50, 38, 350, 60);
    if (c.text) {
      EXPECT_GT(ink.dark, 20);
      // Centred: as far from the window's middle on either side, within a pixel or two.
      EXPECT_NEAR((ink.leftmost + ink.rightmost) / 2.0, 200, 2.5);
    } else {
      EXPECT_EQ(ink.dark, 0);
    }
  }
}

TEST_F(WindowServerTest, ANewTitleIsDrawnAndSentAndReadBack) {
  server::set_screen_size(400, 200);
  WindowRef window = Make(kDocumentWindowClass, Bounds(50, 60, 300, 100));
  ShowWindow(window);
  EventTypeSpec changed = {kEventClassWindow, kEventWindowTitleChanged};
  int sent = 0;
  EventHandlerUPP count = NewEventHandlerUPP([](EventHandlerCallRef, EventRef, void* data) {
    ++*static_cast<int*>(data);
    return OSStatus(eventNotHandledErr);
  });
  ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(window), count, 1, &changed, &sent, nullptr),
            noErr);
  SetTitle(window, "Short");
  server::ScreenImage before = server::screenshot();
  SetTitle(window, "Something else entirely");
  EXPECT_EQ(sent, 2);
  server::ScreenImage after = server::screenshot();
  Ink short_ink = InkIn(before, 50, 38, 350, 60), long_ink = InkIn(after, 50, 38, 350, 60);
  EXPECT_GT(long_ink.rightmost - long_ink.leftmost, short_ink.rightmost - short_ink.leftmost + 40);
  CFStringRef read = nullptr;
  ASSERT_EQ(CopyWindowTitleAsCFString(window, &read), noErr);
  char text[64] = {};
  CFStringGetCString(read, text, sizeof text, kCFStringEncodingUTF8);
  EXPECT_STREQ(text, "Something else entirely");
  CFRelease(read);
  EXPECT_EQ(SetWindowTitleWithCFString(window, nullptr), noErr);  // the empty title
  EXPECT_EQ(InkIn(server::screenshot(), 50, 38, 350, 60).dark, 0);
  EXPECT_EQ(CopyWindowTitleAsCFString(window, nullptr), paramErr);
  EXPECT_EQ(SetWindowTitleWithCFString(reinterpret_cast<WindowRef>(&sent), nullptr),
            errInvalidWindowRef);
}

TEST_F(WindowServerTest, ATitleTooLongForTheBarEndsInAnEllipsisClearOfTheWidgets) {
  server::set_screen_size(400, 200);
  WindowRef window = Make(kDocumentWindowClass, Bounds(100, 60, 200, 100));
  SetTitle(window, "A title far too long to fit between the buttons of this window");
  ShowWindow(window);
  Ink ink = InkIn(server::screenshot(), 100, 38, 300, 60);
  EXPECT_GT(ink.dark, 20);
  // The buttons keep the bar's first and last 68 points.
  EXPECT_GE(ink.leftmost, 100 + 68);
  EXPECT_LT(ink.rightmost, 300 - 68);
}

TEST_F(WindowServerTest, OnlyTheActiveWindowsTitleIsBlackTheOthersAreDimmed) {
  server::set_screen_size(520, 300);
  WindowRef back = Make(kDocumentWindowClass, Bounds(20, 40, 300, 60));
  WindowRef front = Make(kDocumentWindowClass, Bounds(20, 180, 300, 60));
  WindowRef floating = Make(kFloatingWindowClass, Bounds(330, 40, 180, 60));
  for (WindowRef w : {back, front, floating}) {
    SetTitle(w, "Window");
    ShowWindow(w);
  }
  server::ScreenImage shot = server::screenshot();
  Ink back_ink = InkIn(shot, 20, 18, 320, 40), front_ink = InkIn(shot, 20, 158, 320, 180);
  EXPECT_LT(front_ink.darkest, 0x30);  // black text
  EXPECT_GT(back_ink.darkest, 0x60);   // grey text
  EXPECT_LT(back_ink.darkest, 0xC0);
  // A floating window looks active behind nothing.
  EXPECT_LT(InkIn(shot, 330, 24, 510, 40).darkest, 0x30);
  MoveWindow(back, 20, 40, true);  // to the front
  shot = server::screenshot();
  EXPECT_LT(InkIn(shot, 20, 18, 320, 40).darkest, 0x30);
  EXPECT_GT(InkIn(shot, 20, 158, 320, 180).darkest, 0x60);
}

// The close, minimise and zoom buttons: where the window's attributes give it each, at its
// place on the title bar (from the structure's top left: 14 points across, 4 down, at 8, 29
// and 50 on a document window's bar; 11 across, 3 down, at 5, 20 and 35 on a utility
// window's small bar), coloured on the active window and grey on the others. Where a button
// is missing its place shows the bar (or, without a title bar, the content), and its region is
// empty.
TEST_F(WindowServerTest, TheTitleBarsButtonsShowWhereTheAttributesGiveThemColouredOnlyWhenActive) {
  constexpr uint32_t kBar = 0xFFE2E2E2, kWhite = 0xFFFFFFFF, kDesk = 0xFFA0B0C0;
  constexpr uint32_t kRed = 0xFFE24B44, kAmber = 0xFFE9A827, kGreen = 0xFF62B545;
  constexpr uint32_t kGrey = 0xFFBEBEBE;
  struct Case {
    const char* name;
    WindowClass window_class;
    WindowAttributes attributes, added;  // at creation, and with ChangeWindowAttributes
    bool behind;                         // another document window in front: inactive
    uint32_t close, minimise, zoom;      // at the lower middle of each place
  } cases[] = {
      {"active document window", kDocumentWindowClass, kWindowStandardDocumentAttributes, 0, false,
       kRed, kAmber, kGreen},
      {"inactive document window", kDocumentWindowClass, kWindowStandardDocumentAttributes, 0, true,
       kGrey, kGrey, kGrey},
      {"close box alone", kDocumentWindowClass, kWindowCloseBoxAttribute, 0, false, kRed, kBar,
       kBar},
      {"no close box", kDocumentWindowClass, kWindowCollapseBoxAttribute | kWindowFullZoomAttribute,
       0, false, kBar, kAmber, kGreen},
      {"vertical zoom alone, inactive", kDocumentWindowClass, kWindowVerticalZoomAttribute, 0, true,
       kBar, kBar, kGrey},
      {"no attributes", kDocumentWindowClass, 0, 0, false, kBar, kBar, kBar},
      {"movable modal window", kMovableModalWindowClass, kWindowCloseBoxAttribute, 0, false, kRed,
       kBar, kBar},
      {"utility window, behind another", kUtilityWindowClass, kWindowCloseBoxAttribute,
       kWindowCollapseBoxAttribute, true, kRed, kAmber, kBar},
      {"no title bar", kDocumentWindowClass,
       kWindowStandardDocumentAttributes | kWindowNoTitleBarAttribute, 0, false, kWhite, kWhite,
       kWhite},
      {"overlay window", kOverlayWindowClass, 0, 0, false, kDesk, kDesk, kDesk},
  };
  const WindowRegionCode regions[] = {kWindowCloseBoxRgn, kWindowCollapseBoxRgn, kWindowZoomBoxRgn};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server::reset();
    server::set_screen_size(400, 300);
    server::set_desktop_colour(kDesk);
    WindowRef window = Make(c.window_class, Bounds(50, 60, 300, 100), c.attributes);
    ASSERT_EQ(ChangeWindowAttributes(window, c.added, 0), noErr);
    ShowWindow(window);
    if (c.behind) ShowWindow(Make(kDocumentWindowClass, Bounds(50, 200, 300, 60)));
    server::mouse_move(390, 290);  // away from every button
    server::ScreenImage shot = server::screenshot();
    Rect structure;
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    bool small = c.window_class == kUtilityWindowClass;
    short size = small ? 11 : 14, down = small ? 3 : 4;
    const short lefts[3] = {short(small ? 5 : 8), short(small ? 20 : 29), short(small ? 35 : 50)};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      short left = short(structure.left + lefts[i]), top = short(structure.top + down);
      // The lower middle, clear of the symbols and the gloss.
      int x = left + size * 3 / 7, y = top + size * 11 / 14;
      uint32_t colour = i == 0 ? c.close : i == 1 ? c.minimise : c.zoom;
      EXPECT_EQ(shot.at(x, y), colour) << std::hex << shot.at(x, y);
      bool shown = colour != kBar && colour != kWhite && colour != kDesk;
      Rect box = {1, 1, 1, 1};
      ASSERT_EQ(GetWindowBounds(window, regions[i], &box), noErr);
      std::vector<int> want = {left, top, left + size, top + size};
      if (!shown) want = {0, 0, 0, 0};
      EXPECT_EQ((std::vector<int>{box.left, box.top, box.right, box.bottom}), want);
      // Round: the box's corner shows the bar behind the button.
      if (shown) {
        EXPECT_EQ(shot.at(left, top), kBar);
      }
    }
  }
}

// With the pointer on a button every button shows its symbol; a button held down is darker
// while the pointer stays on it.
TEST_F(WindowServerTest, TheButtonsShowTheirSymbolsUnderThePointerAndLookPressedWhileHeld) {
  server::set_screen_size(400, 300);
  WindowRef window =
      Make(kDocumentWindowClass, Bounds(50, 60, 300, 100), kWindowStandardDocumentAttributes);
  ShowWindow(window);
  Rect close, zoom;
  GetWindowBounds(window, kWindowCloseBoxRgn, &close);
  GetWindowBounds(window, kWindowZoomBoxRgn, &zoom);
  // The cross and the plus cross their buttons' centres; the lower middle is the body.
  auto centre = [](const Rect& r) { return std::pair<int, int>{r.left + 6, r.top + 7}; };
  auto body = [](const Rect& r) { return std::pair<int, int>{r.left + 6, r.top + 11}; };
  auto at = [](const server::ScreenImage& shot, std::pair<int, int> p) {
    return shot.at(p.first, p.second);
  };
  server::mouse_move(390, 290);
  server::ScreenImage away = server::screenshot();
  EXPECT_EQ(at(away, centre(zoom)), 0xFF62B545u);
  server::mouse_move(close.left + 7, close.top + 7);
  server::ScreenImage over = server::screenshot();
  for (const Rect& r : {close, zoom}) {
    uint32_t symbol = at(over, centre(r));
    EXPECT_LT(std::max({symbol >> 16 & 0xFF, symbol >> 8 & 0xFF, symbol & 0xFF}), 0x90u)
        << std::hex << symbol;
    EXPECT_EQ(at(over, body(r)), at(away, body(r)));
  }
  server::mouse_down();
  server::ScreenImage held = server::screenshot();
  EXPECT_EQ(at(held, body(close)), 0xFFB8342Eu);
  EXPECT_EQ(at(held, body(zoom)), 0xFF62B545u);
  server::mouse_move(200, 100);  // off the button, still held
  EXPECT_EQ(at(server::screenshot(), body(close)), 0xFFE24B44u);
  server::mouse_up();
  EXPECT_TRUE(IsValidWindowPtr(window));
}

TEST_F(WindowServerTest, TranslucentWindowsCompositeInOrderWithTheirAlpha) {
  server::set_screen_size(30, 10);
  server::set_desktop_colour(0x0000FF);
  WindowRef back = Make(kOverlayWindowClass, Bounds(0, 0, 20, 10));
  WindowRef front = Make(kOverlayWindowClass, Bounds(10, 0, 20, 10));
  Paint(back, 1, 0, 0, 1);
  Paint(front, 0, 1, 0, 1);
  SetWindowAlpha(back, 0.5);
  SetWindowAlpha(front, 0.5);
  ShowWindow(back);
  ShowWindow(front);
  server::ScreenImage shot = server::screenshot();
  // Red at half over blue; green at half over blue; green at half over that red mix.
  EXPECT_TRUE(Near(shot.at(5, 5), 0xFF800080u, 1)) << std::hex << shot.at(5, 5);
  EXPECT_TRUE(Near(shot.at(25, 5), 0xFF008080u, 1)) << std::hex << shot.at(25, 5);
  EXPECT_TRUE(Near(shot.at(15, 5), 0xFF408040u, 1)) << std::hex << shot.at(15, 5);
  // A half-transparent pixel in the port counts at its own alpha times the window's.
  Paint(front, 0, 1, 0, 0.5);
  shot = server::screenshot();
  EXPECT_TRUE(Near(shot.at(25, 5), 0xFF0040C0u, 2)) << std::hex << shot.at(25, 5);
}

TEST_F(WindowServerTest, AScreenshotIsWrittenAsAPngOfTheScreensSize) {
  server::set_screen_size(32, 16);
  std::string path = ::testing::TempDir() + "qvr-screenshot.png";
  ASSERT_TRUE(server::write_screenshot(path));
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  unsigned char header[24];
  ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
  std::fclose(file);
  std::remove(path.c_str());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
  EXPECT_EQ(header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19], 32);
  EXPECT_EQ(header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23], 16);
  EXPECT_FALSE(server::write_screenshot("/nonexistent-folder/shot.png"));
}

TEST_F(WindowServerTest, DuringAPaintCocoasCurrentContextDrawsIntoTheWindowsPort) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 10, 20, 20));
  ShowWindow(window);
  CGContextRef port_context = nullptr;
  CFIndex references = 0;
  server::set_paint_handler([&](WindowRef) {
    id current = qvr::cocoa::current_graphics_context();
    ASSERT_NE(current, nullptr);
    port_context = reinterpret_cast<CGContextRef (*)(id, SEL)>(objc_msgSend)(
        current, sel_registerName("graphicsPort"));
    references = CFGetRetainCount(port_context);
    CGContextSetRGBFillColor(port_context, 1, 0, 0, 1);
    CGContextFillRect(port_context, CGRectMake(0, 0, 20, 20));
  });
  EXPECT_EQ(qvr::cocoa::current_graphics_context(), nullptr);
  server::run(0);
  ASSERT_NE(port_context, nullptr);
  EXPECT_EQ(references, 1) << "the pass holds the only reference";
  EXPECT_EQ(qvr::cocoa::current_graphics_context(), nullptr) << "the pass is over";
  QDFlushPortBuffer(GetWindowPort(window), nullptr);
  EXPECT_EQ(server::screenshot().at(15, 15), 0xFFFF0000u);
}

TEST_F(WindowServerTest, PaintRequestsArriveWhenTheClockRunsForVisibleWindowsOnly) {
  std::vector<WindowRef> painted;
  server::set_paint_handler([&](WindowRef window) { painted.push_back(window); });
  WindowRef below = Make(kDocumentWindowClass, Bounds(0, 0, 50, 50));
  WindowRef above = Make(kDocumentWindowClass, Bounds(20, 20, 50, 50));
  WindowRef apart = Make(kDocumentWindowClass, Bounds(300, 300, 10, 10));
  ShowWindow(below);
  ShowWindow(above);
  ShowWindow(apart);
  EXPECT_TRUE(painted.empty());
  server::run(0);
  EXPECT_EQ(painted, (std::vector<WindowRef>{below, above, apart}));
  painted.clear();
  server::request_paint(above);
  server::request_paint(above);  // one request until it is delivered
  server::run(0);
  EXPECT_EQ(painted, (std::vector<WindowRef>{above}));

  // Hiding or moving a window uncovers what lay behind it.
  painted.clear();
  HideWindow(above);
  server::run(0);
  EXPECT_EQ(painted, (std::vector<WindowRef>{below}));
  painted.clear();
  server::request_paint(above);  // hidden: dropped
  ShowWindow(above);
  MoveWindow(above, 600, 600, false);
  server::run(0.5);
  EXPECT_EQ(painted, (std::vector<WindowRef>{above, below}));
  // A window disposed of before its request is due is not painted.
  painted.clear();
  server::request_paint(apart);
  DisposeWindow(apart);
  server::run(0);
  EXPECT_TRUE(painted.empty());
}

TEST_F(WindowServerTest, TheClockRunsWhatFallsDueInOrderAtItsTime) {
  std::vector<std::string> ran;
  server::schedule(2, [&] { ran.push_back("two at " + std::to_string(int(server::now()))); });
  server::schedule(1, [&] {
    ran.push_back("one at " + std::to_string(int(server::now())));
    server::schedule(0.5, [&] { ran.push_back("half after one"); });
  });
  server::schedule(1, [&] { ran.push_back("another one"); });
  server::run(1.75);
  EXPECT_EQ(ran, (std::vector<std::string>{"one at 1", "another one", "half after one"}));
  EXPECT_DOUBLE_EQ(server::now(), 1.75);
  server::run(-5);  // the clock never goes back
  EXPECT_DOUBLE_EQ(server::now(), 1.75);
  server::run(1);
  EXPECT_EQ(ran.back(), "two at 2");
  EXPECT_DOUBLE_EQ(server::now(), 2.75);
}

}  // namespace
