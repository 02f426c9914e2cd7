// Exception frames of the 32-bit runtime. Each guarded region's frame is the caller's own
// memory: a jmp_buf and four pointers behind it, the first of which receives the thrown object
// and the second links to the frame outside. The frames of a thread form a chain, the innermost
// first. Nothing here runs a C++ destructor between a throw and its landing: the throw takes its
// frame off the chain, closes its journal line and only then jumps.
#include <Foundation/Foundation.h>
#include <objc/objc-exception.h>
#include <setjmp.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "qvr/cocoa/exceptions.h"
#include "qvr/cocoa/journal.h"
#include "qvr/cocoa/object.h"
#include "qvr/support/journal.h"

namespace qvr::cocoa {
namespace {

struct LocalExceptionData {
  jmp_buf buf;
  void* pointers[4];
};
enum { kThrown = 0, kOuterFrame = 1 };

thread_local LocalExceptionData* innermost_frame = nullptr;
// Set while an uncaught exception is being handled: one raised then ends the process at once.
thread_local bool handling_uncaught = false;
NSUncaughtExceptionHandler* installed_handler = nullptr;

LocalExceptionData* frame_of(void* data) {
  return static_cast<LocalExceptionData*>(data);
}

std::string frame_tag(const void* data) {
  return support::tag(data, "frame");
}

// Foundation's last word on an exception nobody handled.
[[noreturn]] void terminate_uncaught(id exception) {
  std::string name = "(null)", reason = "(null)";
  support::guarded([&] {
    if (is_instance_of(exception, builtin_class("NSException"))) {
      name = description_of(exception_name(exception));
      reason = description_of(exception_reason(exception));
    } else if (exception) {
      name = class_of(exception)->name();
    }
  });
  std::fprintf(stderr, "*** Terminating app due to uncaught exception '%s', reason: '%s'\n",
               name.c_str(), reason.c_str());
  std::abort();
}

// An object thrown with no frame left: the installed handler has its say, then the process
// ends.
[[noreturn]] void uncaught(id exception) {
  NSUncaughtExceptionHandler* handler = installed_handler;
  if (handler && !handling_uncaught) {
    handling_uncaught = true;
    handler(exception);
  }
  terminate_uncaught(exception);
}

}  // namespace

int exception_frame_depth() {
  int depth = 0;
  for (const LocalExceptionData* frame = innermost_frame; frame;
       frame = static_cast<const LocalExceptionData*>(frame->pointers[kOuterFrame]))
    ++depth;
  return depth;
}

UncaughtHandler uncaught_exception_handler() {
  return installed_handler;
}

void forget_exception_state() {
  installed_handler = nullptr;
  innermost_frame = nullptr;
  handling_uncaught = false;
}

}  // namespace qvr::cocoa

using qvr::cocoa::Entry;
using qvr::cocoa::frame_of;
using qvr::cocoa::innermost_frame;
using qvr::support::lazy;

void objc_exception_try_enter(void* localExceptionData) {
  Entry call("objc_exception_try_enter",
             lazy([&] { return qvr::cocoa::frame_tag(localExceptionData); }));
  auto* frame = frame_of(localExceptionData);
  frame->pointers[qvr::cocoa::kThrown] = nullptr;
  frame->pointers[qvr::cocoa::kOuterFrame] = innermost_frame;
  innermost_frame = frame;
}

void objc_exception_try_exit(void* localExceptionData) {
  Entry call("objc_exception_try_exit",
             lazy([&] { return qvr::cocoa::frame_tag(localExceptionData); }));
  auto* frame = frame_of(localExceptionData);
  if (frame != innermost_frame) {
    std::fprintf(stderr, "objc_exception_try_exit: frame %p is not the innermost one\n",
                 localExceptionData);
    return;
  }
  innermost_frame =
      static_cast<qvr::cocoa::LocalExceptionData*>(frame->pointers[qvr::cocoa::kOuterFrame]);
}

id objc_exception_extract(void* localExceptionData) {
  Entry call("objc_exception_extract",
             lazy([&] { return qvr::cocoa::frame_tag(localExceptionData); }));
  return call.returns(static_cast<id>(frame_of(localExceptionData)->pointers[qvr::cocoa::kThrown]));
}

int objc_exception_match(Class exceptionClass, id exception) {
  Entry call("objc_exception_match", exceptionClass, exception);
  if (!exceptionClass) return call.returns(0);
  return call.returns(
      qvr::cocoa::is_instance_of(exception, *qvr::cocoa::class_object(exceptionClass)) ? 1 : 0);
}

void objc_exception_throw(id exception) {
  qvr::cocoa::LocalExceptionData* frame;
  {
    Entry call("objc_exception_throw", exception);
    frame = innermost_frame;
    if (frame)
      innermost_frame =
          static_cast<qvr::cocoa::LocalExceptionData*>(frame->pointers[qvr::cocoa::kOuterFrame]);
  }
  if (!frame) qvr::cocoa::uncaught(exception);
  frame->pointers[qvr::cocoa::kThrown] = exception;
  _longjmp(frame->buf, 1);
}

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler) {
  Entry call("NSSetUncaughtExceptionHandler", qvr::support::present(handler, "<handler>"));
  qvr::cocoa::installed_handler = handler;
}

NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler(void) {
  Entry call("NSGetUncaughtExceptionHandler");
  return qvr::cocoa::installed_handler;
}
