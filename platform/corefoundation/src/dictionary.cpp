// CFDictionary: entries kept in the order they were added, found through a hash index; keys and
// values are kept, compared and hashed only through the callback records given at creation.
#include <CoreFoundation/CFDictionary.h>

#include <list>
#include <unordered_map>

#include "callbacks.h"
#include "qvr/cf/journal.h"
#include "qvr/cf/object.h"
#include "qvr/cf/string.h"

using namespace qvr::cf;
namespace support = qvr::support;

// Implements CFDictionary as a linked list of entries plus a multimap from key hash to list
// position. The exported functions journal the call, resolve the reference, and hand the work to
// the dictionary object, which reaches keys and values through its copied callback records. Lookup
// hashes the key, then compares it with the entries under that hash; walks follow the list and so
// give insertion order. List and index must change together, since each index item holds an
// iterator into the list. Writers refuse immutable dictionaries by resolving them to null.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0,
                                                                callbacks::retain_object,
                                                                callbacks::release_object,
                                                                callbacks::describe_object,
                                                                callbacks::objects_equal,
                                                                callbacks::hash_object};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, callbacks::retain_object, callbacks::release_object, callbacks::describe_object,
    callbacks::objects_equal};
// Keys are kept as immutable copies, so a client that later edits its mutable string cannot change
// a stored key and leave it filed under an outdated hash.
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {0,
                                                                      callbacks::retain_string_copy,
                                                                      callbacks::release_object,
                                                                      callbacks::describe_object,
                                                                      callbacks::objects_equal,
                                                                      callbacks::hash_object};

namespace {

// Invariant: every list entry has one index item, filed under the hash its key had when it was
// added. A list is used because its iterators stay valid while other entries come and go. A key
// whose hash changes while stored can no longer be found.
class Dictionary final : public Object {
 public:
  static const TypeInfo& info() {
    static const TypeInfo& type = register_type("CFDictionary", "dict");
    return type;
  }

  Dictionary(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values,
             bool is_mutable)
      : Object(info()), mutable_(is_mutable) {
    // The records are copied, so the caller's need not outlive the call. A null record leaves all
    // callbacks null: plain pointers, neither retained nor released, compared by address.
    if (keys) keys_ = *keys;
    if (values) values_ = *values;
  }
  ~Dictionary() override { remove_all(); }

  bool is_mutable() const { return mutable_; }
  const CFDictionaryKeyCallBacks& key_callbacks() const { return keys_; }
  const CFDictionaryValueCallBacks& value_callbacks() const { return values_; }
  // Whether keys and values are Core Foundation objects, so journal lines can tag them.
  bool holds_objects() const {
    // Both retain callbacks must be built in. A dictionary with a client's own retain on either
    // side is treated as holding opaque pointers, even if they happen to be CF objects.
    return keys_.retain && callbacks::is_builtin(keys_.retain) && values_.retain &&
           callbacks::is_builtin(values_.retain);
  }

  size_t count() const { return entries_.size(); }

  // Returns the address of the value slot, not the value, so a stored null can be told from a
  // missing key. The address is good until the entry is removed.
  const void* const* find(const void* key) const {
    auto found = locate(key, hash_of(key));
    return found ? &(*found)->value : nullptr;
  }

  enum class Mode { add, replace, set };
  void put(const void* key, const void* value, Mode mode) {
    // Hashed once and used for both the lookup and the index item, so a client's hash function
    // runs once per call.
    CFHashCode hash = hash_of(key);
    auto found = locate(key, hash);
    // For a key already present just the value changes: the first key object and its place in the
    // order stay, and the new key is not retained.
    if (found) {
      if (mode == Mode::add) return;
      const void* old = (*found)->value;
      (*found)->value = retain_value(value);  // before the old one goes: they may be the same
      release_value(old);
      return;
    }
    if (mode == Mode::replace) return;
    // The hash was taken from the caller's key, while the list keeps what retain returned, so a
    // retain callback that substitutes a copy must return one that hashes and compares the same.
    const void* kept_key = retain_key(key);
    const void* kept_value = retain_value(value);
    entries_.push_back({kept_key, kept_value});
    // The index needs the iterator of the entry just appended, which is the last one.
    index_.emplace(hash, std::prev(entries_.end()));
  }

