// Window transitions: what the Window Manager refuses, and animations over the server's clock.
#include "event_test.h"

namespace {

namespace server = qvr::carbon::window_server;
using TransitionTest = WindowTest;

// The order matters: the asynchronous fade test installs its handler with a count of 2 and so gets
// only the first two entries, started and completed.
const std::vector<EventTypeSpec> kTransitionTypes = {
    {kEventClassWindow, kEventWindowTransitionStarted},
    {kEventClassWindow, kEventWindowTransitionCompleted},
    {kEventClassWindow, kEventWindowShown},
    {kEventClassWindow, kEventWindowHidden}};

// One call and the status it must return. The two flags say whether the call gets a real rectangle
// or parent, or null in its place.
struct Combination {
  const char* what;
  WindowTransitionEffect effect;
  WindowTransitionAction action;
  bool rect, parent;
  OSStatus status;
};

TEST_F(TransitionTest, EffectsTakeOnlyTheirActionsAndWhatTheyNeed) {
  WindowRef window = Make(kOverlayWindowClass, Bounds(10, 10, 40, 40));
  WindowRef parent = Make(kDocumentWindowClass, Bounds(100, 100, 40, 40));
  // Neighbouring rows mostly differ in one argument, so a wrong status points at the rule that
  // broke: genie fails without a rectangle and passes with one, and sheet does the same with its
  // parent. Slide refuses to show even when given a rectangle, and needs one to move. The last
  // three rows use effect and action numbers that must be refused.
  const Combination combinations[] = {
      {"zoom show", kWindowZoomTransitionEffect, kWindowShowTransitionAction, false, false, noErr},
      {"zoom move", kWindowZoomTransitionEffect, kWindowMoveTransitionAction, true, false,
       paramErr},
      {"fade hide", kWindowFadeTransitionEffect, kWindowHideTransitionAction, false, false, noErr},
      {"fade resize", kWindowFadeTransitionEffect, kWindowResizeTransitionAction, true, false,
       paramErr},
      {"genie without its rectangle", kWindowGenieTransitionEffect, kWindowShowTransitionAction,
       false, false, paramErr},
      {"genie with it", kWindowGenieTransitionEffect, kWindowShowTransitionAction, true, false,
       noErr},
      {"sheet without its parent", kWindowSheetTransitionEffect, kWindowShowTransitionAction, false,
       false, paramErr},
      {"sheet with it", kWindowSheetTransitionEffect, kWindowHideTransitionAction, false, true,
       noErr},
      {"slide show", kWindowSlideTransitionEffect, kWindowShowTransitionAction, true, false,
       paramErr},
      {"slide move without its rectangle", kWindowSlideTransitionEffect,
       kWindowMoveTransitionAction, false, false, paramErr},
      {"slide move", kWindowSlideTransitionEffect, kWindowMoveTransitionAction, true, false, noErr},
      {"effect 0", 0, kWindowShowTransitionAction, false, false, paramErr},
      {"effect 6", 6, kWindowShowTransitionAction, false, false, paramErr},
      {"action 5", kWindowFadeTransitionEffect, 5, false, false, paramErr},
  };
  Rect rect = Bounds(20, 20, 40, 40);
  // All rows share one window, so a row that succeeds may leave it shown or hidden for the next.
  // The expected statuses must not depend on that.
  for (const Combination& c : combinations) {
    EXPECT_EQ(TransitionWindowAndParent(window, c.parent ? parent : nullptr, c.effect, c.action,
                                        c.rect ? &rect : nullptr),
              c.status)
        << c.what;
  }
  // TransitionWindow has no parent to give: no sheets.
  EXPECT_EQ(
      TransitionWindow(window, kWindowSheetTransitionEffect, kWindowShowTransitionAction, nullptr),
      paramErr);
  // The effect and action are a pair accepted for a real window, so the null window alone causes
  // the error, which is its own code and not paramErr.
  EXPECT_EQ(
      TransitionWindow(nullptr, kWindowFadeTransitionEffect, kWindowShowTransitionAction, nullptr),
      errInvalidWindowRef);
  // The first field is the version. The tests below pass 0 and succeed, so the 1 here is what gets
  // the otherwise valid fade refused.
  TransitionWindowOptions options = {1, 0, nullptr, nullptr};
  EXPECT_EQ(TransitionWindowWithOptions(window, kWindowFadeTransitionEffect,
                                        kWindowShowTransitionAction, nullptr, false, &options),
            paramErr);
}

TEST_F(TransitionTest, ASynchronousFadeHasEndedWhenItReturns) {
  WindowRef window = Make(kOverlayWindowClass, Bounds(10, 10, 40, 40));
  Recorder recorder{};
  Record(window, recorder, kTransitionTypes);
  // Time is read from the server's clock, not the real one; the synchronous call moves that clock
  // on itself, with no server::run here.
  double start = server::now();
  ASSERT_EQ(
      TransitionWindow(window, kWindowFadeTransitionEffect, kWindowShowTransitionAction, nullptr),
      noErr);
  EXPECT_TRUE(IsWindowVisible(window));
  CGFloat alpha = 0;
  GetWindowAlpha(window, &alpha);
  EXPECT_EQ(alpha, 1);
  // With no options given, the fade takes a quarter of a second. The tolerance is one animation
  // step, a sixtieth of a second.
  EXPECT_NEAR(server::now() - start, 0.25, 1.0 / 60);
  // The shown event falls between started and completed: the window counts as shown while the fade
  // is still under way.
  EXPECT_EQ(recorder.kinds(), (std::vector<UInt32>{kEventWindowTransitionStarted, kEventWindowShown,
                                                   kEventWindowTransitionCompleted}));
  // Drops the events of the showing, so that the next comparison sees those of the hiding alone.
  recorder.seen.clear();
  ASSERT_EQ(
      TransitionWindow(window, kWindowZoomTransitionEffect, kWindowHideTransitionAction, nullptr),
      noErr);
  EXPECT_FALSE(IsWindowVisible(window));
  GetWindowAlpha(window, &alpha);
  EXPECT_EQ(alpha, 1);  // hidden with its own alpha, for the next showing
  EXPECT_EQ(recorder.kinds(),
            (std::vector<UInt32>{kEventWindowTransitionStarted, kEventWindowHidden,
                                 kEventWindowTransitionCompleted}));
}

// Reads the user data the transition events carry.
OSStatus RecordUserData(EventHandlerCallRef, EventRef event, void* data) {
  // data must point to a vector of pointers. The pointer carried by the event is stored as it is
  // and never followed, so tests can compare addresses.
  static_cast<std::vector<void*>*>(data)->push_back(
      Parameter<void*>(event, kEventParamUserData, typeVoidPtr));
  // Recording does not take the event, so other handlers still get it.
  return eventNotHandledErr;
}

TEST_F(TransitionTest, AnAsynchronousFadeStepsTheAlphaAsTheClockAdvances) {
  WindowRef window = Make(kOverlayWindowClass, Bounds(10, 10, 40, 40));
  std::vector<void*> user_data;
  // The count of 2 leaves out the shown and hidden events, so user_data gets one entry at the
  // start and one at the end.
  InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(RecordUserData), 2,
                      kTransitionTypes.data(), &user_data, nullptr);
  int marker = 0;
  // Version 0, half a second long, with the address of marker as the user data that the events
  // must carry.
  TransitionWindowOptions options = {0, 0.5, nullptr, &marker};
  ASSERT_EQ(TransitionWindowWithOptions(window, kWindowFadeTransitionEffect,
                                        kWindowShowTransitionAction, nullptr, true, &options),
            noErr);
  // Starts at a value no fade gives, so the 0 read next must have come from the call.
  CGFloat alpha = -1;
  GetWindowAlpha(window, &alpha);
  EXPECT_EQ(alpha, 0);
  EXPECT_TRUE(IsWindowVisible(window));
  // Half of the 0.5 seconds, so alpha should be near 0.5. One step changes it by (1/60) / 0.5,
  // about 0.033, and the tolerance of 0.04 allows for being one step off.
  server::run(0.25);
  GetWindowAlpha(window, &alpha);
  EXPECT_NEAR(alpha, 0.5, 0.04);
  // Brings the total to 0.55 seconds, past the end of the fade, so alpha must be exactly 1 and the
  // completed event sent.
  server::run(0.3);
  GetWindowAlpha(window, &alpha);
  EXPECT_EQ(alpha, 1);
  EXPECT_EQ(user_data, (std::vector<void*>{&marker, &marker}));
}

