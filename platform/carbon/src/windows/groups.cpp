// Window groups: made, counted, nested, levelled, and windows moved between them.
#include "windows/calls.h"

using namespace qvr::carbon;
using namespace qvr::carbon::windows;

// Once outGroup is known to be non-null it is cleared, so that a failure leaves NULL in it rather
// than an old value.
OSStatus CreateWindowGroup(WindowGroupAttributes inAttributes, WindowGroupRef* outGroup) {
  Entry call("CreateWindowGroup", hex(inAttributes), present(outGroup, "<WindowGroupRef>"));
  if (!outGroup) return call.returns(OSStatus(paramErr));
  *outGroup = nullptr;
  if (call.faulted()) return call.returns(OSStatus(memFullErr));
  WindowGroup* group = guarded(nullptr, [&] { return the_server().create_group(inAttributes); });
  if (!group) return call.returns(OSStatus(memFullErr));
  *outGroup = group->ref();
  return call.returns(OSStatus(noErr), *outGroup);
}

OSStatus RetainWindowGroup(WindowGroupRef inGroup) {
  Entry call("RetainWindowGroup", inGroup);
  WindowGroup* group = the_server().find(inGroup);
  if (!group) return call.returns(OSStatus(windowGroupInvalidErr));
  group->retain();
  return call.returns(OSStatus(noErr));
}

// Retaining is done on the group itself, but releasing goes through the server. The group pointer
// is not used afterwards, since this may have been the last reference.
OSStatus ReleaseWindowGroup(WindowGroupRef inGroup) {
  Entry call("ReleaseWindowGroup", inGroup);
  WindowGroup* group = the_server().find(inGroup);
  if (!group) return call.returns(OSStatus(windowGroupInvalidErr));
  guarded([&] { the_server().release_group(group); });
  return call.returns(OSStatus(noErr));
}

// There is no status to return, so an unknown group reads as a count of 0.
ItemCount GetWindowGroupRetainCount(WindowGroupRef inGroup) {
  Entry call("GetWindowGroupRetainCount", inGroup);
  WindowGroup* group = the_server().find(inGroup);
  return call.returns(group ? group->retain_count() : ItemCount(0));
}

OSStatus GetWindowGroupAttributes(WindowGroupRef inGroup, WindowGroupAttributes* outAttributes) {
  Entry call("GetWindowGroupAttributes", inGroup,
             present(outAttributes, "<WindowGroupAttributes>"));
  WindowGroup* group = the_server().find(inGroup);
  // The group is checked before the output pointer: with both bad, the answer is
  // windowGroupInvalidErr.
  if (!group) return call.returns(OSStatus(windowGroupInvalidErr));
  if (!outAttributes) return call.returns(OSStatus(paramErr));
  *outAttributes = group->attributes();
  return call.returns(OSStatus(noErr), hex(*outAttributes));
}

OSStatus ChangeWindowGroupAttributes(WindowGroupRef inGroup,
                                     WindowGroupAttributes setTheseAttributes,
                                     WindowGroupAttributes clearTheseAttributes) {
  Entry call("ChangeWindowGroupAttributes", inGroup, hex(setTheseAttributes),
             hex(clearTheseAttributes));
  WindowGroup* group = the_server().find(inGroup);
  if (!group) return call.returns(OSStatus(windowGroupInvalidErr));
  // Both masks go to the group as given; no combination of them is refused here.
  group->change_attributes(setTheseAttributes, clearTheseAttributes);
  return call.returns(OSStatus(noErr));
}

OSStatus SetWindowGroupLevel(WindowGroupRef inGroup, SInt32 inLevel) {
  Entry call("SetWindowGroupLevel", inGroup, inLevel);
  WindowGroup* group = the_server().find(inGroup);
  if (!group) return call.returns(OSStatus(windowGroupInvalidErr));
  // Only groups directly under the root take a level. With A under the root and B under A, A is
  // accepted and B gets paramErr. The root is tested first because it has no parent to follow.
  if (group->is_root() || !group->parent()->is_root()) return call.returns(OSStatus(paramErr));
  guarded([&] { the_server().set_group_level(group, inLevel); });
  return call.returns(OSStatus(noErr));
}

