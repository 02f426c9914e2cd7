// The events the window server sends by itself: the windows' own, the pointer's, and those of
// tracking regions.
#include "event_test.h"

namespace {

namespace server = qvr::carbon::window_server;
using WindowEventTest = WindowTest;

const std::vector<EventTypeSpec> kMouseTypes = {
    {kEventClassMouse, kEventMouseDown},      {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseMoved},     {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseEntered},   {kEventClassMouse, kEventMouseExited},
    {kEventClassMouse, kEventMouseWheelMoved}};
const std::vector<EventTypeSpec> kBoundsTypes = {{kEventClassWindow, kEventWindowBoundsChanging},
                                                 {kEventClassWindow, kEventWindowBoundsChanged}};

TEST_F(WindowEventTest, ShowingAndHidingSendTheirEventsOnlyWhenTheVisibilityChanges) {
  WindowRef window = Make(kOverlayWindowClass, Bounds(0, 0, 50, 50));
  Recorder recorder{};
  Record(window, recorder,
         {{kEventClassWindow, kEventWindowShowing},
          {kEventClassWindow, kEventWindowShown},
          {kEventClassWindow, kEventWindowHiding},
          {kEventClassWindow, kEventWindowHidden}});
  ShowWindow(window);
  ShowWindow(window);
  HideWindow(window);
  HideWindow(window);
  EXPECT_EQ(recorder.kinds(), (std::vector<UInt32>{kEventWindowShowing, kEventWindowShown,
                                                   kEventWindowHiding, kEventWindowHidden}));
}

// Moves the proposed bounds 5 points to the right and takes the event.
OSStatus ShiftProposal(EventHandlerCallRef, EventRef event, void*) {
  Rect current;
  GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof current,
                    nullptr, &current);
  current.left += 5;
  current.right += 5;
  SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof current, &current);
  return noErr;
}

TEST_F(WindowEventTest, BoundsChangesAskFirstAndTellAfterwardsWithTheirBounds) {
  WindowRef window = Make(kOverlayWindowClass, Bounds(10, 20, 100, 50));
  Recorder recorder{};
  recorder.pass_on = true;
  Record(window, recorder, kBoundsTypes);
  SizeWindow(window, 200, 60, false);
  ASSERT_EQ(recorder.kinds(),
            (std::vector<UInt32>{kEventWindowBoundsChanging, kEventWindowBoundsChanged}));

  // A bounds-changing handler that takes the event decides the bounds.
  const EventTypeSpec changing = {kEventClassWindow, kEventWindowBoundsChanging};
  EventHandlerRef shift = nullptr;
  InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(ShiftProposal), 1, &changing,
                      nullptr, &shift);
  Rect wanted = {0, 0, 30, 40};
  EXPECT_EQ(SetWindowBounds(window, kWindowContentRgn, &wanted), noErr);
  Rect now;
  GetWindowBounds(window, kWindowContentRgn, &now);
  EXPECT_EQ(now.left, 5);
  EXPECT_EQ(now.right, 45);
  RemoveEventHandler(shift);
}

// Records the bounds events' parameters: the attribute bits and the three rectangles.
struct BoundsSeen {
  UInt32 kind, attributes;
  Rect original, previous, current;
};
OSStatus RecordBounds(EventHandlerCallRef next, EventRef event, void* data) {
  auto* seen = static_cast<std::vector<BoundsSeen>*>(data);
  seen->push_back({GetEventKind(event), Parameter<UInt32>(event, kEventParamAttributes, typeUInt32),
                   Parameter<Rect>(event, kEventParamOriginalBounds, typeQDRectangle),
                   Parameter<Rect>(event, kEventParamPreviousBounds, typeQDRectangle),
                   Parameter<Rect>(event, kEventParamCurrentBounds, typeQDRectangle)});
  return CallNextEventHandler(next, event);
}

TEST_F(WindowEventTest, AUsersDragAsksAtEveryStepAndTellsOnceAtItsEnd) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(100, 100, 80, 60));
  std::vector<BoundsSeen> seen;
  InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(RecordBounds), 2,
                      kBoundsTypes.data(), &seen, nullptr);
  ASSERT_TRUE(server::drag_window(window, 40, -20));
  ASSERT_GE(seen.size(), 3u);
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i].kind, UInt32(kEventWindowBoundsChanging));
    EXPECT_EQ(seen[i].original.left, 100);
    EXPECT_TRUE(seen[i].attributes & kWindowBoundsChangeUserDrag);
    EXPECT_FALSE(seen[i].attributes & kWindowBoundsChangeSizeChanged);
  }
  const BoundsSeen& last = seen.back();
  EXPECT_EQ(last.kind, UInt32(kEventWindowBoundsChanged));
  EXPECT_EQ(last.current.left, 140);
  EXPECT_EQ(last.current.top, 80);
  EXPECT_EQ(last.attributes,
            UInt32(kWindowBoundsChangeUserDrag | kWindowBoundsChangeOriginChanged));

  seen.clear();
  ASSERT_TRUE(server::resize_window(window, 120, 90));
  EXPECT_EQ(seen.back().kind, UInt32(kEventWindowBoundsChanged));
  EXPECT_EQ(seen.back().attributes,
            UInt32(kWindowBoundsChangeUserResize | kWindowBoundsChangeSizeChanged));
  Rect now;
  GetWindowBounds(window, kWindowContentRgn, &now);
  EXPECT_EQ(now.right - now.left, 120);
  EXPECT_EQ(now.bottom - now.top, 90);
  EXPECT_FALSE(server::drag_window(nullptr, 1, 1));
}

