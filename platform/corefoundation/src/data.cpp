// CFData.
#include <CoreFoundation/CFData.h>

#include <cstring>
#include <vector>

#include "qvr/cf/journal.h"
#include "qvr/cf/object.h"

using namespace qvr::cf;

namespace {

// Backs the CFData calls with a byte vector, a mutable flag and a length limit. The exported
// functions open a journal entry, resolve the reference through data_of or mutable_data_of, and
// return a null or zero result, or do nothing, when that gives null or an argument is out of
// range. Writers go through mutable_data_of, which gives null for immutable data, so an immutable
// object keeps its bytes for life. Growth passes through resize, the one place where the limit is
// enforced.
class Data final : public Object {
 public:
  static const TypeInfo& info() {
    static const TypeInfo& type = register_type("CFData", "data");
    return type;
  }
  Data(std::vector<UInt8> bytes, bool is_mutable, CFIndex capacity)
      : Object(info()), bytes_(std::move(bytes)), mutable_(is_mutable), capacity_(capacity) {}

  bool is_mutable() const { return mutable_; }
  const std::vector<UInt8>& bytes() const { return bytes_; }
  UInt8* mutable_bytes() { return bytes_.data(); }
  // False, and nothing changes, beyond the buffer's limit.
  bool resize(size_t length) {
    // With a limit of 4 and 3 bytes held, appending 2 asks for 5 and is refused, leaving the 3
    // bytes as they were.
    if (capacity_ > 0 && length > static_cast<size_t>(capacity_)) return false;
    bytes_.resize(length, 0);
    return true;
  }
  bool append(const UInt8* bytes, size_t length) {
    // The old size is taken before the resize because it is where the new bytes start.
    size_t old = bytes_.size();
    if (!resize(old + length)) return false;
    // An empty append may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (length) std::memcpy(bytes_.data() + old, bytes, length);
    return true;
  }

  bool equals(const Object& other) const override {
    // The cast is unchecked, so the caller must pass another Data. Mutability and limit play no
    // part in equality.
    return bytes_ == static_cast<const Data&>(other).bytes_;
  }
  CFHashCode hash() const override {
    // 32-bit FNV-1a over the contents: equal bytes hash alike, and empty data hashes to the
    // starting value. Changing a mutable object changes its hash.
    uint32_t hash = 2166136261u;
    for (UInt8 byte : bytes_) hash = (hash ^ byte) * 16777619u;
    return hash;
  }
  std::string describe() const override {
    return "<CFData length " + std::to_string(bytes_.size()) + ">";
  }

 private:
  std::vector<UInt8> bytes_;
  bool mutable_;
  CFIndex capacity_;  // 0: no limit
};

const Data* data_of(CFDataRef data) {
  return cast<const Data>(data);
}
Data* mutable_data_of(CFMutableDataRef data) {
  Data* object = cast<Data>(data);
  return object && object->is_mutable() ? object : nullptr;
}

template <typename Ref>
Ref finish(Entry& call, Data* made) {
  return call.returns(as_ref<Ref>(made));
}

}  // namespace

CFTypeID CFDataGetTypeID(void) {
  Entry call("CFDataGetTypeID");
  return Data::info().id;
}

CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length) {
  Entry call("CFDataCreate", allocator, present(bytes, "<bytes>"), length);
  return guarded<CFDataRef>(nullptr, [&]() -> CFDataRef {
    // A null pointer is accepted with length 0 and makes an empty object.
    bool valid = length >= 0 && (bytes || length == 0);
    if (call.faulted() || !valid) return finish<CFDataRef>(call, nullptr);
    std::vector<UInt8> copy(bytes, bytes + length);
    // The limit of 0 has no effect here, since no writer accepts an immutable object.
    return finish<CFDataRef>(call, new Data(std::move(copy), false, 0));
  });
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef allocator, CFIndex capacity) {
  Entry call("CFDataCreateMutable", allocator, capacity);
  return guarded<CFMutableDataRef>(nullptr, [&]() -> CFMutableDataRef {
    if (call.faulted() || capacity < 0) return finish<CFMutableDataRef>(call, nullptr);
    // The capacity is kept as a limit on the length; nothing is reserved for it.
    return finish<CFMutableDataRef>(call, new Data({}, true, capacity));
  });
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                         CFDataRef theData) {
  Entry call("CFDataCreateMutableCopy", allocator, capacity, theData);
  return guarded<CFMutableDataRef>(nullptr, [&]() -> CFMutableDataRef {
    const Data* source = data_of(theData);
    // The limit must hold what is copied: 10 source bytes with capacity 8 give NULL, with capacity
    // 0 or 10 a copy.
    bool fits = source && capacity >= 0 &&
                (capacity == 0 || source->bytes().size() <= static_cast<size_t>(capacity));
    if (call.faulted() || !fits) return finish<CFMutableDataRef>(call, nullptr);
    return finish<CFMutableDataRef>(call, new Data(source->bytes(), true, capacity));
  });
}

CFIndex CFDataGetLength(CFDataRef theData) {
  Entry call("CFDataGetLength", theData);
  const Data* data = data_of(theData);
  return call.returns(data ? static_cast<CFIndex>(data->bytes().size()) : 0);
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) {
  Entry call("CFDataGetBytePtr", theData);
  const Data* data = data_of(theData);
  // Points into the object's own buffer, so a later append or length change may leave it dangling.
  return data ? data->bytes().data() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) {
  Entry call("CFDataGetMutableBytePtr", theData);
  Data* data = mutable_data_of(theData);
  return data ? data->mutable_bytes() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) {
  Entry call("CFDataGetBytes", theData, range, present(buffer, "<buffer>"));
  const Data* data = data_of(theData);
  if (!data || !buffer || range.location < 0 || range.length < 0) return;
  size_t size = data->bytes().size();
  // The location is checked first so that the subtraction cannot wrap, and no sum is formed that
  // could overflow. With 10 bytes, location 8 and length 3 fail because 3 > 2.
  if (static_cast<size_t>(range.location) > size ||
      static_cast<size_t>(range.length) > size - range.location)
    return;
  if (range.length) std::memcpy(buffer, data->bytes().data() + range.location, range.length);
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
  Entry call("CFDataAppendBytes", theData, present(bytes, "<bytes>"), length);
  Data* data = mutable_data_of(theData);
  if (!data || length < 0 || (!bytes && length > 0)) return;
  // The result is dropped: an append past the limit changes nothing and the caller is not told.
  guarded([&] { data->append(bytes, length); });
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length) {
  Entry call("CFDataSetLength", theData, length);
  Data* data = mutable_data_of(theData);
  if (!data || length < 0) return;
  // Growing fills the new bytes with zeros, shrinking drops the tail, and a length past the limit
  // is ignored.
  guarded([&] { data->resize(length); });
}
