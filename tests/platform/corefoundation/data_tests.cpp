/*
 * Checks how CFData and CFArray own and bound their contents. Data objects are fed byte buffers,
 * read back by pointer and by range, and compared across mutable and immutable forms. The array
 * test follows one string's retain count as it is added, removed and dropped with its container.
 */
#include <cstring>

#include "cf_test.h"

namespace {

using DataTest = CFTest;

TEST_F(DataTest, DataKeepsItsOwnCopyOfTheBytes) {
  UInt8 bytes[] = {1, 2, 3};
  Owned<CFDataRef> data(CFDataCreate(nullptr, bytes, sizeof bytes));
  // Changing the source after creation shows that the data object does not point into it.
  bytes[0] = 9;
  ASSERT_EQ(CFDataGetLength(data.get()), 3);
  EXPECT_EQ(CFDataGetBytePtr(data.get())[0], 1);
  UInt8 middle[2] = {};
  CFDataGetBytes(data.get(), CFRangeMake(1, 2), middle);
  EXPECT_EQ(middle[0], 2);
  EXPECT_EQ(middle[1], 3);
  EXPECT_EQ(CFDataGetMutableBytePtr(const_cast<CFMutableDataRef>(data.get())), nullptr);
}

TEST_F(DataTest, MutableDataGrowsByAppendingWithinItsLimit) {
  Owned<CFMutableDataRef> data(CFDataCreateMutable(nullptr, 0));
  const char text[] = "%PDF-1.4\n";
  CFDataAppendBytes(data.get(), reinterpret_cast<const UInt8*>(text), 9);
  CFDataAppendBytes(data.get(), reinterpret_cast<const UInt8*>("%%EOF"), 5);
  ASSERT_EQ(CFDataGetLength(data.get()), 14);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data.get())), 14),
            "%PDF-1.4\n%%EOF");
  // Growing from 14 to 16 adds two bytes, which must read as zero.
  CFDataSetLength(data.get(), 16);
  EXPECT_EQ(CFDataGetBytePtr(data.get())[15], 0);

  Owned<CFMutableDataRef> limited(CFDataCreateMutable(nullptr, 4));
  CFDataAppendBytes(limited.get(), reinterpret_cast<const UInt8*>("abc"), 3);
  // An append that would pass the limit is dropped whole: 3 + 2 exceeds 4, so the length stays 3
  // and is not filled up to 4.
  CFDataAppendBytes(limited.get(), reinterpret_cast<const UInt8*>("de"), 2);
  EXPECT_EQ(CFDataGetLength(limited.get()), 3);
}

TEST_F(DataTest, DataComparesByItsBytes) {
  Owned<CFDataRef> a(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("xy"), 2));
  Owned<CFMutableDataRef> b(CFDataCreateMutableCopy(nullptr, 0, a.get()));
  EXPECT_TRUE(CFEqual(a.get(), b.get()));
  // Equal objects must hash alike, even when one is mutable, or they would be lost as dictionary
  // keys.
  EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
  CFDataAppendBytes(b.get(), reinterpret_cast<const UInt8*>("z"), 1);
  EXPECT_FALSE(CFEqual(a.get(), b.get()));
}

TEST_F(DataTest, ArraysRetainTheirValuesAndGiveThemBack) {
  Owned<CFStringRef> value = Utf8String("v");
  // Held raw and not in an Owned, because the array has to be released before the last count is
  // read.
  CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  CFArrayAppendValue(array, value.get());
  CFArrayAppendValue(array, CFSTR("w"));
  EXPECT_EQ(CFArrayGetCount(array), 2);
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 0), value.get());
  // Index 2 is one past the end and answers null here.
  EXPECT_EQ(CFArrayGetValueAtIndex(array, 2), nullptr);
  EXPECT_EQ(CFGetRetainCount(value.get()), 2);
  CFArrayRemoveValueAtIndex(array, 0);
  EXPECT_EQ(CFGetRetainCount(value.get()), 1);
  CFArrayAppendValue(array, value.get());
  CFRelease(array);
  EXPECT_EQ(CFGetRetainCount(value.get()), 1);
}

}  // namespace