TEST_F(WindowEventTest, ClicksPassOverWindowsThatIgnoreThemAndMovesDoNot) {
  WindowRef below = Make(kDocumentWindowClass, Bounds(0, 30, 200, 200));
  WindowRef overlay =
      Make(kOverlayWindowClass, Bounds(0, 30, 200, 200), kWindowIgnoreClicksAttribute);
  ShowWindow(below);
  ShowWindow(overlay);
  Recorder at_below{}, at_overlay{};
  Record(below, at_below, kMouseTypes);
  Record(overlay, at_overlay, kMouseTypes);
  server::set_modifiers(shiftKey);
  server::mouse_move(50, 60);
  server::mouse_down(kEventMouseButtonSecondary);
  server::mouse_move(70, 65);  // a drag, to the window the press began in
  server::mouse_up();
  EXPECT_EQ(at_overlay.kinds(), (std::vector<UInt32>{kEventMouseMoved}));
  ASSERT_EQ(at_below.kinds(),
            (std::vector<UInt32>{kEventMouseDown, kEventMouseDragged, kEventMouseUp}));
  EXPECT_EQ(at_below.locations[1].x, 70);
  EXPECT_EQ(at_below.locations[1].y, 65);
}

// Reads what the mouse events carry.
struct MouseSeen {
  UInt32 kind, modifiers, clicks;
  EventMouseButton button;
  HIPoint location, local, delta;
  EventMouseWheelAxis axis;
  SInt32 wheel;
};
OSStatus RecordMouse(EventHandlerCallRef, EventRef event, void* data) {
  MouseSeen seen{};
  seen.kind = GetEventKind(event);
  auto read = [&](EventParamName name, EventParamType type, auto& value) {
    GetEventParameter(event, name, type, nullptr, sizeof value, nullptr, &value);
  };
  read(kEventParamKeyModifiers, typeUInt32, seen.modifiers);
  read(kEventParamClickCount, typeUInt32, seen.clicks);
  read(kEventParamMouseButton, typeMouseButton, seen.button);
  read(kEventParamMouseLocation, typeHIPoint, seen.location);
  read(kEventParamWindowMouseLocation, typeHIPoint, seen.local);
  read(kEventParamMouseDelta, typeHIPoint, seen.delta);
  read(kEventParamMouseWheelAxis, typeMouseWheelAxis, seen.axis);
  read(kEventParamMouseWheelDelta, typeSInt32, seen.wheel);
  static_cast<std::vector<MouseSeen>*>(data)->push_back(seen);
  return eventNotHandledErr;
}

// Puts every mouse event the window gets into `seen`.
void RecordMouseOf(WindowRef window, std::vector<MouseSeen>* seen) {
  InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(RecordMouse),
                      ItemCount(kMouseTypes.size()), kMouseTypes.data(), seen, nullptr);
}

TEST_F(WindowEventTest, MouseEventsCarryLocationModifiersButtonClicksDeltaAndWheel) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(100, 100, 200, 200));
  ShowWindow(window);
  std::vector<MouseSeen> seen;
  RecordMouseOf(window, &seen);
  server::mouse_move(150, 130);
  server::mouse_move(160, 125);
  server::set_modifiers(cmdKey | optionKey);
  server::mouse_down();
  server::mouse_up();
  server::mouse_down();  // soon after and near: a double click
  server::mouse_up();
  server::run(1);
  server::mouse_down();  // later: a single click again
  server::mouse_up();
  server::scroll(kEventMouseWheelAxisY, -3);
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen[1].kind, UInt32(kEventMouseMoved));
  EXPECT_EQ(seen[1].delta.x, 10);
  EXPECT_EQ(seen[1].delta.y, -5);
  EXPECT_EQ(seen[1].location.x, 160);
  // The window location counts from the structure's top left (the title bar is 22 high).
  EXPECT_EQ(seen[1].local.x, 61);
  EXPECT_EQ(seen[1].local.y, 47);
  EXPECT_EQ(seen[2].kind, UInt32(kEventMouseDown));
  EXPECT_EQ(seen[2].modifiers, UInt32(cmdKey | optionKey));
  EXPECT_EQ(seen[2].button, kEventMouseButtonPrimary);
  EXPECT_EQ(seen[2].clicks, 1u);
  EXPECT_EQ(seen[4].clicks, 2u);
  EXPECT_EQ(seen[5].clicks, 2u);
  EXPECT_EQ(seen[6].clicks, 1u);
  EXPECT_EQ(seen[8].kind, UInt32(kEventMouseWheelMoved));
  EXPECT_EQ(seen[8].axis, kEventMouseWheelAxisY);
  EXPECT_EQ(seen[8].wheel, -3);
}

