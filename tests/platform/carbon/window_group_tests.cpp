// Window groups: their reference counts, nesting and levels, and the window order they give.
#include "window_test.h"

#include <vector>

namespace {

using WindowGroupTest = WindowTest;
using qvr::carbon::window_server::windows_in_order;

// The caller gets the creator's reference and has to give it back with ReleaseWindowGroup.
// EXPECT_EQ records a failed creation but does not stop the test.
WindowGroupRef NewGroup(WindowGroupAttributes attributes = 0) {
  WindowGroupRef group = nullptr;
  EXPECT_EQ(CreateWindowGroup(attributes, &group), noErr);
  return group;
}

TEST_F(WindowGroupTest, AGroupLivesWhileItsCallersAndWindowsHoldReferences) {
  WindowGroupRef group = NewGroup();
  EXPECT_EQ(GetWindowGroupRetainCount(group), 1u);
  EXPECT_EQ(RetainWindowGroup(group), noErr);
  EXPECT_EQ(GetWindowGroupRetainCount(group), 2u);
  EXPECT_EQ(ReleaseWindowGroup(group), noErr);
  // A new window starts in the group of its class, so it has to be moved before it holds a
  // reference on this one.
  WindowRef window = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10));
  ASSERT_EQ(SetWindowGroup(window, group), noErr);
  EXPECT_EQ(GetWindowGroup(window), group);
  EXPECT_EQ(GetWindowGroupRetainCount(group), 2u);  // the window's own
  EXPECT_EQ(ReleaseWindowGroup(group), noErr);
  EXPECT_EQ(GetWindowGroupRetainCount(group), 1u);
  // One, although the class groups exist too: the server's own groups are not in this count.
  EXPECT_EQ(qvr::support::live_count("WindowGroup"), 1);
  DisposeWindow(window);
  EXPECT_EQ(qvr::support::live_count("WindowGroup"), 0);
  // The window held the last reference, so from here the ref is stale. The calls have to recognise
  // that: the count reads 0, and the calls that return a status answer windowGroupInvalidErr.
  EXPECT_EQ(GetWindowGroupRetainCount(group), 0u);
  EXPECT_EQ(ReleaseWindowGroup(group), windowGroupInvalidErr);
  EXPECT_EQ(RetainWindowGroup(group), windowGroupInvalidErr);
  SInt32 level;
  EXPECT_EQ(GetWindowGroupLevel(group, &level), windowGroupInvalidErr);
}

TEST_F(WindowGroupTest, MovingAWindowToAnotherGroupGivesItsOldGroupBack) {
  WindowGroupRef first = NewGroup(), second = NewGroup();
  WindowRef window = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10));
  WindowGroupRef document = GetWindowGroupOfClass(kDocumentWindowClass);
  // Read after the window is made, so the count already includes that window's reference; moving
  // the window away must lower it by exactly one.
  ItemCount document_count = GetWindowGroupRetainCount(document);
  SetWindowGroup(window, first);
  EXPECT_EQ(GetWindowGroupRetainCount(document), document_count - 1);
  // The first group goes from 2 to 1 here, leaving only the window's reference.
  ReleaseWindowGroup(first);
  SetWindowGroup(window, second);  // the last reference on the first goes with the window
  EXPECT_EQ(GetWindowGroupRetainCount(first), 0u);
  EXPECT_EQ(GetWindowGroupRetainCount(second), 2u);
  // The root group takes no windows of its own and is refused with paramErr, while the dead first
  // group on the next line gives windowGroupInvalidErr.
  EXPECT_EQ(SetWindowGroup(window, GetWindowGroupOfClass(kAllWindowClasses)), paramErr);
  EXPECT_EQ(SetWindowGroup(window, first), windowGroupInvalidErr);
  ReleaseWindowGroup(second);
}

