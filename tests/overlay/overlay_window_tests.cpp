// The overlay window itself: its lifetime, bounds in 16 bits, level, attributes, transparency,
// context and region handler.
#include <cmath>

#include "overlay_test.h"

namespace {

using namespace overlay_test;

TEST_F(OverlayTest, WithoutAWindowMembersDoNothingAndReadNeutralValues) {
  ObjectRef instance = overlay();
  // The journal starts before the first call, so the check at the end covers each method and
  // property used in this test.
  journal_on();
  for (const char* method : {"Show", "Hide", "Flush", "InstallEventHandler", "RemoveEventHandler",
                             "UnAttachToWindow", "Close"})
    call(instance, method);
  call(instance, "SetBounds", {integer(1), integer(2), integer(3), integer(4)});
  for (const char* name : {"Left", "Top", "Width", "Height"}) {
    // The 5 is not remembered for a later Create: the getter reads 0 straight after. Level behaves
    // differently and keeps a value assigned without a window.
    runtime.set_property(instance, name, integer(5));
    EXPECT_EQ(property(instance, name), 0) << name;
  }
  for (const char* name : {"HasNoShadow", "IgnoreClicks", "HideOnSuspend", "HideOnFullScreen"}) {
    runtime.set_property(instance, name, boolean(true));
    EXPECT_FALSE(runtime.get_property(instance, name).as_boolean()) << name;
  }
  runtime.set_property(instance, "Transparency", number(0.5));
  // 1.0 is fully opaque, the neutral value for a window that does not exist; the 0.5 just assigned
  // is dropped.
  EXPECT_EQ(runtime.get_property(instance, "Transparency").as_double(), 1.0);
  EXPECT_EQ(property(instance, "Level"), 0);
  EXPECT_TRUE(call(instance, "Context").as_object() == nullptr);
  // Not one Window Manager call was made for a window.
  for (const std::string& line : journal_off())
    EXPECT_TRUE(line.find("window") == std::string::npos) << line;
}

TEST_F(OverlayTest, CreateMakesAHiddenWindowThatIgnoresClicksWithTheContentBoundsAsked) {
  ObjectRef instance = created(10, 20, 300, 200);
  WindowRef window = window_of(instance);
  ASSERT_NE(window, nullptr);
  Rect content = content_of(window);
  // Create takes left, top, width and height, while a Rect holds edges: bottom is 20 + 200 = 220
  // and right is 10 + 300 = 310.
  EXPECT_EQ(content.top, 20);
  EXPECT_EQ(content.left, 10);
  EXPECT_EQ(content.bottom, 220);
  EXPECT_EQ(content.right, 310);
  EXPECT_EQ(property(instance, "Left"), 10);
  EXPECT_EQ(property(instance, "Top"), 20);
  EXPECT_EQ(property(instance, "Width"), 300);
  EXPECT_EQ(property(instance, "Height"), 200);
  // Both defaults matter to other tests: clicks pass through until IgnoreClicks is cleared, and
  // Close disposes of the window until Release is cleared.
  EXPECT_TRUE(runtime.get_property(instance, "IgnoreClicks").as_boolean());
  EXPECT_TRUE(runtime.get_property(instance, "Release").as_boolean());
  WindowClass window_class = 0;
  GetWindowClass(window, &window_class);
  EXPECT_EQ(window_class, WindowClass(kOverlayWindowClass));
  EXPECT_FALSE(IsWindowVisible(window));
  call(instance, "Show");
  EXPECT_TRUE(IsWindowVisible(window));
  call(instance, "Hide");
  EXPECT_FALSE(IsWindowVisible(window));

  // Each of these assignments changes one value and keeps the other three, so a moved edge takes
  // its opposite edge along: left 50 with the width of 300 puts right at 350.
  runtime.set_property(instance, "Left", integer(50));
  EXPECT_EQ(content_of(window).left, 50);
  EXPECT_EQ(content_of(window).right, 350);  // the width kept
  // Left stays at 50, so right becomes 50 + 100 = 150.
  runtime.set_property(instance, "Width", integer(100));
  EXPECT_EQ(content_of(window).right, 150);
  // The height of 200 is kept, so bottom moves to 5 + 200 = 205.
  runtime.set_property(instance, "Top", integer(5));
  EXPECT_EQ(content_of(window).bottom, 205);
  runtime.set_property(instance, "Height", integer(30));
  EXPECT_EQ(content_of(window).bottom, 35);
  // Right is 1 + 3 = 4 and bottom is 2 + 4 = 6; swapping a size with an edge would show up in
  // these small numbers.
  call(instance, "SetBounds", {integer(1), integer(2), integer(3), integer(4)});
  EXPECT_EQ(content_of(window).right, 4);
  EXPECT_EQ(content_of(window).bottom, 6);
}

TEST_F(OverlayTest, BoundsAreCutTo16BitsAndSummedIn16Bits) {
  // 70010 is 4474 in 16 bits; 65556 is 20.
  ObjectRef instance = created(70010, 65556, 300, 200);
  EXPECT_EQ(property(instance, "Left"), 4474);
  EXPECT_EQ(property(instance, "Top"), 20);
  // A right edge past 32767 wraps to a negative one: the Window Manager refuses the rectangle.
  ObjectRef wrapped = overlay();
  // 32700 + 100 is 32800, which reads as -32736 in 16 bits and so lies left of the left edge.
  EXPECT_EQ(
      call(wrapped, "Create", {integer(32700), integer(0), integer(100), integer(10)}).as_integer(),
      paramErr);
  // A refused Create leaves no window behind, and Handle reads 0.
  EXPECT_EQ(window_of(wrapped), nullptr);
  // A width of 65636 is 100 in 16 bits.
  runtime.set_property(instance, "Width", integer(65636));
  EXPECT_EQ(property(instance, "Width"), 100);
}

TEST_F(OverlayTest, ASecondCreateDisposesOfTheFirstWindowAndNumbersItsTrackingRegionNext) {
  ObjectRef instance = overlay();
  journal_on();
  call(instance, "Create", {integer(0), integer(0), integer(50), integer(50)});
  call(instance, "InstallEventHandler");
  call(instance, "Create", {integer(0), integer(0), integer(60), integer(60)});
  // Both lists are taken while the journal is still running, because journal_off() below ends it.
  std::vector<std::string> regions = lines_of("CreateMouseTrackingRegion");
  std::vector<std::string> squares = lines_of("SetRectRgn");
  // The first window went (its memory may be the second's), after its handler and region.
  EXPECT_THAT(journal_off(), ::testing::IsSupersetOf({"RemoveEventHandler(handler1) -> 0",
                                                      "ReleaseMouseTrackingRegion(tracking1) -> 0",
                                                      "DisposeWindow(window1)"}));
  EXPECT_EQ(server::windows_in_order().size(), 1u);
  // Two calls of Create and a single InstallEventHandler give two regions, so the region belongs
  // to Create and exists whether or not host events are wanted.
  ASSERT_EQ(regions.size(), 2u);
  // 'QVRw' and consecutive numbers; the square 4000 on a side whatever the window's size.
  auto id_of = [](const std::string& line) {
    // The searched text is 9 characters long, so at + 9 is the first digit of the number, and stoi
    // stops at the character after the last one. A line without the text gives -1, which fails the
    // check for a positive number.
    size_t at = line.find("{'QVRw', ");
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + 9));
  };
  EXPECT_GT(id_of(regions[0]), 0) << regions[0];
  // Only the step of one is checked, not the numbers themselves, as the count may have moved on in
  // earlier tests of the same process.
  EXPECT_EQ(id_of(regions[1]), id_of(regions[0]) + 1) << regions[1];
  EXPECT_THAT(regions[0], ::testing::HasSubstr(", 0, {'QVRw'"));  // standard options
  ASSERT_EQ(squares.size(), 2u);
  EXPECT_THAT(squares[0], ::testing::HasSubstr(", 0, 0, 4000, 4000)"));
  // The handler of the first window was given up with it: only one is left, on the new window.
  EXPECT_EQ(support::live_count("EventHandlerRef"), 1);  // the new window's region handler
}