// A press counts as one more click only with the same button, and only near the last click in
// both directions (within 4 points).
TEST_F(WindowEventTest, APressIsAnotherClickOnlyWithTheSameButtonAndNearInBothDirections) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(100, 100, 200, 200));
  ShowWindow(window);
  std::vector<MouseSeen> seen;
  RecordMouseOf(window, &seen);
  auto press_at = [&](double x, double y, int button) {
    server::mouse_move(x, y);
    server::mouse_down(button);
    server::mouse_up();
  };
  press_at(150, 150, kEventMouseButtonPrimary);
  press_at(150, 150, kEventMouseButtonSecondary);  // another button: a first click
  press_at(153, 153, kEventMouseButtonSecondary);  // near: a second click
  press_at(153, 160, kEventMouseButtonSecondary);  // 7 points lower: a first click
  press_at(160, 160, kEventMouseButtonSecondary);  // 7 points to the right: a first click
  std::vector<UInt32> clicks;
  for (const MouseSeen& s : seen)
    if (s.kind == kEventMouseDown) clicks.push_back(s.clicks);
  EXPECT_EQ(clicks, (std::vector<UInt32>{1, 1, 2, 1, 1}));
}

TEST_F(WindowEventTest, TrackingRegionsSendEnteredAndExitedWithTheirReference) {
  WindowRef window = Make(kOverlayWindowClass, Bounds(100, 100, 50, 50));
  RgnHandle area = NewRgn();
  SetRectRgn(area, 0, 0, 4000, 4000);  // clipped to the content as it is now
  MouseTrackingRegionID id = {0x51565277, 7};
  MouseTrackingRef region = nullptr;
  int ref_con = 0;
  ASSERT_EQ(CreateMouseTrackingRegion(window, area, nullptr, kMouseTrackingOptionsStandard, id,
                                      &ref_con, nullptr, &region),
            noErr);
  DisposeRgn(area);
  MouseTrackingRegionID read_id{};
  GetMouseTrackingRegionID(region, &read_id);
  EXPECT_EQ(read_id.id, 7);
  void* read_ref_con = nullptr;
  GetMouseTrackingRegionRefCon(region, &read_ref_con);
  EXPECT_EQ(read_ref_con, &ref_con);

  Recorder recorder{};
  Record(window, recorder,
         {{kEventClassMouse, kEventMouseEntered}, {kEventClassMouse, kEventMouseExited}});
  server::mouse_move(120, 120);  // hidden: nothing
  ShowWindow(window);            // shown under the pointer: entered
  server::mouse_move(130, 130);
  server::mouse_move(155, 120);         // outside the content
  MoveWindow(window, 140, 100, false);  // the region moves with the window
  ASSERT_EQ(recorder.kinds(),
            (std::vector<UInt32>{kEventMouseEntered, kEventMouseExited, kEventMouseEntered}));
  EXPECT_EQ(recorder.tracking[0], region);
  EXPECT_EQ(recorder.locations[0].x, 120);
  SizeWindow(window, 300, 50, false);
  server::mouse_move(400, 120);  // beyond the content at creation: outside
  EXPECT_EQ(recorder.kinds().back(), UInt32(kEventMouseExited));
  EXPECT_EQ(ReleaseMouseTrackingRegion(region), noErr);
  EXPECT_EQ(ReleaseMouseTrackingRegion(region), paramErr);
  size_t before = recorder.seen.size();
  server::mouse_move(150, 120);
  EXPECT_EQ(recorder.seen.size(), before);
  EXPECT_EQ(CreateMouseTrackingRegion(window, nullptr, nullptr, 0, id, nullptr, nullptr, &region),
            paramErr);
}

// Records the region code asked for, and whether an empty region came with it.
struct RegionRequest {
  UInt16 code;
  bool empty_region;
};
OSStatus RecordRegionRequest(EventHandlerCallRef next, EventRef event, void* data) {
  RgnHandle region = Parameter<RgnHandle>(event, kEventParamRgnHandle, typeQDRgnHandle);
  static_cast<std::vector<RegionRequest>*>(data)->push_back(
      {Parameter<UInt16>(event, kEventParamWindowRegionCode, typeWindowRegionCode),
       region && EmptyRgn(region)});
  return CallNextEventHandler(next, event);
}

