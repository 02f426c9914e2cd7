// Where windows are and how large: the structure and content regions, the title bar, its
// buttons and the port, in global coordinates.
#include "windows/calls.h"

using namespace qvr::carbon;
using namespace qvr::carbon::windows;

namespace {

// The regions that SetWindowBounds accepts; the others can only be read.
bool is_settable_region(WindowRegionCode code) {
  return code == kWindowStructureRgn || code == kWindowContentRgn;
}

// The bounds of one of the regions the Window Manager reports; false for any other code.
bool region_bounds(const Window& window, WindowRegionCode code, Rect* bounds) {
  Rect structure = window.structure(), content = window.content();
  switch (code) {
    case kWindowStructureRgn:
      *bounds = structure;
      return true;
    case kWindowContentRgn:
      // In the Dock a collapsed window shows no content: its region is empty.
      *bounds = window.collapsed ? Rect{0, 0, 0, 0} : content;
      return true;
    // Unlike the content region, this one keeps the content's bounds while the window is
    // collapsed.
    case kWindowGlobalPortRgn:
      *bounds = content;
      return true;
    // The strip above the content, as wide as the whole structure: structure {100, 50, 400, 350}
    // with content top 122 gives {100, 50, 122, 350}.
    case kWindowTitleBarRgn:
      *bounds = window.has_title_bar()
                    ? Rect{structure.top, structure.left, content.top, structure.right}
                    : Rect{0, 0, 0, 0};
      return true;
    case kWindowCloseBoxRgn:
      *bounds = title_button_box(window, server::TitleButton::close);
      return true;
    case kWindowCollapseBoxRgn:
      *bounds = title_button_box(window, server::TitleButton::minimise);
      return true;
    case kWindowZoomBoxRgn:
      *bounds = title_button_box(window, server::TitleButton::zoom);
      return true;
    default:
      return false;
  }
}

// The region's bounds for a call that writes them to `output`: errInvalidWindowRef,
// paramErr for no output, errWindowRegionCodeInvalid, or noErr.
OSStatus read_region(WindowRef window, WindowRegionCode code, const void* output, Rect* bounds) {
  Window* known = the_server().find(window);
  // The region code is looked at last, so an unknown window is reported before a NULL output, and
  // that before a bad code.
  if (OSStatus status = reading_status(known, output)) return status;
  return region_bounds(*known, code, bounds) ? OSStatus(noErr)
                                             : OSStatus(errWindowRegionCodeInvalid);
}

// Moves the window's content to (left, top) at width × height.
bool place(Window* window, short left, short top, short width, short height) {
  // Turns a corner and a size into edges: left 10, top 40, width 300, height 200 becomes {40, 10,
  // 240, 310}.
  return the_server().change_bounds(window,
                                    Rect{top, left, short(top + height), short(left + width)});
}

}  // namespace

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds) {
  Entry call("GetWindowBounds", window, regionCode, present(globalBounds, "<Rect>"));
  // Read into a local first, so the caller's rectangle is left alone when the call fails.
  Rect bounds;
  OSStatus status = read_region(window, regionCode, globalBounds, &bounds);
  if (status) return call.returns(status);
  *globalBounds = bounds;
  return call.returns(status, static_cast<const Rect*>(globalBounds));
}

OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn) {
  Entry call("GetWindowRegion", window, inRegionCode, ioWinRgn);
  Rect bounds;
  OSStatus status = read_region(window, inRegionCode, ioWinRgn, &bounds);
  if (status) return call.returns(status);
  // The handle was only tested for NULL above; RectRgn looks it up and copies the bounds. The
  // empty content of a collapsed window makes an empty region.
  RectRgn(ioWinRgn, &bounds);
  return call.returns(status);
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds) {
  Entry call("SetWindowBounds", window, regionCode, globalBounds);
  Window* known = the_server().find(window);
  if (!known) return call.returns(OSStatus(errInvalidWindowRef));
  if (!globalBounds) return call.returns(OSStatus(paramErr));
  if (!is_settable_region(regionCode)) return call.returns(OSStatus(errWindowRegionCodeInvalid));
  if (call.faulted()) return call.returns(OSStatus(memFullErr));
  // The server is given content bounds, so a structure rectangle is converted first.
  Rect content =
      regionCode == kWindowContentRgn ? *globalBounds : known->content_for_structure(*globalBounds);
  // Tested after the conversion, so that a structure rectangle leaving no room for content is
  // refused as well as an empty one.
  if (content.bottom <= content.top || content.right <= content.left)
    return call.returns(OSStatus(paramErr));
  // A false answer from change_bounds and guarded's fallback both end as memFullErr.
  bool placed = guarded(false, [&] { return the_server().change_bounds(known, content); });
  return call.returns(placed ? OSStatus(noErr) : OSStatus(memFullErr));
}

// Keeps the top left corner of the content and changes only its size. There is no status to
// return, so an unknown window or a size of zero or less is ignored.
void SizeWindow(WindowRef window, short w, short h, Boolean fUpdate) {
  Entry call("SizeWindow", window, w, h, bool(fUpdate));
  guarded([&] {
    Window* known = the_server().find(window);
    if (!known || w <= 0 || h <= 0) return;
    place(known, known->content().left, known->content().top, w, h);
  });
}

// Puts the top left corner of the content, not of the structure, at the given point and keeps the
// content's size.
void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front) {
  Entry call("MoveWindow", window, hGlobal, vGlobal, bool(front));
  guarded([&] {
    Window* known = the_server().find(window);
    if (!known) return;
    const Rect& content = known->content();
    place(known, hGlobal, vGlobal, short(content.right - content.left),
          short(content.bottom - content.top));
    // The window is looked up again by its handle in case the move ended with it disposed of; only
    // then is the old pointer used.
    if (front && the_server().find(window)) the_server().bring_to_front(known);
  });
}
