// An overlay attached to a host window: the shared group, the size kept equal to the target's,
// several overlays on one target, and the end of the attachment.
#include "overlay_test.h"

namespace {

using namespace overlay_test;

using AttachmentTest = OverlayTest;

int width_of(WindowRef window) {
  Rect bounds = {0, 0, 0, 0};
  GetWindowBounds(window, kWindowContentRgn, &bounds);
  return bounds.right - bounds.left;
}

TEST_F(AttachmentTest, KeepingTheSizeCoversTheTargetAndInstallsTheHandlerForItsBoundsEvents) {
  ObjectRef target = host_window(200, 150, 400, 300);
  WindowRef target_window = window_of(target);
  struct Case {
    bool live_resize;
    const char* types;
  };
  for (Case c : {Case{true, "{{'wind', 27}, {'wind', 26}}"}, Case{false, "{{'wind', 27}}"}}) {
    ObjectRef instance = created(0, 0, 30, 20);
    journal_on();
    call(instance, "AttachToWindow", {Value::object(target), boolean(c.live_resize)});
    std::vector<std::string> installs = lines_of("InstallEventHandler");
    journal_off();
    Rect overlay = content_of(window_of(instance)), under = content_of(target_window);
    EXPECT_EQ(overlay.left, under.left);
    EXPECT_EQ(overlay.top, under.top);
    EXPECT_EQ(overlay.right, under.right);
    EXPECT_EQ(overlay.bottom, under.bottom);
    ASSERT_EQ(installs.size(), 1u);
    EXPECT_THAT(installs[0], ::testing::HasSubstr(c.types)) << installs[0];
    // The overlay's window is the handler's user data.
    EXPECT_THAT(installs[0], ::testing::HasSubstr(", window")) << installs[0];
    call(instance, "Close");
  }
}

TEST_F(AttachmentTest, WithoutKeepingTheSizeTheBoundsStayAndAnEarlierHandlerGoes) {
  ObjectRef target = host_window(200, 150, 400, 300);
  ObjectRef instance = created(0, 0, 30, 20);
  call(instance, "AttachToWindow", {Value::object(target), boolean(true)});
  call(instance, "SetBounds", {integer(5), integer(6), integer(30), integer(20)});
  journal_on();
  call(instance, "AttachToWindow", {Value::object(target), boolean(true), boolean(false)});
  EXPECT_EQ(lines_of("RemoveEventHandler").size(), 1u);
  EXPECT_TRUE(lines_of("InstallEventHandler").empty());
  journal_off();
  Rect overlay = content_of(window_of(instance));
  EXPECT_EQ(overlay.left, 5);
  EXPECT_EQ(overlay.right, 35);
  // Nil targets and overlays without a window change nothing.
  journal_on();
  call(instance, "AttachToWindow", {Value(), boolean(true)});
  call(overlay_test::OverlayTest::overlay(), "AttachToWindow",
       {Value::object(target), boolean(true)});
  EXPECT_TRUE(lines_of("InstallEventHandler").empty());
  EXPECT_TRUE(lines_of("CreateWindowGroup").empty());
  journal_off();
}

TEST_F(AttachmentTest, TheOverlayFollowsTheTargetWhenDraggedResizedAndCollapsed) {
  ObjectRef target = host_window(200, 150, 400, 300);
  WindowRef target_window = window_of(target);
  ObjectRef instance = created(0, 0, 30, 20);
  WindowRef window = window_of(instance);
  call(instance, "Show");
  WindowGroupRef target_group = GetWindowGroup(target_window);
  call(instance, "AttachToWindow", {Value::object(target), boolean(true)});
  EXPECT_EQ(GetWindowGroup(window), GetWindowGroup(target_window));
  // The shared group sits in the one the target was in, and so keeps the target's level.
  EXPECT_EQ(GetWindowGroupParent(GetWindowGroup(window)), target_group);

  server::drag_window(target_window, 30, 40);
  EXPECT_EQ(content_of(window).left, 230);
  EXPECT_EQ(content_of(window).top, 190);

  // A live resize: at every step of the user's resize the overlay has the target's new size.
  std::vector<int> widths_seen;
  const EventTypeSpec changing = {kEventClassWindow, kEventWindowBoundsChanging};
  struct Watch {
    WindowRef overlay;
    std::vector<int>* widths;
  } watch{window, &widths_seen};
  auto watcher = [](EventHandlerCallRef next, EventRef event, void* data) -> OSStatus {
    auto* w = static_cast<Watch*>(data);
    w->widths->push_back(width_of(w->overlay));
    return CallNextEventHandler(next, event);
  };
  // Beneath the attachment handler: it sees the overlay after the handler sized it.
  EventHandlerRef below = nullptr;
  call(instance, "UnAttachToWindow");
  InstallEventHandler(GetWindowEventTarget(target_window), NewEventHandlerUPP(watcher), 1,
                      &changing, &watch, &below);
  call(instance, "AttachToWindow", {Value::object(target), boolean(true)});
  server::resize_window(target_window, 480, 300);
  ASSERT_FALSE(widths_seen.empty());
  EXPECT_EQ(widths_seen.front(), 420);  // the first of four steps from 400 to 480
  EXPECT_EQ(width_of(window), 480);
  EXPECT_EQ(content_of(window).left, 230);  // the position kept

  // Without live resize it follows only at the end.
  widths_seen.clear();
  call(instance, "AttachToWindow", {Value::object(target), boolean(false)});
  server::resize_window(target_window, 400, 300);
  ASSERT_FALSE(widths_seen.empty());
  EXPECT_EQ(widths_seen.front(), 480);
  EXPECT_EQ(width_of(window), 400);

  server::collapse_window(target_window);
  EXPECT_FALSE(IsWindowVisible(window));
  server::collapse_window(target_window, false);
  EXPECT_TRUE(IsWindowVisible(window));
  RemoveEventHandler(below);
}

TEST_F(AttachmentTest, AttachedToACollapsedTargetTheOverlayKeepsItsBoundsUntilTheSizeChanges) {
  ObjectRef target = host_window(200, 150, 400, 300);
  WindowRef target_window = window_of(target);
  ShowWindow(target_window);
  ObjectRef instance = created(5, 6, 30, 20);
  call(instance, "Show");
  WindowRef window = window_of(instance);
  ASSERT_TRUE(server::collapse_window(target_window));
  // In the Dock the target has no content to cover.
  call(instance, "AttachToWindow", {Value::object(target), boolean(false)});
  Rect overlay = content_of(window);
  EXPECT_EQ((std::vector<int>{overlay.left, overlay.top, overlay.right, overlay.bottom}),
            (std::vector<int>{5, 6, 35, 26}));
  // Its size follows the target's next change, collapsed or not; it shows with the target.
  SizeWindow(target_window, 250, 120, false);
  EXPECT_EQ(width_of(window), 250);
  ASSERT_TRUE(server::collapse_window(target_window, false));
  EXPECT_EQ(width_of(window), 250);
  EXPECT_EQ(content_of(window).left, 5);
  EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(AttachmentTest, ASecondOverlayJoinsTheFirstsGroupWithAReferenceOfItsOwn) {
  ObjectRef target = host_window(200, 150, 400, 300);
  WindowRef target_window = window_of(target);
  ObjectRef first = created(0, 0, 30, 20);
  ObjectRef second = created(0, 0, 30, 20);
  call(first, "AttachToWindow", {Value::object(target), boolean(true)});
  call(second, "AttachToWindow",
       {Value::object(target), boolean(true), boolean(true), Value::object(first)});
  WindowGroupRef group = GetWindowGroup(window_of(first));
  EXPECT_EQ(GetWindowGroup(window_of(second)), group);
  EXPECT_EQ(GetWindowGroup(target_window), group);
  // Each instance and each of the three windows holds a reference.
  EXPECT_EQ(GetWindowGroupRetainCount(group), 5u);
  call(first, "UnAttachToWindow");
  EXPECT_EQ(GetWindowGroupRetainCount(group), 4u);
}

TEST_F(AttachmentTest, AfterUnAttachResizingTheTargetNoLongerResizesTheOverlay) {
  ObjectRef target = host_window(200, 150, 400, 300);
  WindowRef target_window = window_of(target);
  ObjectRef instance = created(0, 0, 30, 20);
  runtime.set_property(instance, "Level", integer(5));
  call(instance, "AttachToWindow", {Value::object(target), boolean(true)});
  call(instance, "UnAttachToWindow");
  EXPECT_EQ(property(instance, "Level"), 0);
  server::resize_window(target_window, 100, 100);
  EXPECT_EQ(width_of(window_of(instance)), 400);
  // Both windows stay in the group they shared: a drag of the target still moves the overlay.
  EXPECT_EQ(GetWindowGroup(window_of(instance)), GetWindowGroup(target_window));
  server::drag_window(target_window, 10, 5);
  EXPECT_EQ(content_of(window_of(instance)).left, 210);
  EXPECT_EQ(content_of(window_of(instance)).top, 155);
}

TEST_F(AttachmentTest, ATargetDisposedOfTakesTheHandlerAndTheInstanceDoesNotRemoveItAgain) {
  ObjectRef target = host_window(200, 150, 400, 300);
  WindowRef target_window = window_of(target);
  ObjectRef instance = created(0, 0, 30, 20);
  call(instance, "AttachToWindow", {Value::object(target), boolean(true)});
  DisposeWindow(target_window);
  forget_carbon_window(target_window);
  // A new window may take the disposed one's memory: it must not lose a handler of its own.
  ObjectRef other = created(0, 0, 10, 10);
  journal_on();
  call(instance, "UnAttachToWindow");
  EXPECT_TRUE(lines_of("RemoveEventHandler").empty());
  journal_off();
  call(instance, "Close");
  call(other, "Close");
}

// The target's title bar buttons, clicked by its user: zooming gives the overlay the target's
// new size through the attachment handler, and it moves along with it; minimising hides it
// with the target.
TEST_F(AttachmentTest, TheTargetsZoomAndMinimiseButtonsCarryTheOverlayAlong) {
  ObjectRef target = host_window(200, 150, 400, 300);
  WindowRef target_window = window_of(target);
  ShowWindow(target_window);
  ObjectRef instance = created(0, 0, 30, 20);
  call(instance, "AttachToWindow", {Value::object(target), boolean(false)});
  call(instance, "Show");
  WindowRef window = window_of(instance);
  auto click = [&](WindowRegionCode box) {
    Rect r = {0, 0, 0, 0};
    GetWindowBounds(target_window, box, &r);
    server::mouse_move(r.left + 7, r.top + 7);
    server::mouse_down();
    server::mouse_up();
  };
  auto sides = [](const Rect& r) { return std::vector<int>{r.left, r.top, r.right, r.bottom}; };
  journal_on();
  click(kWindowZoomBoxRgn);
  std::vector<std::string> sized = lines_of("SizeWindow");
  journal_off();
  // The standard state of the 1440 × 900 screen, below the menu bar's 22 points.
  EXPECT_EQ(sides(content_of(target_window)), (std::vector<int>{1, 44, 1439, 899}));
  EXPECT_EQ(sides(content_of(window)), sides(content_of(target_window)));
  ASSERT_EQ(sized.size(), 1u);
  EXPECT_THAT(sized[0], ::testing::HasSubstr("1438, 855")) << sized[0];
  click(kWindowZoomBoxRgn);
  EXPECT_EQ(sides(content_of(window)), (std::vector<int>{200, 150, 600, 450}));
  click(kWindowCollapseBoxRgn);
  EXPECT_TRUE(IsWindowCollapsed(target_window));
  EXPECT_FALSE(IsWindowVisible(window));
  call(instance, "Close");
}

}  // namespace
