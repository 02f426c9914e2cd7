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
  void erase(const void* member) {
    auto address = reinterpret_cast<uintptr_t>(member);
    Region* region = address & kGrainMask ? nullptr : region_of(address);
    if (!region) return;
    uint32_t& word = region->words[word_index(address)];
    uint32_t bit = bit_of(address);
    if (!(word & bit)) return;
    word &= ~bit;
    --count_;
  }
  bool contains(const void* address) const {
    auto at = reinterpret_cast<uintptr_t>(address);
    if (at & kGrainMask) return false;  // no member starts there
    const Region* region = region_of(at);
    return region && (region->words[word_index(at)] & bit_of(at));
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Every member now, in no particular order.
  std::vector<void*> members() const;

 private:
  static constexpr unsigned kGrainBits = 3;
  static constexpr uintptr_t kGrainMask = (uintptr_t(1) << kGrainBits) - 1;
  static constexpr unsigned kRegionBits = 16;
  static constexpr size_t kWords = (size_t(1) << (kRegionBits - kGrainBits)) / 32;
  struct Region {
    uint32_t words[kWords] = {};
  };
  static size_t grain_of(uintptr_t address) {
    return (address & ((uintptr_t(1) << kRegionBits) - 1)) >> kGrainBits;
  }
  static size_t word_index(uintptr_t address) { return grain_of(address) / 32; }
  static uint32_t bit_of(uintptr_t address) { return uint32_t(1) << (grain_of(address) % 32); }
  static uintptr_t key_of(uintptr_t address) { return (address >> kRegionBits) + 1; }  // never 0
  Region* region_of(uintptr_t address) const {
    return key_of(address) == last_key_ ? last_region_ : find_region(address);
  }
  Region* find_region(uintptr_t address) const;

  std::unordered_map<uintptr_t, std::unique_ptr<Region>> regions_;  // by key_of
  mutable uintptr_t last_key_ = 0;  // the region asked for last, found without the map
  mutable Region* last_region_ = nullptr;
  size_t count_ = 0;
};

}  // namespace qvr::runtime
