// libqvr-siblings.so in the runtime: its classes as host code and other plug-ins use them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>
#include <REALplugin.h>

#include <cstring>
#include <string>
#include <vector>

#include "stand_in_test.h"
#include "qvr/runtime/runtime.h"
#include "qvr/support/live_objects.h"

using namespace qvr::runtime;
namespace support = qvr::support;
using ::testing::ElementsAre;

namespace {

// The sibling plug-in alone in a runtime; at the end no host object is left, nor any counted
// object the test made.
struct Siblings : test_support::StandInTest {
  Runtime runtime;
  void SetUp() override {
    // Loaded before the base fixture's SetUp, so whatever loading makes already exists when that
    // fixture starts.
    runtime.load_plugin(runtime.plugin_directory() + "/libqvr-siblings.so");
    StandInTest::SetUp();
  }
  void TearDown() override {
    // Checked while the runtime still exists: as a member it is destroyed only after TearDown,
    // when a leftover object could no longer be counted.
    EXPECT_EQ(runtime.live_object_count(), 0);
    StandInTest::TearDown();
  }

  // The words right behind the object header, where other plug-ins read these classes.
  static uint32_t* fixed_words(const ObjectRef& object) {
    // The header size is in bytes, so the offset is added to a char pointer before the result is
    // read as 32-bit words.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(object.get()) +
                                       kREALObjectHeaderSize);
  }
};

// Copies the UTF-16 units one by one, so strings are compared without passing through another
// encoding.
std::u16string units(CFStringRef string) {
  std::u16string text;
  for (CFIndex i = 0; i < CFStringGetLength(string); ++i)
    text += static_cast<char16_t>(CFStringGetCharacterAtIndex(string, i));
  return text;
}

// The caller owns the new string and has to release it.
CFStringRef cf(const char* utf8) {
  return CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8);
}

}  // namespace

TEST_F(Siblings, RegistersVersionNineThenItsClassesThenItsMakers) {
  const Plugin* plugin = runtime.find_plugin("libqvr-siblings.so");
  ASSERT_NE(plugin, nullptr);
  std::vector<std::string> names, makers;
  int versions = 0;
  // The plug-in lists indices into the runtime's registrations, in the order in which it made
  // them. The checks in the loop rely on that order.
  for (size_t index : plugin->registrations()) {
    const Registration& r = runtime.registrations()[index];
    EXPECT_EQ(r.problem, "") << r.record.name;
    switch (r.kind) {
      case RegistrationKind::Version:
        EXPECT_EQ(r.version, 9);
        // No class may have been seen yet, so the version has to come before the first of them.
        EXPECT_TRUE(names.empty());
        ++versions;
        break;
      case RegistrationKind::Class:
        EXPECT_TRUE(makers.empty()) << r.record.name << " comes after a global method";
        EXPECT_EQ(r.record.version, 9u);
        names.push_back(r.record.name);
        break;
      case RegistrationKind::Global: {
        const std::string& declaration = r.method.declaration;
        // Keeps the declaration up to its first space or parenthesis, which is the method's name.
        // If it has neither, find_first_of gives npos and the whole text is kept.
        makers.push_back(declaration.substr(0, declaration.find_first_of(" (")));
        break;
      }
      default:
        ADD_FAILURE() << "the siblings extend no host class";
    }
  }
  EXPECT_EQ(versions, 1);
  // The classes must match exactly and in this order. The makers are only required to include the
  // listed ones, so adding another doesn't break the test.
  EXPECT_THAT(names, ElementsAre("CGRectQVR", "CGPointQVR", "CGAffineTransformQVR", "CGImageQVR",
                                 "CGColorSpaceQVR", "CGColorQVR", "CGPDFDocumentQVR",
                                 "CGDataConsumerQVR", "CFDictionaryQVR", "NSExceptionQVR"));
  EXPECT_THAT(makers, ::testing::IsSupersetOf(
                          {"CGColorSpaceCreateDeviceRGBQVR", "CGColorSpaceCreateDeviceGrayQVR",
                           "CGColorSpaceCreateDeviceCMYKQVR", "CGColorCreateGenericRGBQVR",
                           "CGColorCreateGenericGrayQVR", "CGImageCreateWithPNGFileQVR",
                           "CGDataConsumerCreateWithURLQVR", "CGDataConsumerCreateWithDataQVR",
                           "CGPDFDocumentCreateWithURLQVR"}));
  EXPECT_TRUE(runtime.get_class("NSExceptionQVR").is_exception());
}

