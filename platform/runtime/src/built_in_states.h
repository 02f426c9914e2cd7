// The state of the built-in classes kept beside an object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "object_record.h"
#include "qvr/runtime/declaration.h"
#include "qvr/runtime/value.h"

namespace qvr::runtime {

struct MemoryBlockState : BuiltInState {
  std::unique_ptr<uint8_t[]> owned;  // null for a block over someone else's memory
  void* data = nullptr;
  long size = -1;  // -1: not known
  bool little_endian = true;
  bool address_given = false;  // a plug-in has the address of the bytes and may keep it
};

struct FolderItemState : BuiltInState {
  std::string path;    // absolute
  int last_error = 0;  // of the last operation on the item, as LastErrorCode tells it
};

struct ArrayState : BuiltInState {
  TypeRef element_type;
  std::vector<Value> elements;
};

}  // namespace qvr::runtime