TEST_F(WindowEventTest, CompositingAsksEachVisibleWindowForItsOpaqueRegion) {
  WindowRef shown = Make(kOverlayWindowClass, Bounds(0, 0, 20, 20));
  WindowRef hidden = Make(kOverlayWindowClass, Bounds(0, 0, 20, 20));
  ShowWindow(shown);
  Recorder at_shown{}, at_hidden{};
  const EventTypeSpec region_type = {kEventClassWindow, kEventWindowGetRegion};
  Record(shown, at_shown, {region_type});
  Record(hidden, at_hidden, {region_type});
  at_shown.pass_on = true;
  std::vector<RegionRequest> requests;
  InstallEventHandler(GetWindowEventTarget(shown), NewEventHandlerUPP(RecordRegionRequest), 1,
                      &region_type, &requests, nullptr);
  server::screenshot();
  EXPECT_EQ(at_shown.seen.size(), 1u);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].code, kWindowOpaqueRgn);
  EXPECT_TRUE(requests[0].empty_region);
  EXPECT_TRUE(at_hidden.seen.empty());
  EXPECT_EQ(qvr::support::live_count("Region"), 0);
}

TEST_F(WindowEventTest, ACollapsedWindowLeavesTheScreenAndItsClicksGoToWhatIsBehind) {
  server::set_screen_size(300, 200);
  WindowRef behind = Make(kDocumentWindowClass, Bounds(20, 40, 200, 120));
  WindowRef window = Make(kDocumentWindowClass, Bounds(60, 60, 100, 60));
  ShowWindow(behind);
  ShowWindow(window);
  Paint(window, 1, 0, 0, 1);
  Recorder on_window{}, on_behind{};
  Record(window, on_window, kMouseTypes);
  Record(behind, on_behind, kMouseTypes);
  Recorder collapse{};
  Record(window, collapse,
         {{kEventClassWindow, kEventWindowCollapsed}, {kEventClassWindow, kEventWindowExpanded}});
  EXPECT_EQ(server::screenshot().at(100, 90), 0xFFFF0000u);
  ASSERT_EQ(CollapseWindow(window, true), noErr);
  // Neither its content nor its title bar shows: the window behind does.
  server::ScreenImage shot = server::screenshot();
  EXPECT_EQ(shot.at(100, 90), 0xFFFFFFFFu);
  EXPECT_EQ(shot.at(100, 45), 0xFFFFFFFFu);
  server::mouse_move(100, 90);
  server::mouse_down();
  server::mouse_up();
  EXPECT_TRUE(on_window.seen.empty());
  EXPECT_EQ(on_behind.kinds(),
            (std::vector<UInt32>{kEventMouseMoved, kEventMouseDown, kEventMouseUp}));
  ASSERT_EQ(CollapseWindow(window, false), noErr);
  MoveWindow(window, 60, 60, true);                          // the click selected the window behind
  EXPECT_EQ(server::screenshot().at(100, 90), 0xFFFF0000u);  // what it held, shown again
  server::mouse_down();
  EXPECT_EQ(on_window.kinds(), (std::vector<UInt32>{kEventMouseDown}));
  EXPECT_EQ(collapse.kinds(), (std::vector<UInt32>{kEventWindowCollapsed, kEventWindowExpanded}));
}

// The Window Manager's notices (what a window has become, that it is about to collapse or
// expand) reach every handler registered for them, also past one that takes them; its
// requests stop at the handler that takes them. A handler that calls the next one lets those
// below it see the event once.
TEST_F(WindowEventTest, NoticesReachEveryHandlerAndRequestsStopAtTheOneThatTakesThem) {
  struct Case {
    const char* name;
    UInt32 kind;
    void (*cause)(WindowRef window);
    bool notice;
  } cases[] = {
      {"shown", kEventWindowShown, [](WindowRef w) { ShowWindow(w); }, true},
      {"hidden", kEventWindowHidden,
       [](WindowRef w) {
         ShowWindow(w);
         HideWindow(w);
       },
       true},
      {"bounds changed", kEventWindowBoundsChanged,
       [](WindowRef w) { MoveWindow(w, 10, 40, false); }, true},
      {"collapsing", kEventWindowCollapsing, [](WindowRef w) { CollapseWindow(w, true); }, true},
      {"collapsed", kEventWindowCollapsed, [](WindowRef w) { CollapseWindow(w, true); }, true},
      {"expanded", kEventWindowExpanded,
       [](WindowRef w) {
         CollapseWindow(w, true);
         CollapseWindow(w, false);
       },
       true},
      {"closed", kEventWindowClosed, [](WindowRef w) { DisposeWindow(w); }, true},
      {"bounds changing", kEventWindowBoundsChanging,
       [](WindowRef w) { MoveWindow(w, 10, 40, false); }, false},
      {"close", kEventWindowClose, [](WindowRef w) { server::close_window(w); }, false},
  };
  for (const Case& c : cases) {
    for (bool pass_on : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (pass_on ? ", passed on" : ", taken"));
      server::reset();
      WindowRef window = Make(kDocumentWindowClass, Bounds(60, 60, 100, 60));
      Recorder below{}, above{};
      above.answer = noErr;
      above.pass_on = pass_on;
      Record(window, below, {{kEventClassWindow, c.kind}});
      Record(window, above, {{kEventClassWindow, c.kind}});  // the newer: called first
      c.cause(window);
      EXPECT_EQ(above.kinds(), std::vector<UInt32>{c.kind});
      EXPECT_EQ(below.kinds().size(), c.notice || pass_on ? 1u : 0u);
    }
  }
}