// ---- Value classes -----------------------------------------------------------------------------

struct ValueClass {
  const char* name;
  std::vector<const char*> properties;  // in the order of the doubles and of the constructor
};

// Each test below runs once for every class described at the end of this section.
class ValueClasses : public Siblings, public ::testing::WithParamInterface<ValueClass> {};

TEST_P(ValueClasses, ConstructorFillsTheDoublesThatThePropertiesShow) {
  const ValueClass& c = GetParam();
  std::vector<Value> args;
  std::vector<double> values;
  for (size_t i = 0; i < c.properties.size(); ++i) {
    // The values run -0.15, -0.05, 0.05 and so on. None of them survives a trip through single
    // precision unchanged, and no two are alike, so narrowed or swapped fields are noticed.
    values.push_back(0.1 * static_cast<double>(i + 1) - 0.25);  // distinct, not floats
    args.push_back(Value::number(values.back()));
  }
  ObjectRef object = runtime.construct(runtime.get_class(c.name), args);
  ASSERT_TRUE(object);

  std::vector<double> stored(values.size());
  // Copied and not read through a cast pointer, so neither the alignment of the words nor the
  // aliasing rules matter for the doubles.
  std::memcpy(stored.data(), fixed_words(object), stored.size() * sizeof(double));
  EXPECT_EQ(stored, values) << "doubles at the start of the instance data, in order";
  for (size_t i = 0; i < c.properties.size(); ++i)
    EXPECT_EQ(runtime.get_property(object, c.properties[i]).as_double(), values[i])
        << c.properties[i];

  // Host code writes a property: the double at its place changes, and only that one.
  runtime.set_property(object, c.properties.back(), Value::number(1e10));
  // All the doubles are read again, so a write that spilled into a neighbour would show as well.
  std::memcpy(stored.data(), fixed_words(object), stored.size() * sizeof(double));
  values.back() = 1e10;
  EXPECT_EQ(stored, values);
}

TEST_P(ValueClasses, NewInstanceWithoutConstructorIsZero) {
  // new_instance skips the constructor, so the zeros must come from the way the instance is made.
  ObjectRef object = runtime.new_instance(GetParam().name);
  for (const char* property : GetParam().properties)
    EXPECT_EQ(runtime.get_property(object, property).as_double(), 0.0) << property;
}