  void remove(const void* key) {
    CFHashCode hash = hash_of(key);
    auto range = index_.equal_range(hash);
    for (auto at = range.first; at != range.second; ++at) {
      if (!keys_equal(key, at->second->key)) continue;
      // Copied out because the entry is destroyed before its key and value are released. Release
      // may run client code, and by then the entry is gone from both list and index.
      Entry entry = *at->second;
      // The list entry goes first, as its iterator is read from the index item. Erasing that item
      // ends the use of the loop iterator, hence the return below.
      entries_.erase(at->second);
      index_.erase(at);
      release_key(entry.key);
      release_value(entry.value);
      return;
    }
  }

  void remove_all() {
    // The entries are moved aside first, so a release callback that looks at this dictionary finds
    // it already empty.
    std::list<Entry> gone;
    gone.swap(entries_);
    index_.clear();
    for (const Entry& entry : gone) {
      release_key(entry.key);
      release_value(entry.value);
    }
  }

  // Visits entries in insertion order. The visitor must not remove the entry it is given, because
  // the loop still needs it to step on.
  template <typename Visit>
  void each(Visit visit) const {
    for (const Entry& entry : entries_) visit(entry.key, entry.value);
  }

  bool equals(const Object& other) const override {
    const auto& dict = static_cast<const Dictionary&>(other);
    // With equal counts, finding every key of this one in the other is enough; the reverse search
    // is not needed. Insertion order does not matter.
    if (dict.count() != count()) return false;
    for (const Entry& entry : entries_) {
      // Keys are looked up with the other dictionary's callbacks, while values are compared with
      // this one's. Without an equal callback, values match by address alone.
      const void* const* value = dict.find(entry.key);
      if (!value) return false;
      bool same = *value == entry.value ||
                  (values_.equal && callbacks::call(values_.equal, entry.value, *value));
      if (!same) return false;
    }
    return true;
  }
  // Equal dictionaries have equal counts, so this agrees with equals without running callbacks.
  // Dictionaries of the same size all collide.
  CFHashCode hash() const override { return static_cast<CFHashCode>(count()); }
  std::string describe() const override {
    std::string text = "{";
    for (const Entry& entry : entries_) {
      text += callbacks::describe_value(keys_.copyDescription, entry.key) + " = " +
              callbacks::describe_value(values_.copyDescription, entry.value) + "; ";
    }
    // Drops the space after the last semicolon, giving "{a = 1;}". An empty dictionary has just
    // the brace here and becomes "{}".
    if (text.size() > 1) text.resize(text.size() - 1);
    return text + "}";
  }

 private:
  // Inside this class the name hides the Entry with which the exported functions journal their
  // calls.
  struct Entry {
    const void* key;
    const void* value;
  };
  using Entries = std::list<Entry>;

  // Without a hash callback the address is the hash, which suits the comparison by address used
  // when there is no equal callback.
  CFHashCode hash_of(const void* key) const {
    return keys_.hash ? callbacks::call(keys_.hash, key) : reinterpret_cast<CFHashCode>(key);
  }
  // Identity is tried first: it spares a callout and is the whole test when the record has no
  // equal callback.
  bool keys_equal(const void* a, const void* b) const {
    return a == b || (keys_.equal && callbacks::call(keys_.equal, a, b));
  }
  // Walks the entries sharing this hash and returns the address of the matching index item's
  // iterator, or null. put writes the new value through that iterator, although this method is
  // const.
  const Entries::iterator* locate(const void* key, CFHashCode hash) const {
    auto range = index_.equal_range(hash);
    for (auto at = range.first; at != range.second; ++at)
      if (keys_equal(key, at->second->key)) return &at->second;
    return nullptr;
  }
  // What retain returns is what gets stored, and it may be another object than the one passed in,
  // as with string copies. Release later receives that stored pointer.
  const void* retain_key(const void* key) {
    return keys_.retain ? callbacks::call(keys_.retain, kCFAllocatorDefault, key) : key;
  }
  const void* retain_value(const void* value) {
    return values_.retain ? callbacks::call(values_.retain, kCFAllocatorDefault, value) : value;
  }
  void release_key(const void* key) {
    if (keys_.release) callbacks::call(keys_.release, kCFAllocatorDefault, key);
  }
  void release_value(const void* value) {
    if (values_.release) callbacks::call(values_.release, kCFAllocatorDefault, value);
  }

