// CFArray.
#include <CoreFoundation/CFArray.h>

#include <vector>

#include "callbacks.h"
#include "qvr/cf/journal.h"
#include "qvr/cf/object.h"

using namespace qvr::cf;
namespace support = qvr::support;

// The address of this table matters as well as its contents: journal_callbacks recognises it by
// pointer, while holds_objects looks at the retain function alone.
const CFArrayCallBacks kCFTypeArrayCallBacks = {
    0, callbacks::retain_object, callbacks::release_object, callbacks::describe_object,
    callbacks::objects_equal};

namespace {

class Array final : public Object {
 public:
  static const TypeInfo& info() {
    static const TypeInfo& type = register_type("CFArray", "arr");
    return type;
  }
  Array(const CFArrayCallBacks* callbacks, bool is_mutable) : Object(info()), mutable_(is_mutable) {
    // The callbacks are copied, so the caller's struct need not outlive this call. With NULL all
    // of them stay null, and values are kept as plain pointers, neither retained nor released.
    if (callbacks) callbacks_ = *callbacks;
  }
  ~Array() override {
    for (const void* value : values_) release(value);
  }

  bool is_mutable() const { return mutable_; }
  // True only when the retain callback is one of the built-in ones, which is what lets
  // journal_value treat the elements as CF objects.
  bool holds_objects() const {
    return callbacks_.retain && callbacks::is_builtin(callbacks_.retain);
  }
  const std::vector<const void*>& values() const { return values_; }
  void append(const void* value) {
    // What the retain callback returns is stored, not what was passed in, because a callback may
    // hand back a different pointer, as retain_string_copy does for a mutable string.
    values_.push_back(
        callbacks_.retain ? callbacks::call(callbacks_.retain, kCFAllocatorDefault, value) : value);
  }
  // The index must already be in range; CFArrayRemoveValueAtIndex checks it. The value leaves the
  // vector before its release callback runs, so a callback that looks at the array no longer finds
  // it there.
  void remove(size_t index) {
    const void* value = values_[index];
    values_.erase(values_.begin() + index);
    release(value);
  }

  bool equals(const Object& other) const override {
    // The cast is unchecked and relies on the caller having matched the types first, as
    // objects_equal does by comparing type ids.
    const auto& array = static_cast<const Array&>(other);
    if (array.values_.size() != values_.size()) return false;
    for (size_t i = 0; i < values_.size(); ++i) {
      // Identical pointers match without a callback, two NULLs included. Different pointers match
      // only through this array's own equal callback; the other array's is not consulted, and
      // without one they differ.
      bool same =
          values_[i] == array.values_[i] ||
          (callbacks_.equal && callbacks::call(callbacks_.equal, values_[i], array.values_[i]));
      if (!same) return false;
    }
    return true;
  }
  // Equal arrays have equal counts, so they hash alike. Hashing element addresses would break
  // that, since two different objects can be equal by value.
  CFHashCode hash() const override { return static_cast<CFHashCode>(values_.size()); }
  std::string describe() const override {
    std::string text = "(";
    for (size_t i = 0; i < values_.size(); ++i)
      text += (i ? ", " : "") + callbacks::describe_value(callbacks_.copyDescription, values_[i]);
    return text + ")";
  }

 private:
  void release(const void* value) {
    if (callbacks_.release) callbacks::call(callbacks_.release, kCFAllocatorDefault, value);
  }

  CFArrayCallBacks callbacks_ = {0, nullptr, nullptr, nullptr, nullptr};
  bool mutable_;
  std::vector<const void*> values_;
};

const Array* array_of(CFArrayRef array) {
  return cast<const Array>(array);
}
// Gives null for an immutable array as well as for NULL or another type, which turns the mutating
// calls into no-ops.
Array* mutable_array_of(CFMutableArrayRef array) {
  Array* object = cast<Array>(array);
  return object && object->is_mutable() ? object : nullptr;
}

std::string journal_value(const Array* array, const void* value) {
  if (!value) return "NULL";
  // Only values known to be CF objects may go to journal_name; an array with other callbacks can
  // hold pointers to anything, so those are tagged by address.
  if (array && array->holds_objects()) return journal_name(value);
  return qvr::support::tag(value, "ptr");
}

std::string journal_callbacks(const CFArrayCallBacks* callbacks) {
  if (!callbacks) return "NULL";
  // The comparison is by address: a caller's copy of the same table is shown as "<callbacks>".
  return callbacks == &kCFTypeArrayCallBacks ? "&kCFTypeArrayCallBacks" : "<callbacks>";
}

}  // namespace

