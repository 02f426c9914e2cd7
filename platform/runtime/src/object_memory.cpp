#include "object_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace qvr::runtime {

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;

void* new_chunk(size_t size) {
  if (size < kHugePage) {
    void* memory = std::aligned_alloc(ObjectMemory::kAlignment, size);
    if (!memory) throw std::bad_alloc();
    return memory;
  }
  // Mapped with room to spare, then cut to a boundary of a huge page.
  void* mapped =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  size_t tail = start + size + kHugePage - (aligned + size);
  if (tail) munmap(reinterpret_cast<void*>(aligned + size), tail);
  void* memory = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(memory, size, MADV_HUGEPAGE);  // a hint: without huge pages it is ordinary memory
#endif
  return memory;
}

void free_chunk(void* memory, size_t size) {
  if (size >= kHugePage)
    munmap(memory, size);
  else
    std::free(memory);
}

// Chunks of stores that have ended, up to a limit, for the next store of the process (a
// process that runs program after program, each with a runtime of its own): as malloc keeps
// what is freed for the next allocation, the pages stay, and a new store does not take a page
// fault for each of them anew.
class SpareChunks {
 public:
  static constexpr size_t kLimit = 32 * 1024 * 1024;

  bool keep(void* memory, size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    if (kept_bytes_ + size > kLimit) return false;
    chunks_.push_back({memory, size});
    kept_bytes_ += size;
    return true;
  }
  void* take(size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = chunks_.size(); i-- > 0;)
      if (chunks_[i].size == size) {
        void* memory = chunks_[i].memory;
        chunks_.erase(chunks_.begin() + static_cast<long>(i));
        kept_bytes_ -= size;
        return memory;
      }
    return nullptr;
  }

 private:
  struct Spare {
    void* memory;
    size_t size;
  };
  std::mutex lock_;
  std::vector<Spare> chunks_;
  size_t kept_bytes_ = 0;
};

// Never destroyed: a store may end while the process does.
SpareChunks& spare_chunks() {
  static auto* spares = new SpareChunks;
  return *spares;
}

}  // namespace

ObjectMemory::~ObjectMemory() {
  for (const Chunk& chunk : chunks_)
    if (!spare_chunks().keep(chunk.memory, chunk.size)) free_chunk(chunk.memory, chunk.size);
}

void ObjectMemory::add_chunk() {
  size_t size = chunks_.empty() ? kFirstChunk : chunks_.back().size * 2;
  if (size > kLargestChunk) size = kLargestChunk;
  void* memory = spare_chunks().take(size);
  if (!memory) memory = new_chunk(size);
  chunks_.push_back({memory, size});
  next_ = static_cast<char*>(memory);
  end_ = next_ + size;
}

void* ObjectMemory::allocate_far(size_t size) {
#ifndef QVR_OBJECTS_FROM_MALLOC
  if (size_class(size) * kAlignment <= kLargestKept) {
    add_chunk();
    return allocate(size);
  }
#endif
  void* memory = std::calloc(1, size);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void ObjectMemory::free_far(void* memory) {
  std::free(memory);
}

}  // namespace qvr::runtime
