/*
 * Callbacks through which collections retain, release, compare, hash and describe CF objects, each
 * forwarding to the Object behind the pointer. NULL is accepted throughout.
 */
#include "callbacks.h"

#include <cstdio>

#include "qvr/cf/object.h"
#include "qvr/cf/string.h"

namespace qvr::cf::callbacks {

const void* retain_object(CFAllocatorRef, const void* value) {
  if (value) object_of(value)->retain();
  return value;
}

void release_object(CFAllocatorRef, const void* value) {
  if (value) object_of(value)->release();
}

CFStringRef describe_object(const void* value) {
  return value ? make_string_lossy(object_of(value)->describe()) : nullptr;
}

Boolean objects_equal(const void* a, const void* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const Object& first = *object_of(a);
  const Object& second = *object_of(b);
  // Type ids are compared first because an equals override may cast its argument unchecked, as the
  // array's does.
  return first.type().id == second.type().id && first.equals(second);
}

CFHashCode hash_object(const void* value) {
  return value ? object_of(value)->hash() : 0;
}

// A mutable string is replaced by a new immutable copy, so later edits cannot change what is
// stored. The collection must keep the returned pointer.
const void* retain_string_copy(CFAllocatorRef allocator, const void* value) {
  const auto* string = cast<const String>(value);
  if (!string || !string->is_mutable()) return retain_object(allocator, value);
  return make_string(string->units());
}

std::string describe_value(CFStringRef (*describe)(const void*), const void* value) {
  if (describe) {
    CFStringRef text = call(describe, value);
    if (text) {
      std::string shown = utf8_of(text);
      // The describe callback hands over a reference, dropped once the text is copied out.
      object_of(text)->release();
      return shown;
    }
  }
  char address[24];
  std::snprintf(address, sizeof address, "<%p>", value);
  return address;
}

}  // namespace qvr::cf::callbacks
