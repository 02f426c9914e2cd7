// NSObject, the root class: allocation, reference counts and what an object says of itself.
// Core Foundation objects answer these messages too, as every object bridged to Cocoa does.
#include <string>

#include "classes.h"
#include "message_kit.h"
#include "process_state.h"
#include "qvr/cf/string.h"
#include "qvr/cocoa/autorelease.h"

namespace qvr::cocoa {
namespace {

// Keeps the class it is given as the instance's class, so a subclass that inherits this maker
// still gets instances of its own.
cf::Object* make_instance(ClassObject& cls) {
  return new Instance(cls);
}

id alloc(id self, SEL) {
  static MessageName name("alloc");
  return finish(answer<id>(name.of(self), nil, [&] {
    // The maker may come from a superclass, but it is handed the receiver, so the new object
    // belongs to the class that was asked. A class with no maker gives nil.
    Maker maker = as_class(self)->maker();
    return maker ? as_id(maker(*as_class(self))) : nil;
  }));
}

id class_itself(id self, SEL) {
  return self;
}

id init(id self, SEL) {
  static MessageName name("init");
  return finish(answer<id>(
      name.of(self), nil, [&] { return self; }, self));
}

// The fallback is the receiver, not nil, so a caller that chains on the result still has its
// object when a fault keeps the count from rising.
id retain(id self, SEL) {
  static MessageName name("retain");
  return finish(answer<id>(
      name.of(self), self,
      [&] {
        object_of(self)->retain();
        return self;
      },
      self));
}

void release(id self, SEL) {
  static MessageName name("release");
  // The name is worked out before the work runs, since of() reads the receiver's class and the
  // release may destroy the receiver. The text belongs to the name table, not to the object.
  finish(answer<Nothing>(
      name.of(self), {}, [&] { object_of(self)->release(); }, self));
}

id autorelease_message(id self, SEL) {
  static MessageName name("autorelease");
  return finish(answer<id>(
      name.of(self), self, [&] { return autorelease(self); }, self));
}

unsigned retain_count(id self, SEL) {
  static MessageName name("retainCount");
  return finish(answer<unsigned>(
      name.of(self), 0u, [&] { return static_cast<unsigned>(object_of(self)->retain_count()); },
      self));
}

id class_of_instance(id self, SEL) {
  return as_id(class_of(self));
}

BOOL is_kind_of_class(id self, SEL, Class cls) {
  static MessageName name("isKindOfClass:");
  // A nil class gives NO. The walk starts at the receiver's own class, so an NSString is a kind of
  // NSString and of NSObject.
  return finish(answer<BOOL>(
      name.of(self), NO,
      [&] { return cls && class_of(self)->inherits_from(*class_object(cls)) ? YES : NO; }, self,
      cls));
}

BOOL responds_to_selector(id self, SEL, SEL selector) {
  static MessageName name("respondsToSelector:");
  return finish(answer<BOOL>(
      name.of(self), NO,
      [&] {
        // For a class receiver class_of returns the class itself, so its class methods are
        // searched, not the methods of its instances.
        ClassObject* cls = class_of(self);
        bool found = as_class(self) ? cls->find_class_method(selector) != nullptr
                                    : cls->find_instance_method(selector) != nullptr;
        return found ? YES : NO;
      },
      self, selector));
}

id description(id self, SEL) {
  static MessageName name("description");
  return finish(answer<id>(
      name.of(self), nil,
      [&] {
        // The new string is handed to the autorelease pool, so the caller does not own it. The
        // text comes from describe(), which %@ in format_string also uses directly, without
        // sending this message.
        return autorelease(as_id(cf::object_of(cf::make_string_lossy(description_of(self)))));
      },
      self));
}

}  // namespace

// Must run before any class that names NSObject as its superclass is defined. What is added here
// reaches those classes through the superclass walk.
void add_object_class(ClassTable& table) {
  ClassObject& cls = table.define("NSObject", nullptr, "obj", make_instance);
  cls.add_class_method("alloc", method(alloc));
  cls.add_class_method("class", method(class_itself));
  cls.add_instance_method("init", method(init));
  cls.add_instance_method("retain", method(retain));
  cls.add_instance_method("release", method(release));
  cls.add_instance_method("autorelease", method(autorelease_message));
  cls.add_instance_method("retainCount", method(retain_count));
  cls.add_instance_method("class", method(class_of_instance));
  // Each colon in a selector stands for one argument after self and the selector, so the
  // function's parameters must match the colons.
  cls.add_instance_method("isKindOfClass:", method(is_kind_of_class));
  cls.add_instance_method("respondsToSelector:", method(responds_to_selector));
  cls.add_instance_method("description", method(description));
}

}  // namespace qvr::cocoa
