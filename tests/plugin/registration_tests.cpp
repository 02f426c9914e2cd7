// Loading libqvr.so into the host runtime: what it registers, in which order, and what loading
// does not do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "expected_registrations.h"
#include "plugin_test.h"

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// What libqvr.so registered while it was loading, in order.
std::vector<const Registration*> plugin_registrations(const Runtime& runtime) {
  // An unknown plug-in gives an empty list rather than a failure, so a caller that needs entries
  // has to check for them itself.
  std::vector<const Registration*> found;
  const Plugin* plugin = runtime.find_plugin("libqvr.so");
  if (!plugin) return found;
  // The plug-in keeps indexes into the runtime's own list, and the pointers given here point into
  // that list. They are borrowed: the runtime must outlive them.
  for (size_t index : plugin->registrations()) found.push_back(&runtime.registrations()[index]);
  return found;
}

// Keeps the relative order of the entries and copies only pointers, so `all` may be a temporary
// while the runtime still holds what they point to.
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

// Names are compared whole, in three forms: a class or extension by its name, a member as its
// owner's name, a dot and its declaration or property name, and a global method by its declaration
// alone.
bool not_yet_registered(const std::string& name) {
  const auto& absent = expected::kNotYetRegistered;
  return std::find(absent.begin(), absent.end(), name) != absent.end();
}

// The registered methods must be the table, all of it but for what is not registered yet, in
// its order, each exactly as the table has it (declaration, flags, setter). `owner` qualifies
// the names in kNotYetRegistered ("" for the globals).
void expect_methods_are_table(const std::vector<MethodRecord>& registered,
                              const std::vector<expected::Method>& table,
                              const std::string& owner) {
  std::vector<std::string> declarations, wanted;
  for (const MethodRecord& method : registered) declarations.push_back(method.declaration);
  // Runs parallel to `wanted`: rows[i] is the table row that wanted[i] came from, so flags and
  // setter can be compared once the declarations agree.
  std::vector<const expected::Method*> rows;
  for (const expected::Method& method : table) {
    if (not_yet_registered(owner.empty() ? method.declaration : owner + "." + method.declaration))
      continue;
    wanted.push_back(method.declaration);
    rows.push_back(&method);
  }
  // Stops this helper on a mismatch, since the loop below indexes both lists by the same i. Being
  // an ASSERT in a helper, it returns only from here, and the calling test goes on to its next
  // checks.
  ASSERT_EQ(declarations, wanted) << (owner.empty() ? "globals" : owner);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(registered[i].flags, rows[i]->flags) << owner << ": " << rows[i]->declaration;
    EXPECT_EQ(registered[i].assignable, rows[i]->assignable)
        << owner << ": " << rows[i]->declaration;
  }
}

// A property listed as not yet registered still stands in its class record with name, type and
// flags, but with both accessors None. This differs from methods, where a listed one is absent
// from the record altogether.
void expect_property(const PropertyRecord& property, const expected::Property& wanted,
                     const std::string& where) {
  SCOPED_TRACE(where + "." + wanted.name);
  EXPECT_EQ(property.name, wanted.name);
  EXPECT_EQ(property.type, wanted.type);
  EXPECT_EQ(property.flags, 6u);
  if (not_yet_registered(where + "." + wanted.name)) {
    EXPECT_EQ(property.getter, AccessorKind::None);
    EXPECT_EQ(property.setter, AccessorKind::None);
    return;
  }
  EXPECT_EQ(property.getter, wanted.getter);
  EXPECT_EQ(property.setter, wanted.setter);
  // The parameter is compared only for a property whose table row has a standard getter; for the
  // other kinds a difference in it goes unnoticed.
  if (wanted.getter == AccessorKind::Standard) {
    EXPECT_EQ(property.parameter, wanted.parameter);
  }
}

using Loaded = PluginTest;

}  // namespace

