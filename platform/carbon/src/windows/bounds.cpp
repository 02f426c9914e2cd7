// Where windows are and how large: the structure and content regions in global coordinates.
#include "windows/calls.h"

using namespace qvr::carbon;
using namespace qvr::carbon::windows;

namespace {

bool is_region(WindowRegionCode code) {
  return code == kWindowStructureRgn || code == kWindowContentRgn;
}

// Moves the window's content to (left, top) at width × height.
bool place(Window* window, short left, short top, short width, short height) {
  return the_server().change_bounds(window,
                                    Rect{top, left, short(top + height), short(left + width)});
}

}  // namespace

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds) {
  Entry call("GetWindowBounds", window, regionCode, present(globalBounds, "<Rect>"));
  Window* known = the_server().find(window);
  OSStatus status = reading_status(known, globalBounds);
  if (status == noErr && !is_region(regionCode)) status = errWindowRegionCodeInvalid;
  if (status) return call.returns(status);
  *globalBounds = regionCode == kWindowContentRgn ? known->content() : known->structure();
  return call.returns(status, static_cast<const Rect*>(globalBounds));
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds) {
  Entry call("SetWindowBounds", window, regionCode, globalBounds);
  Window* known = the_server().find(window);
  if (!known) return call.returns(OSStatus(errInvalidWindowRef));
  if (!globalBounds) return call.returns(OSStatus(paramErr));
  if (!is_region(regionCode)) return call.returns(OSStatus(errWindowRegionCodeInvalid));
  if (call.faulted()) return call.returns(OSStatus(memFullErr));
  Rect content =
      regionCode == kWindowContentRgn ? *globalBounds : known->content_for_structure(*globalBounds);
  if (content.bottom <= content.top || content.right <= content.left)
    return call.returns(OSStatus(paramErr));
  bool placed = guarded(false, [&] { return the_server().change_bounds(known, content); });
  return call.returns(placed ? OSStatus(noErr) : OSStatus(memFullErr));
}

void SizeWindow(WindowRef window, short w, short h, Boolean fUpdate) {
  Entry call("SizeWindow", window, w, h, bool(fUpdate));
  guarded([&] {
    Window* known = the_server().find(window);
    if (!known || w <= 0 || h <= 0) return;
    place(known, known->content().left, known->content().top, w, h);
  });
}

void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front) {
  Entry call("MoveWindow", window, hGlobal, vGlobal, bool(front));
  guarded([&] {
    Window* known = the_server().find(window);
    if (!known) return;
    const Rect& content = known->content();
    place(known, hGlobal, vGlobal, short(content.right - content.left),
          short(content.bottom - content.top));
    if (front && the_server().find(window)) the_server().bring_to_front(known);
  });
}
