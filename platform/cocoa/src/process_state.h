// The parts of the process-wide state that reset_process_state() puts back, each owned by the
// file that keeps it.
#pragma once

#include <objc/objc.h>

#include <string>

namespace qvr::cocoa {

void forget_exception_state();
void forget_shared_application();
void forget_graphics_contexts();

// The journal name of a message sent to `self`: "+[NSAutoreleasePool alloc]" for a class,
// "-[NSObject retain]" for an instance, named after the receiver's class. The text lives for
// the process, so a journal line and a fault switch can use it.
const char* message_name(id self, const char* selector);

}  // namespace qvr::cocoa
