// Flushing a window port's pixels to the window server.
#include "windows/calls.h"

using namespace qvr::carbon;
using namespace qvr::carbon::windows;

void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) {
  Entry call("QDFlushPortBuffer", port, region);
  guarded([&] {
    Window* window = the_server().window_of_port(port);
    if (!window) return;
    Rect area = window->port().bounds();
    if (region) GetRegionBounds(region, &area);
    window->flush(area);
  });
}