TEST_F(WindowGroupTest, AGroupInsideAnotherIsHeldByItAndGoesToTheRootWhenItGoes) {
  WindowGroupRef outer = NewGroup(), inner = NewGroup();
  WindowGroupRef root = GetWindowGroupOfClass(kAllWindowClasses);
  EXPECT_EQ(GetWindowGroupParent(inner), root);
  // The new parent takes a reference, so inner goes from 1 to 2. The root takes none on the groups
  // below it: a fresh group is under the root and still counts 1.
  ASSERT_EQ(SetWindowGroupParent(inner, outer), noErr);
  EXPECT_EQ(GetWindowGroupParent(inner), outer);
  EXPECT_EQ(GetWindowGroupRetainCount(inner), 2u);
  EXPECT_EQ(SetWindowGroupParent(outer, inner), paramErr);  // a group cannot go inside itself
  EXPECT_EQ(SetWindowGroupLevel(inner, 5), paramErr);       // only groups under the root
  // This is outer's only reference, so outer goes. It drops its hold on inner, from 2 to 1, and
  // inner passes to the root instead of going with it.
  ReleaseWindowGroup(outer);
  EXPECT_EQ(GetWindowGroupRetainCount(inner), 1u);
  EXPECT_EQ(GetWindowGroupParent(inner), root);
  ReleaseWindowGroup(inner);
  EXPECT_EQ(qvr::support::live_count("WindowGroup"), 0);
}

TEST_F(WindowGroupTest, AGroupWithWindowsCannotChangeItsParent) {
  WindowGroupRef group = NewGroup(), parent = NewGroup();
  WindowRef window = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10));
  SetWindowGroup(window, group);
  // The group is alive; here windowGroupInvalidErr means that it still contains a window. Once the
  // window is disposed of, the same call succeeds.
  EXPECT_EQ(SetWindowGroupParent(group, parent), windowGroupInvalidErr);
  DisposeWindow(window);
  EXPECT_EQ(SetWindowGroupParent(group, parent), noErr);
  // The parent still holds the group after this, so it is the release of the parent on the next
  // line that frees both.
  ReleaseWindowGroup(group);
  ReleaseWindowGroup(parent);
  EXPECT_EQ(qvr::support::live_count("WindowGroup"), 0);
}

TEST_F(WindowGroupTest, TheServersOwnGroupsKeepTheirLastReference) {
  WindowGroupRef document = GetWindowGroupOfClass(kDocumentWindowClass);
  ItemCount count = GetWindowGroupRetainCount(document);
  // Releases more often than there are references. With a count of 3, for example, two of the five
  // calls bring it to 1, and the other three still return noErr but leave it there.
  for (ItemCount i = 0; i < count + 2; ++i) EXPECT_EQ(ReleaseWindowGroup(document), noErr);
  EXPECT_EQ(GetWindowGroupRetainCount(document), 1u);
  EXPECT_EQ(GetWindowGroupOfClass(kDocumentWindowClass), document);
  // An undefined class has no group, and the lookup does not fall back to another one.
  EXPECT_EQ(GetWindowGroupOfClass(7), nullptr);
}

TEST_F(WindowGroupTest, ClassGroupsHaveTheLevelsOfTheirTiers) {
  // Tiers are not one to a class: plain windows share the normal level with documents, and alerts
  // share the modal panel level.
  const struct {
    WindowClass window_class;
    CGWindowLevelKey key;
  } tiers[] = {
      {kDocumentWindowClass, kCGNormalWindowLevelKey},
      {kPlainWindowClass, kCGNormalWindowLevelKey},
      {kFloatingWindowClass, kCGFloatingWindowLevelKey},
      {kUtilityWindowClass, kCGUtilityWindowLevelKey},
      {kModalWindowClass, kCGModalPanelWindowLevelKey},
      {kAlertWindowClass, kCGModalPanelWindowLevelKey},
      {kHelpWindowClass, kCGHelpWindowLevelKey},
      {kOverlayWindowClass, kCGOverlayWindowLevelKey},
  };
  for (const auto& tier : tiers) {
    // Starts at -1 because the normal level is 0: a call that returned noErr without writing a
    // level would otherwise pass for two of the rows.
    SInt32 level = -1;
    EXPECT_EQ(GetWindowGroupLevel(GetWindowGroupOfClass(tier.window_class), &level), noErr);
    EXPECT_EQ(level, CGWindowLevelForKey(tier.key)) << "class " << tier.window_class;
  }
}