  CFDictionaryKeyCallBacks keys_ = {0, nullptr, nullptr, nullptr, nullptr, nullptr};
  CFDictionaryValueCallBacks values_ = {0, nullptr, nullptr, nullptr, nullptr};
  bool mutable_;
  Entries entries_;
  // A multimap, since different keys may share a hash; keys_equal tells them apart.
  std::unordered_multimap<CFHashCode, Entries::iterator> index_;
};

const Dictionary* dictionary_of(CFDictionaryRef dict) {
  return cast<const Dictionary>(dict);
}
// Null for an immutable dictionary too, which is how the changing functions come to ignore one.
Dictionary* mutable_dictionary_of(CFMutableDictionaryRef dict) {
  Dictionary* object = cast<Dictionary>(dict);
  return object && object->is_mutable() ? object : nullptr;
}

// Records are recognised by address, not content: a client's own copy of a standard record shows
// as "<callbacks>".
std::string journal_callbacks(const void* record, const void* type_record, const char* name) {
  if (!record) return "NULL";
  if (record == type_record) return std::string("&") + name;
  if (record == &kCFCopyStringDictionaryKeyCallBacks) return "&kCFCopyStringDictionaryKeyCallBacks";
  return "<callbacks>";
}

// A key or value as a journal line shows it: a tag when the dictionary holds CF objects, else
// a tag for the plain address (which is never looked into).
std::string journal_entry(const Dictionary* dict, const void* item) {
  if (!item) return "NULL";
  if (dict && dict->holds_objects()) return journal_name(item);
  return qvr::support::tag(item, "ptr");
}

CFMutableDictionaryRef finish(Entry& call, Dictionary* made) {
  return call.returns(as_ref<CFMutableDictionaryRef>(made));
}

// The lambda outlives this function, so it captures the record pointer by value. The same holds
// for the two helpers below.
auto key_callbacks_arg(const CFDictionaryKeyCallBacks* callbacks) {
  return lazy([callbacks] {
    return journal_callbacks(callbacks, &kCFTypeDictionaryKeyCallBacks,
                             "kCFTypeDictionaryKeyCallBacks");
  });
}

auto value_callbacks_arg(const CFDictionaryValueCallBacks* callbacks) {
  return lazy([callbacks] {
    return journal_callbacks(callbacks, &kCFTypeDictionaryValueCallBacks,
                             "kCFTypeDictionaryValueCallBacks");
  });
}

auto entry_arg(const Dictionary* dict, const void* item) {
  return lazy([dict, item] { return journal_entry(dict, item); });
}

}  // namespace

