// The memory host objects are made in. Objects come and go by the thousand in host code (made
// in a loop, kept in an array, let go together), so blocks of each small size that are given
// back are kept for the next object of that size, and new ones are cut from large chunks:
// making and freeing an object then costs a few instructions, not a trip through malloc.
// Everything goes back to the system when the store that owns this ends.
#pragma once

#include <cstddef>
#include <vector>

namespace qvr::runtime {

class ObjectMemory {
 public:
  static constexpr size_t kAlignment = alignof(std::max_align_t);

  ObjectMemory() = default;
  ~ObjectMemory();
  ObjectMemory(const ObjectMemory&) = delete;
  ObjectMemory& operator=(const ObjectMemory&) = delete;

  // `size` zeroed bytes aligned to kAlignment; std::bad_alloc when there is no memory.
  void* allocate(size_t size);
  // Gives back what allocate(size) gave, with the same size.
  void free(void* memory, size_t size);

 private:
  static constexpr size_t kLargestKept = 512;
  static constexpr size_t kChunkSize = 64 * 1024;
  struct FreeBlock {
    FreeBlock* next;
  };
  static size_t size_class(size_t size) { return (size + kAlignment - 1) / kAlignment; }

  FreeBlock* free_[kLargestKept / kAlignment + 1] = {};  // by size_class
  char* next_ = nullptr;                                 // the unused end of the newest chunk
  char* end_ = nullptr;
  std::vector<void*> chunks_;
};

}  // namespace qvr::runtime
