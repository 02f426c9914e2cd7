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

#include <emmintrin.h>

#include <cstddef>
#include <vector>

// Under AddressSanitizer every object has memory of its own, so that a use after the object
// has gone is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define QVR_OBJECTS_FROM_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVR_OBJECTS_FROM_MALLOC 1
#endif
#endif

namespace qvr::runtime {

class ObjectMemory {
 public:
  // Enough for any type the plug-ins keep, and for zeroing with SSE2.
  static constexpr size_t kAlignment = 16;

  ObjectMemory() = default;
  ~ObjectMemory();
  ObjectMemory(const ObjectMemory&) = delete;
  ObjectMemory& operator=(const ObjectMemory&) = delete;

  // `size` zeroed bytes aligned to kAlignment; std::bad_alloc when there is no memory.
  void* allocate(size_t size) {
#ifndef QVR_OBJECTS_FROM_MALLOC
    size_t kind = size_class(size);
    if (kind * kAlignment <= kLargestKept) {
      auto* block = reinterpret_cast<__m128i*>(free_[kind]);
      if (block) {
        free_[kind] = free_[kind]->next;
      } else if (size_t(end_ - next_) >= kind * kAlignment) {
        block = reinterpret_cast<__m128i*>(next_);
        next_ += kind * kAlignment;
      } else {
        return allocate_far(size);
      }
      for (size_t i = 0; i < kind; ++i) _mm_store_si128(block + i, _mm_setzero_si128());
      return block;
    }
#endif
    return allocate_far(size);
  }
  // Gives back what allocate(size) gave, with the same size.
  void free(void* memory, size_t size) {
#ifndef QVR_OBJECTS_FROM_MALLOC
    size_t kind = size_class(size);
    if (kind * kAlignment <= kLargestKept) {
      auto* block = static_cast<FreeBlock*>(memory);
      block->next = free_[kind];
      free_[kind] = block;
      return;
    }
#else
    (void)size, (void)free_;
#endif
    free_far(memory);
  }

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
  static size_t size_class(size_t size) {
    return (size + kAlignment - 1) / kAlignment;
  }
  void add_chunk();
  void* allocate_far(size_t size);  // from a new chunk, or from malloc when too large to keep
  static void free_far(void* memory);

  FreeBlock* free_[kLargestKept / kAlignment + 1] = {};  // by size_class
  char* next_ = nullptr;                                 // the unused end of the newest chunk
  char* end_ = nullptr;
  std::vector<Chunk> chunks_;
};

}  // namespace qvr::runtime
