/*
 * Keeps a set of eight-byte-aligned addresses as bits in 64 KiB regions. Insertion makes a region
 * on first use, and clearing its last bit does not remove it, so the pointer cached with the last
 * key stays valid while the set lives.
 */
#include "address_set.h"

namespace qvr::runtime {

AddressSet::AddressSet() = default;
AddressSet::~AddressSet() = default;

AddressSet::Region* AddressSet::find_region(uintptr_t address) const {
  auto found = regions_.find(key_of(address));
  if (found == regions_.end()) return nullptr;
  last_key_ = key_of(address);
  last_region_ = found->second.get();
  return last_region_;
}

void AddressSet::insert(const void* member) {
  auto address = reinterpret_cast<uintptr_t>(member);
  Region* region = region_of(address);
  if (!region) {
    auto& made = regions_[key_of(address)];
    made = std::make_unique<Region>();
    region = made.get();
    last_key_ = key_of(address);
    last_region_ = region;
  }
  uint32_t& word = region->words[word_index(address)];
  uint32_t bit = bit_of(address);
  // A member inserted twice is counted once.
  if (word & bit) return;
  word |= bit;
  ++count_;
}

std::vector<void*> AddressSet::members() const {
  std::vector<void*> all;
  all.reserve(count_);
  for (const auto& [key, region] : regions_)
    for (size_t w = 0; w < kWords; ++w)
      for (uint32_t bits = region->words[w]; bits; bits &= bits - 1) {
        size_t grain = w * 32 + size_t(__builtin_ctz(bits));
        // Undoes key_of, whose keys are one too high: key 3, word 1, bit 2 give grain 34 and
        // address 0x20110.
        uintptr_t address = ((key - 1) << kRegionBits) | (grain << kGrainBits);
        all.push_back(reinterpret_cast<void*>(address));
      }
  return all;
}

}  // namespace qvr::runtime
