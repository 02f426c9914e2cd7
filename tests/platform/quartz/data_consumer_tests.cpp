// Data consumers: where the bytes go, when the release callback runs, and files that appear
// only complete.
#include <CoreGraphics/CoreGraphics.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "pdf_reading.h"
#include "qvr/quartz/data_consumer.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

using namespace pdf_test;

namespace {

// Passed as the info pointer of the consumers below. It must outlive the consumer's last release,
// because released() still writes into it then.
struct Collected {
  std::string bytes;
  size_t accept = SIZE_MAX;  // how many more bytes putBytes takes
  int releases = 0;
};

// Returning less than count is how a put callback reports failure. With accept at 3 and "abcdef"
// coming in, it keeps "abc", leaves accept at 0 and returns 3. The default of SIZE_MAX makes every
// put in these tests complete.
size_t collect(void* info, const void* buffer, size_t count) {
  auto* collected = static_cast<Collected*>(info);
  size_t taken = std::min(count, collected->accept);
  collected->bytes.append(static_cast<const char*>(buffer), taken);
  collected->accept -= taken;
  return taken;
}

void released(void* info) {
  ++static_cast<Collected*>(info)->releases;
}

const CGDataConsumerCallbacks kCollecting = {collect, released};

// Quartz offers no public call that puts bytes into a consumer, so the tests reach the object
// behind the reference and write to it directly.
bool write(CGDataConsumerRef consumer, const std::string& bytes) {
  return qvr::quartz::data_consumer_of(consumer)->write(bytes.data(), bytes.size());
}

TEST(DataConsumer, CallbacksGetTheBytesInOrderAndTheReleaseOnceAtTheLastReference) {
  Collected collected;
  CGDataConsumerRef consumer = CGDataConsumerCreate(&collected, &kCollecting);
  ASSERT_NE(consumer, nullptr);
  EXPECT_EQ(CFGetTypeID(consumer), CGDataConsumerGetTypeID());
  EXPECT_TRUE(write(consumer, "%PDF"));
  EXPECT_TRUE(write(consumer, "-1.4"));
  // The extra retain and its release cancel out, so the count is back at one and the callback must
  // not have run yet. Only the release after the check is the last one.
  CGDataConsumerRetain(consumer);
  CGDataConsumerRelease(consumer);
  EXPECT_EQ(collected.releases, 0);
  CGDataConsumerRelease(consumer);
  EXPECT_EQ(collected.bytes, "%PDF-1.4");
  EXPECT_EQ(collected.releases, 1);
  // The callback count alone would not show a leaked consumer; this checks that the object itself
  // is gone too.
  EXPECT_EQ(qvr::support::live_count("CGDataConsumer"), 0);
}

TEST(DataConsumer, AShortPutIsAFailedWriteAndNothingMoreIsWritten) {
  Collected collected;
  collected.accept = 3;
  CGDataConsumerRef consumer = CGDataConsumerCreate(&collected, &kCollecting);
  EXPECT_FALSE(write(consumer, "abcdef"));
  // With room restored, collect() would accept "ghi" in full. The second write can therefore fail
  // only because the consumer remembers the short put, and the collected bytes stay "abc".
  collected.accept = SIZE_MAX;
  EXPECT_FALSE(write(consumer, "ghi"));
  CGDataConsumerRelease(consumer);
  EXPECT_EQ(collected.bytes, "abc");
  EXPECT_EQ(collected.releases, 1);
}

// A failed creation leaves info with the caller. If the release callback ran here, a caller that
// cleans up after NULL would free its info twice.
TEST(DataConsumer, NoPutBytesCallbackGivesNullAndNoRelease) {
  Collected collected;
  const CGDataConsumerCallbacks no_put = {nullptr, released};
  EXPECT_EQ(CGDataConsumerCreate(&collected, &no_put), nullptr);
  EXPECT_EQ(CGDataConsumerCreate(&collected, nullptr), nullptr);
  EXPECT_EQ(collected.releases, 0);
}

TEST(DataConsumer, CFDataGrowsByWhatIsWritten) {
  CF data(CFDataCreateMutable(nullptr, 0));
  CGDataConsumerRef consumer = CGDataConsumerCreateWithCFData(data.as<CFMutableDataRef>());
  ASSERT_NE(consumer, nullptr);
  // One reference is the test's own and one is the consumer's, which keeps the data alive while
  // writes may still come. The count falls back to 1 when the consumer goes.
  EXPECT_EQ(CFGetRetainCount(data.get()), 2);
  EXPECT_TRUE(write(consumer, "one "));
  EXPECT_TRUE(write(consumer, "two"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data.as<CFDataRef>())),
                        CFDataGetLength(data.as<CFDataRef>())),
            "one two");
  CGDataConsumerRelease(consumer);
  EXPECT_EQ(CFGetRetainCount(data.get()), 1);
}

TEST(DataConsumer, CFDataWithALimitRefusesWhatDoesNotFit) {
  // A capacity other than 0 is a hard limit for mutable CFData. Four bytes fill it exactly and
  // succeed, so the boundary itself is allowed and the fifth byte is the first refused.
  CF data(CFDataCreateMutable(nullptr, 4));
  CGDataConsumerRef consumer = CGDataConsumerCreateWithCFData(data.as<CFMutableDataRef>());
  EXPECT_TRUE(write(consumer, "1234"));
  EXPECT_FALSE(write(consumer, "5"));
  CGDataConsumerRelease(consumer);
}