// Reading is wider than setting: nested groups and the root answer too.
OSStatus GetWindowGroupLevel(WindowGroupRef inGroup, SInt32* outLevel) {
  Entry call("GetWindowGroupLevel", inGroup, present(outLevel, "<SInt32>"));
  WindowGroup* group = the_server().find(inGroup);
  if (!group) return call.returns(OSStatus(windowGroupInvalidErr));
  if (!outLevel) return call.returns(OSStatus(paramErr));
  *outLevel = group->level();
  return call.returns(OSStatus(noErr), *outLevel);
}

OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup) {
  Entry call("SetWindowGroup", inWindow, inNewGroup);
  Window* window = the_server().find(inWindow);
  if (!window) return call.returns(OSStatus(errInvalidWindowRef));
  WindowGroup* group = the_server().find(inNewGroup);
  if (!group) return call.returns(OSStatus(windowGroupInvalidErr));
  // Windows cannot be put into the root group directly, only into groups below it.
  if (group->is_root()) return call.returns(OSStatus(paramErr));
  // The lambda returns true once the move is done, so false can only be guarded's fallback,
  // reported as memFullErr.
  bool moved = guarded(false, [&] {
    the_server().set_window_group(window, group);
    return true;
  });
  return call.returns(moved ? OSStatus(noErr) : OSStatus(memFullErr));
}

WindowGroupRef GetWindowGroup(WindowRef inWindow) {
  Entry call("GetWindowGroup", inWindow);
  Window* window = the_server().find(inWindow);
  // A known window is taken to have a group, so group() is followed without a test; NULL means the
  // window is unknown.
  return call.returns(window ? window->group()->ref() : nullptr);
}

// Moves a group under another one. Unlike SetWindowGroup, it accepts the root as the destination.
OSStatus SetWindowGroupParent(WindowGroupRef inGroup, WindowGroupRef inNewGroup) {
  Entry call("SetWindowGroupParent", inGroup, inNewGroup);
  WindowGroup* group = the_server().find(inGroup);
  WindowGroup* parent = the_server().find(inNewGroup);
  if (!group || !parent) return call.returns(OSStatus(windowGroupInvalidErr));
  // The root stays at the top, and a group cannot go under one it contains: if A contains B,
  // giving A the parent B would close a loop.
  if (group->is_root() || group->contains(parent)) return call.returns(OSStatus(paramErr));
  // A group whose window_count is above zero is not moved; its windows have to leave it first.
  if (group->window_count > 0) return call.returns(OSStatus(windowGroupInvalidErr));
  bool moved = guarded(false, [&] {
    the_server().set_group_parent(group, parent);
    return true;
  });
  return call.returns(moved ? OSStatus(noErr) : OSStatus(memFullErr));
}

WindowGroupRef GetWindowGroupParent(WindowGroupRef inGroup) {
  Entry call("GetWindowGroupParent", inGroup);
  WindowGroup* group = the_server().find(inGroup);
  // NULL stands for an unknown group as well as for one without a parent, such as the root.
  return call.returns(group && group->parent() ? group->parent()->ref() : nullptr);
}

// All classes together map to the root, a class with an entry in the class table to the tier named
// there, and any other value to NULL.
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass) {
  Entry call("GetWindowGroupOfClass", windowClass);
  WindowGroupRef group = nullptr;
  if (windowClass == kAllWindowClasses)
    group = the_server().root()->ref();
  else if (const auto* info = qvr::carbon::server::window_class_info(windowClass))
    group = the_server().tier(info->group)->ref();
  return call.returns(group);
}