// What a collapse's or expansion's handlers see while they are told beforehand, and what they
// do then.
struct CollapseWatch {
  OSStatus answer = eventNotHandledErr;
  enum class Then { nothing, collapse, dispose } then = Then::nothing;
  std::vector<std::string> seen;  // each event with the window's state as it was told
};

OSStatus WatchCollapse(EventHandlerCallRef, EventRef event, void* data) {
  auto* watch = static_cast<CollapseWatch*>(data);
  WindowRef window = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr,
                    &window);
  const char* name = "";
  switch (GetEventKind(event)) {
    case kEventWindowCollapsing:
      name = "collapsing";
      break;
    case kEventWindowCollapsed:
      name = "collapsed";
      break;
    case kEventWindowExpanding:
      name = "expanding";
      break;
    case kEventWindowExpanded:
      name = "expanded";
      break;
  }
  Rect content;
  GetWindowBounds(window, kWindowContentRgn, &content);
  watch->seen.push_back(std::string(name) + (IsWindowCollapsed(window) ? ", in the Dock" : "") +
                        (content.right > content.left ? ", content shown" : ""));
  if (GetEventKind(event) == kEventWindowCollapsing) {
    if (watch->then == CollapseWatch::Then::collapse) CollapseWindow(window, true);
    if (watch->then == CollapseWatch::Then::dispose) DisposeWindow(window);
  }
  return watch->answer;
}

// kEventWindowCollapsing and kEventWindowExpanding come first, while the window is as it was:
// a notice, whatever its handler answers. A handler that collapses the window itself meanwhile
// is not told again; one that disposes of it ends the collapse.
TEST_F(WindowEventTest, CollapsingAndExpandingAreToldBeforehandWhateverTheHandlerAnswers) {
  const std::vector<EventTypeSpec> types = {{kEventClassWindow, kEventWindowCollapsing},
                                            {kEventClassWindow, kEventWindowCollapsed},
                                            {kEventClassWindow, kEventWindowExpanding},
                                            {kEventClassWindow, kEventWindowExpanded}};
  const std::vector<std::string> told = {"collapsing, content shown", "collapsed, in the Dock",
                                         "expanding, in the Dock", "expanded, content shown"};
  struct Case {
    const char* name;
    OSStatus answer;
    CollapseWatch::Then then;
    std::vector<std::string> seen;
  } cases[] = {
      {"not handled", eventNotHandledErr, CollapseWatch::Then::nothing, told},
      {"handled", noErr, CollapseWatch::Then::nothing, told},
      {"another status", paramErr, CollapseWatch::Then::nothing, told},
      {"collapsed by its handler", noErr, CollapseWatch::Then::collapse, told},
      {"disposed of by its handler",
       noErr,
       CollapseWatch::Then::dispose,
       {"collapsing, content shown"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server::reset();
    WindowRef window = Make(kDocumentWindowClass, Bounds(60, 60, 100, 60));
    ShowWindow(window);
    CollapseWatch watch;
    watch.answer = c.answer;
    watch.then = c.then;
    InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(WatchCollapse),
                        ItemCount(types.size()), types.data(), &watch, nullptr);
    CollapseWindow(window, true);
    if (IsValidWindowPtr(window)) {
      EXPECT_TRUE(IsWindowCollapsed(window));
      CollapseWindow(window, true);  // collapsed already: nothing is told
      watch.then = CollapseWatch::Then::nothing;
      CollapseWindow(window, false);
      EXPECT_FALSE(IsWindowCollapsed(window));
    }
    EXPECT_EQ(watch.seen, c.seen);
  }
}

TEST_F(WindowEventTest, CollapsingHidesTheOthersOfAGroupThatHidesOnCollapse) {
  WindowRef target = Make(kDocumentWindowClass, Bounds(100, 100, 80, 60));
  WindowRef overlay = Make(kOverlayWindowClass, Bounds(100, 100, 80, 60));
  WindowGroupRef group = nullptr;
  CreateWindowGroup(kWindowGroupAttrMoveTogether | kWindowGroupAttrHideOnCollapse, &group);
  SetWindowGroup(overlay, group);
  SetWindowGroup(target, group);
  ShowWindow(target);
  ShowWindow(overlay);
  ASSERT_TRUE(server::collapse_window(target));
  EXPECT_FALSE(IsWindowVisible(overlay));
  ASSERT_TRUE(server::collapse_window(target, false));
  EXPECT_TRUE(IsWindowVisible(overlay));
  // Dragging the target moves the overlay with it, and no window outside the group.
  WindowRef bystander = Make(kDocumentWindowClass, Bounds(300, 300, 40, 40));
  ShowWindow(bystander);
  server::drag_window(target, 10, 5);
  Rect moved;
  GetWindowBounds(overlay, kWindowContentRgn, &moved);
  EXPECT_EQ(moved.left, 110);
  EXPECT_EQ(moved.top, 105);
  Rect still;
  GetWindowBounds(bystander, kWindowContentRgn, &still);
  EXPECT_EQ(still.left, 300);
  EXPECT_EQ(still.top, 300);
  ReleaseWindowGroup(group);
}

TEST_F(WindowEventTest, TheCloseBoxSendsCloseAndTheStandardHandlerDisposesOfTheWindow) {
  WindowRef plain = Make(kDocumentWindowClass, Bounds(0, 30, 50, 50));
  WindowRef standard =
      Make(kDocumentWindowClass, Bounds(0, 30, 50, 50), kWindowStandardHandlerAttribute);
  Recorder recorder{};
  Record(plain, recorder, {{kEventClassWindow, kEventWindowClose}});
  server::close_window(plain);
  server::close_window(standard);
  EXPECT_EQ(recorder.kinds(), (std::vector<UInt32>{kEventWindowClose}));
  EXPECT_TRUE(IsValidWindowPtr(plain));
  EXPECT_FALSE(IsValidWindowPtr(standard));
}

}  // namespace

