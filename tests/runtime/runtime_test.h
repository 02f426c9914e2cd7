// A runtime with the test plug-in loaded, checked for leaks after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qvr/runtime/runtime.h"
#include "qvr/support/live_objects.h"

namespace qvr::runtime::testing {

// Every host object and string still alive, e.g. "host:TestBase 1"; "none" when all are gone.
inline std::string live_host_objects() {
  std::string text;
  for (const auto& [type, count] : support::live_objects())
    if (type.rfind("host:", 0) == 0) text += (text.empty() ? "" : ", ") + type + " " + std::to_string(count);
  return text.empty() ? "none" : text;
}

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = std::make_unique<Runtime>();
    load();
  }
  virtual void load() { runtime_->load_plugin(TEST_PLUGIN_PATH); }
  void TearDown() override {
    EXPECT_EQ(live_host_objects(), "none") << "host objects left behind by the test";
    runtime_.reset();
  }
  Runtime& rt() { return *runtime_; }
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
};

}  // namespace qvr::runtime::testing
