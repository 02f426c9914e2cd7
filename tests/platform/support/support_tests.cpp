#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"
#include "stand_in_test.h"

using namespace qvr::support;

namespace {

struct JournalOn : ::testing::Test {
  void SetUp() override { journal_clear(), journal_enable(true); }
  void TearDown() override { journal_enable(false), journal_clear(); }
};

void inner_call() {
  // The temporary ends at the semicolon, so the line is complete before the function returns.
  JournalCall("Inner").arg(1);
}

void outer_call(bool through_callback) {
  JournalCall call("Outer");
  call.arg(2.5).text("a\"b");
  if (through_callback) {
    // While this object lives, a call made inside the outer one is recorded as a call of its own.
    // Without it, inner_call leaves no line.
    JournalCallout callout;
    inner_call();
  } else {
    inner_call();
  }
  call.result("ok");
}

}  // namespace

TEST_F(JournalOn, RecordsOnlyTheOutermostCallUnlessItCallsOut) {
  outer_call(false);
  EXPECT_EQ(journal_lines(), (std::vector<std::string>{"Outer(2.5, \"a\\\"b\") -> ok"}));
  journal_clear();
  outer_call(true);  // the callback's call comes after the line of the call that made it
  EXPECT_EQ(journal_lines(),
            (std::vector<std::string>{"Outer(2.5, \"a\\\"b\") -> ok", "Inner(1)"}));
}

TEST_F(JournalOn, TagsAreStablePerObjectAndNumberedPerKind) {
  int a, b;
  JournalCall("F").arg(&a, "ctx").arg(&b, "ctx").arg(&a, "ctx").arg(nullptr, "ctx");
  // Forgetting drops the tag but does not free its number: a was ctx1, b is ctx2, and a comes back
  // as ctx3.
  forget_tag(&a);
  JournalCall("G").arg(&a, "ctx");
  EXPECT_EQ(journal_lines(), (std::vector<std::string>{"F(ctx1, ctx2, ctx1, NULL)", "G(ctx3)"}));
}

TEST_F(JournalOn, NumbersReadBackExactly) {
  // The float prints as 0.1, without the extra digits that widening it to double would show, and
  // negative zero prints without its sign.
  JournalCall("N").arg(0.1f).arg(-0.0).arg(1e-7).arg(-3).redacted();
  EXPECT_EQ(journal_lines()[0], "N(0.1, 0, 1e-07, -3, <redacted>)");
}

// Uses no fixture, so it depends on the journal being off when it starts, as JournalOn leaves it.
TEST(Journal, OffRecordsNothing) {
  journal_clear();
  outer_call(true);
  EXPECT_TRUE(journal_lines().empty());
}

TEST(Faults, OnceIsUsedUpAlwaysStays) {
  fault_arm("CFStringCreateWithCString");
  EXPECT_TRUE(fault_hit("CFStringCreateWithCString"));
  EXPECT_FALSE(fault_hit("CFStringCreateWithCString"));
  {
    ScopedFault fault("NewGWorld");
    EXPECT_TRUE(fault_hit("NewGWorld"));
    EXPECT_TRUE(fault_hit("NewGWorld"));
    // Names match whole: a prefix of an armed name is no hit.
    EXPECT_FALSE(fault_hit("NewGWorl"));
  }
  EXPECT_FALSE(fault_hit("NewGWorld"));
}

