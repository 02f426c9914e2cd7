// NSException: a name, a reason and a user-info object, each held with a reference of the
// exception's own; -raise throws it to the innermost frame.
#include <cstdarg>

#include "classes.h"
#include "message_kit.h"
#include "qvr/cf/string.h"
#include "qvr/cocoa/autorelease.h"
#include "string_format.h"

namespace qvr::cocoa {
namespace {

// A reference the exception holds, taken without a journal line: it is Cocoa's own.
class Held {
 public:
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { reset(nil); }
  void reset(id object) {
    // The new object is retained before the old one is released, so resetting to the object
    // already held cannot free it when this is its last reference. Nil on either side is skipped,
    // which makes reset(nil) a plain release, as the destructor uses it.
    if (object) object_of(object)->retain();
    if (object_) object_of(object_)->release();
    object_ = object;
  }
  id get() const { return object_; }

 private:
  id object_ = nil;
};

// The three fields start as nil and give up their references when the exception is destroyed.
class Exception final : public Instance {
 public:
  using Instance::Instance;
  Held name, reason, user_info;
  std::string describe() const override { return description_of(reason.get()); }
};

cf::Object* make_exception_object(ClassObject& cls) {
  return new Exception(cls);
}

// Gives null for nil and for an object that was not built as an Exception, so callers test the
// result before touching its fields.
Exception* exception_of(id object) {
  return object ? dynamic_cast<Exception*>(object_of(object)) : nullptr;
}

void fill(Exception& exception, id name, id reason, id user_info) {
  exception.name.reset(name);
  exception.reason.reset(reason);
  exception.user_info.reset(user_info);
}

// The new object's first reference goes to the innermost pool, so a caller that keeps the
// exception beyond that pool must retain it. The static_cast holds because make_exception_object
// builds an Exception whatever class it is given.
id exception_with(ClassObject& cls, id name, id reason, id user_info) {
  auto* exception = static_cast<Exception*>(make_exception_object(cls));
  fill(*exception, name, reason, user_info);
  return autorelease(as_id(exception));
}

ClassObject& exception_class() {
  return builtin_class("NSException");
}

// The receiver of a class message, when it is NSException or a subclass of it.
ClassObject& receiving_class(id self) {
  // Sent to a subclass, the message makes an instance of that subclass; a receiver that is no
  // exception class falls back to NSException.
  ClassObject* cls = as_class(self);
  return cls && cls->inherits_from(exception_class()) ? *cls : exception_class();
}

id exception_with_name(id self, SEL, id name, id reason, id user_info) {
  return finish(answer<id>(
      "+[NSException exceptionWithName:reason:userInfo:]", nil,
      [&] { return exception_with(receiving_class(self), name, reason, user_info); }, name, reason,
      user_info));
}

id init_with_name(id self, SEL, id name, id reason, id user_info) {
  return finish(answer<id>(
      "-[NSException initWithName:reason:userInfo:]", nil,
      [&] {
        Exception* exception = exception_of(self);
        // Filling again replaces the earlier values, each old one being released. A receiver that
        // is no Exception is returned untouched.
        if (exception) fill(*exception, name, reason, user_info);
        return self;
      },
      self, name, reason, user_info));
}

id name_of(id self, SEL) {
  return finish(answer<id>(
      "-[NSException name]", nil, [&] { return exception_name(self); }, self));
}

id reason_of(id self, SEL) {
  return finish(answer<id>(
      "-[NSException reason]", nil, [&] { return exception_reason(self); }, self));
}

id user_info_of(id self, SEL) {
  return finish(answer<id>(
      "-[NSException userInfo]", nil,
      [&] {
        Exception* exception = exception_of(self);
        // The object is handed out without a reference for the caller; it stays valid only while
        // the exception holds it.
        return exception ? exception->user_info.get() : nil;
      },
      self));
}

void raise(id self, SEL) {
  finish(answer<Nothing>(
      "-[NSException raise]", {}, [] {}, self));
  // Comes after finish because the throw does not return: it jumps to the innermost frame or ends
  // the process.
  objc_exception_throw(self);
}

// +raise:format:, the reason made from the format.
void raise_with_format(id self, SEL, id name, id format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The outcome is kept rather than finished at once, so that va_end runs before any jump leaves
  // this function. The formatted std::string is also gone by then, as it lives inside the lambda.
  Outcome<id> made = answer<id>(
      "+[NSException raise:format:]", nil,
      [&] {
        id reason = nil;
        if (cf::cast<cf::String>(format)) {
          std::string text =
              format_string(cf::utf8_of(reinterpret_cast<CFStringRef>(format)), arguments);
          // The pool takes the string's first reference and the exception adds its own, so the
          // reason outlives the pool's drain if the exception does.
          reason = autorelease(as_id(cf::object_of(cf::make_string_lossy(text))));
        }
        return exception_with(receiving_class(self), name, reason, nil);
      },
      name, format);
  va_end(arguments);
  if (!made.raised && made.result) objc_exception_throw(made.result);
  // Reached only when the outcome is already marked raised or holds no exception, since the throw
  // above never comes back.
  finish(made);
}

}  // namespace

id exception_name(id exception) {
  Exception* found = exception_of(exception);
  return found ? found->name.get() : nil;
}

id exception_reason(id exception) {
  Exception* found = exception_of(exception);
  return found ? found->reason.get() : nil;
}

namespace {

id text(std::string_view value) {
  return autorelease(as_id(cf::object_of(cf::make_string_lossy(value))));
}

}  // namespace

id make_exception(std::string_view name, std::string_view reason) {
  return exception_with(exception_class(), text(name), text(reason), nil);
}

id raised_object(const std::optional<support::FaultRaise>& raise) {
  if (!raise) return nil;
  ClassObject* cls = find_class(raise->class_name);
  if (!cls) cls = &exception_class();
  if (cls->inherits_from(exception_class()))
    return exception_with(*cls, text(raise->name), text(raise->reason), nil);
  // The class's own maker builds the object and no init message is sent; the armed name and reason
  // go unused here.
  return autorelease(as_id(cls->maker()(*cls)));
}

void add_exception_class(ClassTable& table) {
  // A subclass defined without a maker inherits this one, so its instances are Exception objects
  // too and the accessors work on them.
  ClassObject& cls = table.define("NSException", "NSObject", "exc", make_exception_object);
  cls.add_class_method("exceptionWithName:reason:userInfo:", method(exception_with_name));
  cls.add_class_method("raise:format:", method(raise_with_format));
  cls.add_instance_method("initWithName:reason:userInfo:", method(init_with_name));
  cls.add_instance_method("name", method(name_of));
  cls.add_instance_method("reason", method(reason_of));
  cls.add_instance_method("userInfo", method(user_info_of));
  cls.add_instance_method("raise", method(raise));
}

}  // namespace qvr::cocoa
