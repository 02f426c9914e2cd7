#include "object_set.h"

#include <cstdint>

namespace qvr::runtime {

size_t ObjectSet::home_of(const Object* object) const {
  // Objects are at least 16 bytes apart; the multiply spreads the rest over the table.
  auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object) >> 4);
  return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (table_.size() - 1);
}

void ObjectSet::grow() {
  std::vector<Object*> old = std::move(table_);
  table_.assign(old.empty() ? 64 : old.size() * 2, nullptr);
  count_ = 0;
  for (Object* object : old)
    if (object) insert(object);
}

void ObjectSet::insert(Object* object) {
  if ((count_ + 1) * 4 > table_.size() * 3) grow();
  size_t mask = table_.size() - 1;
  for (size_t i = home_of(object);; i = (i + 1) & mask) {
    if (table_[i] == object) return;
    if (!table_[i]) {
      table_[i] = object;
      ++count_;
      return;
    }
  }
}

bool ObjectSet::contains(const Object* object) const {
  if (table_.empty()) return false;
  size_t mask = table_.size() - 1;
  for (size_t i = home_of(object); table_[i]; i = (i + 1) & mask)
    if (table_[i] == object) return true;
  return false;
}

// Linear probing without tombstones: the members after the hole that could not sit where they
// wanted move back into it, so that every run stays unbroken.
void ObjectSet::erase(const Object* object) {
  if (table_.empty()) return;
  size_t mask = table_.size() - 1;
  size_t hole = home_of(object);
  while (table_[hole] != object) {
    if (!table_[hole]) return;
    hole = (hole + 1) & mask;
  }
  table_[hole] = nullptr;
  --count_;
  for (size_t i = (hole + 1) & mask; table_[i]; i = (i + 1) & mask) {
    size_t home = home_of(table_[i]);
    // It may move back when its home is not in the stretch (hole, i].
    bool home_after_hole = ((i - home) & mask) < ((i - hole) & mask);
    if (home_after_hole) continue;
    table_[hole] = table_[i];
    table_[i] = nullptr;
    hole = i;
  }
}

Object* ObjectSet::next_from(size_t& position) const {
  for (; position < table_.size(); ++position)
    if (table_[position]) return table_[position];
  return nullptr;
}

}  // namespace qvr::runtime