TEST_F(Loaded, AnnouncesVersionNineOnceBeforeAnythingElse) {
  auto all = plugin_registrations(runtime);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front()->kind, RegistrationKind::Version);
  auto versions = of_kind(all, RegistrationKind::Version);
  // Must hold before versions[0] is read; it also catches a second announcement later in the load,
  // which the check of the front entry would miss.
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0]->version, 9);
}

TEST_F(Loaded, RegistersClassesThenExtensionsThenGlobals) {
  auto all = plugin_registrations(runtime);
  std::vector<RegistrationKind> kinds;
  // Collapses each run of equal kinds to one entry: Version, Class, Class, Extension, Global,
  // Global becomes the four kinds wanted below. A class arriving after an extension would add a
  // fifth entry and fail the comparison.
  for (const Registration* r : all)
    if (kinds.empty() || kinds.back() != r->kind) kinds.push_back(r->kind);
  EXPECT_EQ(kinds,
            (std::vector<RegistrationKind>{RegistrationKind::Version, RegistrationKind::Class,
                                           RegistrationKind::Extension, RegistrationKind::Global}));
  // Covers entries of all kinds, so a registration that arrived in the right place but with a
  // problem noted by the host still fails.
  for (const Registration* r : all) EXPECT_EQ(r->problem, "") << r->record.name;
}

TEST_F(Loaded, RegistersTheEightClassesInOrderWithTheirRecords) {
  auto classes = of_kind(plugin_registrations(runtime), RegistrationKind::Class);
  // The table without the classes listed as not yet registered, still in table order, so that
  // position i here and in `classes` means the same class.
  std::vector<const expected::Class*> wanted_classes;
  for (const expected::Class& c : expected::kClasses)
    if (!not_yet_registered(c.name)) wanted_classes.push_back(&c);
  // The loop indexes both lists by i, so unequal lengths have to end the test here.
  ASSERT_EQ(classes.size(), wanted_classes.size());
  for (size_t i = 0; i < classes.size(); ++i) {
    const ClassRecordCopy& record = classes[i]->record;
    const expected::Class& wanted = *wanted_classes[i];
    SCOPED_TRACE(wanted.name);
    EXPECT_EQ(record.version, 9u);
    EXPECT_EQ(record.name, wanted.name);
    EXPECT_EQ(record.super_name, wanted.super_name);
    EXPECT_EQ(record.size, wanted.size);
    EXPECT_EQ(record.flags, 4u);
    EXPECT_EQ(record.has_destructor, wanted.destructor == expected::Destructor::Registered);

    // Compared with the full table, without leaving out the listed names, because an unregistered
    // property keeps its place in the record. The index p therefore fits both lists.
    ASSERT_EQ(record.properties.size(), wanted.properties.size());
    for (size_t p = 0; p < record.properties.size(); ++p)
      expect_property(record.properties[p], wanted.properties[p], wanted.name);

    expect_methods_are_table(record.methods, wanted.methods, wanted.name);

    std::vector<std::string> events, constants;
    for (const EventRecord& e : record.events) events.push_back(e.declaration);
    for (const ConstantRecord& c : record.constants) constants.push_back(c.declaration);
    EXPECT_EQ(events, std::vector<std::string>(wanted.events.begin(), wanted.events.end()));
    EXPECT_EQ(constants,
              std::vector<std::string>(wanted.constants.begin(), wanted.constants.end()));
  }
}

