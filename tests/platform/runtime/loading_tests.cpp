// Loading a plug-in: its registrations as read from the records, the host words written back,
// entry points withheld, and a fresh copy of the plug-in for every runtime.
#include <algorithm>

#include "qvr/support/journal.h"
#include "runtime_test.h"

namespace qvr::runtime::testing {
namespace {

// Checks what loading a plug-in leaves behind in the runtime: the records it registered, the host
// words written into them, and classes, events and entry points that work through those words.
// Registrations are flattened into text lines here, so that a whole load can be compared with an
// expected list or with the load of another runtime. Tests on the LoadingTest fixture start with
// the test plug-in loaded. Those in the Loading suite make their own Runtime, and since a second
// one cannot be made while one exists, they must end the first before making the next.
std::vector<std::string> registration_lines(const Runtime& rt) {
  std::vector<std::string> lines;
  for (const Registration& r : rt.registrations())
    for (std::string& line : format_registration(r)) lines.push_back(std::move(line));
  return lines;
}

using LoadingTest = RuntimeTest;

TEST_F(LoadingTest, ReadsEveryRecordInRegistrationOrder) {
  std::vector<std::string> lines = registration_lines(rt());
  // The offsets add up to the class size: Count at 0, Flag at 4, Ratio in the eight bytes from 8,
  // Label, a four-byte pointer, at 16, which makes 20.
  std::vector<std::string> expected = {
      "version 9",
      "class TestBase super - size 20 destructor yes flags 4",
      "  property Count \"Integer\" flags 6 get standard@0 set standard@0",
      "  property Flag \"Boolean\" flags 6 get standard@4 set standard@4",
      "  property Ratio \"Double\" flags 6 get standard@8 set standard@8",
      "  property Label \"String\" flags 6 get standard@16 set standard@16",
      "  property Doubled \"Integer\" flags 6 get function set function",
      "  property Place \"Integer\" flags 6 get function set none",
      "  method \"Constructor(start as integer)\" flags 4",
  };
  // This has to stop the test when lines are short, because the next statement forms an iterator
  // expected.size() places from the start.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("  method \"Total as integer\" flags 4 assignable"));
  EXPECT_TRUE(has("  event \"Changed(x as double, note as string) as integer\""));
  EXPECT_TRUE(has("  constant \"kGreeting=\"hello\"\""));
  EXPECT_TRUE(has("class TestDerived super TestBase size 8 destructor yes flags 4"));
  EXPECT_TRUE(has("extension folderitem flags 0"));
  EXPECT_TRUE(has("  method \"TestExists as boolean\" flags 0"));
  // Lines keep the order of registration, so the last one belongs to the last global registered.
  EXPECT_EQ(lines.back(), "global \"TestShow(text as string)\" flags 4");

  std::vector<RegistrationKind> kinds;
  for (const Registration& r : rt().registrations()) {
    kinds.push_back(r.kind);
    EXPECT_EQ(r.problem, "") << format_registration(r)[0];
    EXPECT_EQ(r.plugin, rt().plugins()[0].get());
  }
  using K = RegistrationKind;
  // One version, two classes, one extension and six globals. Later tests index registrations() by
  // this order.
  EXPECT_EQ(kinds, (std::vector<K>{K::Version, K::Class, K::Class, K::Extension, K::Global,
                                   K::Global, K::Global, K::Global, K::Global, K::Global}));
}

TEST_F(LoadingTest, WritesWhereEachClassDataLiesIntoTheRecord) {
  const Class& base_class = rt().get_class("TestBase");
  const Class& derived_class = rt().get_class("testderived");  // names are case-insensitive
  // TestBase's data starts right after the object header of 16 bytes, so TestDerived's starts at
  // 16 + 20 = 36.
  EXPECT_EQ(base_class.data_offset(), static_cast<uint32_t>(kObjectHeaderSize));
  EXPECT_EQ(derived_class.data_offset(), kObjectHeaderSize + 20u);  // right after TestBase's data
  // Index 0 is the version record; the two classes are at 1 and 2.
  EXPECT_EQ(rt().registrations()[1].record.host_word, 16u);
  EXPECT_EQ(rt().registrations()[2].record.host_word, 36u);

  // The plug-in finds its data through the word the host wrote.
  ObjectRef derived = rt().new_instance(derived_class);
  // Place answers TestBase's offset, 16, even when asked of a TestDerived object: each class keeps
  // a word of its own.
  EXPECT_EQ(rt().get_property(derived, "Place"), Value::integer(16));
  rt().set_property(derived, "Extra", Value::integer(77));
  EXPECT_EQ(rt().call_method(derived, "ExtraValue"), Value::integer(77));
  // The raw memory is read as well, to show that the plug-in and the host mean the same four bytes
  // by Extra, the first of TestDerived's data.
  EXPECT_EQ(*static_cast<int32_t*>(instance_data(derived.get(), derived_class)), 77);

  // The event's host word came back from the record and names the event.
  const Event* changed = base_class.find_event("changed");
  ASSERT_NE(changed, nullptr);
  // Zero would be no use as an event's word, since GetEventInstance answers null for it.
  EXPECT_NE(changed->host_word, 0u);
  EXPECT_EQ(rt().registrations()[1].record.events.at(0).host_word, changed->host_word);
}

TEST_F(LoadingTest, ClassesKnowTheirMembersWithInherited) {
  const Class& derived = rt().get_class("TestDerived");
  EXPECT_TRUE(derived.is_a(rt().get_class("TestBase")));
  EXPECT_FALSE(rt().get_class("TestBase").is_a(derived));
  ASSERT_NE(derived.find_property("count"), nullptr);
  // An inherited property is found through the derived class but still names the class that
  // declared it.
  EXPECT_EQ(derived.find_property("count")->owner, &rt().get_class("TestBase"));
  // Both overloads are found by name, in any case.
  EXPECT_EQ(derived.methods_named("echo").size(), 2u);
  EXPECT_EQ(rt().constant(derived, "kAnswer"), Value::integer(42));
  EXPECT_EQ(rt().constant(derived, "KHALF"), Value::number(0.5));
  EXPECT_EQ(rt().constant(derived, "kGreeting").string_bytes(), "hello");
  EXPECT_THROW(rt().constant(derived, "kNothing"), std::invalid_argument);
  ASSERT_EQ(rt().get_class("folderitem").methods_named("TestExists").size(), 1u);
  // Extension methods join the class they extend and carry a mark that tells them from its own.
  EXPECT_TRUE(rt().get_class("folderitem").methods_named("TestExists")[0]->from_extension);
  EXPECT_EQ(rt().global_methods("testsum").size(), 2u);
}

class WithheldExtensionTest : public RuntimeTest {
  void load() override {
    // The entry point must be withheld before the plug-in is loaded, because registration happens
    // during the load; in the test body it would be too late.
    rt().withhold("PluginRegisterClassExtension");
    rt().load_plugin(TEST_PLUGIN_PATH);
  }
};

TEST_F(WithheldExtensionTest, TheResolverAnswersNullAndTheRestStillRegisters) {
  EXPECT_EQ(rt().resolve("PluginRegisterClassExtension"), nullptr);
  EXPECT_TRUE(rt().get_class("folderitem").methods_named("TestExists").empty());
  EXPECT_NE(rt().find_class("TestDerived"), nullptr);
  EXPECT_EQ(rt().global_methods("TestShow").size(), 1u);
  rt().offer_again("PluginRegisterClassExtension");
  EXPECT_NE(rt().resolve("PluginRegisterClassExtension"), nullptr);
}

TEST_F(LoadingTest, AWithheldEntryPointMakesThePluginsCallDoNothing) {
  // Here the plug-in is already loaded. Fail still runs, but its exception is never raised, so the
  // call returns normally until the entry point is offered again.
  rt().withhold("RuntimeRaiseException");
  EXPECT_NO_THROW(rt().call_method(base(), "Fail", {Value::text("quiet")}));
  rt().offer_again("RuntimeRaiseException");
  EXPECT_THROW(rt().call_method(base(), "Fail", {Value::text("loud")}), HostException);
}

TEST_F(LoadingTest, TheResolverAnswersTheHostsEntryPointsAndNothingElse) {
  EXPECT_EQ(rt().resolve("NoSuchEntryPoint"), nullptr);
  for (const char* name :
       {"PluginNewInstance", "GetEventInstance", "REALinRuntime", "memoryBlockGetSize",
        "REALBuildPictureFromGWorld", "lockPictureDescription", "unlockPictureDescription",
        "pluginPictureGraphicsGetter", "newPicture"})
    EXPECT_NE(rt().resolve(name), nullptr) << name;
}

TEST(Loading, EachRuntimeLoadsAFreshCopyOfThePlugin) {
  std::vector<std::string> first_lines;
  uint32_t first_word = 0;
  {
    // The inner scope ends this runtime before the next one is made. Only plain text and a number
    // are carried out of it, since its classes and records go with it.
    Runtime rt;
    rt.load_plugin(TEST_PLUGIN_PATH);
    first_lines = registration_lines(rt);
    first_word = rt.get_class("TestBase").find_event("Changed")->host_word;
  }
  Runtime rt;
  rt.load_plugin(TEST_PLUGIN_PATH);
  EXPECT_EQ(registration_lines(rt), first_lines);
  // Host words come out the same in each runtime, so they do not depend on what was loaded before.
  EXPECT_EQ(rt.get_class("TestBase").find_event("Changed")->host_word, first_word);
  // The plug-in's copy of the host word is this runtime's: its event reaches host code.
  const Class& cls = rt.define_class("Listener", "TestBase");
  rt.set_event_implementation(
      cls, "Changed", [](const ObjectRef&, std::vector<Value>&) { return Value::integer(5); });
  EXPECT_EQ(rt.call_method(rt.new_instance(cls), "Fire", {Value::number(1)}), Value::integer(5));
}

TEST(Loading, OnlyOneRuntimeIsCurrent) {
  Runtime rt;
  EXPECT_EQ(&Runtime::current(), &rt);
  EXPECT_THROW(Runtime second, std::logic_error);
}

TEST(Loading, AMissingOrBrokenPluginIsALoadError) {
  // The argument is the folder where the standard plug-ins are looked for.
  Runtime rt("/nonexistent-directory");
  EXPECT_THROW(rt.load_standard_plugins(), LoadError);
  EXPECT_THROW(rt.load_plugin("/nonexistent-directory/libqvr.so"), LoadError);
  // A text file where the system has one, so it fails for not being a library and not for being
  // absent.
  EXPECT_THROW(rt.load_plugin("/etc/hostname"), LoadError);
}

TEST_F(LoadingTest, EntryPointsAreJournaled) {
  // Cleared before journaling starts, so that lines[0] is the first call made below.
  support::journal_clear();
  support::journal_enable(true);
  rt().call_method(base(), "MakeSibling");
  support::journal_enable(false);
  std::vector<std::string> lines = support::journal_lines();
  support::journal_clear();
  ASSERT_FALSE(lines.empty());
  // The object that base() makes is created while journaling is on, yet the sibling comes first as
  // obj1: only calls through entry points are journaled, not objects made by host code.
  EXPECT_EQ(lines[0], "PluginNewInstance(\"TestBase\") -> obj1");
  // The sibling dies at once; its destructor's calls are the plug-in's own.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "RuntimeMsgBox(str1)"), lines.end());
}

}  // namespace
}  // namespace qvr::runtime::testing
