/*
 * Puts the journal, faults and console capture, which outlive a single test, into a known state
 * around each test, and compares the live-object counts taken at its two ends.
 */
#include "stand_in_test.h"

#include "qvr/support/console.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

namespace test_support {

namespace support = qvr::support;

void StandInTest::SetUp() {
  support::journal_enable(false);
  support::journal_clear();
  support::faults_clear();
  support::console_capture(true);
  live_at_start_ = support::live_objects();
}

void StandInTest::TearDown() {
  support::journal_enable(false);
  support::journal_clear();
  support::faults_clear();
  support::console_capture(false);
  std::map<std::string, long> expected = live_at_start_;
  // Allowances are exact: with 3 of a type at the start and 1 allowed, 4 must be alive, and 3
  // fails as well as 5.
  for (const auto& [type, count] : left_alive_) expected[type] += count;
  EXPECT_EQ(support::live_objects(), expected) << support::describe_live_objects();
}

void StandInTest::journal_on() {
  support::journal_clear();
  support::journal_enable(true);
}

std::vector<std::string> StandInTest::journal_off(std::string_view prefix) {
  // Stopping keeps the recorded lines, so lines_of still works afterwards.
  support::journal_enable(false);
  return support::journal_lines_starting(prefix);
}

std::vector<std::string> StandInTest::lines_of(const std::string& call) const {
  // The parenthesis ends the name, so longer names that begin with it do not match.
  return support::journal_lines_starting(call + "(");
}

void StandInTest::expect_left_alive(const std::map<std::string, long>& objects) {
  for (const auto& [type, count] : objects) left_alive_[type] += count;
}

}  // namespace test_support