namespace {

namespace server = qvr::carbon::window_server;
// Windows on a 400 × 300 screen, and clicks on their buttons.
class TitleButtonTest : public WindowTest {
 protected:
  // A shown document window with its content at (50, 60), 200 × 100.
  static WindowRef Shown(WindowAttributes attributes) {
    server::set_screen_size(400, 300);
    WindowRef window = Make(kDocumentWindowClass, Bounds(50, 60, 200, 100), attributes);
    ShowWindow(window);
    return window;
  }
  // A press and a release in the middle of the window's box (kWindowCloseBoxRgn, ...).
  static void Click(WindowRef window, WindowRegionCode box) {
    Rect r = {0, 0, 0, 0};
    GetWindowBounds(window, box, &r);
    server::mouse_move(r.left + 7, r.top + 7);
    server::mouse_down();
    server::mouse_up();
  }
  static std::vector<int> ContentOf(WindowRef window) {
    Rect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    return Sides(content);
  }
};

const std::vector<EventTypeSpec> kButtonTypes = {{kEventClassMouse, kEventMouseDown},
                                                 {kEventClassMouse, kEventMouseUp},
                                                 {kEventClassMouse, kEventMouseDragged},
                                                 {kEventClassWindow, kEventWindowClickCloseRgn},
                                                 {kEventClassWindow, kEventWindowClickCollapseRgn},
                                                 {kEventClassWindow, kEventWindowClickZoomRgn},
                                                 {kEventClassWindow, kEventWindowClose},
                                                 {kEventClassWindow, kEventWindowCollapse},
                                                 {kEventClassWindow, kEventWindowCollapsing},
                                                 {kEventClassWindow, kEventWindowCollapsed},
                                                 {kEventClassWindow, kEventWindowZoom},
                                                 {kEventClassWindow, kEventWindowZoomed},
                                                 {kEventClassWindow, kEventWindowBoundsChanged}};

Rect BoxOf(WindowRef window, WindowRegionCode code) {
  Rect box = {0, 0, 0, 0};
  EXPECT_EQ(GetWindowBounds(window, code, &box), noErr);
  return box;
}

// Installs a handler that keeps one parameter of each event of the type in `values`.
template <typename Value>
struct Kept {
  EventParamName name;
  EventParamType type;
  std::vector<Value> values;
};
template <typename Value>
void Keep(WindowRef window, EventTypeSpec event_type, Kept<Value>* kept) {
  EventHandlerUPP keep = NewEventHandlerUPP([](EventHandlerCallRef, EventRef event, void* data) {
    auto* into = static_cast<Kept<Value>*>(data);
    into->values.push_back(Parameter<Value>(event, into->name, into->type));
    return OSStatus(eventNotHandledErr);
  });
  ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(window), keep, 1, &event_type, kept, nullptr),
            noErr);
}