TEST_F(TransitionTest, ASlideStepsTheStructureBoundsWithTheirEvents) {
  WindowRef window = Make(kDocumentWindowClass, Bounds(10, 30, 40, 40));
  Recorder recorder{};
  recorder.pass_on = true;
  Record(window, recorder, {{kEventClassWindow, kEventWindowBoundsChanged}});
  // Origin (100, 200) and size 80 × 60 give a right side of 180 and a bottom of 260. The result is
  // therefore read back through the structure region, since the content lies inside the frame.
  HIRect to = {{100, 200}, {80, 60}};  // structure bounds
  // The call is synchronous, so the bounds are final when it returns. Null options are accepted
  // and leave the duration to the default.
  ASSERT_EQ(TransitionWindowWithOptions(window, kWindowSlideTransitionEffect,
                                        kWindowResizeTransitionAction, &to, false, nullptr),
            noErr);
  Rect structure;
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  EXPECT_EQ(structure.left, 100);
  EXPECT_EQ(structure.top, 200);
  EXPECT_EQ(structure.right, 180);
  EXPECT_EQ(structure.bottom, 260);
  // A quarter of a second, as the fade above takes, would make about 15 steps; asking for more
  // than 10 leaves some room while still ruling out a single jump.
  EXPECT_GT(recorder.seen.size(), 10u);  // a step each sixtieth of a second
}

TEST_F(TransitionTest, AWindowDisposedOfDuringItsTransitionEndsIt) {
  WindowRef window = Make(kOverlayWindowClass, Bounds(10, 10, 40, 40));
  // A full second, so that the window is disposed of with about 0.9 seconds of the fade still to
  // come.
  TransitionWindowOptions options = {0, 1, nullptr, nullptr};
  ASSERT_EQ(TransitionWindowWithOptions(window, kWindowFadeTransitionEffect,
                                        kWindowShowTransitionAction, nullptr, true, &options),
            noErr);
  server::run(0.1);
  DisposeWindow(window);
  // Runs past the planned end at 1 second, so any step still due for the disposed window would
  // happen here.
  server::run(1);
  // The transition must neither keep the window in the server's list nor put it back there when
  // its time is up.
  EXPECT_TRUE(server::windows_in_order().empty());
}

}  // namespace
