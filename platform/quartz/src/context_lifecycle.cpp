// A context's life: references, flushing and pages.
#include "qvr/quartz/flush_hook.h"
#include "qvr/quartz/entry.h"

using namespace qvr::quartz;

CFTypeID CGContextGetTypeID(void) {
  return Context::type_info().id;
}

// Hands back the handle it was given, even when no context was found to retain, so the call can be
// used inside an expression.
CGContextRef CGContextRetain(CGContextRef c) {
  Entry call("CGContextRetain", c);
  if (Context* context = context_of(c)) context->retain();
  return c;
}

void CGContextRelease(CGContextRef c) {
  Entry call("CGContextRelease", c);
  if (Context* context = context_of(c)) context->release();
}

void CGContextFlush(CGContextRef c) {
  Entry call("CGContextFlush", c);
  if (Context* context = context_of(c))
    guarded([&] {
      // The target is flushed first, so the hook runs after the target's flush has returned. The
      // hook is tested because calling an empty std::function throws.
      context->target().flush(*context);
      if (context->flush_hook) context->flush_hook();
    });
}

namespace qvr::quartz {

// Replaces any earlier hook, as a context holds one at a time. Passing an empty function removes
// it.
void set_context_flush_hook(CGContextRef c, std::function<void()> hook) {
  if (Context* context = context_of(c)) context->flush_hook = std::move(hook);
}

}  // namespace qvr::quartz

// Flushes the target just as CGContextFlush does, but does not call the flush hook.
void CGContextSynchronize(CGContextRef c) {
  Entry call("CGContextSynchronize", c);
  if (Context* context = context_of(c)) guarded([&] { context->target().flush(*context); });
}

void CGContextBeginPage(CGContextRef c, const CGRect* mediaBox) {
  Entry call("CGContextBeginPage", c, lazy([&] { return format_optional_rect(mediaBox); }));
  Context* context = context_of(c);
  if (context) guarded([&] { context->target().begin_page(*context, mediaBox); });
}

void CGContextEndPage(CGContextRef c) {
  Entry call("CGContextEndPage", c);
  if (Context* context = context_of(c)) guarded([&] { context->target().end_page(*context); });
}
