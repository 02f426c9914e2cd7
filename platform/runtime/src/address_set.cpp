#include "address_set.h"

namespace qvr::runtime {
namespace {

constexpr unsigned kGrainBits = 3;
constexpr unsigned kRegionBits = 16;
constexpr size_t kWords = (size_t(1) << (kRegionBits - kGrainBits)) / 32;

}  // namespace

struct AddressSet::Region {
  uint32_t words[kWords] = {};
};

AddressSet::AddressSet() = default;
AddressSet::~AddressSet() = default;

AddressSet::Region* AddressSet::region_of(uintptr_t address) const {
  uintptr_t key = (address >> kRegionBits) + 1;  // never 0, the key of no region
  if (key == last_key_) return last_region_;
  auto found = regions_.find(key);
  if (found == regions_.end()) return nullptr;
  last_key_ = key;
  last_region_ = found->second.get();
  return last_region_;
}

void AddressSet::insert(const void* member) {
  auto address = reinterpret_cast<uintptr_t>(member);
  Region* region = region_of(address);
  if (!region) {
    auto& made = regions_[(address >> kRegionBits) + 1];
    made = std::make_unique<Region>();
    region = made.get();
    last_key_ = (address >> kRegionBits) + 1;
    last_region_ = region;
  }
  size_t grain = (address & ((uintptr_t(1) << kRegionBits) - 1)) >> kGrainBits;
  uint32_t bit = uint32_t(1) << (grain % 32);
  if (region->words[grain / 32] & bit) return;
  region->words[grain / 32] |= bit;
  ++count_;
}

void AddressSet::erase(const void* member) {
  auto address = reinterpret_cast<uintptr_t>(member);
  Region* region = (address & ((1u << kGrainBits) - 1)) ? nullptr : region_of(address);
  if (!region) return;
  size_t grain = (address & ((uintptr_t(1) << kRegionBits) - 1)) >> kGrainBits;
  uint32_t bit = uint32_t(1) << (grain % 32);
  if (!(region->words[grain / 32] & bit)) return;
  region->words[grain / 32] &= ~bit;
  --count_;
}

bool AddressSet::contains(const void* member) const {
  auto address = reinterpret_cast<uintptr_t>(member);
  if (address & ((1u << kGrainBits) - 1)) return false;  // no object starts there
  Region* region = region_of(address);
  if (!region) return false;
  size_t grain = (address & ((uintptr_t(1) << kRegionBits) - 1)) >> kGrainBits;
  return region->words[grain / 32] & (uint32_t(1) << (grain % 32));
}

std::vector<void*> AddressSet::members() const {
  std::vector<void*> all;
  all.reserve(count_);
  for (const auto& [key, region] : regions_)
    for (size_t w = 0; w < kWords; ++w)
      for (uint32_t bits = region->words[w]; bits; bits &= bits - 1) {
        size_t grain = w * 32 + size_t(__builtin_ctz(bits));
        uintptr_t address = ((key - 1) << kRegionBits) | (grain << kGrainBits);
        all.push_back(reinterpret_cast<void*>(address));
      }
  return all;
}

}  // namespace qvr::runtime
