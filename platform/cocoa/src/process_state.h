// The parts of the process-wide state that reset_process_state() puts back, each owned by the
// file that keeps it.
#pragma once

#include <objc/objc.h>

#include <string>

namespace qvr::cocoa {

void forget_exception_state();
void forget_graphics_contexts();

class ClassObject;

// The journal name of a message of a method that receivers of many classes answer:
// "+[NSAutoreleasePool alloc]" sent to a class, "-[NSString retain]" to an instance, named after
// the receiver's class. The text lives for the process, so a journal line and a fault switch can
// use it. A method keeps one as a static; it remembers its last receiver's class, so a message
// sent again and again finds its name at once.
class MessageName {
 public:
  explicit MessageName(const char* selector) : selector_(selector) {}
  const char* of(id self);

 private:
  const char* selector_;
  const ClassObject* last_class_ = nullptr;
  bool last_to_class_ = false;
  const char* last_name_ = nullptr;
};

}  // namespace qvr::cocoa
