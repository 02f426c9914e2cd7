#include "object_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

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

ObjectMemory::~ObjectMemory() {
  for (void* chunk : chunks_) std::free(chunk);
}

void* ObjectMemory::allocate(size_t size) {
#ifndef QVR_OBJECTS_FROM_MALLOC
  size_t kind = size_class(size);
  if (kind * kAlignment <= kLargestKept) {
    size_t rounded = kind * kAlignment;
    void* block = free_[kind];
    if (block) {
      free_[kind] = free_[kind]->next;
    } else {
      if (size_t(end_ - next_) < rounded) {
        void* chunk = std::aligned_alloc(kAlignment, kChunkSize);
        if (!chunk) throw std::bad_alloc();
        chunks_.push_back(chunk);
        next_ = static_cast<char*>(chunk);
        end_ = next_ + kChunkSize;
      }
      block = next_;
      next_ += rounded;
    }
    return std::memset(block, 0, rounded);
  }
#endif
  void* memory = std::calloc(1, size);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void ObjectMemory::free(void* memory, size_t size) {
#ifndef QVR_OBJECTS_FROM_MALLOC
  size_t kind = size_class(size);
  if (kind * kAlignment <= kLargestKept) {
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = free_[kind];
    free_[kind] = block;
    return;
  }
#endif
  std::free(memory);
}

}  // namespace qvr::runtime
