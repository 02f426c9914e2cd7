// Making and destroying host objects.
#pragma once

#include "object_record.h"
#include "state.h"

namespace qvr::runtime {

// A new object of `cls` with zeroed instance data and one reference for the caller; no
// constructor runs.
Object* allocate_object(Runtime::State& state, const Class& cls);
// The object when `address` is a live object of the current runtime, else null.
Object* live_object(const void* address);
// Destroys every object left when a runtime ends (their destructors run).
void destroy_all_objects(Runtime::State& state);
// The journal's kind for an object's tag: "mb", "fi", "arr" or "obj".
const char* tag_kind(const Object* object);

void free_all_strings(Runtime::State& state);

}  // namespace qvr::runtime
