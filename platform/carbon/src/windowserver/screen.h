// The screen the windows are composited onto: its size in pixels (one pixel a point, the
// origin at the top left) and the plain desktop colour beneath every window.
#pragma once

#include <cstdint>

namespace qvr::carbon::server {

struct Screen {
  static constexpr int kDefaultWidth = 1440;
  static constexpr int kDefaultHeight = 900;
  static constexpr uint32_t kDefaultDesktop = 0xFF3A6EA5;  // opaque ARGB

  int width = kDefaultWidth;
  int height = kDefaultHeight;
  uint32_t desktop = kDefaultDesktop;
};

}  // namespace qvr::carbon::server
