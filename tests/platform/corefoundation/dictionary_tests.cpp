/*
 * Checks CFDictionary under each kind of callback record: the CF type callbacks, the copying
 * string-key callbacks, custom ones and none at all. The callbacks decide what is retained, when
 * two keys are the same and what is stored, so most tests do the same add, set and remove steps
 * and then read retain counts or call counters. The custom callbacks share the global counts,
 * which must be reset before use. Dictionaries held in an Owned are released at scope end; those
 * held raw are released by hand so that the effect can be checked afterwards.
 */
#include <cstring>

#include "cf_test.h"

namespace {

using DictionaryTest = CFTest;

TEST_F(DictionaryTest, TypeCallbacksRetainWhatIsStoredAndFindKeysByValue) {
  Owned<CFStringRef> key = Utf8String("Title"), value = Utf8String("A book");
  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  CFDictionaryAddValue(dict.get(), key.get(), value.get());
  EXPECT_EQ(CFGetRetainCount(key.get()), 2);
  EXPECT_EQ(CFGetRetainCount(value.get()), 2);

  // Built from UTF-16 units, so it is a different object with the same text. Finding the entry
  // with it shows that keys match by value and not by address.
  Owned<CFStringRef> same_text = UnitString(u"Title");
  EXPECT_EQ(CFDictionaryGetValue(dict.get(), same_text.get()), value.get());
  EXPECT_EQ(CFDictionaryGetValue(dict.get(), CFSTR("Title")), value.get());
  EXPECT_EQ(CFDictionaryGetValue(dict.get(), CFSTR("title")), nullptr);

  Owned<CFStringRef> other = Utf8String("Another");
  // Setting under an equal key swaps only the value. The dictionary keeps the key object it
  // already had, so same_text is not retained and the original key must stay alive until the entry
  // is removed.
  CFDictionarySetValue(dict.get(), same_text.get(), other.get());
  EXPECT_EQ(CFGetRetainCount(value.get()), 1) << "the replaced value is released";
  EXPECT_EQ(CFGetRetainCount(other.get()), 2);
  EXPECT_EQ(CFGetRetainCount(same_text.get()), 1) << "the first key stays";
  EXPECT_EQ(CFDictionaryGetCount(dict.get()), 1);

  CFDictionaryRemoveValue(dict.get(), CFSTR("Title"));
  EXPECT_EQ(CFGetRetainCount(key.get()), 1);
  EXPECT_EQ(CFGetRetainCount(other.get()), 1);
  EXPECT_EQ(CFDictionaryGetCount(dict.get()), 0);
}

TEST_F(DictionaryTest, ReleasingTheDictionaryReleasesWhatItHolds) {
  Owned<CFStringRef> key = Utf8String("k");
  Owned<CFNumberRef> number;
  int value = 7;
  number = Owned<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberIntType, &value));
  // Kept raw so that CFRelease below destroys it while key and number are still there to be
  // counted.
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDictionaryAddValue(dict, key.get(), number.get());
  CFDictionaryAddValue(dict, CFSTR("flag"), kCFBooleanTrue);
  EXPECT_EQ(CFGetRetainCount(number.get()), 2);
  CFRelease(dict);
  EXPECT_EQ(CFGetRetainCount(key.get()), 1);
  EXPECT_EQ(CFGetRetainCount(number.get()), 1);
}

TEST_F(DictionaryTest, AddOnlyAddsReplaceOnlyReplaces) {
  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  // Replacing a missing key does nothing, and adding an existing key does nothing either: the
  // value goes from absent to first, stays first after the second add, and becomes third through
  // the replace.
  CFDictionaryReplaceValue(dict.get(), CFSTR("k"), CFSTR("replaced"));
  EXPECT_FALSE(CFDictionaryContainsKey(dict.get(), CFSTR("k")));
  CFDictionaryAddValue(dict.get(), CFSTR("k"), CFSTR("first"));
  CFDictionaryAddValue(dict.get(), CFSTR("k"), CFSTR("second"));
  // Values are compared by pointer, which works because equal CFSTR literals give the same
  // constant string.
  EXPECT_EQ(CFDictionaryGetValue(dict.get(), CFSTR("k")), CFSTR("first"));
  CFDictionaryReplaceValue(dict.get(), CFSTR("k"), CFSTR("third"));
  const void* found = nullptr;
  EXPECT_TRUE(CFDictionaryGetValueIfPresent(dict.get(), CFSTR("k"), &found));
  EXPECT_EQ(found, CFSTR("third"));
  EXPECT_FALSE(CFDictionaryGetValueIfPresent(dict.get(), CFSTR("none"), &found));
}

// Callbacks that count their calls and compare C-string keys by their text, ignoring case.
struct Counts {
  int retains = 0, releases = 0, equals = 0, hashes = 0;
};
// Shared by every counting callback, for keys and values alike, so one add counts two retains.
// Tests must clear it first.
Counts counts;

