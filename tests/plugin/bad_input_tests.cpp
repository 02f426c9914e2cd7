// Every method and global method that libqvr.so registers, called through the runtime with one
// bad argument at a time: nil for each object, zero, negative, huge and out-of-range integers,
// NaN, infinite and huge doubles, empty and invalid UTF-8 strings, arrays of nil elements. Each
// call gives a neutral result or a clear host exception; none ends the process, and once the
// instances are gone nothing is left alive.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "plugin_test.h"

using namespace plugin_test;

namespace {

class BadInput : public PluginTest {
 protected:
  // An instance for a method of `owner`: a real bitmap context for the context classes, a path
  // for the path classes, a window or folder item for the methods added to those, and a plain
  // instance (its data zeroed, no constructor run) for the rest.
  ObjectRef instance_of(const Class* owner) {
    if (owner->is_a(runtime.get_class("CGContextQVR")))
      return runtime
          .call_global("CGBitmapContextCreateQVR",
                       {Value(pixels_), integer(16), integer(16), integer(8), integer(64),
                        Value(rgb_space()), integer(kNativeFormat)})
          .as_object();
    if (owner->is_a(runtime.get_class("CGPathQVR"))) {
      ObjectRef path = new_mutable_path();
      runtime.set_property(path, "Release", boolean(true));  // the path goes with the instance
      return path;
    }
    if (owner->name() == "Window") return runtime.make_window();
    if (owner->name() == "FolderItem") return make_folder_item(folder_ + "/item");
    return runtime.new_instance(*owner);
  }

  // What host code might pass that a method has to cope with, by the parameter's type.
  std::vector<Value> bad_values(const TypeRef& type) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (type.is_array) {
      const std::string element =
          type.kind == TypeKind::Object ? type.class_name : std::string("CGPointQVR");
      return {Value(), Value(array_of(element.c_str(), {nullptr, nullptr}))};
    }
    switch (type.kind) {
      case TypeKind::Integer:
        return {integer(0),         integer(-1), integer(INT32_MIN),
                integer(INT32_MAX), integer(99), integer(1 << 20)};
      case TypeKind::Double:
      case TypeKind::Single:
        return {number(nan), number(inf), number(-inf), number(1e30), number(-1e30), number(0)};
      case TypeKind::Boolean:
        return {boolean(false)};
      case TypeKind::Color:
        return {Value::color(0xFFFFFFFF)};
      case TypeKind::String:
        return {Value(), Value::string(make_string("\xFF\xFE\xC3(", kEncodingUTF8)),
                Value::string(make_string(std::string(5000, 'W')))};
      case TypeKind::Object:
        return {Value()};
    }
    return {};
  }

  // An ordinary value for the other arguments.
  Value ordinary(const TypeRef& type) {
    if (type.is_array || type.kind == TypeKind::Object) return Value();
    switch (type.kind) {
      case TypeKind::Integer:
        return integer(1);
      case TypeKind::Double:
      case TypeKind::Single:
        return number(1);
      case TypeKind::Boolean:
        return boolean(true);
      case TypeKind::Color:
        return Value::color(0);
      case TypeKind::String:
        return text("x");
      case TypeKind::Object:
        break;
    }
    return Value();
  }

  void SetUp() override {
    PluginTest::SetUp();
    char made[] = "/tmp/qvr-bad-input-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    folder_ = made;
    pixels_ = make_memory_block(16 * 64);
  }
  void TearDown() override {
    pixels_ = nullptr;
    std::string remove = "rm -rf '" + folder_ + "'";
    EXPECT_EQ(std::system(remove.c_str()), 0);
    PluginTest::TearDown();
  }

  std::string folder_;
  ObjectRef pixels_;
};

TEST_F(BadInput, EveryMemberTakesEachBadArgumentWithoutHarm) {
  const Plugin* plugin = runtime.find_plugin("libqvr.so");
  ASSERT_NE(plugin, nullptr);
  std::vector<const Method*> members;
  for (const Method* m : runtime.all_global_methods())
    if (m->plugin == plugin) members.push_back(m);
  for (const Class* cls : runtime.classes())
    for (const Method& m : cls->methods())
      if (m.plugin == plugin && !m.is_constructor()) members.push_back(&m);
  ASSERT_GT(members.size(), 100u);

  int calls = 0, refused = 0;
  for (const Method* m : members) {
    const std::vector<Parameter>& parameters = m->declaration.parameters;
    for (size_t i = 0; i < parameters.size(); ++i) {
      for (const Value& bad : bad_values(parameters[i].type)) {
        SCOPED_TRACE(m->declaration.text + ", argument " + std::to_string(i + 1));
        ObjectRef self = m->is_global() ? nullptr : instance_of(m->owner);
        std::vector<Value> args;
        for (size_t k = 0; k < parameters.size(); ++k)
          args.push_back(k == i ? bad : ordinary(parameters[k].type));
        try {
          runtime.call(*m, self, args);
        } catch (const HostException&) {
          ++refused;  // a clear error for host code is a sound answer too
        }
        ++calls;
      }
    }
  }
  EXPECT_GT(calls, 1000);
  RecordProperty("calls", calls);
  RecordProperty("refused", refused);
}

}  // namespace
