// The classes built into the host: memoryblock, folderitem, window, picture, graphics, array
// and the exception classes, with their built-in properties, and new objects of any class in
// the empty state a built-in class starts with.
#pragma once

#include "class_table.h"
#include "object_store.h"

namespace qvr::runtime {

// Registers the built-in classes and records them as the table's built-ins.
void add_built_in_classes(ClassTable& classes);

// PluginNewInstance semantics: a new object of `cls` in `store` with zeroed instance data and
// one reference for the caller; no constructor runs; a built-in class gets its empty state.
ObjectRef new_instance(ObjectStore& store, const Class& cls);

}  // namespace qvr::runtime
