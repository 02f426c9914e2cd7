// The levels of the window order by key. Where the headers of the time and running systems
// disagree, the running systems' values are used: they are what a window actually got.
#include <CoreGraphics/CGWindowLevel.h>

#include <climits>

#include "qvr/quartz/entry.h"

namespace {

constexpr CGWindowLevel kBase = INT_MIN;
constexpr CGWindowLevel kMinimum = kBase + 5;
constexpr CGWindowLevel kDesktop = kMinimum + 20;
constexpr CGWindowLevel kMaximum = INT_MAX - kCGNumReservedWindowLevels;

constexpr CGWindowLevel kLevels[kCGNumberOfWindowLevelKeys] = {
    kBase,          // base
    kMinimum,       // minimum
    kDesktop,       // desktop
    -20,            // backstop menu
    0,              // normal
    3,              // floating
    3,              // torn-off menu
    20,             // dock
    24,             // main menu
    25,             // status
    8,              // modal panel
    101,            // pop-up menu
    500,            // dragging
    1000,           // screen saver
    kMaximum,       // maximum
    102,            // overlay
    200,            // help
    19,             // utility
    kDesktop + 20,  // desktop icon
    kMaximum - 1,   // cursor
    1500,           // assistive tech high
};

}  // namespace

CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key) {
  qvr::quartz::Entry call("CGWindowLevelForKey", int(key));
  return call.returns(key >= 0 && key < kCGNumberOfWindowLevelKeys ? kLevels[key] : 0);
}