TEST_F(WindowGroupTest, WindowsAreOrderedByLevelThenNewestFirst) {
  // The creation order mixes the tiers on purpose. The overlay is the oldest window and must still
  // come first, while between the two documents the newer one leads.
  WindowRef overlay = Make(kOverlayWindowClass, Bounds(0, 0, 10, 10));
  WindowRef document1 = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10));
  WindowRef floating = Make(kFloatingWindowClass, Bounds(0, 0, 10, 10));
  WindowRef document2 = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10));
  EXPECT_EQ(windows_in_order(), (std::vector<WindowRef>{overlay, floating, document2, document1}));
  // The last argument brings the window forward, but only within its level: document1 passes
  // document2 and stays behind the floating window.
  MoveWindow(document1, 5, 5, true);
  EXPECT_EQ(windows_in_order(), (std::vector<WindowRef>{overlay, floating, document1, document2}));

  // A group's level moves its windows; a lower level sends them behind.
  WindowGroupRef group = NewGroup();
  SetWindowGroup(floating, group);
  // Allowed because the group is directly under the root; a nested group would be refused a level
  // of its own.
  EXPECT_EQ(SetWindowGroupLevel(group, CGWindowLevelForKey(kCGScreenSaverWindowLevelKey)), noErr);
  EXPECT_EQ(windows_in_order(), (std::vector<WindowRef>{floating, overlay, document1, document2}));
  // The backstop menu level is below the normal one, so the floating window drops behind both
  // documents.
  SetWindowGroupLevel(group, CGWindowLevelForKey(kCGBackstopMenuLevelKey));
  EXPECT_EQ(windows_in_order(), (std::vector<WindowRef>{overlay, document1, document2, floating}));
  ReleaseWindowGroup(group);
}

TEST_F(WindowGroupTest, AWindowJoiningAGroupGoesBehindItsWindowsWhenComingFromBelow) {
  WindowRef overlay = Make(kOverlayWindowClass, Bounds(0, 0, 10, 10));
  WindowRef target = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10));
  WindowRef other = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10));
  WindowGroupRef shared = NewGroup(kWindowGroupAttrMoveTogether | kWindowGroupAttrLayerTogether);
  // The parent has to be set while the group is still empty, as a group with windows is refused.
  // Inside the document group, shared takes the documents' level.
  ASSERT_EQ(SetWindowGroupParent(shared, GetWindowGroup(target)), noErr);
  SetWindowGroup(overlay, shared);  // from above: in front of its new level
  SetWindowGroup(target, shared);   // from the same level: behind the overlay
  // Before the two joins the order was overlay, other, target. The overlay enters in front of the
  // normal level, and the target lands directly behind it, which takes it past other.
  EXPECT_EQ(windows_in_order(), (std::vector<WindowRef>{overlay, target, other}));
  // Bringing the target forward brings its layer with it; moving it moves the overlay too.
  MoveWindow(target, 40, 30, false);
  Rect r;
  GetWindowBounds(overlay, kWindowContentRgn, &r);
  // Only the target was moved. Both windows began at 0, 0, so the overlay's shift by the same 40,
  // 30 puts it at left 40, top 30.
  EXPECT_EQ((std::vector<int>{r.left, r.top}), (std::vector<int>{40, 30}));
  WindowRef newest = Make(kDocumentWindowClass, Bounds(0, 0, 10, 10));
  // The position is unchanged, so only the order can differ. The overlay and the target pass
  // newest as a pair, and other, which is not in the group, stays where it was.
  MoveWindow(target, 40, 30, true);
  EXPECT_EQ(windows_in_order(), (std::vector<WindowRef>{overlay, target, newest, other}));
  ReleaseWindowGroup(shared);
}

TEST_F(WindowGroupTest, GroupAttributesChangeAsAsked) {
  WindowGroupRef group = NewGroup(kWindowGroupAttrSelectAsLayer);
  // The second argument is the attributes to set and the third those to clear, both applied in one
  // call.
  ASSERT_EQ(ChangeWindowGroupAttributes(
                group, kWindowGroupAttrMoveTogether | kWindowGroupAttrHideOnCollapse,
                kWindowGroupAttrSelectAsLayer),
            noErr);
  WindowGroupAttributes attributes = 0;
  EXPECT_EQ(GetWindowGroupAttributes(group, &attributes), noErr);
  // 0x12 is just the two bits that were set; the select-as-layer bit given at creation is gone.
  EXPECT_EQ(attributes, WindowGroupAttributes(0x12));
  ReleaseWindowGroup(group);
  EXPECT_EQ(ChangeWindowGroupAttributes(group, 1, 0), windowGroupInvalidErr);
}

}  // namespace
