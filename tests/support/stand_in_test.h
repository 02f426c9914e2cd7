// The fixture of every stand-in's tests, and the base of the plug-in's: the journal off and
// empty and no fault armed when a test begins and when it ends, the stand-ins' console
// messages captured (qvr/support/console.h) rather than written, and at its end every counted
// object alive that was alive at its beginning, and no other, but for what the test says it
// leaves alive.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts recording the journal afresh.
  void journal_on();
  // Stops recording, giving the lines that begin with `prefix`.
  std::vector<std::string> journal_off(std::string_view prefix = "");
  // The recorded lines of calls of that name.
  std::vector<std::string> lines_of(const std::string& call) const;

  // Objects that the test leaves alive on purpose, by type ("host:" for host objects), for the
  // end of the test to expect beside what was alive at its beginning.
  void expect_left_alive(const std::map<std::string, long>& objects);
  const std::map<std::string, long>& left_alive() const { return left_alive_; }

 private:
  std::map<std::string, long> live_at_start_;
  std::map<std::string, long> left_alive_;
};

}  // namespace test_support
