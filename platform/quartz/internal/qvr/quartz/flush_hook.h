// For the stand-ins whose pixels Quartz draws into and something else shows: what flushing a
// context does once its pixels are written.
#pragma once

#include <CoreGraphics/CGContext.h>

#include <functional>

namespace qvr::quartz {

// Runs `hook` at every CGContextFlush of the context, after its pixels are written; an empty
// hook removes it. Ignored for a reference that is no context.
void set_context_flush_hook(CGContextRef context, std::function<void()> hook);

}  // namespace qvr::quartz
