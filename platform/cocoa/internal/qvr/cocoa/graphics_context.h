// The current graphics context of this thread, as AppKit keeps it while something draws. The
// window server makes a window's context current for the length of its paint pass; outside
// every pass there is none and +[NSGraphicsContext currentContext] answers nil.
#pragma once

#include <CoreGraphics/CGContext.h>
#include <objc/objc.h>

namespace qvr::cocoa {

// Makes a new NSGraphicsContext over `port` current for the life of the scope; the context
// current before comes back after. The graphics context holds its own reference on the port.
class CurrentGraphicsContext {
 public:
  explicit CurrentGraphicsContext(CGContextRef port);
  ~CurrentGraphicsContext();
  CurrentGraphicsContext(const CurrentGraphicsContext&) = delete;
  CurrentGraphicsContext& operator=(const CurrentGraphicsContext&) = delete;

  id context() const { return context_; }

 private:
  id context_;
  id previous_;
};

// The current graphics context, or nil; no reference taken.
id current_graphics_context();

}  // namespace qvr::cocoa
