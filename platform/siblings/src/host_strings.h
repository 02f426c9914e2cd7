// Host strings as Core Foundation strings.
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <REALplugin.h>

namespace qvr::siblings {

// A new CFString with the host string's text, all of its bytes in its encoding (an unknown
// encoding read as Mac Roman); the empty string for nil. Null only when the bytes are not
// valid in that encoding.
CFStringRef copy_cf_string(REALstring string);

}  // namespace qvr::siblings