const void* CountingRetain(CFAllocatorRef, const void* value) {
  ++counts.retains;
  // The dictionary stores the pointer that the retain callback returns, so it has to be handed
  // through unchanged.
  return value;
}
void CountingRelease(CFAllocatorRef, const void*) {
  ++counts.releases;
}
Boolean CaselessEqual(const void* a, const void* b) {
  ++counts.equals;
  return strcasecmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}
// Must agree with CaselessEqual: keys that compare equal need equal hashes or lookups miss them.
// Setting bit 0x20 folds ASCII capitals to small letters, so 'A' (65) and 'a' (97) both count as
// 97, and "AB" and "ab" both hash to 97 * 31 + 98 = 3105. A few other characters collide too,
// which costs an extra comparison but no wrong match.
CFHashCode CaselessHash(const void* value) {
  ++counts.hashes;
  CFHashCode hash = 0;
  for (const char* c = static_cast<const char*>(value); *c; ++c) hash = hash * 31 + (*c | 0x20);
  return hash;
}

// The counters follow the entries. Adding Alpha retains key and value (2). Setting through ALPHA
// retains the new value (3) and releases the old one (1), with no call for the key. Adding beta
// makes 5 retains. Removing Alpha releases its key and value (3), and destroying the dictionary
// releases beta's pair (5), so the two totals meet.
TEST_F(DictionaryTest, CustomCallbacksAreCalledExactlyAsGiven) {
  counts = Counts();
  CFDictionaryKeyCallBacks keys = {0,       CountingRetain, CountingRelease,
                                   nullptr, CaselessEqual,  CaselessHash};
  CFDictionaryValueCallBacks values = {0, CountingRetain, CountingRelease, nullptr, nullptr};
  CFMutableDictionaryRef dict = CFDictionaryCreateMutable(nullptr, 0, &keys, &values);
  keys.retain = nullptr;  // the dictionary keeps its own copy of the record

  // Keys and values are stack arrays and ints, not CF objects, so the dictionary may touch them
  // only through the callbacks. They must outlive it.
  char first[] = "Alpha", second[] = "ALPHA", third[] = "beta";
  int one = 1, two = 2;
  CFDictionaryAddValue(dict, first, &one);
  EXPECT_EQ(counts.retains, 2);
  EXPECT_EQ(CFDictionaryGetValue(dict, second), &one) << "found through the equal callback";
  EXPECT_GT(counts.equals, 0);
  EXPECT_GT(counts.hashes, 0);

  CFDictionarySetValue(dict, second, &two);  // same key by the callbacks: the value changes
  EXPECT_EQ(counts.retains, 3);
  EXPECT_EQ(counts.releases, 1);
  EXPECT_EQ(CFDictionaryGetCount(dict), 1);

  CFDictionaryAddValue(dict, third, &one);
  EXPECT_EQ(counts.retains, 5);
  CFDictionaryRemoveValue(dict, first);
  EXPECT_EQ(counts.releases, 3);
  CFRelease(dict);
  EXPECT_EQ(counts.releases, 5);
  EXPECT_EQ(counts.retains, 5);
}

// The family's shared dictionary: addresses for keys and values, nothing retained.
const void* IdentityRetain(CFAllocatorRef, const void* value) {
  return value;
}
void IdentityRelease(CFAllocatorRef, const void*) {}
CFStringRef IdentityDescription(const void*) {
  return CFSTR("object");
}
Boolean IdentityEqual(const void* a, const void* b) {
  return a == b;
}
CFHashCode IdentityHash(const void* value) {
  // Matches IdentityEqual: the same address gives the same hash, and the contents are never read.
  return reinterpret_cast<CFHashCode>(value);
}

TEST_F(DictionaryTest, IdentityCallbacksStoreAndRemoveWithoutRetainingAnything) {
  CFDictionaryKeyCallBacks keys = {
      0, IdentityRetain, IdentityRelease, IdentityDescription, IdentityEqual, IdentityHash};
  CFDictionaryValueCallBacks values = {0, IdentityRetain, IdentityRelease, IdentityDescription,
                                       IdentityEqual};
  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(nullptr, 1024, &keys, &values));
  // key and twin hold the same text in two objects, the case that separates identity from
  // equality.
  Owned<CFStringRef> key = Utf8String("shared"), twin = Utf8String("shared");
  Owned<CFStringRef> value = Utf8String("v");

  CFDictionarySetValue(dict.get(), key.get(), value.get());
  EXPECT_EQ(CFGetRetainCount(key.get()), 1);
  EXPECT_EQ(CFGetRetainCount(value.get()), 1);
  EXPECT_EQ(CFDictionaryGetValue(dict.get(), key.get()), value.get());
  EXPECT_EQ(CFDictionaryGetValue(dict.get(), twin.get()), nullptr)
      << "an equal string at another address is another key";

  CFDictionaryRemoveValue(dict.get(), key.get());
  EXPECT_EQ(CFDictionaryGetCount(dict.get()), 0);
  EXPECT_EQ(CFGetRetainCount(key.get()), 1);
  EXPECT_EQ(CFGetRetainCount(value.get()), 1);
}

