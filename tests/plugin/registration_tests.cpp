// Loading libqvr.so into the host runtime: what it registers, in which order, and what loading
// does not do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "expected_registrations.h"
#include "plugin_test.h"

using namespace plugin_test;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::IsEmpty;

namespace {

// What libqvr.so registered while it was loading, in order.
std::vector<const Registration*> plugin_registrations(const Runtime& runtime) {
  std::vector<const Registration*> found;
  const Plugin* plugin = runtime.find_plugin("libqvr.so");
  if (!plugin) return found;
  for (size_t index : plugin->registrations()) found.push_back(&runtime.registrations()[index]);
  return found;
}

std::vector<const Registration*> of_kind(const std::vector<const Registration*>& all,
                                         RegistrationKind kind) {
  std::vector<const Registration*> found;
  for (const Registration* r : all)
    if (r->kind == kind) found.push_back(r);
  return found;
}

std::vector<std::string> class_names(const std::vector<const Registration*>& registrations) {
  std::vector<std::string> names;
  for (const Registration* r : registrations) names.push_back(r->record.name);
  return names;
}

// The registered methods must be the full table with some entries left out: each one exactly as
// the table has it (declaration, flags, setter), in the table's order.
void expect_methods_follow_table(const std::vector<MethodRecord>& registered,
                                 const std::vector<expected::Method>& table,
                                 const std::string& where) {
  size_t next = 0;
  for (const MethodRecord& method : registered) {
    while (next < table.size() && method.declaration != table[next].declaration) ++next;
    ASSERT_LT(next, table.size()) << where << ": \"" << method.declaration
                                  << "\" is not in the table, or is out of order";
    EXPECT_EQ(method.flags, table[next].flags) << where << ": " << method.declaration;
    EXPECT_EQ(method.assignable, table[next].assignable) << where << ": " << method.declaration;
    ++next;
  }
}

void expect_property(const PropertyRecord& property, const expected::Property& wanted,
                     const std::string& where) {
  SCOPED_TRACE(where + "." + wanted.name);
  EXPECT_EQ(property.name, wanted.name);
  EXPECT_EQ(property.type, wanted.type);
  EXPECT_EQ(property.flags, 6u);
  if (wanted.getter == AccessorKind::Standard) {
    EXPECT_EQ(property.getter, AccessorKind::Standard);
    EXPECT_EQ(property.setter, wanted.setter);
    EXPECT_EQ(property.parameter, wanted.parameter);
  } else {
    // An accessor function is registered together with its code: null until then.
    EXPECT_THAT(property.getter, AnyOf(Eq(AccessorKind::None), Eq(AccessorKind::Function)));
    if (wanted.setter == AccessorKind::None) {
      EXPECT_EQ(property.setter, AccessorKind::None);
    } else {
      EXPECT_THAT(property.setter, AnyOf(Eq(AccessorKind::None), Eq(AccessorKind::Function)));
    }
  }
}

using Loaded = PluginTest;

}  // namespace

TEST_F(Loaded, AnnouncesVersionNineOnceBeforeAnythingElse) {
  auto all = plugin_registrations(runtime);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front()->kind, RegistrationKind::Version);
  auto versions = of_kind(all, RegistrationKind::Version);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0]->version, 9);
}

TEST_F(Loaded, RegistersClassesThenExtensionsThenGlobals) {
  auto all = plugin_registrations(runtime);
  std::vector<RegistrationKind> kinds;
  for (const Registration* r : all)
    if (kinds.empty() || kinds.back() != r->kind) kinds.push_back(r->kind);
  std::vector<RegistrationKind> in_order = {RegistrationKind::Version, RegistrationKind::Class,
                                            RegistrationKind::Extension};
  if (!of_kind(all, RegistrationKind::Global).empty()) in_order.push_back(RegistrationKind::Global);
  EXPECT_EQ(kinds, in_order);
  for (const Registration* r : all) EXPECT_EQ(r->problem, "") << r->record.name;
}

TEST_F(Loaded, RegistersTheEightClassesInOrderWithTheirRecords) {
  auto classes = of_kind(plugin_registrations(runtime), RegistrationKind::Class);
  ASSERT_EQ(classes.size(), expected::kClasses.size());
  for (size_t i = 0; i < classes.size(); ++i) {
    const ClassRecordCopy& record = classes[i]->record;
    const expected::Class& wanted = expected::kClasses[i];
    SCOPED_TRACE(wanted.name);
    EXPECT_EQ(record.version, 9u);
    EXPECT_EQ(record.name, wanted.name);
    EXPECT_EQ(record.super_name, wanted.super_name);
    EXPECT_EQ(record.size, wanted.size);
    EXPECT_EQ(record.flags, 4u);
    if (wanted.destructor == expected::Destructor::Never) {
      EXPECT_FALSE(record.has_destructor);
    }

    ASSERT_EQ(record.properties.size(), wanted.properties.size());
    for (size_t p = 0; p < record.properties.size(); ++p)
      expect_property(record.properties[p], wanted.properties[p], wanted.name);

    expect_methods_follow_table(record.methods, wanted.methods, wanted.name);

    std::vector<std::string> events, constants;
    for (const EventRecord& e : record.events) events.push_back(e.declaration);
    for (const ConstantRecord& c : record.constants) constants.push_back(c.declaration);
    EXPECT_EQ(events, std::vector<std::string>(wanted.events.begin(), wanted.events.end()));
    EXPECT_EQ(constants,
              std::vector<std::string>(wanted.constants.begin(), wanted.constants.end()));
  }
}