CFTypeID CFDictionaryGetTypeID(void) {
  Entry call("CFDictionaryGetTypeID");
  return Dictionary::info().id;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
  Entry call("CFDictionaryCreate", allocator, present(keys, "<keys>"), present(values, "<values>"),
             numValues, key_callbacks_arg(keyCallBacks), value_callbacks_arg(valueCallBacks));
  return guarded<CFDictionaryRef>(nullptr, [&]() -> CFDictionaryRef {
    // The arrays may be null when there are no pairs to read.
    bool valid = numValues >= 0 && (numValues == 0 || (keys && values));
    if (call.faulted() || !valid) return finish(call, nullptr);
    // The dictionary is created immutable and still filled through put, since the mutable flag is
    // tested when a reference is resolved, not inside the class.
    auto* made = new Dictionary(keyCallBacks, valueCallBacks, false);
    for (CFIndex i = 0; i < numValues; ++i) {
      // Done before the pair is stored, so a secret value is registered before the callbacks that
      // put runs. Pairs that are not CF objects are skipped, as their addresses must not be looked
      // into.
      if (made->holds_objects()) journal_redact_if_secret(keys[i], values[i]);
      // With duplicate keys the last value wins in the first one's place: keys a, b, a with values
      // 1, 2, 3 give a = 3, b = 2 and a count of 2.
      made->put(keys[i], values[i], Dictionary::Mode::set);
    }
    return finish(call, made);
  });
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
  Entry call("CFDictionaryCreateMutable", allocator, capacity, key_callbacks_arg(keyCallBacks),
             value_callbacks_arg(valueCallBacks));
  return guarded<CFMutableDictionaryRef>(nullptr, [&]() -> CFMutableDictionaryRef {
    // The capacity is checked for sign and journaled, but not stored, so it does not limit growth.
    if (call.faulted() || capacity < 0) return finish(call, nullptr);
    return finish(call, new Dictionary(keyCallBacks, valueCallBacks, true));
  });
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                                     CFDictionaryRef theDict) {
  Entry call("CFDictionaryCreateMutableCopy", allocator, capacity, theDict);
  return guarded<CFMutableDictionaryRef>(nullptr, [&]() -> CFMutableDictionaryRef {
    const Dictionary* source = dictionary_of(theDict);
    if (call.faulted() || !source || capacity < 0) return finish(call, nullptr);
    // The copy takes over the source's callbacks and retains each key and value through them. It
    // is shallow: values are shared unless the retain callback itself makes copies.
    auto* made = new Dictionary(&source->key_callbacks(), &source->value_callbacks(), true);
    source->each([made](const void* key, const void* value) {
      made->put(key, value, Dictionary::Mode::set);
    });
    return finish(call, made);
  });
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
  Entry call("CFDictionaryGetCount", theDict);
  const Dictionary* dict = dictionary_of(theDict);
  return call.returns(dict ? static_cast<CFIndex>(dict->count()) : 0);
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
  // Resolved before the journal entry is opened, because the dictionary decides how the key is
  // shown.
  const Dictionary* dict = dictionary_of(theDict);
  Entry call("CFDictionaryGetValue", theDict, entry_arg(dict, key));
  const void* value = guarded<const void*>(nullptr, [&]() -> const void* {
    const void* const* found = dict ? dict->find(key) : nullptr;
    return found ? *found : nullptr;
  });
  // The value is returned without a retain, so the dictionary keeps its ownership. NULL means
  // either a missing key or a stored null; CFDictionaryGetValueIfPresent tells them apart.
  call.result(entry_arg(dict, value));
  return value;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                      const void** value) {
  const Dictionary* dict = dictionary_of(theDict);
  Entry call("CFDictionaryGetValueIfPresent", theDict, entry_arg(dict, key),
             present(value, "<value>"));
  return call.returns(guarded(false, [&] {
    const void* const* found = dict ? dict->find(key) : nullptr;
    // The caller's variable is left untouched when the key is missing.
    if (found && value) *value = *found;
    return found != nullptr;
  }));
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
  const Dictionary* dict = dictionary_of(theDict);
  Entry call("CFDictionaryContainsKey", theDict, entry_arg(dict, key));
  // Tests the slot address, so a key stored with a null value still counts as present.
  return call.returns(guarded(false, [&] { return dict && dict->find(key); }));
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
  Entry call("CFDictionaryGetKeysAndValues", theDict, present(keys, "<keys>"),
             present(values, "<values>"));
  const Dictionary* dict = dictionary_of(theDict);
  if (!dict) return;
  // One counter serves both arrays, so keys[i] belongs to values[i]. An array that is passed must
  // have room for the full count; either may be null.
  size_t i = 0;
  dict->each([&](const void* key, const void* value) {
    if (keys) keys[i] = key;
    if (values) values[i] = value;
    ++i;
  });
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier,
                               void* context) {
  Entry call("CFDictionaryApplyFunction", theDict, present(applier, "<applier>"),
             support::Raw{"<context>"});
  const Dictionary* dict = dictionary_of(theDict);
  if (!dict || !applier) return;
  guarded([&] {
    // One callout covers the whole walk, so calls the applier makes are journaled as its own. The
    // applier must not remove the entry it is visiting.
    qvr::support::JournalCallout callout;
    dict->each([&](const void* key, const void* value) { applier(key, value, context); });
  });
}

namespace {

// Shared by the three functions below, which differ in name and mode. An immutable or null
// dictionary is journaled and then left alone.
void put(const char* name, CFMutableDictionaryRef theDict, const void* key, const void* value,
         Dictionary::Mode mode) {
  Dictionary* dict = mutable_dictionary_of(theDict);
  Entry call(name, theDict, entry_arg(dict, key), entry_arg(dict, value));
  if (!dict) return;
  // Runs ahead of the mode check in the class, so a secret is registered even when the pair ends
  // up not being stored.
  if (dict->holds_objects()) journal_redact_if_secret(key, value);
  guarded([&] { dict->put(key, value, mode); });
}

}  // namespace

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  put("CFDictionaryAddValue", theDict, key, value, Dictionary::Mode::add);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  put("CFDictionaryReplaceValue", theDict, key, value, Dictionary::Mode::replace);
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
  put("CFDictionarySetValue", theDict, key, value, Dictionary::Mode::set);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
  Dictionary* dict = mutable_dictionary_of(theDict);
  Entry call("CFDictionaryRemoveValue", theDict, entry_arg(dict, key));
  if (dict) guarded([&] { dict->remove(key); });
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
  Entry call("CFDictionaryRemoveAllValues", theDict);
  Dictionary* dict = mutable_dictionary_of(theDict);
  if (dict) guarded([&] { dict->remove_all(); });
}
