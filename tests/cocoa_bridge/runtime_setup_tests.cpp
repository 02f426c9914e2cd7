// The one-time Cocoa set-up: at the first GetCurrentCGContextQVR and never again, and the
// dictionary the plug-in family shares under 'QVRi', adopted when another part published it.
#include "cocoa_bridge_test.h"

namespace cocoa_bridge_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The set-up's own calls among the journal's lines, in order.
std::vector<std::string> set_up_calls(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  // Matching is by prefix at position 0 only, so a call named later in a line does not count. The
  // bare prefix is stored instead of the line, which keeps arguments and results out of the
  // comparison; no prefix begins another, so a line adds at most one entry.
  for (const std::string& line : lines)
    for (const char* call :
         {"NSApplicationLoad(", "+[NSApplication sharedApplication]", "Gestalt(",
          "CFDictionaryCreateMutable(", "SetGestaltValue(", "NSSetUncaughtExceptionHandler(",
          "+[NSAutoreleasePool alloc]", "-[NSAutoreleasePool init]"})
      if (line.rfind(call, 0) == 0) found.push_back(call);
  return found;
}

// Gestalt answers with a 32-bit integer that carries the dictionary's address, so the casts rely
// on pointers of that size. The result is null while the selector is unregistered, and nothing is
// retained, so callers must not release it.
CFMutableDictionaryRef shared_dictionary() {
  SInt32 response = 0;
  if (Gestalt(kSharedDictionarySelector, &response) != noErr) return nullptr;
  return reinterpret_cast<CFMutableDictionaryRef>(response);
}

TEST_F(CocoaBridgeTest, SetUpRunsAtTheFirstCallOnly) {
  // This has to come before the first current_context(), which triggers the set-up.
  EXPECT_FALSE(set_up_ran()) << "nothing is set up at load time";
  journal_on();
  EXPECT_EQ(current_context(), nullptr) << "outside a paint pass there is no context";
  std::vector<std::string> first = journal_off();
  // ElementsAre fixes order and count: the lookup finds nothing, so one dictionary is created and
  // then published.
  EXPECT_THAT(set_up_calls(first),
              ElementsAre("NSApplicationLoad(", "+[NSApplication sharedApplication]", "Gestalt(",
                          "CFDictionaryCreateMutable(", "SetGestaltValue(",
                          "NSSetUncaughtExceptionHandler(", "+[NSAutoreleasePool alloc]",
                          "-[NSAutoreleasePool init]"));
  EXPECT_NE(shared_dictionary(), nullptr);
  EXPECT_EQ(qvr::cocoa::autorelease_pool_depth(), 1);
  EXPECT_NE(NSGetUncaughtExceptionHandler(), nullptr);

  journal_on();
  current_context();
  current_context();
  EXPECT_THAT(set_up_calls(journal_off()), IsEmpty());
  EXPECT_EQ(qvr::cocoa::autorelease_pool_depth(), 1) << "no second pool";
}

TEST_F(CocoaBridgeTest, ADictionaryPublishedByAnotherPartIsAdopted) {
  // Another part of the family got here first.
  CFMutableDictionaryRef published = CFDictionaryCreateMutable(nullptr, 0, nullptr, nullptr);
  // Publishing must precede current_context(), because the set-up looks the selector up only once.
  ASSERT_EQ(SetGestaltValue(kSharedDictionarySelector, reinterpret_cast<SInt32>(published)), noErr);
  journal_on();
  current_context();
  std::vector<std::string> calls = set_up_calls(journal_off());
  // The lookup still has to happen; the two calls missing below show that its answer was used and
  // not replaced.
  EXPECT_THAT(calls, ::testing::Contains("Gestalt("));
  EXPECT_THAT(calls, ::testing::Not(::testing::Contains("CFDictionaryCreateMutable(")));
  EXPECT_THAT(calls, ::testing::Not(::testing::Contains("SetGestaltValue(")));
  EXPECT_EQ(shared_dictionary(), published);
}

