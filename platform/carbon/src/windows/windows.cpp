// Windows made, given back, shown and hidden, and what they are.
#include "windows/calls.h"

using namespace qvr::carbon;
using namespace qvr::carbon::windows;

namespace {

// The checks run in a fixed order and the first to fail picks the error, so a call with two faults
// reports the earlier one. noErr means that both pointers are non-null and the class has an entry;
// CreateNewWindow dereferences all three on the strength of that.
OSStatus refusal(WindowClass windowClass, WindowAttributes attributes, const Rect* bounds,
                 const WindowRef* outWindow) {
  if (!bounds || !outWindow) return paramErr;
  const auto* info = qvr::carbon::server::window_class_info(windowClass);
  if (!info) return errUnrecognizedWindowClass;
  // One bit outside at_creation refuses the whole call: with 0110 allowed, attributes of 0101
  // leave 0001.
  if (attributes & ~info->at_creation) return errUnsupportedWindowAttributesForClass;
  if (info->needs_compositing && !(attributes & kWindowCompositingAttribute))
    return errUnsupportedWindowAttributesForClass;
  if (OSStatus conflict = qvr::carbon::server::attribute_conflicts(attributes)) return conflict;
  // Empty and inverted rectangles are refused alike: top 40 with bottom 40 fails, bottom 41
  // passes.
  if (bounds->bottom <= bounds->top || bounds->right <= bounds->left) return paramErr;
  return noErr;
}

}  // namespace

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect* contentBounds, WindowRef* outWindow) {
  Entry call("CreateNewWindow", windowClass, hex(attributes), contentBounds,
             present(outWindow, "<WindowRef>"));
  // Cleared ahead of the checks, so that every failing return below leaves the caller a null
  // window rather than an old value.
  if (outWindow) *outWindow = nullptr;
  if (OSStatus refused = refusal(windowClass, attributes, contentBounds, outWindow))
    return call.returns(refused);
  if (call.faulted()) return call.returns(OSStatus(memFullErr));
  // The lambda dereferences the class entry and the bounds unchecked, so it must stay behind the
  // refusal above.
  Window* window = guarded(nullptr, [&] {
    return the_server().create_window(*qvr::carbon::server::window_class_info(windowClass),
                                      attributes, *contentBounds);
  });
  if (!window) return call.returns(OSStatus(memFullErr));
  *outWindow = window->ref();
  return call.returns(OSStatus(noErr), *outWindow);
}

void DisposeWindow(WindowRef window) {
  Entry call("DisposeWindow", window);
  guarded([&] {
    // The reference is looked up before it is used: one that the server does not know makes the
    // call do nothing.
    if (Window* known = the_server().find(window)) the_server().dispose_window(known);
  });
}

Boolean IsValidWindowPtr(WindowRef possibleWindow) {
  Entry call("IsValidWindowPtr", possibleWindow);
  return call.returns(the_server().find(possibleWindow) != nullptr);
}

void ShowWindow(WindowRef window) {
  Entry call("ShowWindow", window);
  guarded([&] {
    if (Window* known = the_server().find(window)) the_server().show(known);
  });
}

void HideWindow(WindowRef window) {
  Entry call("HideWindow", window);
  guarded([&] {
    if (Window* known = the_server().find(window)) the_server().hide(known);
  });
}

Boolean IsWindowVisible(WindowRef window) {
  Entry call("IsWindowVisible", window);
  Window* known = the_server().find(window);
  // An unknown window counts as not visible. The collapsed flag is not consulted here;
  // IsWindowCollapsed reports it separately.
  return call.returns(known && known->visible);
}

CGrafPtr GetWindowPort(WindowRef window) {
  Entry call("GetWindowPort", window);
  Window* known = the_server().find(window);
  return call.returns(known ? known->port().graf_ptr() : nullptr);
}

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
  Entry call("GetWindowClass", window, present(outClass, "<WindowClass>"));
  Window* known = the_server().find(window);
  // Judges the lookup and the out pointer together; both are dereferenced below only when the
  // status is zero.
  OSStatus status = reading_status(known, outClass);
  if (status) return call.returns(status);
  *outClass = known->info().window_class;
  return call.returns(status, *outClass);
}

OSStatus CollapseWindow(WindowRef window, Boolean collapse) {
  Entry call("CollapseWindow", window, bool(collapse));
  Window* known = the_server().find(window);
  if (!known) return call.returns(OSStatus(errInvalidWindowRef));
  // An unknown window is the one error reported; a known one gives noErr, whether or not it was
  // already in the state asked for.
  guarded([&] { the_server().collapse(known, collapse); });
  return call.returns(OSStatus(noErr));
}

Boolean IsWindowCollapsed(WindowRef window) {
  Entry call("IsWindowCollapsed", window);
  Window* known = the_server().find(window);
  return call.returns(known && known->collapsed);
}

Boolean IsWindowInStandardState(WindowRef inWindow, const Point* inIdealSize,
                                Rect* outIdealStandardState) {
  Entry call("IsWindowInStandardState", inWindow, present(inIdealSize, "<Point>"),
             present(outIdealStandardState, "<Rect>"));
  Window* known = the_server().find(inWindow);
  if (!known) return call.returns(false);
  // The rectangle is optional, and is left untouched when the window is unknown.
  if (outIdealStandardState) *outIdealStandardState = the_server().standard_state(*known);
  return call.returns(the_server().in_standard_state(*known));
}
