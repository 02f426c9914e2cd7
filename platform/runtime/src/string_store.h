// Every live host string of a runtime. Each string knows the store that made it, so that the
// last reference given back frees it there. A string is one allocation: its record, then
// its characters; the store knows the records' addresses, so that what a plug-in hands over
// as a string is taken only when it is one.
#pragma once

#include <cstdint>
#include <string_view>

#include "qvr/runtime/string.h"
#include "qvr/runtime/value.h"

#include "address_set.h"

namespace qvr::runtime {

class StringStore {
 public:
  StringStore() = default;
  ~StringStore();  // frees every string left
  StringStore(const StringStore&) = delete;
  StringStore& operator=(const StringStore&) = delete;

  // A new string holding the bytes as given, with one reference for the caller.
  StringRef make(std::string_view bytes, uint32_t encoding);
  // The string at `address` when it is a live string of this store, else null.
  StringRecord* live(const void* address) const;
  size_t count() const { return strings_.size(); }
  // Frees every string left, whatever its count (when the runtime ends).
  void free_all();

 private:
  friend void unlock_string(StringRecord* record);
  void free(StringRecord* record);
  AddressSet strings_;
};

// A string Value of UTF-8 text, made in `strings`.
Value text_value(StringStore& strings, std::string_view utf8);

}  // namespace qvr::runtime