TEST(DataConsumer, WhatIsNotCFDataGivesNull) {
  CF text = string("not data");
  EXPECT_EQ(CGDataConsumerCreateWithCFData(nullptr), nullptr);
  // The cast gets a real CF object of another type past the compiler, so the refusal has to come
  // from a type check at run time.
  EXPECT_EQ(CGDataConsumerCreateWithCFData((CFMutableDataRef)text.get()), nullptr);
}

TEST(DataConsumer, AFileAppearsCompleteAtTheLastReleaseAndNotBefore) {
  TemporaryFolder dir;
  std::string path = dir.file("out.pdf");
  CF url = url_of(path);
  CGDataConsumerRef consumer = CGDataConsumerCreateWithURL(url.as<CFURLRef>());
  ASSERT_NE(consumer, nullptr);
  EXPECT_TRUE(write(consumer, "first part, "));
  EXPECT_TRUE(write(consumer, "second part"));
  // Both writes have reported success by now, yet nothing may be visible under the final name
  // until the release.
  EXPECT_FALSE(file_exists(path));
  CGDataConsumerRelease(consumer);
  EXPECT_EQ(file_contents(path), "first part, second part");
  // Listing the whole folder also catches a working file left beside the finished one.
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST(DataConsumer, AnExistingFileStaysUntilTheNewOneIsComplete) {
  TemporaryFolder dir;
  std::string path = dir.file("out.pdf");
  CF url = url_of(path);
  CGDataConsumerRef old_file = CGDataConsumerCreateWithURL(url.as<CFURLRef>());
  write(old_file, "old");
  CGDataConsumerRelease(old_file);

  CGDataConsumerRef consumer = CGDataConsumerCreateWithURL(url.as<CFURLRef>());
  write(consumer, "new and longer");
  // Reading the old contents while the second consumer is open shows that creating it did not
  // truncate the file and that its write went elsewhere.
  EXPECT_EQ(file_contents(path), "old");
  CGDataConsumerRelease(consumer);
  EXPECT_EQ(file_contents(path), "new and longer");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST(DataConsumer, AnAbandonedFileLeavesNothingAndKeepsWhatWasThere) {
  TemporaryFolder dir;
  CF kept = url_of(dir.file("kept.pdf")), never = url_of(dir.file("never.pdf"));
  CGDataConsumerRef first = CGDataConsumerCreateWithURL(kept.as<CFURLRef>());
  write(first, "complete document");
  CGDataConsumerRelease(first);

  // The same abandoned write runs over a finished file and over a name with no file. The first
  // must keep its contents and the second must not come into being.
  for (const CF* url : {&kept, &never}) {
    CGDataConsumerRef consumer = CGDataConsumerCreateWithURL(url->as<CFURLRef>());
    write(consumer, "half a docu");
    // After abandon() the consumer still has to be released, but it refuses further bytes and its
    // last release publishes nothing.
    qvr::quartz::data_consumer_of(consumer)->abandon();
    EXPECT_FALSE(write(consumer, "ment"));
    CGDataConsumerRelease(consumer);
  }
  EXPECT_EQ(file_contents(dir.file("kept.pdf")), "complete document");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"kept.pdf"});
}

TEST(DataConsumer, APathThatCannotBeCreatedGivesNull) {
  TemporaryFolder dir;
  mkdir(dir.file("folder").c_str(), 0700);
  // Both must fail at creation. The caller would otherwise write a whole document before the last
  // release could find out that it has nowhere to go.
  const std::string paths[] = {
      dir.file("missing/out.pdf"),  // no such directory
      dir.file("folder"),           // a directory in the way
  };
  for (const std::string& path : paths) {
    CF url = url_of(path);
    EXPECT_EQ(CGDataConsumerCreateWithURL(url.as<CFURLRef>()), nullptr) << path;
  }
  if (geteuid() != 0) {  // root writes anywhere
    // Mode 0500 lets the owner list and enter the folder but not create a file in it.
    mkdir(dir.file("locked").c_str(), 0500);
    CF url = url_of(dir.file("locked/out.pdf"));
    EXPECT_EQ(CGDataConsumerCreateWithURL(url.as<CFURLRef>()), nullptr);
  }
  CF folder_url(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(dir.path().c_str()), dir.path().size(), true));
  EXPECT_EQ(CGDataConsumerCreateWithURL(folder_url.as<CFURLRef>()), nullptr);
  EXPECT_EQ(CGDataConsumerCreateWithURL(nullptr), nullptr);
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"folder"});
}

TEST(DataConsumer, JournalLinesAndFaults) {
  CF data(CFDataCreateMutable(nullptr, 0));
  qvr::support::journal_clear();
  // Recording starts after the CFData is made and stops before the lines are read; reading works
  // on what was kept. The numbers in data1 and consumer1 are part of the expected text.
  qvr::support::journal_enable(true);
  CGDataConsumerRef consumer = CGDataConsumerCreateWithCFData(data.as<CFMutableDataRef>());
  CGDataConsumerRelease(consumer);
  {
    // The fault makes the named call fail until the end of this block, with arguments that worked
    // a moment ago. The failed call is still journaled, with NULL as its result.
    qvr::support::ScopedFault fault("CGDataConsumerCreateWithCFData");
    EXPECT_EQ(CGDataConsumerCreateWithCFData(data.as<CFMutableDataRef>()), nullptr);
  }
  qvr::support::journal_enable(false);
  EXPECT_EQ(qvr::support::journal_lines_starting("CGDataConsumer"),
            (std::vector<std::string>{
                "CGDataConsumerCreateWithCFData(data1) -> consumer1",
                "CGDataConsumerRelease(consumer1)",
                "CGDataConsumerCreateWithCFData(data1) -> NULL",
            }));
}

}  // namespace
