// Regions, as rectangles: made, set, read and given back.
#include <Carbon/QuickDraw.h>

#include <memory>
#include <unordered_map>

#include "qvr/support/live_objects.h"
#include "entry.h"

using namespace qvr::carbon;

namespace {

// A region's record and its master pointer, handed out as the handle.
struct Region {
  MacRegion record{sizeof(MacRegion), {0, 0, 0, 0}};
  // The handle is the address of this member, so a Region must stay where it was allocated; the
  // map holds it by unique_ptr for that reason.
  RgnPtr master = &record;
  qvr::support::LiveObject live{qvr::support::live_counter("Region")};
};

// The regions that exist, by handle: a handle that is not in here is never followed.
std::unordered_map<RgnHandle, std::unique_ptr<Region>>& regions() {
  // Allocated and not deleted, so the map is still there while static objects are destroyed at
  // exit.
  static auto* known = new std::unordered_map<RgnHandle, std::unique_ptr<Region>>;  // as ports
  return *known;
}

// The address is looked up before it is followed; null, unknown and disposed handles give null.
MacRegion* find(RgnHandle rgn) {
  return regions().count(rgn) ? *rgn : nullptr;
}

void set_bounds(MacRegion* region, Rect bounds) {
  // Empty and inverted rectangles are stored as zeros. {10, 5, 20, 5} has height but no width, and
  // becomes {0, 0, 0, 0}.
  if (bounds.bottom <= bounds.top || bounds.right <= bounds.left) bounds = Rect{0, 0, 0, 0};
  region->rgnBBox = bounds;
}

}  // namespace

RgnHandle NewRgn(void) {
  Entry call("NewRgn");
  RgnHandle handle = guarded(nullptr, [] {
    auto region = std::make_unique<Region>();
    // Taken before the move below; it points into the heap object, which stays put when its owner
    // changes.
    RgnHandle handle = &region->master;
    regions().emplace(handle, std::move(region));
    return handle;
  });
  return call.returns(handle);
}

void DisposeRgn(RgnHandle rgn) {
  Entry call("DisposeRgn", rgn);
  if (!find(rgn)) return;
  regions().erase(rgn);
  // A later region may get the same address, so the tag kept for this one is dropped.
  qvr::support::forget_tag(rgn);
}

void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom) {
  Entry call("SetRectRgn", rgn, left, top, right, bottom);
  // Rect lists top first, while the arguments start with left.
  if (MacRegion* region = find(rgn)) set_bounds(region, Rect{top, left, bottom, right});
}

void RectRgn(RgnHandle rgn, const Rect* r) {
  Entry call("RectRgn", rgn, r);
  MacRegion* region = find(rgn);
  if (region && r) set_bounds(region, *r);
}

Rect* GetRegionBounds(RgnHandle region, Rect* bounds) {
  Entry call("GetRegionBounds", region, present(bounds, "<Rect>"));
  if (!bounds) return nullptr;
  MacRegion* known = find(region);
  *bounds = known ? known->rgnBBox : Rect{0, 0, 0, 0};
  call.result(static_cast<const Rect*>(bounds));
  return bounds;
}

Boolean EmptyRgn(RgnHandle rgn) {
  Entry call("EmptyRgn", rgn);
  MacRegion* region = find(rgn);
  // Height alone decides, since set_bounds zeroes a rectangle without width. An unknown region
  // counts as empty.
  return call.returns(!region || region->rgnBBox.bottom <= region->rgnBBox.top);
}
