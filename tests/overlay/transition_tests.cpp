// The eight transition methods: which Window Manager call each makes, with which bounds form
// and options, and the status each returns.
#include "overlay_test.h"

namespace {

using namespace overlay_test;

// One row of a table: a form, its arguments that vary, and the journal line expected from it. The
// effect, action and bounds are the same for all rows and are filled in by expect_call.
struct Case {
  const std::string* declaration;
  // An empty Value stands for a nil parent.
  Value parent;
  bool bounds;
  const char* line;  // the one Window Manager call made, tags numbered as tag_windows does
};

class OverlayTransitionTest : public OverlayTest {
 protected:
  // Calls the case's form with a fade-in, bounds (10, 20, 300, 200) when it takes them, and
  // then `more`, and expects its one Window Manager call to read as the case says.
  void expect_call(const Case& c, const ObjectRef& instance, std::vector<const void*> windows,
                   std::vector<Value> more = {}) {
    // Arguments are added in the order the declarations list them: parent, effect, action, then
    // the bounds, then async and duration. A form without bounds simply leaves out the middle
    // part.
    std::vector<Value> args = {c.parent, integer(kWindowFadeTransitionEffect),
                               integer(kWindowShowTransitionAction)};
    if (c.bounds)
      for (int v : {10, 20, 300, 200}) args.push_back(integer(v));
    for (Value& v : more) args.push_back(v);
    journal_on();
    // The order of `windows` fixes the names in the expected lines: the instance is window1, the
    // next one window2, and so on.
    for (const void* window : windows) support::tag(window, "window");
    EXPECT_EQ(transition(*c.declaration, instance, args).as_integer(), 0) << c.line;
    // Keeps only the lines about transitions, so other calls made on the way do not disturb the
    // count of one.
    std::vector<std::string> lines = journal_off("Transition");
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0], c.line);
    // The asynchronous cases fade for 0.5 seconds, so one second is enough for the fade to finish
    // before the next case.
    server::run(1);  // an asynchronous fade ends
    // The rows share one instance, and each asks for the show action, so the window has to be
    // hidden again between them.
    call(instance, "Hide");
  }

  // The declaration of form `n` (20 to 27 of the method table) and a call of it as registered.
  Value transition(const std::string& declaration, const ObjectRef& instance,
                   std::vector<Value> args) {
    // TransitionOverlay and TransitionWindow each have four forms, so a name alone would not tell
    // which is meant; the whole declaration picks one.
    return call(declared_method("OverlayWindowQVR", declaration), std::move(args), instance);
  }
};

// Bounds, async and duration together: the longest of the forms that take an overlay as parent.
const std::string kOverlayWithOptions =
    "TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as integer, left as "
    "integer, top as integer, width as integer, height as integer, async as boolean, duration as "
    "double) as integer";
// Five parameters, with async directly after action. In the forms with bounds an integer stands
// there, so the types tell the forms apart as well as the count.
const std::string kOverlayWithDuration =
    "TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as integer, async "
    "as boolean, duration as double) as integer";
const std::string kOverlayInBounds =
    "TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as integer, left as "
    "integer, top as integer, width as integer, height as integer) as integer";
const std::string kOverlay =
    "TransitionOverlay(parent as OverlayWindowQVR, effect as integer, action as integer) as "
    "integer";
// From here on the parent is a host window. The parameters after it match those of the
// TransitionOverlay forms.
const std::string kWindowWithOptions =
    "TransitionWindow(parent as window, effect as integer, action as integer, left as integer, "
    "top as integer, width as integer, height as integer, async as boolean, duration as double) "
    "as integer";
const std::string kWindowWithDuration =
    "TransitionWindow(parent as window, effect as integer, action as integer, async as boolean, "
    "duration as double) as integer";
const std::string kWindowInBounds =
    "TransitionWindow(parent as window, effect as integer, action as integer, left as integer, "
    "top as integer, width as integer, height as integer) as integer";
const std::string kWindow =
    "TransitionWindow(parent as window, effect as integer, action as integer) as integer";