TEST(Faults, ARaisingFaultSaysWhatToRaiseAndAPlainOneDoesNot) {
  std::optional<FaultRaise> raise;
  fault_arm_raise("-[NSGraphicsContext graphicsPort]",
                  {"NSException", "NSGenericException", "no port"});
  EXPECT_TRUE(fault_hit("-[NSGraphicsContext graphicsPort]", raise));
  ASSERT_TRUE(raise.has_value());
  EXPECT_EQ(raise->class_name, "NSException");
  EXPECT_EQ(raise->name, "NSGenericException");
  EXPECT_EQ(raise->reason, "no port");
  EXPECT_FALSE(fault_hit("-[NSGraphicsContext graphicsPort]", raise)) << "armed once";
  // A miss also empties the caller's raise, so the value from the earlier hit cannot be taken for
  // a new one.
  EXPECT_FALSE(raise.has_value());

  // Arming the same call plainly replaces the raise: the call then fails without raising.
  fault_arm_raise("+[NSGraphicsContext currentContext]", {"NSObject", "", ""}, FaultMode::always);
  fault_arm("+[NSGraphicsContext currentContext]", FaultMode::always);
  EXPECT_TRUE(fault_hit("+[NSGraphicsContext currentContext]", raise));
  EXPECT_FALSE(raise.has_value());
  // A call that cannot raise fails as for a plain fault.
  fault_arm_raise("CGContextRetain", {"NSException", "N", "R"});
  EXPECT_TRUE(fault_hit("CGContextRetain"));
  faults_clear();
}

TEST(LiveObjects, CountsPerTypeWhileObjectsExist) {
  LiveCounter& counter = live_counter("TestThing");
  EXPECT_EQ(&counter, &live_counter("TestThing"));
  const long total_before = live_total();
  {
    // A copy counts as an object of its own, so this line adds two.
    LiveObject one(counter), two(one);
    LiveObject other(live_counter("OtherTestThing"));
    EXPECT_EQ(live_count("TestThing"), 2);
    EXPECT_EQ(live_count("OtherTestThing"), 1);
    EXPECT_EQ(live_total(), total_before + 3);
    EXPECT_NE(describe_live_objects().find("TestThing 2"), std::string::npos);
  }
  EXPECT_EQ(live_count("TestThing"), 0);
  EXPECT_EQ(live_total(), total_before);
  EXPECT_EQ(live_objects().count("TestThing"), 0u);
}

// The fixture of the stand-ins' tests sees an object a test leaves alive, and one a test
// destroys that it did not make, unless the test says so.
TEST(LiveObjects, TheStandInFixtureFailsATestThatLeavesAnObjectOrItsCountOff) {
  // TestBody is pure virtual in the test base and must be defined before the fixture can be
  // created; the using lines make the members callable from here.
  struct Fixture : test_support::StandInTest {
    void TestBody() override {}
    using StandInTest::expect_left_alive;
    using StandInTest::SetUp;
    using StandInTest::TearDown;
  };
  LiveCounter& counter = live_counter("TestThing");
  {
    Fixture fixture;
    fixture.SetUp();
    auto* leaked = new LiveObject(counter);
    EXPECT_NONFATAL_FAILURE(fixture.TearDown(), "TestThing 1");
    delete leaked;
  }
  // Made before SetUp, so it belongs to the fixture's starting count, and deleting it later leaves
  // fewer objects than at the start.
  auto* earlier = new LiveObject(counter);
  {
    Fixture fixture;
    fixture.SetUp();
    delete earlier;
    EXPECT_NONFATAL_FAILURE(fixture.TearDown(), "none");
  }
  {
    Fixture fixture;
    fixture.SetUp();
    LiveObject kept(counter);
    fixture.expect_left_alive({{"TestThing", 1}});
    fixture.TearDown();  // no failure: the test said it leaves one alive
  }
  EXPECT_EQ(live_count("TestThing"), 0);
}

TEST_F(JournalOn, RedactedSecretsVanishFromPastAndFutureLines) {
  JournalCall("CFStringCreateWithCString").text("hunter2").result("str1");
  // Only a whole argument is redacted: "hunter22" contains the redacted text and stays readable.
  JournalCall("CFStringCreateWithCString").text("hunter22");
  JournalCall("Twice").text("hunter2").text("hunter2");
  journal_redact("hunter2");
  JournalCall("Later").text("hunter2").text("x").text("hunter2");
  EXPECT_EQ(journal_lines(),
            (std::vector<std::string>{"CFStringCreateWithCString(<redacted>) -> str1",
                                      "CFStringCreateWithCString(\"hunter22\")",
                                      "Twice(<redacted>, <redacted>)",
                                      "Later(<redacted>, \"x\", <redacted>)"}));
}
