#include "object_memory.h"

#include <sys/mman.h>

#include <cstdint>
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
  for (const Chunk& chunk : chunks_) {
    if (chunk.size >= kHugePage)
      munmap(chunk.memory, chunk.size);
    else
      std::free(chunk.memory);
  }
}

void ObjectMemory::add_chunk() {
  size_t size = chunks_.empty() ? kFirstChunk : chunks_.back().size * 2;
  if (size > kLargestChunk) size = kLargestChunk;
  void* memory = nullptr;
  if (size >= kHugePage) {
    // Mapped with room to spare, then cut to a boundary of a huge page.
    void* mapped =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto start = reinterpret_cast<uintptr_t>(mapped);
    uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    size_t tail = start + size + kHugePage - (aligned + size);
    if (tail) munmap(reinterpret_cast<void*>(aligned + size), tail);
    memory = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(memory, size, MADV_HUGEPAGE);  // a hint: without huge pages it is ordinary memory
#endif
  } else {
    memory = std::aligned_alloc(kAlignment, size);
    if (!memory) throw std::bad_alloc();
  }
  chunks_.push_back({memory, size});
  next_ = static_cast<char*>(memory);
  end_ = next_ + size;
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
      if (size_t(end_ - next_) < rounded) add_chunk();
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
