// What every Window Manager entry point works with: the server and the entry-point kit.
#pragma once

#include <Carbon/Carbon.h>

#include "entry.h"
#include "windowserver/server.h"

namespace qvr::carbon::windows {

using server::Window;
using server::WindowGroup;

inline server::WindowServer& the_server() {
  return server::WindowServer::shared();
}

// What a call reading a window's value answers: errInvalidWindowRef for an unknown window,
// paramErr for a NULL output argument, else noErr.
inline OSStatus reading_status(const void* known_window, const void* output) {
  if (!known_window) return errInvalidWindowRef;
  return output ? OSStatus(noErr) : OSStatus(paramErr);
}

}  // namespace qvr::carbon::windows
