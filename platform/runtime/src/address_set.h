// The addresses of a store's live objects or strings, as one bit for each eight bytes of the
// memory they are in, a map of bits for each 64 KiB of it: a member joins and leaves by
// setting and clearing its bit, members made one after another have their bits side by side,
// and a look-up for any address, a member's or not, reads one word. Members start on
// eight-byte boundaries; an address that does not is no member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qvr::runtime {

class AddressSet {
 public:
  AddressSet();
  ~AddressSet();
  AddressSet(const AddressSet&) = delete;
  AddressSet& operator=(const AddressSet&) = delete;

  void insert(const void* member);
  void erase(const void* member);
  bool contains(const void* address) const;
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Every member now, in no particular order.
  std::vector<void*> members() const;

 private:
  struct Region;
  Region* region_of(uintptr_t address) const;

  std::unordered_map<uintptr_t, std::unique_ptr<Region>> regions_;  // by address / 64 KiB
  mutable uintptr_t last_key_ = 0;  // the region asked for last, found without the map
  mutable Region* last_region_ = nullptr;
  size_t count_ = 0;
};

}  // namespace qvr::runtime