TEST_F(OverlayTest, WithReleaseFalseTheWindowSurvivesClose) {
  ObjectRef instance = created(0, 0, 40, 40);
  // Taken before Close, since Handle reads 0 afterwards and the window could no longer be reached
  // through the instance.
  WindowRef window = window_of(instance);
  runtime.set_property(instance, "Release", boolean(false));
  call(instance, "Close");
  EXPECT_EQ(window_of(instance), nullptr);
  EXPECT_TRUE(IsValidWindowPtr(window));
  EXPECT_FALSE(runtime.get_property(instance, "Release").as_boolean());  // kept
  // With Release false the instance has let go of the window, so whoever kept the WindowRef must
  // dispose of it, here the test.
  DisposeWindow(window);
  // After Close the instance takes a new window.
  EXPECT_EQ(
      call(instance, "Create", {integer(0), integer(0), integer(10), integer(10)}).as_integer(), 0);
  EXPECT_NE(window_of(instance), nullptr);
}

TEST_F(OverlayTest, LevelAssignedBeforeCreateWaitsForTheNextAssignment) {
  ObjectRef instance = overlay();
  // Without a window the level is only stored, and the getter returns the stored value.
  runtime.set_property(instance, "Level", integer(kCGFloatingWindowLevel));
  EXPECT_EQ(property(instance, "Level"), kCGFloatingWindowLevel);
  call(instance, "Create", {integer(0), integer(0), integer(40), integer(40)});
  WindowRef window = window_of(instance);
  SInt32 level = 0;
  GetWindowGroupLevel(GetWindowGroup(window), &level);
  // Create does not apply the stored level, so the getter and the real window can disagree until
  // Level is assigned again.
  EXPECT_EQ(level, kCGOverlayWindowLevel);  // still in its class's group
  // One above the stored level, so the result can be told apart from the earlier assignment taking
  // effect late.
  runtime.set_property(instance, "Level", integer(kCGFloatingWindowLevel + 1));
  GetWindowGroupLevel(GetWindowGroup(window), &level);
  EXPECT_EQ(level, kCGFloatingWindowLevel + 1);
  EXPECT_EQ(property(instance, "Level"), kCGFloatingWindowLevel + 1);
  // The level group moves and layers its windows together.
  WindowGroupAttributes attributes = 0;
  EXPECT_EQ(GetWindowGroupAttributes(GetWindowGroup(window), &attributes), noErr);
  EXPECT_EQ(attributes,
            WindowGroupAttributes(kWindowGroupAttrMoveTogether | kWindowGroupAttrLayerTogether));
  call(instance, "UnAttachToWindow");
  EXPECT_EQ(property(instance, "Level"), 0);  // the level group given up
  // The argument is a key and the result is the level for that key; the two constants have similar
  // names but are different numbers.
  EXPECT_EQ(call(instance, "WindowLevelForKey", {integer(kCGFloatingWindowLevelKey)}).as_integer(),
            kCGFloatingWindowLevel);
}

