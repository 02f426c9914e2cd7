// The overlay's host events, raised from the window server's mouse and window events while the
// main event handler is installed, and what the Carbon handlers beneath it then see.
#include "overlay_test.h"

namespace {

using namespace overlay_test;

// MouseDragged, the wheel, enter, exit and closed events are not in this list, so host code can
// receive them while nothing is added to `below`. Expected lists for `below` are therefore shorter
// than those for `raised`.
const std::vector<EventTypeSpec> kBelowTypes = {
    {kEventClassMouse, kEventMouseDown},     {kEventClassMouse, kEventMouseUp},
    {kEventClassMouse, kEventMouseMoved},    {kEventClassWindow, kEventWindowShown},
    {kEventClassWindow, kEventWindowHidden}, {kEventClassWindow, kEventWindowBoundsChanged}};

// Counts the events of each kind that reach it, beneath the main event handler.
OSStatus CountBelow(EventHandlerCallRef next, EventRef event, void* data) {
  // Only the kind is kept, not its class. That is enough here because the six kinds in kBelowTypes
  // have different numbers.
  static_cast<std::vector<UInt32>*>(data)->push_back(GetEventKind(event));
  // Returning the next handler's answer keeps the recording neutral: the event ends up handled or
  // unhandled just as it would without this handler.
  return CallNextEventHandler(next, event);
}

class OverlayEventTest : public OverlayTest {
 protected:
  // An overlay at (100, 100), 200 × 100, that takes clicks, with a Carbon handler beneath
  // where its main event handler goes, and host code handling every event.
  ObjectRef clickable(bool consume = false) {
    ObjectRef instance = created(100, 100, 200, 100);
    // Create leaves IgnoreClicks true, so it has to be cleared before the window can receive a
    // press or release.
    runtime.set_property(instance, "IgnoreClicks", boolean(false));
    // Carbon runs the most recently installed handler of a target first. This one goes in before a
    // test calls InstallEventHandler, so the main event handler runs ahead of it and decides
    // whether an event gets this far. Installing it later would put it on top, where it would
    // record consumed events too.
    InstallEventHandler(GetWindowEventTarget(window_of(instance)), NewEventHandlerUPP(CountBelow),
                        ItemCount(kBelowTypes.size()), kBelowTypes.data(), &below, nullptr);
    // `consume` affects only the mouse events, since handle() answers names beginning with
    // "Window" with an empty Value.
    for (const char* event :
         {"MouseDown", "MouseUp", "MouseMoved", "MouseDragged", "MouseWheelMoved", "MouseEnter",
          "MouseExit", "WindowClosed", "WindowBoundsChanged", "WindowShown", "WindowHidden"})
      handle(instance, event, consume);
    return instance;
  }
  // Kinds in order of arrival. The Carbon handler holds this vector's address, so it is a member
  // of the fixture and not a local of clickable().
  std::vector<UInt32> below;
};

TEST_F(OverlayEventTest, NothingIsRaisedBeforeInstallEventHandlerNorAfterRemoveEventHandler) {
  ObjectRef instance = clickable();
  call(instance, "Show");
  // (150, 150) lies inside the overlay, which covers 100 to 300 across and 100 to 200 down, so
  // silence here is due to the handler not being installed.
  server::mouse_move(150, 150);
  server::mouse_down();
  server::mouse_up();
  EXPECT_TRUE(raised.empty());
  call(instance, "InstallEventHandler");
  call(instance, "InstallEventHandler");  // replaces the first: each event raised once
  // The pointer was already inside, so this move crosses no edge and MouseMoved comes without a
  // MouseEnter.
  server::mouse_move(160, 150);
  EXPECT_EQ(raised_names(), (std::vector<std::string>{"MouseMoved"}));
  call(instance, "RemoveEventHandler");
  server::mouse_move(170, 150);
  EXPECT_EQ(raised.size(), 1u);
}

TEST_F(OverlayEventTest, WindowEventsAreRaisedAndAlwaysPassedOn) {
  // Even with consuming asked for, the window events must reach CountBelow, because a Sub has no
  // answer that could stop them.
  ObjectRef instance = clickable(true);
  server::mouse_move(1000, 800);  // away from where the window goes
  call(instance, "InstallEventHandler");
  call(instance, "Show");
  call(instance, "SetBounds", {integer(0), integer(0), integer(50), integer(50)});
  call(instance, "Hide");
  server::close_window(window_of(instance));
  EXPECT_EQ(raised_names(), (std::vector<std::string>{"WindowShown", "WindowBoundsChanged",
                                                      "WindowHidden", "WindowClosed"}));
  for (const Raised& r : raised) EXPECT_TRUE(r.args.empty()) << r.event;
  // Four events were raised but three kinds are expected, as the closed event is not in
  // kBelowTypes.
  EXPECT_EQ(below, (std::vector<UInt32>{kEventWindowShown, kEventWindowBoundsChanged,
                                        kEventWindowHidden}));
}

TEST_F(OverlayEventTest, AMouseEventHostCodeConsumesGoesNoFurther) {
  ObjectRef consuming = clickable(true);
  call(consuming, "InstallEventHandler");
  call(consuming, "Show");
  // Show has already raised WindowShown. It is dropped from `raised` but stays in `below`, so the
  // check on `below` searches for one kind and does not compare the whole list.
  raised.clear();
  server::mouse_move(150, 150);
  server::mouse_down();
  EXPECT_EQ(raised_names(), (std::vector<std::string>{"MouseEnter", "MouseMoved", "MouseDown"}));
  EXPECT_TRUE(std::find(below.begin(), below.end(), UInt32(kEventMouseDown)) == below.end());
  server::mouse_up();
}

TEST_F(OverlayEventTest, AMouseEventNotConsumedOrNotHandledGoesOn) {
  ObjectRef instance = clickable(false);
  call(instance, "InstallEventHandler");
  call(instance, "Show");
  server::mouse_move(150, 150);
  server::mouse_down();
  // The press found an implementation that answered false; the release finds none. Both must reach
  // CountBelow.
  runtime.remove_handler(instance, "MouseUp");  // no implementation at all
  server::mouse_up();
  EXPECT_EQ(below, (std::vector<UInt32>{kEventWindowShown, kEventMouseMoved, kEventMouseDown,
                                        kEventMouseUp}));
}

TEST_F(OverlayEventTest, MouseEventsCarryTheirArgumentsInGlobalCoordinates) {
  ObjectRef instance = clickable();
  call(instance, "InstallEventHandler");
  call(instance, "Show");
  raised.clear();
  server::mouse_move(150, 140);
  // Set after the first move, so the enter event and the first MouseMoved carry 0 and the events
  // after them carry both keys.
  server::set_modifiers(shiftKey | cmdKey);
  server::mouse_move(155, 142);
  server::mouse_down(kEventMouseButtonSecondary);
  // With the button held, a move is raised as MouseDragged and not as MouseMoved.
  server::mouse_move(160, 145);
  server::mouse_up();
  server::scroll(kEventMouseWheelAxisY, -2);
  server::mouse_move(400, 145);  // out of the window: exit, and no move for this window
  ASSERT_EQ(raised_names(),
            (std::vector<std::string>{"MouseEnter", "MouseMoved", "MouseMoved", "MouseDown",
                                      "MouseDragged", "MouseUp", "MouseWheelMoved", "MouseExit"}));
  auto args = [&](size_t i) {
    std::vector<double> values;
    for (const Value& v : raised[i].args) values.push_back(v.as_double());
    return values;
  };
  double mods = shiftKey | cmdKey;
  EXPECT_EQ(args(0), (std::vector<double>{150, 140, 0}));
  // The last two values are the distance from the previous position: 155 - 150 = 5 and 142 - 140 =
  // 2.
  EXPECT_EQ(args(2), (std::vector<double>{155, 142, mods, 5, 2}));
  EXPECT_EQ(args(3), (std::vector<double>{155, 142, mods, 2, 1}));
  // The drag adds its distance, 160 - 155 = 5 and 145 - 142 = 3, and then the button, 2 for the
  // secondary one.
  EXPECT_EQ(args(4), (std::vector<double>{160, 145, mods, 5, 3, 2}));
  EXPECT_EQ(args(5), (std::vector<double>{160, 145, mods, 2, 1}));
  EXPECT_EQ(args(6), (std::vector<double>{160, 145, mods, 1, -2}));
  EXPECT_EQ(args(7), (std::vector<double>{400, 145, mods}));

  // Where the overlay lies does not change x and y for one screen position.
  raised.clear();
  // The overlay now covers 300 to 500 across, so the resting pointer at (400, 145) is inside it.
  // Coordinates relative to the window would give (100, 45) there, not the (400, 145) expected
  // below.
  call(instance, "SetBounds", {integer(300), integer(100), integer(200), integer(100)});
  server::mouse_move(401, 145);
  server::mouse_move(400, 145);
  ASSERT_FALSE(raised.empty());
  EXPECT_EQ(raised.back().args[0].as_double(), 400);
  EXPECT_EQ(raised.back().args[1].as_double(), 145);
}

TEST_F(OverlayEventTest, OutsideTheRuntimeEveryEventGoesOnAndNothingIsRaised) {
  ObjectRef instance = clickable(true);
  call(instance, "InstallEventHandler");
  // Withheld before Show, so that WindowShown is covered as well as the mouse events. Host code
  // would consume the press, yet it must still arrive in `below`.
  runtime.withhold("REALinRuntime");
  call(instance, "Show");
  server::mouse_move(150, 150);
  server::mouse_down();
  server::mouse_up();
  runtime.offer_again("REALinRuntime");
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(below, (std::vector<UInt32>{kEventWindowShown, kEventMouseMoved, kEventMouseDown,
                                        kEventMouseUp}));
}

TEST_F(OverlayEventTest, TheImplementationIsLookedUpForEveryEvent) {
  ObjectRef instance = clickable();
  call(instance, "InstallEventHandler");
  call(instance, "Show");
  // Started after Show, which keeps the lookup for WindowShown out of the count.
  journal_on();
  server::mouse_move(150, 150);
  server::mouse_move(151, 150);
  EXPECT_EQ(lines_of("GetEventInstance").size(), 3u);  // enter, and two moves
  journal_off();
}

}  // namespace

namespace {

using namespace overlay_test;
using OverlayClosingTest = OverlayTest;

TEST_F(OverlayClosingTest, HostCodeMayCloseTheOverlayInsideItsOwnEvent) {
  ObjectRef instance = created(100, 100, 200, 100);
  int closed_in = 0;
  runtime.add_handler(instance, "MouseMoved", [&](const ObjectRef& self, std::vector<Value>&) {
    ++closed_in;
    // The window goes away while its own event is still being handled. The instance itself stays
    // alive, held by the fixture's list and by `instance`.
    runtime.call_method(self, "Close");
    return Value::boolean(false);
  });
  call(instance, "InstallEventHandler");
  call(instance, "Show");
  server::mouse_move(150, 150);
  server::mouse_move(160, 150);  // the window is gone: nothing more
  EXPECT_EQ(closed_in, 1);
  EXPECT_EQ(window_of(instance), nullptr);
  // Release is true by default, so Close disposes of the window; one that was merely hidden or
  // detached could still be listed.
  EXPECT_TRUE(server::windows_in_order().empty());
}

}  // namespace