// The property lists give the order for both the constructor's arguments and the stored doubles.
// The lambda names each test after its class, so a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Siblings, ValueClasses,
                         ::testing::Values(ValueClass{"CGRectQVR", {"X", "Y", "Width", "Height"}},
                                           ValueClass{"CGPointQVR", {"X", "Y"}},
                                           ValueClass{"CGAffineTransformQVR",
                                                      {"A", "B", "C", "D", "TX", "TY"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Handle classes ----------------------------------------------------------------------------

class HandleClasses : public Siblings, public ::testing::WithParamInterface<const char*> {};

TEST_P(HandleClasses, DestructorReleasesTheWrappedObjectOnce) {
  // A plain string stands for the wrapped object of each class, since only its reference count is
  // watched. Creating it gives a count of 1 and the retain makes it 2.
  CFStringRef wrapped = cf("wrapped");
  CFRetain(wrapped);  // one for the instance, one kept here to watch it
  {
    ObjectRef handle = runtime.new_instance(GetParam());
    EXPECT_EQ(runtime.get_property(handle, "Handle").as_integer(), 0);
    // The pointer is put straight into the first word, where the class keeps what it wraps. This
    // cast compiles only where pointers fit in 32 bits.
    fixed_words(handle)[0] = reinterpret_cast<uint32_t>(wrapped);
    // The property is a signed integer, so the expected address is narrowed to the same type; an
    // address in the upper half reads as negative on both sides.
    EXPECT_EQ(runtime.get_property(handle, "Handle").as_integer(),
              static_cast<int32_t>(reinterpret_cast<uintptr_t>(wrapped)));
    EXPECT_FALSE(runtime.get_class(GetParam()).find_property("Handle")->writable());
  }
  // The instance died with the block and gave back its one reference, from 2 to 1. A count of 2
  // would mean that it released nothing.
  EXPECT_EQ(CFGetRetainCount(wrapped), 1);
  CFRelease(wrapped);
}

TEST_P(HandleClasses, EmptyInstanceGivesNothingBack) {
  auto before = support::live_objects();
  runtime.new_instance(GetParam());  // made and dropped with nothing wrapped
  // The two maps are compared whole, so an object of another type left behind would be noticed
  // too.
  EXPECT_EQ(support::live_objects(), before);
}

INSTANTIATE_TEST_SUITE_P(Siblings, HandleClasses,
                         ::testing::Values("CGImageQVR", "CGColorSpaceQVR", "CGColorQVR",
                                           "CGPDFDocumentQVR", "CGDataConsumerQVR"));

// ---- CFDictionaryQVR ---------------------------------------------------------------------------

TEST_F(Siblings, DictionaryHoldsWhatHostCodeSets) {
  auto before = support::live_objects();
  {
    // The inner block ends the object's life before the counts are compared at the end.
    ObjectRef object = runtime.construct(runtime.get_class("CFDictionaryQVR"));
    runtime.call_method(object, "SetString", {Value::text("Title"), Value::text("Caf\xC3\xA9")});
    // The byte 8E is é in MacRoman, so the setter must go by the string's own encoding to store
    // U+00E9.
    runtime.call_method(object, "SetString",
                        {Value::text("Author"), Value(make_string("Ren\x8E", kEncodingMacRoman))});
    runtime.call_method(object, "SetInteger", {Value::text("Pages"), Value::integer(-42)});
    runtime.call_method(object, "SetBoolean", {Value::text("Draft"), Value::boolean(true)});
    runtime.call_method(object, "SetBoolean", {Value::text("Final"), Value::boolean(false)});
    // Setting a key again replaces its value: six calls leave five entries.
    runtime.call_method(object, "SetString", {Value::text("Title"), Value::text("Second")});

    uint32_t* words = fixed_words(object);
    EXPECT_EQ(words[3], 0x52424346u) << "the Core Foundation wrapper tag";
    auto dictionary = reinterpret_cast<CFDictionaryRef>(words[0]);
    ASSERT_NE(dictionary, nullptr);
    // The word is checked to be a dictionary before it is used as one; otherwise the lookups below
    // would work on an unknown object.
    ASSERT_EQ(CFGetTypeID(dictionary), CFDictionaryGetTypeID());
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 5);

    CFStringRef key = cf("Title");
    // The key is a new string, so it is found by its content and not by its address. The value
    // still belongs to the dictionary and must not be released here.
    EXPECT_EQ(units(static_cast<CFStringRef>(CFDictionaryGetValue(dictionary, key))), u"Second");
    CFRelease(key);
    key = cf("Author");
    EXPECT_EQ(units(static_cast<CFStringRef>(CFDictionaryGetValue(dictionary, key))), u"Ren\u00E9");
    CFRelease(key);
    key = cf("Pages");
    auto number = static_cast<CFNumberRef>(CFDictionaryGetValue(dictionary, key));
    // Releasing the key does not affect the number, which the dictionary keeps alive.
    CFRelease(key);
    ASSERT_NE(number, nullptr);
    long pages = 0;
    EXPECT_TRUE(CFNumberGetValue(number, kCFNumberLongType, &pages));
    EXPECT_EQ(pages, -42);
    key = cf("Draft");
    // Core Foundation has one object for true and one for false, so comparing the pointers is
    // enough.
    EXPECT_EQ(CFDictionaryGetValue(dictionary, key), kCFBooleanTrue);
    CFRelease(key);
    key = cf("Final");
    EXPECT_EQ(CFDictionaryGetValue(dictionary, key), kCFBooleanFalse);
    CFRelease(key);
  }
  EXPECT_EQ(support::live_objects(), before) << "the destructor gave everything back";
}

TEST_F(Siblings, DictionaryWithoutConstructorIgnoresSetters) {
  ObjectRef object = runtime.new_instance("CFDictionaryQVR");
  // Taken once the instance exists, so that only what the setters make could change the counts.
  auto before = support::live_objects();
  runtime.call_method(object, "SetString", {Value::text("k"), Value::text("v")});
  runtime.call_method(object, "SetInteger", {Value::text("n"), Value::integer(1)});
  // The setters must not create a dictionary on demand: the first word stays zero, and with it the
  // tag.
  EXPECT_EQ(fixed_words(object)[0], 0u);
  EXPECT_EQ(fixed_words(object)[3], 0u) << "no tag without a dictionary";
  EXPECT_EQ(support::live_objects(), before);
}

// ---- NSExceptionQVR ----------------------------------------------------------------------------

TEST_F(Siblings, ExceptionTakesItsStringsThroughTheHost) {
  // Fetches the host's function by name, as a plug-in would, and the test calls it through that
  // pointer.
  auto set_string = runtime.entry_point<REALSetPropValueStringProc>("REALSetPropValueString");
  ASSERT_NE(set_string, nullptr);
  {
    ObjectRef exception = runtime.new_instance("NSExceptionQVR");
    auto* object = reinterpret_cast<REALobject>(exception.get());
    for (auto [name, text] : {std::pair{"Message", "A Cocoa N was not handled: R"},
                              std::pair{"Name", "N"}, std::pair{"Reason", "R"}}) {
      // This reference ends with each round of the loop, so the exception has to take one of its
      // own or the strings read below would be gone.
      StringRef value = make_string(text);
      EXPECT_TRUE(set_string(object, name, reinterpret_cast<REALstring>(value.get()))) << name;
    }  // our own references go here; the exception keeps its own
    EXPECT_EQ(runtime.get_property(exception, "Name").string_bytes(), "N");
    EXPECT_EQ(runtime.get_property(exception, "Reason").string_bytes(), "R");
    EXPECT_EQ(runtime.get_property(exception, "Message").string_bytes(),
              "A Cocoa N was not handled: R");
    // Wraps the existing object, whose class name and Message property it then answers with.
    HostException thrown(exception);
    EXPECT_EQ(thrown.class_name(), "NSExceptionQVR");
    EXPECT_EQ(thrown.message(), "A Cocoa N was not handled: R");

    // The exception must drop the old string when it takes the new one; a missed release would be
    // found in TearDown.
    runtime.set_property(exception, "Reason", Value::text("replaced"));
    EXPECT_EQ(runtime.get_property(exception, "Reason").string_bytes(), "replaced");
  }
  // TearDown: no string and no object left.
}

TEST_F(Siblings, ExceptionWithoutStringsReadsEmpty) {
  // Nothing has been stored, yet both properties must still answer with a string that can be read.
  ObjectRef exception = runtime.new_instance("NSExceptionQVR");
  EXPECT_EQ(runtime.get_property(exception, "Name").string_bytes(), "");
  EXPECT_EQ(runtime.get_property(exception, "Reason").string_bytes(), "");
}
