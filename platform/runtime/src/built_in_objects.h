// Memory blocks, folder items and arrays made in a given store, as the functions of the same
// names in the public headers make them in the current runtime.
#pragma once

#include <string_view>

#include "built_in_states.h"
#include "class_table.h"
#include "object_store.h"

namespace qvr::runtime {

ObjectRef make_memory_block(ObjectStore& store, long size);
ObjectRef wrap_memory(ObjectStore& store, void* address);
ObjectRef make_folder_item(ObjectStore& store, std::string_view path);
ObjectRef make_array(ObjectStore& store, const TypeRef& element_type, long count);

}  // namespace qvr::runtime
