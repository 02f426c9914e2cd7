// The addresses of a store's live objects, in one open-addressed table: an object joins and
// leaves it without an allocation of its own, and a look-up reads one run of the table.
#pragma once

#include <cstddef>
#include <vector>

namespace qvr::runtime {

struct Object;

class ObjectSet {
 public:
  void insert(Object* object);
  void erase(const Object* object);
  bool contains(const Object* object) const;
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // A member at `position` or after it, moving `position` there; null when there is none after
  // it. Members may move towards the start as others leave: a walk that takes members out
  // starts again from 0 until the set is empty.
  Object* next_from(size_t& position) const;

 private:
  size_t home_of(const Object* object) const;
  void grow();

  std::vector<Object*> table_;  // a power of two long, at most three quarters full
  size_t count_ = 0;
};

}  // namespace qvr::runtime