TEST_F(CocoaBridgeTest, TheSharedDictionaryHoldsAddressesByIdentityAndOwnsNothing) {
  current_context();
  CFMutableDictionaryRef dictionary = shared_dictionary();
  ASSERT_NE(dictionary, nullptr);

  CFStringRef key = CFStringCreateWithCString(nullptr, "key", kCFStringEncodingUTF8);
  CFStringRef equal_key = CFStringCreateWithCString(nullptr, "key", kCFStringEncodingUTF8);
  CFStringRef value = CFStringCreateWithCString(nullptr, "value", kCFStringEncodingUTF8);
  // Equal contents make the later miss on equal_key meaningful: only the address can tell the two
  // keys apart.
  ASSERT_TRUE(CFEqual(key, equal_key));

  CFDictionarySetValue(dictionary, key, value);
  // The 1 is the reference from the Create call; a retaining callback would make it 2.
  EXPECT_EQ(CFGetRetainCount(key), 1) << "storing retains nothing";
  EXPECT_EQ(CFGetRetainCount(value), 1);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, key), value);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, equal_key), nullptr)
      << "an equal string at another address is another key";
  EXPECT_TRUE(CFDictionaryContainsKey(dictionary, key));
  EXPECT_FALSE(CFDictionaryContainsKey(dictionary, equal_key));

  // Plain addresses work as keys and values, and their hash is the address.
  static int marker;
  // An int is no CF object, so callbacks that retained or hashed entries through CF could not
  // handle it.
  CFDictionarySetValue(dictionary, &marker, &marker);
  EXPECT_EQ(CFDictionaryGetValue(dictionary, &marker), &marker);
  // One entry for key and one for marker; looking up equal_key added none.
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 2);

  // Entries are unowned, so they leave before the strings are released; otherwise the dictionary
  // would keep dangling addresses.
  CFDictionaryRemoveValue(dictionary, key);
  CFDictionaryRemoveValue(dictionary, &marker);
  EXPECT_EQ(CFGetRetainCount(key), 1) << "removing releases nothing";
  EXPECT_EQ(CFGetRetainCount(value), 1);
  EXPECT_EQ(CFDictionaryGetCount(dictionary), 0);
  CFRelease(key);
  CFRelease(equal_key);
  CFRelease(value);
}

TEST_F(CocoaBridgeTest, EntriesDescribeThemselvesAsObject) {
  current_context();
  CFMutableDictionaryRef dictionary = shared_dictionary();
  static int marker;
  CFDictionarySetValue(dictionary, &marker, &marker);
  CFStringRef description = CFCopyDescription(dictionary);
  // The entry is a plain address, so this text has to come from the dictionary's own description
  // callback.
  EXPECT_NE(qvr::cf::utf8_of(description).find("object = object"), std::string::npos)
      << qvr::cf::utf8_of(description);
  // A Copy function hands its result to the caller to release.
  CFRelease(description);
  CFDictionaryRemoveValue(dictionary, &marker);
}

// Apart from the fixture: the run itself ends here.
TEST(CocoaSetUpLifetime, TheSharedDictionaryGoesWithTheEndOfTheRun) {
  // Counting from a baseline keeps dictionaries that are already alive from affecting the result.
  long dictionaries = support::live_count("CFDictionary");
  {
    // The inner scope destroys the runtime before the final checks.
    Runtime runtime;
    runtime.load_standard_plugins();
    runtime.call_global("GetCurrentCGContextQVR");
    EXPECT_EQ(support::live_count("CFDictionary"), dictionaries + 1);
  }
  EXPECT_EQ(support::live_count("CFDictionary"), dictionaries);
  SInt32 response = 0;
  // A selector still registered here would hand out the address of a freed dictionary.
  EXPECT_NE(Gestalt(kSharedDictionarySelector, &response), noErr) << "and 'QVRi' with it";
}

}  // namespace
}  // namespace cocoa_bridge_test
