/* The headers are C as well as C++: this file is compiled as C, and reports how C lays the
   records out. */
#include <Carbon/Carbon.h>
#include <stddef.h>

#include "c_layout.h"

struct CLayout qvr_c_layout(void) {
  struct CLayout layout;
  CFStringRef constant = CFSTR("from C");
  layout.fsref_size = sizeof(FSRef);
  layout.fsspec_size = sizeof(FSSpec);
  layout.fsspec_name_offset = offsetof(FSSpec, name);
  layout.hfs_name_size = sizeof(HFSUniStr255);
  layout.constant_length = CFStringGetLength(constant);
  layout.transition_options_size = sizeof(TransitionWindowOptions);
  layout.transition_options_window_offset = offsetof(TransitionWindowOptions, window);
  layout.tracking_id_size = sizeof(MouseTrackingRegionID);
  return layout;
}
