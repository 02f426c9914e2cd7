// Memory blocks: host objects of the built-in class `memoryblock`. A block the host makes owns
// its bytes and knows its size; a block made over memory the caller owns (PtrToMemoryBlock,
// wrap_memory) copies nothing and has no known size (-1).
#pragma once

#include <cstddef>

#include "qvr/runtime/object.h"

namespace qvr::runtime {

// Blocks are made in the current runtime.
// A block of `size` zero bytes (size < 0 is refused with std::invalid_argument).
ObjectRef make_memory_block(long size);
// A block over `address`, nothing copied, size unknown.
ObjectRef wrap_memory(void* address);

// For a memoryblock object (std::invalid_argument for any other object; nil gives null / -1).
void* memory_block_data(const ObjectRef& block);
long memory_block_size(const ObjectRef& block);           // -1 when unknown
bool memory_block_little_endian(const ObjectRef& block);  // the machine's order by default
void set_memory_block_little_endian(const ObjectRef& block, bool little_endian);
// The address of the bytes for a plug-in (memoryBlockGetPtr): from then on they stay where
// they are, since the plug-in may keep it (a bitmap context draws into it).
void* memory_block_address_for_plugin(const ObjectRef& block);
// A new size for a block the host made: a smaller one in place; a larger one moves the bytes
// (the new ones zero), so only while no plug-in has their address. False when refused: a
// block over memory of unknown size, a negative size, or bytes a plug-in may be using.
bool resize_memory_block(const ObjectRef& block, long size);
bool is_memory_block(const ObjectRef& object);

}  // namespace qvr::runtime