TEST_F(OverlayTest, AttributesAndTransparencyReachTheWindow) {
  ObjectRef instance = created(0, 0, 40, 40);
  WindowRef window = window_of(instance);
  struct Case {
    const char* name;
    WindowAttributes bit;
  };
  // Each property is checked on the window and through its getter, set and then cleared.
  // IgnoreClicks is already true after Create, so for that one only the clearing changes the
  // window.
  for (Case c : {Case{"HasNoShadow", kWindowNoShadowAttribute},
                 Case{"IgnoreClicks", kWindowIgnoreClicksAttribute},
                 Case{"HideOnSuspend", kWindowHideOnSuspendAttribute},
                 Case{"HideOnFullScreen", kWindowHideOnFullScreenAttribute}}) {
    runtime.set_property(instance, c.name, boolean(true));
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    EXPECT_TRUE(attributes & c.bit) << c.name;
    EXPECT_TRUE(runtime.get_property(instance, c.name).as_boolean()) << c.name;
    runtime.set_property(instance, c.name, boolean(false));
    GetWindowAttributes(window, &attributes);
    EXPECT_FALSE(attributes & c.bit) << c.name;
    EXPECT_FALSE(runtime.get_property(instance, c.name).as_boolean()) << c.name;
  }
  runtime.set_property(instance, "Transparency", number(0.1));
  CGFloat alpha = 0;
  GetWindowAlpha(window, &alpha);
  EXPECT_EQ(alpha, 0.1f);
  // The value passes through single precision, where 0.1 becomes about 0.1000000015. A comparison
  // with the double 0.1 would fail, hence the cast from 0.1f.
  EXPECT_EQ(runtime.get_property(instance, "Transparency").as_double(), double(0.1f));
}