TEST_F(OverlayTransitionTest, TheFormsWithoutAsyncUseTheParentCallOnlyWithAParent) {
  ObjectRef instance = created(0, 0, 40, 40);
  ObjectRef parent_overlay = created(100, 100, 40, 40);
  ObjectRef parent_window = host_window(300, 300, 40, 40);
  const Case cases[] = {
      {&kOverlay, Value(), false, "TransitionWindow(window1, 4, 1, NULL) -> 0"},
      {&kOverlay, Value::object(parent_overlay), false,
       "TransitionWindowAndParent(window1, window2, 4, 1, NULL) -> 0"},
      {&kOverlayInBounds, Value::object(parent_overlay), true,
       "TransitionWindowAndParent(window1, window2, 4, 1, {20, 10, 220, 310}) -> 0"},
      {&kOverlayInBounds, Value(), true,
       "TransitionWindow(window1, 4, 1, {20, 10, 220, 310}) -> 0"},
      {&kWindow, Value(), false, "TransitionWindow(window1, 4, 1, NULL) -> 0"},
      {&kWindow, Value::object(parent_window), false,
       "TransitionWindowAndParent(window1, window3, 4, 1, NULL) -> 0"},
      {&kWindowInBounds, Value::object(parent_window), true,
       "TransitionWindowAndParent(window1, window3, 4, 1, {20, 10, 220, 310}) -> 0"},
      {&kWindowInBounds, Value(), true, "TransitionWindow(window1, 4, 1, {20, 10, 220, 310}) -> 0"},
  };
  for (const Case& c : cases)
    expect_call(c, instance,
                {window_of(instance), window_of(parent_overlay), window_of(parent_window)});
}

TEST_F(OverlayTransitionTest, TheFormsWithAsyncPassAnHIRectAndTheParentInTheOptions) {
  ObjectRef instance = created(0, 0, 40, 40);
  ObjectRef parent_window = host_window(300, 300, 40, 40);
  // An HIRect holds an origin and a size, so the bounds appear as given, {10, 20, 300, 200}, with
  // no edges added up. In the options the second value is the duration and the third the parent,
  // NULL when there is none. One call serves both cases, with or without a parent.
  const Case cases[] = {
      {&kOverlayWithOptions, Value(), true,
       "TransitionWindowWithOptions(window1, 4, 1, {10, 20, 300, 200}, true, {0, 0.5, NULL, "
       "NULL}) -> 0"},
      {&kOverlayWithDuration, Value(), false,
       "TransitionWindowWithOptions(window1, 4, 1, NULL, true, {0, 0.5, NULL, NULL}) -> 0"},
      {&kWindowWithOptions, Value::object(parent_window), true,
       "TransitionWindowWithOptions(window1, 4, 1, {10, 20, 300, 200}, true, {0, 0.5, window2, "
       "NULL}) -> 0"},
      {&kWindowWithDuration, Value::object(parent_window), false,
       "TransitionWindowWithOptions(window1, 4, 1, NULL, true, {0, 0.5, window2, NULL}) -> 0"},
  };
  // Two windows are tagged here, so the host window is window2, where the test above has it as
  // window3.
  for (const Case& c : cases)
    expect_call(c, instance, {window_of(instance), window_of(parent_window)},
                {boolean(true), number(0.5)});
}

TEST_F(OverlayTransitionTest, AnAsynchronousFadeInStepsTheTransparencyAsTheClockRuns) {
  ObjectRef instance = created(0, 0, 40, 40);
  EXPECT_EQ(transition(kOverlayWithDuration, instance,
                       {Value(), integer(kWindowFadeTransitionEffect),
                        integer(kWindowShowTransitionAction), boolean(true), number(0.5)})
                .as_integer(),
            0);
  // The call has returned with the fade only begun: the window is already visible but fully
  // transparent.
  EXPECT_TRUE(IsWindowVisible(window_of(instance)));
  EXPECT_EQ(runtime.get_property(instance, "Transparency").as_double(), 0);
  server::run(0.25);
  // 0.25 of 0.5 seconds is half the fade. The transparency moves in steps, so the value may be
  // slightly off 0.5.
  EXPECT_NEAR(runtime.get_property(instance, "Transparency").as_double(), 0.5, 0.04);
  server::run(0.25);
  // The end of the fade is compared exactly: the last step must land on 1 and not merely near it.
  EXPECT_EQ(runtime.get_property(instance, "Transparency").as_double(), 1);
}

TEST_F(OverlayTransitionTest, TheWindowManagersStatusComesBackUnchanged) {
  ObjectRef instance = created(0, 0, 40, 40);
  // A sheet needs its parent; an instance without a window reaches the Window Manager with none.
  EXPECT_EQ(transition(kOverlay, instance,
                       {Value(), integer(kWindowSheetTransitionEffect),
                        integer(kWindowShowTransitionAction)})
                .as_integer(),
            paramErr);
  // overlay() makes an instance without calling Create. The call is still made, and the error is
  // the Window Manager's answer to a null window, not a 0 as if nothing had been asked.
  EXPECT_EQ(transition(kWindow, overlay(),
                       {Value(), integer(kWindowFadeTransitionEffect),
                        integer(kWindowShowTransitionAction)})
                .as_integer(),
            errInvalidWindowRef);
  // A host window without a Carbon window counts as no parent.
  EXPECT_EQ(transition(kWindow, instance,
                       {Value::object(runtime.make_window()), integer(kWindowSlideTransitionEffect),
                        integer(kWindowMoveTransitionAction)})
                .as_integer(),
            paramErr);
}

}  // namespace
