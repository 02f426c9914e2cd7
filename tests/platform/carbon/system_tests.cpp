// Window levels, regions, Gestalt and ExitToShell.
#include "window_test.h"

#include <climits>

#include "qvr/carbon/exit.h"
#include "qvr/carbon/gestalt.h"

namespace {

using SystemTest = WindowTest;

TEST_F(SystemTest, WindowLevelsByKey) {
  // The loop below indexes this table by key without checking its length, so it must hold at least
  // kCGNumberOfWindowLevelKeys entries, in key order. The levels themselves do not rise with the
  // key.
  const CGWindowLevel levels[] = {INT_MIN, INT_MIN + 5, INT_MIN + 25, -20,          0,
                                  3,       3,           20,           24,           25,
                                  8,       101,         500,          1000,         INT_MAX - 16,
                                  102,     200,         19,           INT_MIN + 45, INT_MAX - 17,
                                  1500};
  for (CGWindowLevelKey key = 0; key < kCGNumberOfWindowLevelKeys; ++key)
    EXPECT_EQ(CGWindowLevelForKey(key), levels[key]) << "key " << key;
  // A key just past the range and a negative one both give 0. Key 4 also has level 0, so the
  // answer alone does not reveal a bad key.
  EXPECT_EQ(CGWindowLevelForKey(kCGNumberOfWindowLevelKeys), 0);
  EXPECT_EQ(CGWindowLevelForKey(-1), 0);
}

TEST_F(SystemTest, RegionsAreRectanglesOrEmpty) {
  RgnHandle region = NewRgn();
  Rect bounds = {1, 1, 1, 1};
  EXPECT_TRUE(EmptyRgn(region));
  // SetRectRgn takes left, top, right, bottom, while a Rect lists top, left, bottom, right: 10,
  // 20, 30, 60 reads back as 20, 10, 60, 30.
  SetRectRgn(region, 10, 20, 30, 60);
  GetRegionBounds(region, &bounds);
  EXPECT_EQ((std::vector<int>{bounds.top, bounds.left, bounds.bottom, bounds.right}),
            (std::vector<int>{20, 10, 60, 30}));
  // Bottom and right (10) lie before top and left (50), which must empty the region, not leave its
  // former rectangle in place.
  Rect inverted = {50, 50, 10, 10};
  RectRgn(region, &inverted);
  EXPECT_TRUE(EmptyRgn(region));
  EXPECT_EQ(qvr::support::live_count("Region"), 1);
  DisposeRgn(region);
  EXPECT_EQ(qvr::support::live_count("Region"), 0);
  // bounds still holds a right side of 30 from the first read, so the 0 expected next shows that
  // the call wrote to it.
  GetRegionBounds(region, &bounds);  // unknown now: the empty rectangle
  EXPECT_EQ(bounds.right, 0);
  // Disposing of the same handle again must simply return; nothing is left to count.
  DisposeRgn(region);
}

TEST_F(SystemTest, GestaltAnswersTheSystemAndWhatTheProcessSets) {
  // Values set through Gestalt outlive a single call, so the test starts from a reset table and
  // resets it again at the end.
  qvr::carbon::reset_gestalt();
  SInt32 value = 0;
  EXPECT_EQ(Gestalt(gestaltSystemVersion, &value), noErr);
  EXPECT_EQ(value, 0x1068);
  EXPECT_EQ(Gestalt(gestaltSysArchitecture, &value), noErr);
  EXPECT_EQ(value, gestaltIntel);
  const OSType selector = 0x51565269;  // 'QVRi'
  EXPECT_EQ(Gestalt(selector, &value), gestaltUndefSelectorErr);
  // Replacing needs a selector that exists, New needs one that does not, and Set accepts both: it
  // creates 1234 here and later overwrites it with 99.
  EXPECT_EQ(ReplaceGestaltValue(selector, 1), gestaltUndefSelectorErr);
  EXPECT_EQ(SetGestaltValue(selector, 1234), noErr);
  EXPECT_EQ(Gestalt(selector, &value), noErr);
  EXPECT_EQ(value, 1234);
  EXPECT_EQ(NewGestaltValue(selector, 5), gestaltDupSelectorErr);
  EXPECT_EQ(SetGestaltValue(selector, 99), noErr);
  EXPECT_EQ(Gestalt(selector, &value), noErr);
  EXPECT_EQ(value, 99);
  EXPECT_EQ(DeleteGestaltValue(selector), noErr);
  EXPECT_EQ(Gestalt(selector, &value), gestaltUndefSelectorErr);
  EXPECT_EQ(DeleteGestaltValue(selector), gestaltUndefSelectorErr);
  EXPECT_EQ(NewGestaltValue(selector, 5), noErr);
  // The selector was defined again just before, so the error can only come from the null pointer.
  EXPECT_EQ(Gestalt(selector, nullptr), paramErr);
  qvr::carbon::reset_gestalt();
  EXPECT_EQ(Gestalt(selector, &value), gestaltUndefSelectorErr);
}

TEST_F(SystemTest, ExitToShellEndsThroughTheInstalledExitPath) {
  int exits = 0;
  // The handler captures a local by reference, so the previous one must be put back before the
  // test returns. Because this handler returns, ExitToShell returns too and the checks after it
  // can run.
  qvr::carbon::ExitHandler before = qvr::carbon::set_exit_handler([&] { ++exits; });
  qvr::support::journal_enable(true);
  ExitToShell();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(qvr::support::journal_lines(), (std::vector<std::string>{"ExitToShell()"}));
  qvr::carbon::set_exit_handler(before);
}

TEST_F(SystemTest, ExitToShellWithoutAnExitPathEndsTheProcess) {
  // The block runs in a child process, so clearing the handler there leaves this process's handler
  // alone and nothing needs restoring.
  EXPECT_EXIT(
      {
        qvr::carbon::set_exit_handler(nullptr);
        ExitToShell();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
