// The autorelease pools of this thread: a stack, the innermost on top.
#pragma once

#include <objc/objc.h>

namespace qvr::cocoa {

// Puts `object` in the innermost pool, which releases it once for each time it was put there.
// With no pool in place it leaks, and says so as Cocoa does. Gives `object` back.
id autorelease(id object);
// The number of pools in place on this thread.
int autorelease_pool_depth();
// Drains every pool in place, the innermost first: the end of the process.
void drain_all_autorelease_pools();

}  // namespace qvr::cocoa
