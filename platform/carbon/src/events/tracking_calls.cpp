// Mouse tracking regions made for windows, read, switched and given back.
#include "events/calls.h"

using namespace qvr::carbon;
using namespace qvr::carbon::events;

namespace {

// Rect's order is top, left, bottom, right. {0, 0, 10, 10} and {5, 5, 20, 20} give {5, 5, 10, 10}.
Rect intersection(const Rect& a, const Rect& b) {
  Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
         std::min(a.right, b.right)};
  // Rectangles that only touch count as apart: {0, 0, 10, 10} and {10, 0, 20, 10} have top and
  // bottom both 10, so the result is the zero rectangle and not an inside-out one.
  if (r.bottom <= r.top || r.right <= r.left) return Rect{0, 0, 0, 0};
  return r;
}

Rect bounds_of(RgnHandle region) {
  Rect bounds;
  GetRegionBounds(region, &bounds);  // the empty rectangle for an unknown region
  return bounds;
}

}  // namespace

OSStatus CreateMouseTrackingRegion(WindowRef inWindow, RgnHandle inRegion, RgnHandle inClip,
                                   MouseTrackingOptions inOptions, MouseTrackingRegionID inID,
                                   void* inRefCon, EventTargetRef inTargetToNotify,
                                   MouseTrackingRef* outTrackingRef) {
  Entry call("CreateMouseTrackingRegion", inWindow, inRegion, inClip, inOptions, lazy([&] {
               return "{" + JournalFormat::text(Code{inID.signature}) + ", " +
                      std::to_string(inID.id) + "}";
             }),
             qvr::support::tagged(inRefCon, "refcon"), inTargetToNotify,
             present(outTrackingRef, "<MouseTrackingRef>"));
  server::Window* window = the_server().find(inWindow);
  // The options must equal one of the two values exactly, since the choice of clip below and the
  // test in TrackingRegion::contains both rest on it.
  if (!window || !inRegion || !outTrackingRef ||
      (inOptions != kMouseTrackingOptionsLocalClip && inOptions != kMouseTrackingOptionsGlobalClip))
    return call.returns(OSStatus(paramErr));
  if (call.faulted()) return call.returns(OSStatus(memFullErr));
  // The clip: the one given, else the window's content (local) or structure (global) now.
  Rect clip;
  if (inClip) {
    // No offset is applied, so a given clip must be in the same coordinates as the region:
    // window-local for LocalClip, global for GlobalClip.
    clip = bounds_of(inClip);
  } else if (inOptions == kMouseTrackingOptionsLocalClip) {
    const Rect& c = window->content();
    // Moves the content rectangle to the window's own origin, because a LocalClip region is
    // window-local. Content of {100, 50, 400, 650} becomes {0, 0, 300, 600}.
    clip = Rect{0, 0, short(c.bottom - c.top), short(c.right - c.left)};
  } else {
    clip = window->structure();
  }
  // Only bounding rectangles are used, so a region of another shape tracks as its bounds. If
  // nothing is left after clipping, the region is still made, but no point lies in it.
  Rect area = intersection(bounds_of(inRegion), clip);
  // The list owns the region from here on; the pointer that comes back is only borrowed.
  TrackingRegion* region = guarded(nullptr, [&] {
    return TrackingRegions::shared().add(std::make_unique<TrackingRegion>(
        inWindow, area, inOptions, inID, inRefCon, inTargetToNotify));
  });
  if (!region) return call.returns(OSStatus(memFullErr));
  *outTrackingRef = region->ref();
  // A region made under the pointer of a visible window is entered at once.
  guarded([&] { the_server().update_tracking(); });
  // The region stays made and the caller keeps its reference whatever becomes of the update above.
  return call.returns_status(OSStatus(noErr), *outTrackingRef);
}

OSStatus RetainMouseTrackingRegion(MouseTrackingRef inMouseRef) {
  Entry call("RetainMouseTrackingRegion", inMouseRef);
  TrackingRegion* region = TrackingRegions::shared().find(inMouseRef);
  if (!region) return call.returns(OSStatus(paramErr));
  // Each retain needs its own release, though disposal of the window ends the region without
  // waiting for them.
  ++region->retain_count;
  return call.returns(OSStatus(noErr));
}

OSStatus ReleaseMouseTrackingRegion(MouseTrackingRef inMouseRef) {
  Entry call("ReleaseMouseTrackingRegion", inMouseRef);
  TrackingRegion* region = TrackingRegions::shared().find(inMouseRef);
  if (!region) return call.returns(OSStatus(paramErr));
  // This may destroy the region, so the pointer must not be used afterwards.
  TrackingRegions::shared().release(region);
  return call.returns(OSStatus(noErr));
}

OSStatus GetMouseTrackingRegionID(MouseTrackingRef inMouseRef, MouseTrackingRegionID* outID) {
  Entry call("GetMouseTrackingRegionID", inMouseRef, present(outID, "<MouseTrackingRegionID>"));
  TrackingRegion* region = TrackingRegions::shared().find(inMouseRef);
  if (!region || !outID) return call.returns(OSStatus(paramErr));
  *outID = region->id();
  return call.returns(OSStatus(noErr));
}

OSStatus GetMouseTrackingRegionRefCon(MouseTrackingRef inMouseRef, void** outRefCon) {
  Entry call("GetMouseTrackingRegionRefCon", inMouseRef, present(outRefCon, "<refcon>"));
  TrackingRegion* region = TrackingRegions::shared().find(inMouseRef);
  if (!region || !outRefCon) return call.returns(OSStatus(paramErr));
  *outRefCon = region->ref_con();
  return call.returns(OSStatus(noErr));
}

OSStatus SetMouseTrackingRegionEnabled(MouseTrackingRef inMouseRef, Boolean inEnabled) {
  Entry call("SetMouseTrackingRegionEnabled", inMouseRef, bool(inEnabled));
  TrackingRegion* region = TrackingRegions::shared().find(inMouseRef);
  if (!region) return call.returns(OSStatus(paramErr));
  // Stored before the update, so that update_tracking already finds the new value.
  region->enabled = inEnabled;
  guarded([&] { the_server().update_tracking(); });
  return call.returns(OSStatus(noErr));
}