// Each record of the tables is registered unless the list of records not registered yet names
// it, and then it is indeed missing; the list names records of the tables only.
TEST_F(Loaded, EveryRecordIsRegisteredButThoseListedAsNotYet) {
  // Two sets of names built in the same form: `known` from the tables, `registered` from what the
  // plug-in did. The loops at the end compare each with kNotYetRegistered.
  std::vector<std::string> known, registered;
  for (const expected::Class& c : expected::kClasses) {
    known.push_back(c.name);
    for (const expected::Property& p : c.properties)
      known.push_back(std::string(c.name) + "." + p.name);
    for (const expected::Method& m : c.methods)
      known.push_back(std::string(c.name) + "." + m.declaration);
  }
  for (const expected::Extension& e : expected::kExtensions) {
    known.push_back(e.name);
    for (const expected::Method& m : e.methods)
      known.push_back(std::string(e.name) + "." + m.declaration);
  }
  for (const expected::Method& m : expected::kGlobalMethods) known.push_back(m.declaration);
  for (const Registration* r : plugin_registrations(runtime)) {
    if (r->kind == RegistrationKind::Global) registered.push_back(r->method.declaration);
    // Only classes and extensions go on to the member loops; the version entry adds no name, and a
    // global method has had its declaration added just above.
    if (r->kind != RegistrationKind::Class && r->kind != RegistrationKind::Extension) continue;
    registered.push_back(r->record.name);
    for (const MethodRecord& m : r->record.methods)
      registered.push_back(r->record.name + "." + m.declaration);
    // A property without getter and setter counts as not arrived, the same rule that
    // expect_property applies to listed names. One accessor of the two is enough to count.
    for (const PropertyRecord& p : r->record.properties)
      if (p.getter != AccessorKind::None || p.setter != AccessorKind::None)
        registered.push_back(r->record.name + "." + p.name);
  }
  // Fails in both directions: a name missing without being listed, and a name listed although it
  // has arrived. The list thus has to shrink as registrations are added.
  for (const std::string& name : known) {
    bool arrived = std::find(registered.begin(), registered.end(), name) != registered.end();
    EXPECT_EQ(arrived, !not_yet_registered(name))
        << name << (arrived ? " has arrived: strike it from the list" : " is missing");
  }
  // A misspelt or outdated entry would otherwise excuse nothing and stay in the list unnoticed.
  for (const std::string& absent : expected::kNotYetRegistered)
    EXPECT_NE(std::find(known.begin(), known.end(), absent), known.end())
        << absent << " is no record of the tables";
}

TEST_F(Loaded, ContextInstanceDataStartsRightBehindTheObjectHeader) {
  // The context makers write the record at that fixed place, without the class record.
  EXPECT_EQ(runtime.get_class("CGContextQVR").data_offset(), 16u);
  // 16 + 16 = 32: the data of these two classes start 16 bytes behind the place where those of
  // CGContextQVR start.
  EXPECT_EQ(runtime.get_class("CGBitmapContextQVR").data_offset(), 16u + 16u);
  EXPECT_EQ(runtime.get_class("CGPictureContextQVR").data_offset(), 16u + 16u);
}

TEST_F(Loaded, ExtendsWindowThenFolderItem) {
  auto extensions = of_kind(plugin_registrations(runtime), RegistrationKind::Extension);
  std::vector<const expected::Extension*> wanted;
  for (const expected::Extension& e : expected::kExtensions)
    if (!not_yet_registered(e.name)) wanted.push_back(&e);
  ASSERT_EQ(extensions.size(), wanted.size());
  for (size_t i = 0; i < extensions.size(); ++i) {
    const ClassRecordCopy& record = extensions[i]->record;
    SCOPED_TRACE(wanted[i]->name);
    EXPECT_EQ(record.version, 9u);
    EXPECT_EQ(record.name, wanted[i]->name);
    // An extension carries methods alone: the class-only parts of the record, from the super name
    // to the constants, must be empty or zero.
    EXPECT_EQ(record.super_name, "");
    EXPECT_EQ(record.size, 0u);
    EXPECT_EQ(record.flags, 0u);
    EXPECT_FALSE(record.has_destructor);
    EXPECT_THAT(record.properties, IsEmpty());
    EXPECT_THAT(record.events, IsEmpty());
    EXPECT_THAT(record.constants, IsEmpty());
    expect_methods_are_table(record.methods, wanted[i]->methods, wanted[i]->name);
  }
}

