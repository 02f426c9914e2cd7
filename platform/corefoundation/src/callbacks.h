// The callbacks of Core Foundation's own callback records, and the way collections call the
// members of any record: the client's own functions run as callouts, so the calls they make
// are journaled as calls of their own.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <string>

#include "qvr/support/journal.h"

namespace qvr::cf::callbacks {

const void* retain_object(CFAllocatorRef allocator, const void* value);
void release_object(CFAllocatorRef allocator, const void* value);
CFStringRef describe_object(const void* value);
Boolean objects_equal(const void* a, const void* b);
CFHashCode hash_object(const void* value);
// Keeps an immutable copy of a string (the string itself when it is immutable already).
const void* retain_string_copy(CFAllocatorRef allocator, const void* value);

template <typename Function>
bool is_builtin(Function function) {
  const void* address = reinterpret_cast<const void*>(function);
  return address == reinterpret_cast<const void*>(&retain_object) ||
         address == reinterpret_cast<const void*>(&release_object) ||
         address == reinterpret_cast<const void*>(&describe_object) ||
         address == reinterpret_cast<const void*>(&objects_equal) ||
         address == reinterpret_cast<const void*>(&hash_object) ||
         address == reinterpret_cast<const void*>(&retain_string_copy);
}

// Calls a member of a callback record: ours directly, the client's as a callout.
template <typename Function, typename... Args>
auto call(Function function, Args... args) {
  if (is_builtin(function)) return function(args...);
  support::JournalCallout callout;
  return function(args...);
}

// How a collection shows one of its values: the record's description, or the address.
std::string describe_value(CFStringRef (*describe)(const void*), const void* value);

}  // namespace qvr::cf::callbacks
