// Message lookup. objc_msgSend (objc_msgSend_i386.S) keeps the caller's frame untouched: it asks
// lookup_method for the implementation and jumps to it, so the implementation receives the
// arguments exactly as the caller pushed them, variadic ones included.
#include <objc/message.h>
#include <objc/objc-exception.h>
#include <objc/runtime.h>

#include <cstdio>
#include <string>

#include "qvr/cocoa/exceptions.h"
#include "qvr/cocoa/journal.h"
#include "qvr/cocoa/object.h"

namespace qvr::cocoa {
namespace {

// "-[NSObject name]: unrecognized selector sent to instance 0x8051000", as Cocoa says it.
id unrecognized_selector_exception(id self, SEL selector) {
  return support::guarded<id>(nullptr, [&] {
    ClassObject* cls = as_class(self);
    char address[16];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(self));
    std::string reason = std::string(cls ? "+[" : "-[") + class_of(self)->name() + " " +
                         sel_getName(selector) + "]: unrecognized selector sent to " +
                         (cls ? "class " : "instance ") + address;
    return make_exception("NSInvalidArgumentException", reason);
  });
}

// Stands for every method a receiver does not have.
id unrecognized_selector(id self, SEL selector, ...) {
  id exception = unrecognized_selector_exception(self, selector);
  objc_exception_throw(exception);
  return nil;
}

IMP find_method(id self, SEL selector) {
  if (!selector) return nullptr;
  if (ClassObject* cls = as_class(self)) {
    if (IMP imp = cls->find_class_method(selector)) return imp;
    // A class answers the root class's instance methods too, as in every Cocoa runtime.
    return builtin_class("NSObject").find_instance_method(selector);
  }
  return class_of(self)->find_instance_method(selector);
}

}  // namespace
}  // namespace qvr::cocoa

// Called only by objc_msgSend, with a receiver that is not nil.
extern "C" __attribute__((visibility("hidden"))) IMP qvr_objc_lookup_method(id self, SEL selector) {
  IMP imp =
      qvr::support::guarded<IMP>(nullptr, [&] { return qvr::cocoa::find_method(self, selector); });
  return imp ? imp : qvr::cocoa::unrecognized_selector;
}

using qvr::cocoa::Entry;

id objc_getClass(const char* name) {
  Entry call("objc_getClass", name);
  if (!name) return call.returns<id>(nil);
  return call.returns(qvr::support::guarded<id>(
      nil, [&] { return qvr::cocoa::as_id(qvr::cocoa::find_class(name)); }));
}

Class objc_lookUpClass(const char* name) {
  Entry call("objc_lookUpClass", name);
  if (!name) return call.returns<Class>(nullptr);
  return call.returns(qvr::support::guarded<Class>(
      nullptr, [&] { return qvr::cocoa::as_class_ref(qvr::cocoa::find_class(name)); }));
}

const char* class_getName(Class cls) {
  return cls ? qvr::cocoa::class_object(cls)->name().c_str() : "nil";
}

Class class_getSuperclass(Class cls) {
  return cls ? qvr::cocoa::as_class_ref(qvr::cocoa::class_object(cls)->superclass()) : nullptr;
}

BOOL class_respondsToSelector(Class cls, SEL sel) {
  if (!cls || !sel) return NO;
  return qvr::cocoa::class_object(cls)->find_instance_method(sel) ? YES : NO;
}

Class object_getClass(id object) {
  return qvr::support::guarded<Class>(
      nullptr, [&] { return qvr::cocoa::as_class_ref(qvr::cocoa::class_of(object)); });
}

const char* object_getClassName(id object) {
  return object ? qvr::cocoa::class_of(object)->name().c_str() : "nil";
}