CFTypeID CFArrayGetTypeID(void) {
  Entry call("CFArrayGetTypeID");
  return Array::info().id;
}

CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
  Entry call("CFArrayCreate", allocator, present(values, "<values>"), numValues,
             lazy([&] { return journal_callbacks(callBacks); }));
  return call.returns(guarded<CFArrayRef>(nullptr, [&]() -> CFArrayRef {
    // A NULL values pointer is accepted only with a count of 0, which makes an empty array.
    bool valid = numValues >= 0 && (values || numValues == 0);
    if (call.faulted() || !valid) return nullptr;
    auto* made = new Array(callBacks, false);
    for (CFIndex i = 0; i < numValues; ++i) made->append(values[i]);
    return as_ref<CFArrayRef>(made);
  }));
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                       const CFArrayCallBacks* callBacks) {
  Entry call("CFArrayCreateMutable", allocator, capacity,
             lazy([&] { return journal_callbacks(callBacks); }));
  return call.returns(guarded<CFMutableArrayRef>(nullptr, [&]() -> CFMutableArrayRef {
    if (call.faulted() || capacity < 0) return nullptr;
    return as_ref<CFMutableArrayRef>(new Array(callBacks, true));
  }));
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
  Entry call("CFArrayGetCount", theArray);
  const Array* array = array_of(theArray);
  return call.returns(array ? static_cast<CFIndex>(array->values().size()) : 0);
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
  Entry call("CFArrayGetValueAtIndex", theArray, idx);
  const Array* array = array_of(theArray);
  const void* value = nullptr;
  // The sign is tested before the cast, because a negative index would turn into a huge size_t. An
  // index out of range gives NULL, and the value handed out is not retained for the caller.
  if (array && idx >= 0 && static_cast<size_t>(idx) < array->values().size())
    value = array->values()[idx];
  call.result(lazy([&] { return journal_value(array, value); }));
  return value;
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
  // Looked up before the entry is made because the lazy argument text needs the array to decide
  // how to show the value.
  Array* array = mutable_array_of(theArray);
  Entry call("CFArrayAppendValue", theArray, lazy([&] { return journal_value(array, value); }));
  if (array) guarded([&] { array->append(value); });
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) {
  Entry call("CFArrayRemoveValueAtIndex", theArray, idx);
  Array* array = mutable_array_of(theArray);
  if (array && idx >= 0 && static_cast<size_t>(idx) < array->values().size()) array->remove(idx);
}

void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier,
                          void* context) {
  Entry call("CFArrayApplyFunction", theArray, range, present(applier, "<applier>"),
             support::Raw{"<context>"});
  const Array* array = array_of(theArray);
  if (!array || !applier || range.location < 0 || range.length < 0) return;
  size_t size = array->values().size();
  // Subtracting from size avoids the overflow that location + length could have. With 5 values,
  // location 3 and length 3, 3 > 2 rejects the range; location 5 with length 0 passes and visits
  // nothing.
  if (static_cast<size_t>(range.location) > size ||
      static_cast<size_t>(range.length) > size - range.location)
    return;
  // The walk uses a copy of the pointers, so an applier that appends to or removes from the array
  // cannot invalidate the iteration, and its changes do not alter which values are visited.
  std::vector<const void*> values(array->values().begin() + range.location,
                                  array->values().begin() + range.location + range.length);
  qvr::support::JournalCallout callout;
  guarded([&] {
    for (const void* value : values) applier(value, context);
  });
}