TEST_F(DictionaryTest, NullCallbacksKeepPlainAddressesUntouched) {
  int a = 1, b = 2;
  // With no callbacks, keys and values are bare addresses compared by pointer. They are addresses
  // of ints here, so any attempt to retain them would write into or read from memory that is no CF
  // object.
  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr));
  CFDictionarySetValue(dict.get(), &a, &b);
  CFDictionarySetValue(dict.get(), &b, &a);
  EXPECT_EQ(CFDictionaryGetValue(dict.get(), &a), &b);
  EXPECT_EQ(CFDictionaryGetValue(dict.get(), &b), &a);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

TEST_F(DictionaryTest, EntriesComeOutInTheOrderTheyWentIn) {
  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  CFStringRef names[] = {CFSTR("Title"), CFSTR("Author"), CFSTR("Creator"), CFSTR("Subject")};
  for (CFStringRef name : names) CFDictionaryAddValue(dict.get(), name, kCFBooleanTrue);
  // Removing and adding again moves Author from second place to last, giving Title, Creator,
  // Subject, Author; the order is that of the latest insertion.
  CFDictionaryRemoveValue(dict.get(), CFSTR("Author"));
  CFDictionaryAddValue(dict.get(), CFSTR("Author"), kCFBooleanFalse);

  // CFDictionaryGetKeysAndValues does no bounds check, so both arrays need room for all 4 entries.
  const void* keys[4];
  const void* values[4];
  CFDictionaryGetKeysAndValues(dict.get(), keys, values);
  EXPECT_EQ(keys[0], CFSTR("Title"));
  EXPECT_EQ(keys[1], CFSTR("Creator"));
  EXPECT_EQ(keys[2], CFSTR("Subject"));
  EXPECT_EQ(keys[3], CFSTR("Author"));
  EXPECT_EQ(values[3], kCFBooleanFalse);

  std::vector<const void*> visited;
  // The callback is a C function pointer, so the lambda cannot capture; the vector travels through
  // the context argument instead.
  CFDictionaryApplyFunction(
      dict.get(),
      [](const void* key, const void*, void* context) {
        static_cast<std::vector<const void*>*>(context)->push_back(key);
      },
      &visited);
  EXPECT_EQ(visited, std::vector<const void*>(keys, keys + 4));
}

TEST_F(DictionaryTest, CopyStringKeysKeepAnImmutableCopy) {
  Owned<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(
      nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  Owned<CFMutableStringRef> key(CFStringCreateMutable(nullptr, 0));
  CFStringAppendCString(key.get(), "before", kCFStringEncodingASCII);
  CFDictionaryAddValue(dict.get(), key.get(), kCFBooleanTrue);
  // Changing the caller's string after the add must not reach the stored key. A key changed in
  // place would no longer match the hash it was filed under.
  CFStringAppendCString(key.get(), "-after", kCFStringEncodingASCII);
  EXPECT_EQ(CFDictionaryGetValue(dict.get(), CFSTR("before")), kCFBooleanTrue);
  // Still 1, because the dictionary holds its copy and never retained this object.
  EXPECT_EQ(CFGetRetainCount(key.get()), 1);
}

TEST_F(DictionaryTest, ImmutableDictionariesAreMadeWholeAndCompareByValue) {
  const void* keys[] = {CFSTR("a"), CFSTR("b")};
  const void* values[] = {kCFBooleanTrue, kCFBooleanFalse};
  Owned<CFDictionaryRef> made(CFDictionaryCreate(
      nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  Owned<CFMutableDictionaryRef> built(CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
  // Added in the opposite order to show that equality ignores order.
  CFDictionaryAddValue(built.get(), CFSTR("b"), kCFBooleanFalse);
  CFDictionaryAddValue(built.get(), CFSTR("a"), kCFBooleanTrue);
  EXPECT_TRUE(CFEqual(made.get(), built.get()));

  // The cast gets past the compiler only; the object itself ignores the call, and the count stays
  // 2.
  CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(made.get()), CFSTR("c"), CFSTR("x"));
  EXPECT_EQ(CFDictionaryGetCount(made.get()), 2) << "an immutable dictionary does not change";
  // Both dictionaries still have the same keys and count, so only the value under a can make them
  // differ.
  CFDictionarySetValue(built.get(), CFSTR("a"), kCFBooleanFalse);
  EXPECT_FALSE(CFEqual(made.get(), built.get()));
}

TEST_F(DictionaryTest, ArmedFaultMakesCreationFail) {
  qvr::support::ScopedFault fault("CFDictionaryCreateMutable");
  EXPECT_EQ(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                      &kCFTypeDictionaryValueCallBacks),
            nullptr);
}

}  // namespace