// A press on a button and a release on it again, after a move within it, is a click: the
// mouse-down, the button's click event, then what the button asks of the window, and neither
// the move nor the release as mouse events. The window behind stays behind.
TEST_F(TitleButtonTest, AClickOnEachButtonAsksTheWindowToCloseCollapseOrZoom) {
  struct Case {
    const char* name;
    WindowRegionCode box;
    std::vector<UInt32> kinds;
  } cases[] = {
      {"close box",
       kWindowCloseBoxRgn,
       {kEventMouseDown, kEventWindowClickCloseRgn, kEventWindowClose}},
      {"collapse box",
       kWindowCollapseBoxRgn,
       {kEventMouseDown, kEventWindowClickCollapseRgn, kEventWindowCollapse, kEventWindowCollapsing,
        kEventWindowCollapsed}},
      {"zoom box",
       kWindowZoomBoxRgn,
       {kEventMouseDown, kEventWindowClickZoomRgn, kEventWindowZoom, kEventWindowBoundsChanged,
        kEventWindowZoomed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server::reset();
    WindowRef window = Shown(kWindowStandardDocumentAttributes);
    WindowRef front = Make(kDocumentWindowClass, Bounds(300, 60, 50, 50));
    ShowWindow(front);
    Recorder recorder{};
    Record(window, recorder, kButtonTypes);
    Rect box = BoxOf(window, c.box);
    server::mouse_move(box.left + 3, box.top + 3);
    server::mouse_down();
    server::mouse_move(box.left + 10, box.top + 10);
    server::mouse_up();
    EXPECT_EQ(recorder.kinds(), c.kinds);
    EXPECT_EQ(server::windows_in_order().front(), front);
    EXPECT_TRUE(IsValidWindowPtr(window)) << "closing is the close event's handlers' to do";
  }
}

// The press is tracked on the button: a release off it does nothing but end the tracking.
// A handler that takes the mouse-down or the button's click event takes the button's work
// away: the release is then a mouse-up again.
TEST_F(TitleButtonTest, AReleaseOffTheButtonOrAHandlerThatTakesThePressDoesNothing) {
  WindowRef window = Shown(kWindowStandardDocumentAttributes | kWindowStandardHandlerAttribute);
  Recorder recorder{};
  Record(window, recorder, kButtonTypes);
  Rect close = BoxOf(window, kWindowCloseBoxRgn);
  Rect zoom = BoxOf(window, kWindowZoomBoxRgn);
  server::mouse_move(close.left + 5, close.top + 5);
  server::mouse_down();
  server::mouse_move(zoom.left + 5, zoom.top + 5);  // onto another button
  server::mouse_up();
  server::mouse_down();
  server::mouse_move(150, 40);  // off the button and back before the release
  server::mouse_move(zoom.left + 5, zoom.top + 5);
  server::mouse_move(150, 40);
  server::mouse_up();
  EXPECT_EQ(recorder.kinds(), (std::vector<UInt32>{kEventMouseDown, kEventWindowClickCloseRgn,
                                                   kEventMouseDown, kEventWindowClickZoomRgn}));
  EXPECT_EQ(ContentOf(window), (std::vector<int>{60, 50, 160, 250}));

  Recorder taker{};
  taker.answer = noErr;
  EventHandlerRef taking = Record(window, taker, {{kEventClassWindow, kEventWindowClickCloseRgn}});
  recorder.seen.clear();
  Click(window, kWindowCloseBoxRgn);
  EXPECT_EQ(recorder.kinds(), (std::vector<UInt32>{kEventMouseDown, kEventMouseUp}));
  RemoveEventHandler(taking);
  taker.seen.clear();
  taking = Record(window, taker, {{kEventClassMouse, kEventMouseDown}});
  server::mouse_down();
  server::mouse_up();
  EXPECT_EQ(taker.kinds(), (std::vector<UInt32>{kEventMouseDown}));
  RemoveEventHandler(taking);
  // The secondary button has no work on the buttons.
  recorder.seen.clear();
  server::mouse_down(kEventMouseButtonSecondary);
  server::mouse_up();
  EXPECT_EQ(recorder.kinds(), (std::vector<UInt32>{kEventMouseDown, kEventMouseUp}));
  EXPECT_TRUE(IsValidWindowPtr(window));
}

// The close event goes through the handlers to the standard handler, which disposes of the
// window; a handler that takes it keeps the window open.
TEST_F(TitleButtonTest, TheCloseBoxsCloseEventReachesTheStandardHandlerUnlessAHandlerTakesIt) {
  WindowRef window = Shown(kWindowCloseBoxAttribute | kWindowStandardHandlerAttribute);
  Recorder keeper{};
  keeper.answer = noErr;
  EventHandlerRef keeping = Record(window, keeper, {{kEventClassWindow, kEventWindowClose}});
  Click(window, kWindowCloseBoxRgn);
  EXPECT_EQ(keeper.kinds(), (std::vector<UInt32>{kEventWindowClose}));
  EXPECT_TRUE(IsValidWindowPtr(window));
  RemoveEventHandler(keeping);
  Click(window, kWindowCloseBoxRgn);
  EXPECT_FALSE(IsValidWindowPtr(window));
}

// The zoom box zooms between the user state and the standard state, which fills the screen
// below the menu bar's 22 points; the bounds events say it was a zoom. A window moved after
// zooming out is in neither state: it zooms out again, from where it now is.
TEST_F(TitleButtonTest, TheZoomBoxZoomsBetweenTheUserStateAndTheStandardState) {
  WindowRef window = Shown(kWindowStandardDocumentAttributes);
  Kept<UInt32> bits = {kEventParamAttributes, typeUInt32, {}};
  Keep(window, {kEventClassWindow, kEventWindowBoundsChanged}, &bits);
  auto zoom = [&] {
    Click(window, kWindowZoomBoxRgn);
    return ContentOf(window);
  };
  // The structure from (0, 22) to (400, 300): the content inside its frame.
  EXPECT_EQ(zoom(), (std::vector<int>{44, 1, 299, 399}));
  EXPECT_EQ(zoom(), (std::vector<int>{60, 50, 160, 250}));
  ASSERT_EQ(bits.values.size(), 2u);
  for (UInt32 b : bits.values)
    EXPECT_EQ(b, UInt32(kWindowBoundsChangeZoom | kWindowBoundsChangeSizeChanged |
                        kWindowBoundsChangeOriginChanged));
  EXPECT_EQ(zoom(), (std::vector<int>{44, 1, 299, 399}));
  MoveWindow(window, 11, 54, false);
  EXPECT_EQ(zoom(), (std::vector<int>{44, 1, 299, 399}));
  EXPECT_EQ(zoom(), (std::vector<int>{54, 11, 309, 409}));
  // With one zoom direction only, the other stays as it is.
  WindowRef wide = Shown(kWindowHorizontalZoomAttribute);
  Click(wide, kWindowZoomBoxRgn);
  EXPECT_EQ(ContentOf(wide), (std::vector<int>{60, 1, 160, 399}));
}

// A window is in its standard state where its zoom box zooms it out to, until it moves; the
// ideal size does not change that state. An unknown window is in none.
TEST_F(TitleButtonTest, IsWindowInStandardStateSaysWhetherTheZoomBoxWouldZoomBack) {
  WindowRef window = Shown(kWindowStandardDocumentAttributes);
  Rect standard = {0, 0, 0, 0};
  EXPECT_FALSE(IsWindowInStandardState(window, nullptr, &standard));
  EXPECT_EQ(Sides(standard), (std::vector<int>{44, 1, 299, 399}));
  Click(window, kWindowZoomBoxRgn);
  const Point ideal = {20, 30};
  EXPECT_TRUE(IsWindowInStandardState(window, &ideal, nullptr));
  MoveWindow(window, 11, 54, false);
  EXPECT_FALSE(IsWindowInStandardState(window, nullptr, nullptr));
  WindowRef wide = Shown(kWindowHorizontalZoomAttribute);
  EXPECT_FALSE(IsWindowInStandardState(wide, nullptr, &standard));
  EXPECT_EQ(Sides(standard), (std::vector<int>{60, 1, 160, 399}));
  Rect kept = {1, 2, 3, 4};
  EXPECT_FALSE(IsWindowInStandardState(nullptr, nullptr, &kept));
  EXPECT_EQ(Sides(kept), (std::vector<int>{1, 2, 3, 4}));
}

// Mouse events say which part of the window the pointer is in.
TEST_F(TitleButtonTest, MouseEventsCarryThePartOfTheWindowUnderThePointer) {
  WindowRef window = Shown(kWindowStandardDocumentAttributes);
  Kept<WindowPartCode> parts = {kEventParamWindowPartCode, typeWindowPartCode, {}};
  Keep(window, {kEventClassMouse, kEventMouseMoved}, &parts);
  Rect close = BoxOf(window, kWindowCloseBoxRgn), collapse = BoxOf(window, kWindowCollapseBoxRgn),
       zoom = BoxOf(window, kWindowZoomBoxRgn);
  const std::pair<int, int> points[] = {{100, 100},  // content
                                        {150, 45},   // title bar
                                        {close.left + 7, close.top + 7},
                                        {collapse.left + 7, collapse.top + 7},
                                        {zoom.left + 7, zoom.top + 7},
                                        {49, 100}};  // the left edge
  for (auto [x, y] : points) server::mouse_move(x, y);
  const Rect standard = {22, 0, 300, 400};
  SetWindowBounds(window, kWindowStructureRgn, &standard);
  zoom = BoxOf(window, kWindowZoomBoxRgn);
  server::mouse_move(zoom.left + 7, zoom.top + 7);
  EXPECT_EQ(parts.values, (std::vector<WindowPartCode>{inContent, inDrag, inGoAway, inCollapseBox,
                                                       inZoomOut, inStructure, inZoomIn}));
}

}  // namespace
