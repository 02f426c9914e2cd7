// A mouse tracking region: a rectangle of a window (window-local, moving with the window, for
// LocalClip; global for GlobalClip), clipped once when it is made, with its ID, reference
// constant and the target told when the pointer enters or leaves it. Reference-counted; the
// window's disposal ends its regions whatever their count.
#pragma once

#include <Carbon/CarbonEvents.h>

#include <memory>
#include <vector>

#include "qvr/support/live_objects.h"

namespace qvr::carbon::events {

class TrackingRegion {
 public:
  TrackingRegion(WindowRef window, const Rect& area, MouseTrackingOptions options,
                 MouseTrackingRegionID id, void* ref_con, EventTargetRef notify);

  MouseTrackingRef ref() { return reinterpret_cast<MouseTrackingRef>(this); }
  WindowRef window() const { return window_; }
  MouseTrackingRegionID id() const { return id_; }
  void* ref_con() const { return ref_con_; }
  // Null: the window's own target.
  EventTargetRef notify() const { return notify_; }
  // Whether the global point lies in the region of a window whose content's top left is
  // (left, top).
  bool contains(float x, float y, short left, short top) const;

  bool enabled = true;
  bool inside = false;
  int retain_count = 1;

 private:
  WindowRef window_;
  Rect area_;
  MouseTrackingOptions options_;
  MouseTrackingRegionID id_;
  void* ref_con_;
  EventTargetRef notify_;
  support::LiveObject live_{support::live_counter("MouseTrackingRef")};
};

// Every region, in the order they were made.
class TrackingRegions {
 public:
  static TrackingRegions& shared();
  TrackingRegion* add(std::unique_ptr<TrackingRegion> region);
  TrackingRegion* find(MouseTrackingRef ref) const;
  // Drops a reference; the last one ends the region.
  void release(TrackingRegion* region);
  void remove_window(WindowRef window);
  const std::vector<std::unique_ptr<TrackingRegion>>& all() const { return regions_; }
  void clear();

 private:
  void erase(TrackingRegion* region);
  std::vector<std::unique_ptr<TrackingRegion>> regions_;
};

}  // namespace qvr::carbon::events
