/*
 * Holds the tracking regions in one shared list that owns them, and tests whether a point lies in
 * one. A reference is looked up by comparing it with each region held, so one that has ended is
 * not found. Regions leave the list when their count runs out, when their window goes, or all
 * together in clear; each time their journal tag is forgotten before the memory is freed.
 */
#include "events/tracking_region.h"

#include <algorithm>

#include "qvr/support/journal.h"

namespace qvr::carbon::events {

TrackingRegion::TrackingRegion(WindowRef window, const Rect& area, MouseTrackingOptions options,
                               MouseTrackingRegionID id, void* ref_con, EventTargetRef notify)
    : window_(window),
      area_(area),
      options_(options),
      id_(id),
      ref_con_(ref_con),
      notify_(notify) {}

// The right and bottom edges are outside. A LocalClip area of {0, 0, 20, 30} with content at left
// 100, top 50 covers x from 100 up to but not including 130, and y from 50 up to 70. A GlobalClip
// area is used as it stands.
bool TrackingRegion::contains(float x, float y, short left, short top) const {
  float dx = options_ == kMouseTrackingOptionsLocalClip ? left : 0;
  float dy = options_ == kMouseTrackingOptionsLocalClip ? top : 0;
  return x >= area_.left + dx && x < area_.right + dx && y >= area_.top + dy &&
         y < area_.bottom + dy;
}

TrackingRegions& TrackingRegions::shared() {
  static auto* regions = new TrackingRegions;  // windows may outlive statics
  return *regions;
}

TrackingRegion* TrackingRegions::add(std::unique_ptr<TrackingRegion> region) {
  regions_.push_back(std::move(region));
  return regions_.back().get();
}

TrackingRegion* TrackingRegions::find(MouseTrackingRef ref) const {
  for (const auto& region : regions_)
    if (region->ref() == ref) return region.get();
  return nullptr;
}

void TrackingRegions::release(TrackingRegion* region) {
  if (--region->retain_count <= 0) erase(region);
}

void TrackingRegions::remove_window(WindowRef window) {
  // The regions are gathered first because erase changes regions_, which would upset a loop still
  // walking it.
  std::vector<TrackingRegion*> going;
  for (const auto& region : regions_)
    if (region->window() == window) going.push_back(region.get());
  for (TrackingRegion* region : going) erase(region);
}

void TrackingRegions::erase(TrackingRegion* region) {
  support::forget_tag(region);
  // The region must be in the list: erasing at the end position is undefined.
  regions_.erase(std::find_if(regions_.begin(), regions_.end(),
                              [&](const auto& held) { return held.get() == region; }));
}

void TrackingRegions::clear() {
  for (const auto& region : regions_) support::forget_tag(region.get());
  regions_.clear();
}

}  // namespace qvr::carbon::events
