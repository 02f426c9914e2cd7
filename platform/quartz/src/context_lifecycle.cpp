// A context's life: references, flushing and pages.
#include "qvr/quartz/entry.h"

using namespace qvr::quartz;

CFTypeID CGContextGetTypeID(void) {
  return Context::type_info().id;
}

CGContextRef CGContextRetain(CGContextRef c) {
  JournalCall call("CGContextRetain");
  if (Context* context = enter(call, c)) context->retain();
  return c;
}

void CGContextRelease(CGContextRef c) {
  JournalCall call("CGContextRelease");
  if (Context* context = enter(call, c)) context->release();
}

void CGContextFlush(CGContextRef c) {
  JournalCall call("CGContextFlush");
  if (Context* context = enter(call, c)) guarded([&] { context->target().flush(*context); });
}

void CGContextSynchronize(CGContextRef c) {
  JournalCall call("CGContextSynchronize");
  if (Context* context = enter(call, c)) guarded([&] { context->target().flush(*context); });
}

void CGContextBeginPage(CGContextRef c, const CGRect* mediaBox) {
  JournalCall call("CGContextBeginPage");
  Context* context = enter(call, c);
  if (call.active()) call.raw(mediaBox ? format(*mediaBox) : std::string("NULL"));
  if (context) guarded([&] { context->target().begin_page(*context, mediaBox); });
}

void CGContextEndPage(CGContextRef c) {
  JournalCall call("CGContextEndPage");
  if (Context* context = enter(call, c)) guarded([&] { context->target().end_page(*context); });
}
