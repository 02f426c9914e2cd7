/*
 * Allocates, counts and frees host strings. make() puts the record, the store's address and the
 * characters in one block, and unlock_string() uses that address to free the block when the last
 * reference goes.
 */
#include "string_store.h"

#include <cstring>
#include <new>

#include "qvr/runtime/value.h"
#include "qvr/support/live_objects.h"

namespace qvr::runtime {
namespace {

// The record a plug-in sees comes first, so its address is the box's; the characters follow
// the box, one byte before them, then the characters and a zero byte.
struct StringBox {
  StringRecord record;
  support::LiveObject live;
  StringStore* store;
};

// Only valid for records built by make(), since others have no box around them.
StringBox* box_of(StringRecord* record) {
  return reinterpret_cast<StringBox*>(record);
}

support::LiveCounter& string_counter() {
  static support::LiveCounter& counter = support::live_counter("host:String");
  return counter;
}

}  // namespace

StringStore::~StringStore() {
  free_all();
}

// The two extra bytes are the zeros around the text: "abc" is stored as 0, a, b, c, 0 with length
// 3.
StringRef StringStore::make(std::string_view bytes, uint32_t encoding) {
  void* memory = ::operator new(sizeof(StringBox) + bytes.size() + 2);
  char* storage = static_cast<char*>(memory) + sizeof(StringBox);
  storage[0] = 0;
  // An empty view may have a null data pointer, which memcpy must not be given.
  if (!bytes.empty()) std::memcpy(storage + 1, bytes.data(), bytes.size());
  storage[bytes.size() + 1] = 0;
  auto* box = new (memory)
      StringBox{StringRecord{1, storage, 0, static_cast<uint32_t>(bytes.size()), encoding},
                support::LiveObject(string_counter()), this};
  strings_.insert(&box->record);
  return StringRef::adopt(&box->record);
}

StringRecord* StringStore::live(const void* address) const {
  auto* record = static_cast<StringRecord*>(const_cast<void*>(address));
  return strings_.contains(record) ? record : nullptr;
}

void StringStore::free(StringRecord* record) {
  strings_.erase(record);
  StringBox* box = box_of(record);
  // Placement new built the box in raw memory, so it is destroyed by hand before the memory is
  // released.
  box->~StringBox();
  ::operator delete(box);
}

void StringStore::free_all() {
  for (void* member : strings_.members()) free(static_cast<StringRecord*>(member));
}

Value text_value(StringStore& strings, std::string_view utf8) {
  return Value(strings.make(utf8, kEncodingUTF8));
}

void lock_string(StringRecord* record) {
  if (record) ++record->reference_count;
}

// The test for zero keeps the count from going below it.
void unlock_string(StringRecord* record) {
  if (!record || record->reference_count == 0) return;
  if (--record->reference_count == 0) box_of(record)->store->free(record);
}

}  // namespace qvr::runtime
