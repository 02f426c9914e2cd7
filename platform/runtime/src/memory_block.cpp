/*
 * Keeps memoryblocks as store objects whose side record owns a MemoryBlockState. A block either
 * owns zeroed memory of a known size or wraps a foreign address whose size is given as -1. Once a
 * plug-in has been given the address through memory_block_address_for_plugin, the bytes may no
 * longer move, which limits resizing.
 */
#include "qvr/runtime/memory_block.h"

#include <cstring>
#include <stdexcept>

#include "built_in_objects.h"

namespace qvr::runtime {
namespace {

MemoryBlockState& block_state(const ObjectRef& block) {
  auto* state = built_in_state<MemoryBlockState>(block.get());
  if (!state) throw std::invalid_argument("not a memoryblock");
  return *state;
}

ObjectRef new_block(ObjectStore& store, std::unique_ptr<MemoryBlockState> block) {
  ObjectRef object = ObjectRef::adopt(store.allocate(*store.classes().built_ins().memory_block));
  object.get()->side->built_in = std::move(block);
  return object;
}

constexpr bool kMachineIsLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

}  // namespace

ObjectRef make_memory_block(ObjectStore& store, long size) {
  if (size < 0) throw std::invalid_argument("a memoryblock's size cannot be negative");
  auto block = std::make_unique<MemoryBlockState>();
  // An empty block still gets one byte, so its address is a real one; the parentheses zero the
  // bytes.
  block->owned.reset(new uint8_t[size > 0 ? size : 1]());
  block->data = block->owned.get();
  block->size = size;
  block->little_endian = kMachineIsLittleEndian;
  return new_block(store, std::move(block));
}

ObjectRef wrap_memory(ObjectStore& store, void* address) {
  auto block = std::make_unique<MemoryBlockState>();
  block->data = address;
  // The length is unknown and owned stays empty, so resize_memory_block refuses such a block.
  block->size = -1;
  block->little_endian = kMachineIsLittleEndian;
  return new_block(store, std::move(block));
}

bool is_memory_block(const ObjectRef& object) {
  return built_in_state<MemoryBlockState>(object.get()) != nullptr;
}

void* memory_block_data(const ObjectRef& block) {
  return block ? block_state(block).data : nullptr;
}
long memory_block_size(const ObjectRef& block) {
  return block ? block_state(block).size : -1;
}
bool memory_block_little_endian(const ObjectRef& block) {
  return block_state(block).little_endian;
}
void set_memory_block_little_endian(const ObjectRef& block, bool little_endian) {
  block_state(block).little_endian = little_endian;
}

void* memory_block_address_for_plugin(const ObjectRef& block) {
  if (!block) return nullptr;
  MemoryBlockState& state = block_state(block);
  // Nothing here clears this again, so from now on the block can shrink but not grow.
  state.address_given = true;
  return state.data;
}

bool resize_memory_block(const ObjectRef& block, long size) {
  MemoryBlockState& state = block_state(block);
  if (size < 0 || !state.owned || state.size < 0) return false;
  if (size <= state.size) {
    // The array stays in place, so addresses already given out remain good. Its former size is
    // forgotten: going from 100 to 10 and then to 50 takes the growing path.
    state.size = size;
    return true;
  }
  if (state.address_given) return false;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]());
  // Copied before owned is replaced, since data points into the old array, which that assignment
  // frees. The bytes beyond the old size stay zero.
  std::memcpy(bytes.get(), state.data, static_cast<size_t>(state.size));
  state.owned = std::move(bytes);
  state.data = state.owned.get();
  state.size = size;
  return true;
}

}  // namespace qvr::runtime
