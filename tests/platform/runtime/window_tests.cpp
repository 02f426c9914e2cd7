// Windows in the host: New Window opens a hidden document window at the host's place, its
// content's bounds read and written in global coordinates, Show, Hide and Close, and the Paint
// event that the window server's paint requests raise, with a graphics object on the port;
// MouseDown, Moved and Resized from the user's input.
#include <Carbon/Carbon.h>

#include <string>
#include <vector>

#include "qvr/carbon/window_server.h"
#include "qvr/support/journal.h"
#include "runtime_test.h"

namespace qvr::runtime {
namespace {

class WindowTest : public testing::RuntimeTest {
 protected:
  // Handle is a signed 32-bit integer. Going through uint32_t first stops sign extension where
  // pointers are wider: 0x80000000 reads as a negative number and would otherwise gain a high half
  // of ones.
  WindowRef ref_of(const ObjectRef& window) {
    return reinterpret_cast<WindowRef>(
        uintptr_t(uint32_t(rt().get_property(window, "Handle").as_integer())));
  }
  Value get(const ObjectRef& window, const char* name) { return rt().get_property(window, name); }
};

TEST_F(WindowTest, ANewWindowIsAHiddenDocumentWindowAtTheHostsPlace) {
  ObjectRef window = rt().construct(rt().get_class("window"));
  WindowRef ref = ref_of(window);
  ASSERT_NE(ref, nullptr);
  WindowClass window_class = 0;
  EXPECT_EQ(GetWindowClass(ref, &window_class), noErr);
  EXPECT_EQ(window_class, WindowClass(kDocumentWindowClass));
  EXPECT_EQ(get(window, "Visible"), Value::boolean(false));
  EXPECT_EQ(get(window, "Left"), Value::integer(60));
  EXPECT_EQ(get(window, "Top"), Value::integer(80));
  EXPECT_EQ(get(window, "Width"), Value::integer(600));
  EXPECT_EQ(get(window, "Height"), Value::integer(400));
  // Each assignment changes one number and leaves the other three. Left 10 keeps the width, so the
  // right edge is 10 + 600 = 610; Height 50 keeps the top, so the bottom edge is 80 + 50 = 130.
  rt().set_property(window, "Left", Value::integer(10));
  rt().set_property(window, "Height", Value::integer(50));
  Rect content;
  GetWindowBounds(ref, kWindowContentRgn, &content);
  EXPECT_EQ((std::vector<int>{content.left, content.top, content.right, content.bottom}),
            (std::vector<int>{10, 80, 610, 130}));
  rt().set_property(window, "Width", Value::integer(0));  // refused by the Window Manager
  // The refused width leaves the old one in force, and the assignment raises no exception.
  EXPECT_EQ(get(window, "Width"), Value::integer(600));
  rt().set_property(window, "Title", Value::text("Drawing"));
  EXPECT_EQ(get(window, "Title"), Value::text("Drawing"));
  rt().call_method(window, "Show");
  EXPECT_TRUE(IsWindowVisible(ref));
  // Assigning Visible must reach the real window, as Show does, so the check asks the Window
  // Manager and not the property.
  rt().set_property(window, "Visible", Value::boolean(false));
  EXPECT_FALSE(IsWindowVisible(ref));
}

std::string TitleOf(WindowRef window) {
  CFStringRef title = nullptr;
  if (CopyWindowTitleAsCFString(window, &title) != noErr) return "<none>";
  char text[128] = {};
  CFStringGetCString(title, text, sizeof text, kCFStringEncodingUTF8);
  // The copy belongs to the caller, so it is released once its text is in the buffer.
  CFRelease(title);
  return text;
}

TEST_F(WindowTest, TheTitleReachesTheWindowsTitleBarAndReadsBackAsGiven) {
  ObjectRef window = rt().construct(rt().get_class("window"));
  WindowRef ref = ref_of(window);
  EXPECT_EQ(TitleOf(ref), "");
  // An accented letter shows that the text is converted properly both ways: é is one character but
  // the two bytes C3 A9 in UTF-8.
  rt().set_property(window, "Title", Value::text("Caf\xC3\xA9 plans"));
  EXPECT_EQ(TitleOf(ref), "Caf\xC3\xA9 plans");
  EXPECT_EQ(get(window, "Title"), Value::text("Caf\xC3\xA9 plans"));
  rt().set_property(window, "Title", Value::text(""));
  EXPECT_EQ(TitleOf(ref), "");
  rt().call_method(window, "Close");
  rt().set_property(window, "Title", Value::text("Kept"));  // no window to show it
  // After Close the title lives on in the host object alone, so it can still be assigned and read.
  EXPECT_EQ(get(window, "Title"), Value::text("Kept"));
}

// The dark pixels of the title bar of a host window at the default place (content at
// (60, 80), 600 wide): the title's text.
int TitleInk() {
  carbon::window_server::ScreenImage shot = carbon::window_server::screenshot();
  int dark = 0;
  // Rows 59 to 79 lie just above the content, which starts at 80; the columns span the content's
  // 600 points.
  for (int y = 59; y < 80; ++y)
    for (int x = 60; x < 660; ++x) {
      uint32_t p = shot.at(x, y);
      // Red, green and blue must all be below 0x60. A coloured pixel with one bright channel, such
      // as the red close button, is therefore not counted as ink.
      if ((p >> 16 & 0xFF) < 0x60 && (p >> 8 & 0xFF) < 0x60 && (p & 0xFF) < 0x60) ++dark;
    }
  return dark;
}

TEST_F(WindowTest, AssigningTheTitleRedrawsTheTitleBarOnTheScreen) {
  ObjectRef window = rt().construct(rt().get_class("window"));
  rt().call_method(window, "Show");
  // The bar of a window without a title has no dark pixels of its own, so later counts measure the
  // text alone.
  EXPECT_EQ(TitleInk(), 0);
  rt().set_property(window, "Title", Value::text("Map"));
  // Nothing runs the window server between the assignment and this count, so the title bar has to
  // be redrawn by the assignment itself.
  int short_title = TitleInk();
  EXPECT_GT(short_title, 10);
  rt().set_property(window, "Title", Value::text("Map of the whole county"));
  // The new title has 23 characters against 3. Asking for more than three times the ink leaves a
  // wide margin for the shapes of the letters.
  EXPECT_GT(TitleInk(), short_title * 3);
  rt().set_property(window, "Title", Value::text(""));
  EXPECT_EQ(TitleInk(), 0);
}

TEST_F(WindowTest, ACollapsedWindowKeepsItsPlaceAndSize) {
  ObjectRef window = rt().construct(rt().get_class("window"));
  WindowRef ref = ref_of(window);
  rt().call_method(window, "Show");
  ASSERT_EQ(CollapseWindow(ref, true), noErr);
  Rect content;
  GetWindowBounds(ref, kWindowContentRgn, &content);
  // For a collapsed window the Window Manager reports content without width. Properties that
  // simply passed these bounds on would answer 0 here, so the host has to answer with the place
  // and size from before the collapse.
  EXPECT_EQ(content.right - content.left, 0);
  EXPECT_EQ(get(window, "Left"), Value::integer(60));
  EXPECT_EQ(get(window, "Top"), Value::integer(80));
  EXPECT_EQ(get(window, "Width"), Value::integer(600));
  EXPECT_EQ(get(window, "Height"), Value::integer(400));
  // A width assigned while the window is collapsed is kept and takes effect when it expands: 60 +
  // 300 = 360 on the right, with the bottom still at 80 + 400 = 480.
  rt().set_property(window, "Width", Value::integer(300));
  ASSERT_EQ(CollapseWindow(ref, false), noErr);
  GetWindowBounds(ref, kWindowContentRgn, &content);
  EXPECT_EQ((std::vector<int>{content.left, content.top, content.right, content.bottom}),
            (std::vector<int>{60, 80, 360, 480}));
}

TEST_F(WindowTest, CloseGivesTheWindowBackAndLeavesHandleZero) {
  ObjectRef window = rt().construct(rt().get_class("window"));
  EXPECT_EQ(support::live_count("Window"), 1);
  rt().call_method(window, "Close");
  EXPECT_EQ(get(window, "Handle"), Value::integer(0));
  // The count drops while the host object is still held, so Close itself gives the window back and
  // does not wait for the object to die.
  EXPECT_EQ(support::live_count("Window"), 0);
  EXPECT_EQ(get(window, "Width"), Value::integer(0));
  // Methods on a closed window must do nothing, not fail: the handle is zero by now.
  rt().call_method(window, "Show");  // nothing to show
  ObjectRef dropped = rt().construct(rt().get_class("window"));
  // Dropping the last reference without calling Close must dispose of the window too.
  dropped = nullptr;
  EXPECT_EQ(support::live_count("Window"), 0) << "a window dies with its object";
}

TEST_F(WindowTest, PaintIsRaisedWhenTheServerAsksAndWhatItDrawsIsFlushed) {
  Class& canvas = rt().define_class("Canvas", "window");
  int paints = 0;
  // The implementation belongs to the class, so it must be set before the window is made and shown
  // for this test to see the first paint. It captures locals by reference, which works because the
  // server runs only inside this test.
  rt().set_event_implementation(canvas, "Paint", [&](const ObjectRef&, std::vector<Value>& args) {
    ++paints;
    ObjectRef g = args.at(0).as_object();
    rt().set_property(g, "ForeColor", Value::color(0x00FF00));
    // The square is given in the window's own coordinates, so on the screen it covers 60 to 63
    // across and 80 to 83 down.
    rt().call_method(g, "FillRect",
                     {Value::integer(0), Value::integer(0), Value::integer(4), Value::integer(4)});
    return Value();
  });
  ObjectRef window = rt().construct(canvas);
  rt().call_method(window, "Show");
  EXPECT_EQ(paints, 0) << "painting waits for the server's clock";
  rt().run_window_server(0);
  EXPECT_EQ(paints, 1);
  auto shot = carbon::window_server::screenshot();
  // One point inside the square is opaque green. The point five to the right lies beyond its four
  // points and shows the white of the window, so the drawing was neither shifted nor enlarged.
  EXPECT_EQ(shot.at(60 + 1, 80 + 1), 0xFF00FF00u);
  EXPECT_EQ(shot.at(60 + 5, 80 + 1), 0xFFFFFFFFu);
  // Refresh asks for another paint, which again comes only when the server is run.
  rt().call_method(window, "Refresh");
  rt().run_window_server(0.25);
  EXPECT_EQ(paints, 2);
  rt().call_method(window, "Hide");
  // The request is made after Hide, so the count would reach 3 if visibility were not taken into
  // account.
  rt().call_method(window, "Refresh");
  rt().run_window_server(0);
  EXPECT_EQ(paints, 2) << "a hidden window is not painted";
}

TEST_F(WindowTest, AnExceptionRaisedInPaintReachesWhoeverRanTheServer) {
  Class& failing = rt().define_class("Failing", "window");
  rt().set_event_implementation(failing, "Paint", [&](const ObjectRef&, std::vector<Value>&) {
    // The window made here exists only to be asked for a method it doesn't have, which raises the
    // exception in the middle of the paint.
    rt().call_method(rt().make_window(), "NoSuchMethod");
    return Value();
  });
  ObjectRef window = rt().construct(failing);
  rt().call_method(window, "Show");
  // rfind with position 0 gives 0 exactly when the text starts with the class name, so the wording
  // of the message is left open. Without an exception the helper returns "no exception" and the
  // check fails.
  EXPECT_EQ(host_exception_of([&] {
              rt().run_window_server(0);
            }).rfind("UnsupportedOperationException", 0),
            0u);
}

TEST_F(WindowTest, TheScreenshotAndTheScreenSizeReachHostCode) {
  EXPECT_EQ(rt().screen_width(), 1440);
  EXPECT_EQ(rt().screen_height(), 900);
  // A file that can't be written is reported by the result, not by an exception.
  EXPECT_FALSE(rt().write_screenshot("/nonexistent-folder/screen.png"));
}

TEST_F(WindowTest, TheUsersClicksDragsAndResizesRaiseMouseDownMovedAndResized) {
  ObjectRef window = rt().construct(rt().get_class("window"));
  rt().call_method(window, "Show");
  std::vector<std::string> raised;
  std::vector<int32_t> clicks;
  bool consume = false;
  // The handler is added to this one window, not to its class. Its two arguments are the click's
  // place within the content, across and then down.
  rt().add_handler(window, "MouseDown", [&](const ObjectRef&, std::vector<Value>& args) {
    raised.push_back("MouseDown");
    clicks.push_back(args[0].as_integer());
    clicks.push_back(args[1].as_integer());
    return Value::boolean(consume);
  });
  // The handler takes the event's name by value, because the loop variable changes on the next
  // round and is gone after the loop, while the list is shared by reference.
  for (const char* event : {"Moved", "Resized"})
    rt().add_handler(window, event, [&raised, event](const ObjectRef&, std::vector<Value>&) {
      raised.push_back(event);
      return Value();
    });
  // The content lies at (60, 80): a click at (70, 95) is at (10, 15) in it; one on the title
  // bar (clear of its buttons at the left) is the Window Manager's.
  rt().mouse_move(70, 95);
  rt().mouse_down();
  rt().mouse_up();
  // At y = 70 the pointer is above the content, which starts at 80, so this press must add neither
  // an event nor coordinates.
  rt().mouse_move(360, 70);
  rt().mouse_down();
  rt().mouse_up();
  EXPECT_EQ(clicks, (std::vector<int32_t>{10, 15}));
  ASSERT_TRUE(rt().drag_window(window, 5, 5));
  ASSERT_TRUE(rt().resize_window(window, 300, 200));
  // Moving the window from code raises Moved just as dragging does, which accounts for the second
  // Moved in the list.
  rt().set_property(window, "Left", Value::integer(0));
  EXPECT_EQ(raised, (std::vector<std::string>{"MouseDown", "Moved", "Resized", "Moved"}));
  EXPECT_EQ(get(window, "Width").as_integer(), 300);
  EXPECT_TRUE(rt().collapse_window(window, true));
  rt().call_method(window, "Close");
  // With the window closed the call answers false and does not fail.
  EXPECT_FALSE(rt().drag_window(window, 5, 5));  // no window any more
}

// A host window's title bar buttons as its user clicks them: at the default place (structure
// from (59, 58)) the close, minimise and zoom buttons are 14 points across at 8, 29 and 50
// points from the window's left edge, 4 points down.
class WindowButtonTest : public WindowTest {
 protected:
  void click(int button) {
    // The buttons are 21 points apart (29 - 8) and 7 is half their width, so the pointer lands on
    // a button's centre. Button 0 closes, 1 minimises and 2 zooms: button 1 gives x = 59 + 8 + 21
    // + 7 = 95 and y = 69. This holds only while the window is at the default place.
    int x = 59 + 8 + 21 * button + 7, y = 58 + 4 + 7;
    rt().mouse_move(x, y);
    rt().mouse_down();
    rt().mouse_up();
  }
  // Records each of the window's events as raised, CancelClose with its argument; CancelClose
  // answers `cancel`.
  void record(const ObjectRef& window, const bool& cancel) {
    // The answer is read through a reference at each event, so a test can change its variable
    // between clicks. That variable must therefore live as long as the handler can be called.
    rt().add_handler(window, "CancelClose", [&](const ObjectRef&, std::vector<Value>& args) {
      raised_.push_back("CancelClose(" + std::string(args.at(0).as_boolean() ? "True" : "False") +
                        ")");
      return Value::boolean(cancel);
    });
    for (const char* event : {"Close", "Moved", "Resized"})
      rt().add_handler(window, event, [this, event](const ObjectRef&, std::vector<Value>&) {
        raised_.push_back(event);
        return Value();
      });
  }
  std::vector<std::string> raised_;
};

TEST_F(WindowButtonTest, TheCloseButtonAsksCancelCloseAndClosesTheWindowUnlessItAnswersTrue) {
  // Runs the same button through three answers: a refusal, a press that is abandoned, and a
  // consent. A second window without any handler then shows the default.
  ObjectRef window = rt().construct(rt().get_class("window"));
  bool cancel = true;
  record(window, cancel);
  rt().call_method(window, "Show");
  // Kept from before the close, because Handle reads zero afterwards and could no longer lead to
  // the window.
  WindowRef ref = ref_of(window);
  carbon::window_server::ScreenImage shot = carbon::window_server::screenshot();
  EXPECT_EQ(shot.at(59 + 8 + 6, 58 + 4 + 11), 0xFFE24B44u);  // the close button, red
  click(0);
  EXPECT_EQ(raised_, (std::vector<std::string>{"CancelClose(False)"}));
  EXPECT_TRUE(IsValidWindowPtr(ref));
  EXPECT_TRUE(get(window, "Visible").as_boolean());
  // A press that leaves the button before the release asks nothing.
  rt().mouse_down();
  // The press fell where click(0) had left the pointer, at (74, 69). Only the release happens
  // elsewhere, at (300, 69) on the title bar.
  rt().mouse_move(300, 69);
  rt().mouse_up();
  EXPECT_EQ(raised_.size(), 1u);
  // The handler sees this change through its reference, so the next click is answered with False.
  cancel = false;
  click(0);
  // The list is never emptied, so its first entry is from the refused click. Close follows
  // CancelClose only in the second round.
  EXPECT_EQ(raised_,
            (std::vector<std::string>{"CancelClose(False)", "CancelClose(False)", "Close"}));
  EXPECT_FALSE(IsValidWindowPtr(ref));
  EXPECT_EQ(get(window, "Handle"), Value::integer(0));
  EXPECT_EQ(support::live_count("Window"), 0);
  // Without a CancelClose the close button closes at once; the screen shows the desktop.
  ObjectRef plain = rt().construct(rt().get_class("window"));
  // This window opens at the default place as well, the first one being gone, so click(0) finds
  // its close button.
  rt().call_method(plain, "Show");
  click(0);
  EXPECT_EQ(get(plain, "Handle"), Value::integer(0));
  EXPECT_EQ(carbon::window_server::screenshot().at(59 + 8 + 6, 58 + 4 + 11),
            carbon::window_server::desktop_colour());
}

// A window is closed once: its Close, closing it again and having its close button clicked,
// raises no second Close and asks nothing, and the Window Manager disposes of it once.
TEST_F(WindowButtonTest, AWindowWhoseCloseClosesItAgainIsDisposedOfOnce) {
  ObjectRef window = rt().construct(rt().get_class("window"));
  rt().call_method(window, "Show");
  // Taken before the close so that the handler and the checks afterwards can ask about the same
  // window.
  WindowRef ref = ref_of(window);
  rt().add_handler(window, "CancelClose", [&](const ObjectRef&, std::vector<Value>&) {
    raised_.push_back("CancelClose");
    return Value::boolean(false);
  });
  rt().add_handler(window, "Close", [&](const ObjectRef& self, std::vector<Value>&) {
    raised_.push_back("Close");
    // Closing from within Close must return at once; otherwise it would raise Close again without
    // end.
    rt().call_method(self, "Close");
    // The window is still on the screen here, so the click really lands on its close button. A
    // CancelClose raised by it would show up in the list.
    click(0);
    EXPECT_TRUE(IsValidWindowPtr(ref)) << "the window goes once its Close has returned";
    return Value();
  });
  // Emptied first, and recording only around the one call, so that the lines counted below all
  // come from this Close.
  support::journal_clear();
  support::journal_enable(true);
  rt().call_method(window, "Close");
  support::journal_enable(false);
  EXPECT_EQ(raised_, (std::vector<std::string>{"Close"}));
  // Three attempts to close, from code, from the handler and by the button, must lead to a single
  // disposal.
  EXPECT_EQ(support::journal_lines_starting("DisposeWindow(").size(), 1u);
  EXPECT_FALSE(IsValidWindowPtr(ref));
  EXPECT_EQ(get(window, "Handle"), Value::integer(0));
  EXPECT_EQ(support::live_count("Window"), 0);
}

TEST_F(WindowButtonTest, AnExceptionRaisedInCancelCloseReachesTheClickAndKeepsTheWindowOpen) {
  Class& failing = rt().define_class("Failing", "window");
  rt().set_event_implementation(failing, "CancelClose", [&](const ObjectRef&, std::vector<Value>&) {
    rt().call_method(rt().make_window(), "NoSuchMethod");
    return Value::boolean(false);
  });
  ObjectRef window = rt().construct(failing);
  rt().call_method(window, "Show");
  // The click runs the handler, so the exception has to travel out of the mouse calls to whoever
  // made them.
  EXPECT_EQ(host_exception_of([&] { click(0); }).rfind("UnsupportedOperationException", 0), 0u);
  // An exception is no consent: the window keeps its handle and stays open.
  EXPECT_NE(get(window, "Handle"), Value::integer(0));
}

TEST_F(WindowButtonTest, TheZoomButtonZoomsToTheScreenAndBackAndTheMinimiseButtonCollapses) {
  ObjectRef window = rt().construct(rt().get_class("window"));
  // Never set to true here; record needs it, but the close button isn't clicked in this test.
  bool cancel = false;
  record(window, cancel);
  rt().call_method(window, "Show");
  auto bounds = [&] {
    return std::vector<int32_t>{get(window, "Left").as_integer(), get(window, "Top").as_integer(),
                                get(window, "Width").as_integer(),
                                get(window, "Height").as_integer()};
  };
  // The standard state: the structure fills the 1440 × 900 screen below the menu bar's 22
  // points.
  click(2);
  // The structure extends 1 point beyond the content at the left, right and bottom and 22 at the
  // top. With the structure filling (0, 22) to (1440, 900), the content starts at (1, 44) and
  // measures 1440 - 2 = 1438 by 900 - 44 - 1 = 855.
  EXPECT_EQ(bounds(), (std::vector<int32_t>{1, 44, 1438, 855}));
  EXPECT_EQ(raised_, (std::vector<std::string>{"Moved", "Resized"}));
  // The buttons moved with the window.
  rt().mouse_move(0 + 50 + 7, 22 + 4 + 7);
  rt().mouse_down();
  rt().mouse_up();
  // The second click on the zoom button restores the bounds from before the first, which also puts
  // the buttons back where click() expects them.
  EXPECT_EQ(bounds(), (std::vector<int32_t>{60, 80, 600, 400}));
  click(1);
  EXPECT_TRUE(IsWindowCollapsed(ref_of(window)));
  // The point (300, 70) was on the title bar, so the desktop's colour there shows that the window
  // has left the screen.
  EXPECT_EQ(carbon::window_server::screenshot().at(300, 70),
            carbon::window_server::desktop_colour());
  // Zooming and zooming back gave two events each. Collapsing must add none to those four.
  EXPECT_EQ(raised_.size(), 4u) << "collapsing keeps the window's place and size";
}

// Minimize comes once the window is in the Dock, off the screen, and Restore once it is back,
// whoever moved it: the minimise button, the Window Manager's call, the window's methods.
TEST_F(WindowButtonTest, MinimizeAndRestoreComeOnceTheWindowIsInTheDockOrBackFromIt) {
  ObjectRef window = rt().construct(rt().get_class("window"));
  rt().call_method(window, "Show");
  WindowRef ref = ref_of(window);
  // Samples one point of the title bar, clear of the buttons at the left; the window has no title
  // whose text could cover it.
  auto title_bar = [] { return carbon::window_server::screenshot().at(300, 70); };
  const uint32_t shown_title_bar = title_bar();
  // If the bar had the desktop's colour, the handlers could not tell a window on the screen from
  // one that is gone, so the test stops here.
  ASSERT_NE(shown_title_bar, carbon::window_server::desktop_colour());
  for (const char* event : {"Minimize", "Restore"})
    rt().add_handler(window, event, [&, event](const ObjectRef&, std::vector<Value>&) {
      // The state is read while the event is being raised. An event that comes too early is caught
      // this way, even if the window ends up right afterwards.
      raised_.push_back(std::string(event) + (IsWindowCollapsed(ref) ? ", in the Dock" : "") +
                        (title_bar() == shown_title_bar ? ", on the screen" : ""));
      return Value();
    });
  support::journal_clear();
  support::journal_enable(true);
  click(1);
  rt().call_method(window, "Restore");
  ASSERT_EQ(CollapseWindow(ref, true), noErr);
  ASSERT_EQ(CollapseWindow(ref, false), noErr);
  rt().call_method(window, "Minimize");
  // The window is in the Dock at this point, so Maximize has to bring it back, which raises the
  // last Restore, before it zooms.
  rt().call_method(window, "Maximize");
  // Of the six changes, the journal is to show five as CollapseWindow calls: the two made
  // directly, and one each from Restore, Minimize and Maximize. The click on the button adds none.
  support::journal_enable(false);
  EXPECT_EQ(raised_, (std::vector<std::string>{"Minimize, in the Dock", "Restore, on the screen",
                                               "Minimize, in the Dock", "Restore, on the screen",
                                               "Minimize, in the Dock", "Restore, on the screen"}));
  // The methods ask the Window Manager, as a Carbon application does.
  EXPECT_EQ(support::journal_lines_starting("CollapseWindow(").size(), 5u);
  // The single question comes from Maximize. The test's own call at the end is made with recording
  // off.
  EXPECT_EQ(support::journal_lines_starting("IsWindowInStandardState(").size(), 1u);
  EXPECT_FALSE(IsWindowCollapsed(ref));
  EXPECT_TRUE(IsWindowInStandardState(ref, nullptr, nullptr));
}

}  // namespace
}  // namespace qvr::runtime

namespace qvr::runtime {
namespace {

using ExitTest = testing::RuntimeTest;

TEST_F(ExitTest, ExitToShellTakesTheRuntimesExitPath) {
  int exits = 0;
  // The replacement path only counts, so ExitToShell returns here and the test process goes on.
  rt().set_exit_path([&] { ++exits; });
  ExitToShell();  // as a plug-in calls it
  EXPECT_EQ(exits, 1);
}

TEST_F(ExitTest, TheRuntimesOwnExitPathEndsTheProcessWithStatusZero) {
  // The default path ends the process, so gtest runs the block in a child process and checks the
  // status that it exits with.
  EXPECT_EXIT(
      {
        std::printf("printed before the end");
        ExitToShell();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qvr::runtime
