// The memory host objects are made in. Objects come and go by the thousand in host code (made
// in a loop, kept in an array, let go together), so blocks of each small size that are given
// back are kept for the next object of that size, and new ones are cut from large chunks:
// making and freeing an object then costs a few instructions, not a trip through malloc.
// Each chunk is twice the last, up to a few MiB; those of 2 MiB and more are mapped at a 2 MiB
// boundary and offered to the system's huge pages, so that a program that makes objects by the
// hundred thousand does not take a page fault for every few dozen of them. When the store that
// owns this ends, its chunks are kept for the next store of the process, up to a limit, and
// the rest go back to the system.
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
  static constexpr size_t kFirstChunk = 64 * 1024;
  static constexpr size_t kLargestChunk = 4 * 1024 * 1024;
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Chunk {
    void* memory;
    size_t size;
  };
  static size_t size_class(size_t size) { return (size + kAlignment - 1) / kAlignment; }
  void add_chunk();

  FreeBlock* free_[kLargestKept / kAlignment + 1] = {};  // by size_class
  char* next_ = nullptr;                                 // the unused end of the newest chunk
  char* end_ = nullptr;
  std::vector<Chunk> chunks_;
};

}  // namespace qvr::runtime
