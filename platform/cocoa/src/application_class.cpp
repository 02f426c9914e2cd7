// NSApplication's shared instance and NSApplicationLoad, which sets it up for Cocoa code inside
// a Carbon application. The shared application lives for the rest of the process.
#include <AppKit/AppKit.h>

#include "classes.h"
#include "message_kit.h"
#include "process_state.h"

namespace qvr::cocoa {
namespace {

Instance* shared = nullptr;

Instance& shared_application() {
  if (!shared) {
    shared = new Instance(builtin_class("NSApplication"));
    shared->make_immortal("NSApp");
  }
  return *shared;
}

id shared_application_message(id, SEL) {
  return finish(answer<id>("+[NSApplication sharedApplication]", nil,
                           [] { return as_id(&shared_application()); }));
}

}  // namespace

void add_application_class(ClassTable& table) {
  ClassObject& cls = table.define("NSApplication", "NSObject", "app");
  cls.add_class_method("sharedApplication", method(shared_application_message));
}

}  // namespace qvr::cocoa

BOOL NSApplicationLoad(void) {
  qvr::cocoa::Entry call("NSApplicationLoad");
  if (call.faulted()) return call.returns(NO);
  return call.returns(qvr::support::guarded<BOOL>(NO, [] {
    qvr::cocoa::shared_application();
    return YES;
  }));
}