TEST_F(Loaded, GlobalMethodsAreTheirTable) {
  // A global registration keeps its declaration in `method`, not in `record.methods`, so the
  // methods are gathered first into the list form that the helper takes.
  std::vector<MethodRecord> globals;
  for (const Registration* r : of_kind(plugin_registrations(runtime), RegistrationKind::Global))
    globals.push_back(r->method);
  expect_methods_are_table(globals, expected::kGlobalMethods, "");
}

// Builds its own runtime instead of using the fixture, because the journal has to be recording
// before the plug-in loads. Clearing it first keeps lines of earlier tests out of the result.
TEST(Loading, CallsNoCoreFoundationGestaltOrCocoaFunction) {
  Runtime runtime;
  qvr::support::journal_clear();
  qvr::support::journal_enable(true);
  runtime.load_standard_plugins();
  qvr::support::journal_enable(false);
  std::vector<std::string> platform_calls;
  for (const std::string& line : qvr::support::journal_lines()) {
    // Lines are sorted by how they begin, so "CFRelease(" would count and "PluginRegisterClass("
    // does not. A substr from position 0 is cut at the end of the line, so lines shorter than a
    // prefix are no error.
    std::string_view l = line;
    if (l.substr(0, 2) == "CF" || l.substr(0, 7) == "Gestalt" || l.substr(0, 2) == "NS" ||
        l.substr(0, 4) == "objc" || l.substr(0, 3) == "sel" || l.substr(0, 2) == "+[" ||
        l.substr(0, 2) == "-[")
      platform_calls.push_back(line);
  }
  // The journal was on for the load: it holds the registrations themselves.
  EXPECT_FALSE(qvr::support::journal_lines_starting("PluginRegisterClass(").empty());
  // The journal outlives this runtime, so it is emptied for the tests that follow; platform_calls
  // holds copies of its lines and is unaffected.
  qvr::support::journal_clear();
  EXPECT_THAT(platform_calls, IsEmpty());
}

// The global methods that libqvr.so registers with a host that withholds `missing` ("" for
// none).
static std::vector<std::string> registered_globals(const std::string& missing) {
  Runtime runtime;
  // Has to come before the load, since the plug-in makes its registrations while it is loading.
  if (!missing.empty()) runtime.withhold(missing);
  runtime.load_standard_plugins();
  std::vector<std::string> globals;
  for (const Registration* r : of_kind(plugin_registrations(runtime), RegistrationKind::Global))
    globals.push_back(r->method.declaration);
  // Gives strings, not Registration pointers, because the runtime that owns the registrations ends
  // with this function.
  return globals;
}

// Each registration entry point the host does not offer makes its registrations do nothing;
// the others still arrive.
class WithoutEntryPoint : public ::testing::TestWithParam<const char*> {};

TEST_P(WithoutEntryPoint, TheOtherRegistrationsStillArrive) {
  const std::string missing = GetParam();
  // The reference list comes from a complete host whose runtime is already gone when the one under
  // test is made, so the two never exist side by side.
  const std::vector<std::string> full_globals = registered_globals("");

  Runtime runtime;
  runtime.withhold(missing);
  runtime.load_standard_plugins();
  auto all = plugin_registrations(runtime);

  // The same pattern serves each kind: nothing when its own entry point is withheld, the full set
  // otherwise.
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
    // Compared with what a complete host receives, not with the table, so this check needs no
    // knowledge of kNotYetRegistered.
    EXPECT_EQ(globals, full_globals);
  }
  // Loading must leave no object alive, whichever entry point was withheld.
  EXPECT_EQ(runtime.live_object_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Registration, WithoutEntryPoint,
                         ::testing::Values("RegisterPluginVersion", "PluginRegisterClass",
                                           "PluginRegisterClassExtension", "PluginRegisterMethod"));