TEST_F(OverlayTest, TheContextDrawsIntoTheWindowAndFlushShowsIt) {
  // A small black desktop makes the result exact: a pixel is either the desktop's black or the
  // overlay's red.
  server::set_screen_size(100, 100);
  server::set_desktop_colour(0x000000);
  ObjectRef instance = created(10, 10, 20, 20);
  call(instance, "Show");
  {
    // The context lives only in this inner block, so the test's reference to it is gone before the
    // final screenshot.
    ObjectRef context = call(instance, "Context").as_object();
    ASSERT_TRUE(context != nullptr);
    call(context, "SetRGBFillColor", {number(1), number(0), number(0), number(1)});
    // The rectangle is in the window's own coordinates. From (0, 0), 20 × 20, it fills the whole
    // overlay, which covers 10 to 30 on the screen.
    call(context, "FillRect", {Value::object(rect(0, 0, 20, 20))});
    EXPECT_EQ(server::screenshot().at(20, 20), 0xFF000000u);  // not flushed yet
    call(instance, "Flush");
  }
  server::ScreenImage shot = server::screenshot();
  EXPECT_EQ(shot.at(20, 20), 0xFFFF0000u);
  // The window ends at 30 in both directions, so (31, 31) must still show the desktop.
  EXPECT_EQ(shot.at(31, 31), 0xFF000000u);
}

// Calls the next handler and keeps its answer.
OSStatus KeepNextAnswer(EventHandlerCallRef next, EventRef event, void* data) {
  OSStatus status = CallNextEventHandler(next, event);
  // noErr means a handler beneath took the event; eventNotHandledErr means it passed through all
  // of them.
  static_cast<std::vector<OSStatus>*>(data)->push_back(status);
  return status;
}

TEST_F(OverlayTest, TheRegionHandlerAnswersOnlyTheOpaqueRegionRequest) {
  ObjectRef instance = created(0, 0, 40, 40);
  WindowRef window = window_of(instance);
  call(instance, "Show");
  std::vector<OSStatus> answers;
  const EventTypeSpec type = {kEventClassWindow, kEventWindowGetRegion};
  // Installed after Create, so it runs before the region handler and gets that handler's answer
  // from CallNextEventHandler. Installed first, it would sit beneath and miss the requests the
  // region handler answers.
  InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(KeepNextAnswer), 1, &type,
                      &answers, nullptr);
  server::screenshot();  // asks for the opaque region
  // Another region code goes on to the default handling.
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kEventWindowGetRegion, 0, 0, &event);
  WindowRegionCode code = kWindowStructureRgn;
  // SetEventParameter copies the data, so `code` can be changed and reused for the second event
  // without altering this one.
  SetEventParameter(event, kEventParamWindowRegionCode, typeWindowRegionCode, sizeof code, &code);
  RgnHandle region = NewRgn();
  // The parameter is the handle itself, so the address of `region` and the size of a handle are
  // passed.
  SetEventParameter(event, kEventParamRgnHandle, typeQDRgnHandle, sizeof region, &region);
  SendEventToEventTarget(event, GetWindowEventTarget(window));
  // The opaque one without its region goes on too.
  code = kWindowOpaqueRgn;
  EventRef bare = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kEventWindowGetRegion, 0, 0, &bare);
  // The code parameter is present and only kEventParamRgnHandle is left out, which makes the
  // absent region the one reason for this request to go unanswered.
  SetEventParameter(bare, kEventParamWindowRegionCode, typeWindowRegionCode, sizeof code, &code);
  SendEventToEventTarget(bare, GetWindowEventTarget(window));
  ReleaseEvent(event);
  ReleaseEvent(bare);
  DisposeRgn(region);
  // In order: the screenshot's opaque request, the structure region request, and the opaque
  // request without a region.
  EXPECT_EQ(answers, (std::vector<OSStatus>{noErr, eventNotHandledErr, eventNotHandledErr}));
}

TEST_F(OverlayTest, TheDestructorGivesBackWhatTheInstanceHolds) {
  {
    ObjectRef instance = created(0, 0, 40, 40);
    // Assigned after Create, so the window is put into a level group and the destructor has that
    // to release besides the window.
    runtime.set_property(instance, "Level", integer(3));
    call(instance, "InstallEventHandler");
  }
  // TearDown finds no window, group, handler or tracking region left; the overlays made here
  // are released when the test's list is cleared, running the destructor.
}

}  // namespace
