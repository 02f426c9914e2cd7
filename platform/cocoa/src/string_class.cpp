// NSString: every NSString is a CFString. The class makes strings from formats; Core Foundation
// strings answer its instance methods.
#include <cstdarg>

#include "classes.h"
#include "message_kit.h"
#include "qvr/cf/string.h"
#include "qvr/cocoa/autorelease.h"
#include "string_format.h"

namespace qvr::cocoa {
namespace {

// The class is not needed: a string is a CFString, not an Instance, and class_of_type maps its
// type to NSString.
cf::Object* make_empty_string(ClassObject&) {
  return cf::object_of(cf::make_string(std::string_view()));
}

// A new autoreleased string; nil for a nil format.
id format_with(id format, va_list arguments) {
  // Rejects an object that is not a string as well as nil, so the cast to CFStringRef below holds.
  if (!cf::cast<cf::String>(format)) return nil;
  std::string text = format_string(cf::utf8_of(reinterpret_cast<CFStringRef>(format)), arguments);
  return autorelease(as_id(cf::object_of(cf::make_string_lossy(text))));
}

id string_with_format(id, SEL, id format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // The outcome is held so that va_end runs before finish, which may raise and would then jump
  // past it.
  Outcome<id> outcome = answer<id>(
      "+[NSString stringWithFormat:]", nil, [&] { return format_with(format, arguments); }, format);
  va_end(arguments);
  return finish(outcome);
}

id string_with_utf8(id, SEL, const char* text) {
  return finish(answer<id>(
      "+[NSString stringWithUTF8String:]", nil,
      [&] {
        // Null text, or text from which no string can be made, gives nil and leaves nothing to
        // autorelease.
        CFStringRef made = text ? cf::make_string(text) : nullptr;
        return made ? autorelease(as_id(cf::object_of(made))) : nil;
      },
      text));
}

unsigned length(id self, SEL) {
  return finish(answer<unsigned>(
      "-[NSString length]", 0u,
      [&] {
        // Counts UTF-16 units, not bytes or characters: "é" as one code point is 1, though it
        // takes two bytes in UTF-8, and an emoji beyond U+FFFF is 2.
        return static_cast<unsigned>(cf::utf16_of(reinterpret_cast<CFStringRef>(self)).size());
      },
      self));
}

// Replaces NSObject's description: a string describes itself, so no new object is made.
id string_description(id self, SEL) {
  return self;
}

}  // namespace

// Needs NSObject in the table already. Strings get retain, release and the other common messages
// from it.
void add_string_class(ClassTable& table) {
  ClassObject& cls = table.define("NSString", "NSObject", "str", make_empty_string);
  cls.add_class_method("stringWithFormat:", method(string_with_format));
  cls.add_class_method("stringWithUTF8String:", method(string_with_utf8));
  cls.add_instance_method("length", method(length));
  cls.add_instance_method("description", method(string_description));
}

}  // namespace qvr::cocoa
