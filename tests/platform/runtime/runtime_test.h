// A runtime with the test plug-in loaded, checked for leaks after each test.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <memory>
#include <string>

#include "qvr/runtime/runtime.h"
#include "qvr/support/live_objects.h"

namespace qvr::runtime {
// gtest shows values as host code would write them.
inline void PrintTo(const Value& value, std::ostream* out) {
  *out << value.describe();
}
}  // namespace qvr::runtime

namespace qvr::runtime::testing {

// Host objects and strings alive beyond `baseline` (what the runtime itself holds, such as
// string constants), e.g. "host:TestBase 1"; "none" when there are none.
inline std::string live_host_objects(const std::map<std::string, long>& baseline = {}) {
  std::string text;
  for (const auto& [type, count] : support::live_objects()) {
    auto before = baseline.find(type);
    long extra = count - (before == baseline.end() ? 0 : before->second);
    if (type.rfind("host:", 0) == 0 && extra != 0)
      text += (text.empty() ? "" : ", ") + type + " " + std::to_string(extra);
  }
  return text.empty() ? "none" : text;
}

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = std::make_unique<Runtime>();
    load();
    baseline_ = support::live_objects();
  }
  virtual void load() { runtime_->load_plugin(TEST_PLUGIN_PATH); }
  void TearDown() override {
    EXPECT_EQ(live_objects(), "none") << "host objects left behind by the test";
    runtime_.reset();
    EXPECT_EQ(live_host_objects(), "none") << "host objects left behind by the runtime";
  }
  Runtime& rt() { return *runtime_; }
  // What the test made and still holds.
  std::string live_objects() const { return live_host_objects(baseline_); }
  ObjectRef base(int count = 0) {
    ObjectRef object = rt().new_instance("TestBase");
    rt().set_property(object, "Count", Value::integer(count));
    return object;
  }
  // "Class: message" of the HostException that `call` throws.
  template <typename Call>
  std::string host_exception_of(Call call) {
    try {
      call();
    } catch (const HostException& e) {
      return e.what();
    }
    return "no exception";
  }

  std::unique_ptr<Runtime> runtime_;
  std::map<std::string, long> baseline_;
};

}  // namespace qvr::runtime::testing