TEST_F(Loaded, ContextInstanceDataStartsRightBehindTheObjectHeader) {
  // The context makers write the record at that fixed place, without the class record.
  EXPECT_EQ(runtime.get_class("CGContextQVR").data_offset(), 16u);
  EXPECT_EQ(runtime.get_class("CGBitmapContextQVR").data_offset(), 16u + 16u);
  EXPECT_EQ(runtime.get_class("CGPictureContextQVR").data_offset(), 16u + 16u);
}

TEST_F(Loaded, ExtendsWindowThenFolderItem) {
  auto extensions = of_kind(plugin_registrations(runtime), RegistrationKind::Extension);
  ASSERT_EQ(extensions.size(), expected::kExtensions.size());
  for (size_t i = 0; i < extensions.size(); ++i) {
    const ClassRecordCopy& record = extensions[i]->record;
    SCOPED_TRACE(expected::kExtensions[i].name);
    EXPECT_EQ(record.version, 9u);
    EXPECT_EQ(record.name, expected::kExtensions[i].name);
    EXPECT_EQ(record.super_name, "");
    EXPECT_EQ(record.size, 0u);
    EXPECT_EQ(record.flags, 0u);
    EXPECT_FALSE(record.has_destructor);
    EXPECT_THAT(record.properties, IsEmpty());
    EXPECT_THAT(record.events, IsEmpty());
    EXPECT_THAT(record.constants, IsEmpty());
    expect_methods_follow_table(record.methods, expected::kExtensions[i].methods,
                                expected::kExtensions[i].name);
  }
}

TEST_F(Loaded, GlobalMethodsFollowTheirTable) {
  std::vector<MethodRecord> globals;
  for (const Registration* r : of_kind(plugin_registrations(runtime), RegistrationKind::Global))
    globals.push_back(r->method);
  expect_methods_follow_table(globals, expected::kGlobalMethods, "globals");
}

TEST(Loading, CallsNoCoreFoundationGestaltOrCocoaFunction) {
  Runtime runtime;
  qvr::support::journal_clear();
  qvr::support::journal_enable(true);
  runtime.load_standard_plugins();
  qvr::support::journal_enable(false);
  std::vector<std::string> platform_calls;
  for (const std::string& line : qvr::support::journal_lines()) {
    std::string_view l = line;
    if (l.substr(0, 2) == "CF" || l.substr(0, 7) == "Gestalt" || l.substr(0, 2) == "NS" ||
        l.substr(0, 4) == "objc" || l.substr(0, 3) == "sel" || l.substr(0, 2) == "+[" ||
        l.substr(0, 2) == "-[")
      platform_calls.push_back(line);
  }
  // The journal was on for the load: it holds the registrations themselves.
  EXPECT_FALSE(qvr::support::journal_lines_starting("PluginRegisterClass(").empty());
  qvr::support::journal_clear();
  EXPECT_THAT(platform_calls, IsEmpty());
}

// The global methods that libqvr.so registers with a host that withholds `missing` ("" for
// none).
static std::vector<std::string> registered_globals(const std::string& missing) {
  Runtime runtime;
  if (!missing.empty()) runtime.withhold(missing);
  runtime.load_standard_plugins();
  std::vector<std::string> globals;
  for (const Registration* r : of_kind(plugin_registrations(runtime), RegistrationKind::Global))
    globals.push_back(r->method.declaration);
  return globals;
}

// Each registration entry point the host does not offer makes its registrations do nothing;
// the others still arrive.
class WithoutEntryPoint : public ::testing::TestWithParam<const char*> {};

TEST_P(WithoutEntryPoint, TheOtherRegistrationsStillArrive) {
  const std::string missing = GetParam();
  const std::vector<std::string> full_globals = registered_globals("");

  Runtime runtime;
  runtime.withhold(missing);
  runtime.load_standard_plugins();
  auto all = plugin_registrations(runtime);

  EXPECT_EQ(of_kind(all, RegistrationKind::Version).size(),
            missing == "RegisterPluginVersion" ? 0u : 1u);
  auto classes = of_kind(all, RegistrationKind::Class);
  if (missing == "PluginRegisterClass") {
    EXPECT_THAT(classes, IsEmpty());
  } else {
    EXPECT_THAT(
        class_names(classes),
        ElementsAre("CGContextQVR", "OverlayWindowQVR", "CGBitmapContextQVR", "CGPictureContextQVR",
                    "CGShadingQVR", "CGFunctionQVR", "CGPathQVR", "CGMutablePathQVR"));
  }
  auto extensions = of_kind(all, RegistrationKind::Extension);
  if (missing == "PluginRegisterClassExtension") {
    EXPECT_THAT(extensions, IsEmpty());
  } else {
    EXPECT_THAT(class_names(extensions), ElementsAre("window", "folderitem"));
  }

  std::vector<std::string> globals;
  for (const Registration* r : of_kind(all, RegistrationKind::Global))
    globals.push_back(r->method.declaration);
  if (missing == "PluginRegisterMethod") {
    EXPECT_THAT(globals, IsEmpty());
  } else {
    EXPECT_EQ(globals, full_globals);
  }
  EXPECT_EQ(runtime.live_object_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Registration, WithoutEntryPoint,
                         ::testing::Values("RegisterPluginVersion", "PluginRegisterClass",
                                           "PluginRegisterClassExtension", "PluginRegisterMethod"));
