// The entry-point kit: one journal line per outermost call, its arguments formatted only when
// the line is recorded, the fault check by the call's name, and the guard at the C boundary.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "qvr/support/entry.h"

using namespace qvr::support;

namespace {

// The value is 3 rather than 0, so the expected line shows that the enumerator's number is printed
// and not its place in the list.
enum class Mode { first = 3 };

struct Point {
  int x, y;
};

// A framework's format: the basic one and a type of its own.
struct TestFormat : BasicJournalFormat {
  using BasicJournalFormat::text;
  // The plain text(p.x) finds the basic int overload only through the using declaration above, as
  // this overload would otherwise hide the base's. Point{4, 5} gives "{4, 5}".
  static std::string text(Point p) { return "{" + text(p.x) + ", " + text(p.y) + "}"; }
};
using TestEntry = Entry<TestFormat>;

// The journal and the armed faults outlive a test, so they are reset on both sides of it. Every
// test starts with the journal off and turns it on itself.
struct EntryJournal : ::testing::Test {
  void SetUp() override { journal_enable(false), journal_clear(), faults_clear(); }
  void TearDown() override { journal_enable(false), journal_clear(), faults_clear(); }
};

// Returns -1 when a fault is armed for "Make", else 0. The caller's counter tells whether the lazy
// argument was formatted.
int Make(int* formatted, const void* object) {
  // The entry must be a named local: it has to live through the fault check and the result. The
  // cast picks the C string format for a null, which prints as NULL.
  TestEntry call("Make", 1, 2u, -3L, true, 0.5, 0.25f, "a\"b", static_cast<const char*>(nullptr),
                 Mode::first, Point{4, 5}, redacted, present(formatted, "<buffer>"),
                 tagged(object, "obj"), lazy([&] {
                   ++*formatted;
                   return std::string("[lazy]");
                 }));
  if (call.faulted()) return call.returns(-1);
  return call.returns(0, tagged(object, "obj"));
}

}  // namespace

TEST_F(EntryJournal, ALineShowsEveryArgumentAndTheResult) {
  journal_enable(true);
  int formatted = 0, object = 0;
  EXPECT_EQ(Make(&formatted, &object), 0);
  EXPECT_EQ(journal_lines(), (std::vector<std::string>{
                                 "Make(1, 2, -3, true, 0.5, 0.25, \"a\\\"b\", NULL, 3, {4, 5}, "
                                 "<redacted>, <buffer>, obj1, [lazy]) -> 0, obj1"}));
  EXPECT_EQ(formatted, 1);
}

TEST_F(EntryJournal, OffAnEntryFormatsAndTagsNothing) {
  int formatted = 0, object = 0, other = 0;
  EXPECT_EQ(Make(&formatted, &object), 0);
  EXPECT_EQ(formatted, 0) << "nothing is formatted for a line that is not recorded";
  journal_enable(true);
  TestEntry("Later", tagged(&other, "obj"));
  // Had the unrecorded Make tagged its object, that would have been obj1 and this one obj2.
  EXPECT_EQ(journal_lines(), (std::vector<std::string>{"Later(obj1)"}))
      << "the call made with the journal off gave out no tag";
}

TEST_F(EntryJournal, OnlyTheOutermostEntryIsRecorded) {
  journal_enable(true);
  int formatted = 0, object = 0;
  {
    TestEntry outer("Outer");
    // Runs while outer is alive, so it adds no line and its lazy argument is never called.
    Make(&formatted, &object);
    outer.returns(Point{1, 2});
  }
  EXPECT_EQ(journal_lines(), (std::vector<std::string>{"Outer() -> {1, 2}"}));
  EXPECT_EQ(formatted, 0);
}

TEST_F(EntryJournal, TheFaultCheckUsesTheCallsName) {
  journal_enable(true);
  int formatted = 0, object = 0;
  fault_arm("Make");
  EXPECT_EQ(Make(&formatted, &object), -1);
  EXPECT_EQ(Make(&formatted, &object), 0) << "a fault armed once is used up";
  // Fatal on purpose: the next check indexes the first line.
  ASSERT_EQ(journal_lines().size(), 2u);
  EXPECT_NE(journal_lines()[0].find(") -> -1"), std::string::npos) << journal_lines()[0];
}

TEST_F(EntryJournal, AStatusResultNamesWhatTheCallMadeWhenItMadeSomething) {
  journal_enable(true);
  int made = 0;
  EXPECT_EQ(TestEntry("New", 1).returns_status(0, tagged(&made, "obj")), 0);
  // A null object is left out of the line altogether, not printed as NULL.
  EXPECT_EQ(TestEntry("New", 2).returns_status(-108, tagged(nullptr, "obj")), -108);
  EXPECT_EQ(TestEntry("New", 3).returns_status(-50, nullptr), -50);
  EXPECT_EQ(journal_lines(),
            (std::vector<std::string>{"New(1) -> 0, obj1", "New(2) -> -108", "New(3) -> -50"}));
}

TEST(Guarded, NoExceptionLeavesAndTheNeutralResultIsGiven) {
  EXPECT_EQ(guarded(-1, []() -> int { throw std::bad_alloc(); }), -1);
  EXPECT_EQ(guarded(nullptr, []() -> const char* { throw 42; }), nullptr);
  // Without a fallback argument the neutral result is the zero of the callable's return type.
  EXPECT_EQ(guarded([]() -> long { throw std::bad_alloc(); }), 0L);
  EXPECT_EQ(guarded([] { return 7; }), 7);
  bool ran = false;
  guarded([&] {
    ran = true;
    throw std::bad_alloc();
  });
  EXPECT_TRUE(ran);
  testing::internal::CaptureStderr();
  EXPECT_EQ(guarded(5, []() -> int { throw std::logic_error("broken"); }), 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "qvr: an entry point failed: broken\n")
      << "a fault in the stand-in says so; running out of memory does not";
}
