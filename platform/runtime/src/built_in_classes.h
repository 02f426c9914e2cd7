// The classes built into the host, made once for each runtime and looked up often.
#pragma once

#include "class_table.h"

namespace qvr::runtime {

struct BuiltInClasses {
  const Class* memory_block = nullptr;
  const Class* folder_item = nullptr;
  const Class* array = nullptr;
  const Class* window = nullptr;
  const Class* picture = nullptr;
  const Class* exception = nullptr;  // RuntimeException, the root of the exception classes
};

// Registers memoryblock, folderitem, window, picture, graphics, array and the exception
// classes with their built-in properties.
BuiltInClasses add_built_in_classes(ClassTable& classes);

}  // namespace qvr::runtime
