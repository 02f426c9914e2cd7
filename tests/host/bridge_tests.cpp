// The host interface and the value bridging helpers of libqvr.so, with the real host runtime as
// the host.
//
// The helpers are internal to libqvr.so, and the registered methods that will use them are not
// written yet, so this program builds the plug-in's host/ sources a second time, into a static
// library of its own, and calls them directly. That copy is handed the runtime's own resolver
// (HostSetResolver), exactly as REALPluginMain hands it over: every host entry point it reaches
// is the runtime's, with the runtime's objects, strings, journal and live-object counts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/bridge.h"
#include "files.h"
#include "host/host.h"
#include "plugin_test.h"

using namespace plugin_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The harness keeps objects as ObjectRef while the helpers take the host's own pointer types. This
// only casts and leaves the reference count alone, so the ObjectRef has to outlive every use of
// the pointer.
REALobject real(const ObjectRef& object) {
  return reinterpret_cast<REALobject>(object.get());
}
REALstring real(const StringRef& string) {
  return reinterpret_cast<REALstring>(string.get());
}

// Takes over the one reference a maker returns, so the object is let go with the ObjectRef. It
// fits only freshly made results: a borrowed pointer adopted here would be released once too
// often.
ObjectRef adopt(REALobject object) {
  return ObjectRef::adopt(reinterpret_cast<Object*>(object));
}
StringRef adopt(REALstring string) {
  return StringRef::adopt(reinterpret_cast<StringRecord*>(string));
}

// Gives the text as UTF-16 units, so a comparison also tells composed from decomposed spelling:
// U+00E9 is one unit, while "e" followed by U+0301 is two.
std::u16string units(CFStringRef string) {
  std::u16string text;
  for (CFIndex i = 0; i < CFStringGetLength(string); ++i)
    text += static_cast<char16_t>(CFStringGetCharacterAtIndex(string, i));
  return text;
}

// The runtime with both plug-ins loaded, its resolver handed to the helpers.
struct Bridge : PluginTest {
  void SetUp() override {
    PluginTest::SetUp();
    // Handed over anew for each test, after the base fixture is up. Since a new resolver empties
    // the entry-point cache, no test sees an address found by an earlier one.
    HostSetResolver(runtime.resolver());
  }
  void TearDown() override {
    // The reverse order of SetUp: the helpers let go of the resolver before the base fixture is
    // torn down.
    HostSetResolver(nullptr);
    PluginTest::TearDown();
  }
};

// ---- The entry-point cache ---------------------------------------------------------------------

TEST_F(Bridge, AMissingEntryPointIsAskedForAgainAtTheNextUse) {
  // The failed lookup must not be remembered. No resolver is handed over between the two calls, so
  // the second can succeed only if the helper asks for the name again.
  runtime.withhold("PluginNewInstance");
  EXPECT_EQ(NewPointObject(1, 2), nullptr);
  runtime.offer_again("PluginNewInstance");
  ObjectRef point = adopt(NewPointObject(1, 2));
  ASSERT_TRUE(point);
  EXPECT_EQ(point.object_class().name(), "CGPointQVR");
}

TEST_F(Bridge, AFoundEntryPointIsKeptUntilANewResolverArrives) {
  ObjectRef first = adopt(NewPointObject(1, 2));
  ASSERT_TRUE(first);
  // From here the runtime no longer gives out the name, so the point (3, 4) can come only from the
  // address cached while making (1, 2).
  runtime.withhold("PluginNewInstance");
  ObjectRef kept = adopt(NewPointObject(3, 4));
  EXPECT_TRUE(kept) << "the address found first is kept";
  // Even the same resolver handed over again drops the cached addresses, so the next use asks for
  // the withheld name and finds nothing.
  HostSetResolver(runtime.resolver());
  EXPECT_EQ(NewPointObject(5, 6), nullptr) << "a new resolver is asked anew";
}

TEST_F(Bridge, MissingEntryPointsGiveNeutralResults) {
  for (const char* name :
       {"PluginNewInstance", "REALBuildString", "REALGetPropValueInt", "REALLoadObjectMethod",
        "RuntimeUBound", "RuntimeDirectReadObjectArray", "REALinRuntime", "memoryBlockGetPtr",
        "PtrToMemoryBlock", "memoryBlockGetSize"})
    runtime.withhold(name);
  // Empties the cache after the names are withheld, so that each helper below has to ask and fail.
  HostSetResolver(runtime.resolver());
  // A real object, so the results below come from the missing entry point and not from a nil
  // argument.
  ObjectRef block = make_memory_block(8);
  EXPECT_EQ(HostNewInstance("CGRectQVR"), nullptr);
  EXPECT_EQ(HostBuildString("abc", 3), nullptr);
  long value = 7;
  EXPECT_FALSE(HostGetPropValueInt(real(block), "Size", &value));
  EXPECT_EQ(HostLoadObjectMethod(real(block), "Size as integer"), nullptr);
  // The neutral result depends on the helper: null for pointers, false for yes or no answers, 0
  // for an array's upper bound, but -1 for the size of a memory block, where 0 would be a possible
  // size.
  EXPECT_EQ(HostArrayUBound(nullptr), 0);
  EXPECT_EQ(HostReadObjectArray(nullptr, 0), nullptr);
  EXPECT_FALSE(HostInRuntime());
  EXPECT_EQ(HostMemoryBlockGetPtr(reinterpret_cast<REALmemoryBlock>(block.get())), nullptr);
  EXPECT_EQ(HostPtrToMemoryBlock(&value), nullptr);
  EXPECT_EQ(HostMemoryBlockGetSize(reinterpret_cast<REALmemoryBlock>(block.get())), -1);
}

// ---- Strings -----------------------------------------------------------------------------------

struct StringCase {
  const char* label;
  // A std::string with its own length, because some cases hold zero bytes that a plain C string
  // would end at.
  std::string bytes;
  uint32_t encoding;
  std::u16string expected;
};
// Google Test shows a case by its label, not by the bytes of the record (whose strings hold
// bytes nobody wrote).
void PrintTo(const StringCase& c, std::ostream* out) {
  *out << c.label;
}

class HostStringToCFString : public Bridge, public ::testing::WithParamInterface<StringCase> {};

TEST_P(HostStringToCFString, GivesTheText) {
  const StringCase& c = GetParam();
  StringRef string = make_string(c.bytes, c.encoding);
  CFStringRef converted = StringToCFString(real(string));
  // An assertion that stops the test, because units() would go on to use the null reference.
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(units(converted), c.expected);
  // The converted string belongs to the caller, which has to release it.
  CFRelease(converted);
}

// The lengths are spelled out where the bytes contain zeros. Seven bytes of UTF-16 hold three
// whole units, a, b and c, and the lone seventh byte is dropped. In UTF-8 the zero at the third of
// five bytes ends the text at "ab". In UTF-16 the six bytes are three units, and the zero unit in
// the middle stays, giving a length of 3.
INSTANTIATE_TEST_SUITE_P(
    Bridge, HostStringToCFString,
    ::testing::Values(
        StringCase{"UnknownEncodingReadsAsMacRoman", "caf\x8E", 0x0000FFFF, u"caf\u00E9"},
        StringCase{"MacRoman", "caf\x8E", 0, u"caf\u00E9"},
        StringCase{"UTF8", "caf\xC3\xA9", 0x08000100, u"caf\u00E9"},
        StringCase{"OddUTF16ByteCountDropsTheLastByte", std::string("a\0b\0c\0d", 7), 0x100,
                   u"abc"},
        StringCase{"ZeroByteEndsTheText", std::string("ab\0cd", 5), 0x08000100, u"ab"},
        StringCase{"ZeroUnitStaysInUTF16", std::string("a\0\0\0b\0", 6), 0x100,
                   std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Bridge, NilHostStringGivesNoCFString) {
  EXPECT_EQ(StringToCFString(nullptr), nullptr);
}

TEST_F(Bridge, CFStringBecomesUTF8HostStringWithOneReference) {
  // U+1F600 takes two UTF-16 units and four UTF-8 bytes.
  const char* text = "h\xC3\xA9llo \xF0\x9F\x98\x80";
  // The text is 8 UTF-16 units but 11 UTF-8 bytes: 1 for h, 2 for the accented letter, 3 for
  // "llo", 1 for the space and 4 for the last character. A conversion that took CFStringGetLength
  // for the byte count would cut it short.
  CFStringRef cf = CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
  ASSERT_NE(cf, nullptr);
  REALstring made = CFStringToString(cf);
  // Released before the result is looked at, so the host string must hold its own copy of the
  // bytes.
  CFRelease(cf);
  ASSERT_NE(made, nullptr);
  // Read from the raw record before it is adopted: this single reference is the one that adopt()
  // takes over.
  EXPECT_EQ(made->referenceCount, 1u);
  StringRef string = adopt(made);
  EXPECT_EQ(string.bytes(), text);
  EXPECT_EQ(string.encoding(), 0x08000100u);
}

TEST_F(Bridge, EmptyOrNullCFStringGivesNil) {
  // An empty CFString is a real object, unlike the null one below, yet both come out as nil and
  // not as a host string of length zero.
  CFStringRef empty = CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CFStringToString(empty), nullptr);
  CFRelease(empty);
  EXPECT_EQ(CFStringToString(nullptr), nullptr);
}

TEST_F(Bridge, BuildEncodedStringSetsTheEncoding) {
  StringRef string = adopt(BuildEncodedString("caf\x8E", 4, 0));
  ASSERT_TRUE(string);
  EXPECT_EQ(string.bytes(), "caf\x8E");
  EXPECT_EQ(string.encoding(), 0u);
  // Each of these calls has just one unusable argument, a zero length, a negative length or null
  // bytes, so each is shown to be enough for nil by itself.
  EXPECT_EQ(BuildEncodedString("abc", 0, 0x08000100), nullptr);
  EXPECT_EQ(BuildEncodedString("abc", -1, 0x08000100), nullptr);
  EXPECT_EQ(BuildEncodedString(nullptr, 3, 0x08000100), nullptr);
}

// ---- Folder items ------------------------------------------------------------------------------

using test_support::TemporaryFolder;

// The copied path is owned here and released once its bytes are in the buffer. The buffer starts
// as zeros, so a failed conversion reads as an empty string. A path has to fit in 1023 UTF-8 bytes
// and the closing zero.
std::string url_path(CFURLRef url) {
  CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  char buffer[1024] = {};
  CFStringGetCString(path, buffer, sizeof buffer, kCFStringEncodingUTF8);
  CFRelease(path);
  return buffer;
}

TEST_F(Bridge, ExistingFolderItemGivesItsURL) {
  TemporaryFolder folder;
  std::string file = folder.make_file("plain.pdf", "x");
  ObjectRef item = make_folder_item(file);
  // Counted with the item already made, and compared after the URL is released, so any difference
  // is an object the helper left behind.
  auto before = support::live_objects();
  CFURLRef url = FolderItemToCFURL(reinterpret_cast<REALfolderItem>(item.get()));
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url_path(url), file);
  CFRelease(url);
  EXPECT_EQ(support::live_objects(), before);
}

TEST_F(Bridge, NotYetExistingItemGetsItsNameDecomposed) {
  TemporaryFolder folder;
  // Only the folder exists; the file is never created. The URL therefore has to be put together
  // from the parent and the name.
  ObjectRef item = make_folder_item(folder.path() + "/caf\xC3\xA9.pdf");  // U+00E9, one character
  auto before = support::live_objects();
  CFURLRef url = FolderItemToCFURL(reinterpret_cast<REALfolderItem>(item.get()));
  ASSERT_NE(url, nullptr);
  CFStringRef last = CFURLCopyLastPathComponent(url);
  // The name went in with 8 characters and comes out with 9 units, because the accented letter is
  // split into "e" and U+0301.
  EXPECT_EQ(units(last), u"cafe\u0301.pdf");
  CFRelease(last);
  CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(kCFAllocatorDefault, url);
  EXPECT_EQ(url_path(parent), folder.path());
  CFRelease(parent);
  CFRelease(url);
  EXPECT_EQ(support::live_objects(), before) << "every intermediate object was released";
}

TEST_F(Bridge, NilFolderItemGivesNoURL) {
  EXPECT_EQ(FolderItemToCFURL(nullptr), nullptr);
}

// A host whose REALFSRefFromFolderItem finds no FSRef for the item itself and gives the parent
// with an empty name; everything else is the runtime's.
namespace empty_name_host {
// A resolver is a plain function with no data of its own, so resolve() reaches the runtime through
// this variable. It has to be set before resolve() is handed over.
Runtime* runtime = nullptr;
std::vector<std::string> calls;

// A null name asks for the item itself, which is refused. With a name record, the parent's FSRef
// is filled in and the name's length set to 0, so the caller gets a success that lacks the one
// thing it needs to build the child's URL.
unsigned char fsref_from_folder_item(REALfolderItem item, FSRef* ref, HFSUniStr255* name) {
  calls.push_back(name ? "FSRef with name" : "FSRef");
  if (!name) return false;
  // The item is borrowed from the caller. Retaining it gives the temporary ObjectRef a reference
  // of its own to release, leaving the caller's count as it was.
  ObjectRef parent = folder_item_parent(ObjectRef::retain(reinterpret_cast<Object*>(item)));
  std::string path = folder_item_path(parent);
  name->length = 0;
  return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), ref, nullptr) == noErr;
}

// Notes the call and passes it on, so the fallback gets the runtime's real answer.
unsigned char fsspec_from_folder_item(FSSpec* itemSpec, REALfolderItem item) {
  calls.push_back("FSSpec");
  return runtime->entry_point<REALFSSpecFromFolderItemProc>("REALFSSpecFromFolderItem")(itemSpec,
                                                                                        item);
}

// Replaces two entry points by name, one to change its answer and one only to record it. Every
// other name goes to the runtime.
void* resolve(const char* name) {
  if (std::string_view(name) == "REALFSRefFromFolderItem")
    return reinterpret_cast<void*>(fsref_from_folder_item);
  if (std::string_view(name) == "REALFSSpecFromFolderItem")
    return reinterpret_cast<void*>(fsspec_from_folder_item);
  return runtime->resolve(name);
}
}  // namespace empty_name_host

TEST_F(Bridge, AnEmptyNameIsTriedOnceMoreThroughTheFSSpec) {
  TemporaryFolder folder;
  std::string file = folder.make_file("itemSpec.pdf", "x");
  ObjectRef item = make_folder_item(file);
  // The runtime pointer and the empty call list come first, because resolve() and its replacements
  // use them as soon as the helper asks for an entry point.
  empty_name_host::runtime = &runtime;
  empty_name_host::calls.clear();
  HostSetResolver(empty_name_host::resolve);
  CFURLRef url = FolderItemToCFURL(reinterpret_cast<REALfolderItem>(item.get()));
  // The order is the point: the item itself, then parent and name, and the FSSpec only after the
  // name came back empty. There is one attempt of each, with no further retry.
  EXPECT_THAT(empty_name_host::calls, ElementsAre("FSRef", "FSRef with name", "FSSpec"));
  ASSERT_NE(url, nullptr);
  EXPECT_EQ(url_path(url), file);
  CFRelease(url);
}

// ---- Value and handle objects ------------------------------------------------------------------

TEST_F(Bridge, NilValueObjectsReadAsZerosOrIdentity) {
  CGRect rect = ReadRectObject(nullptr);
  EXPECT_EQ(rect.origin.x, 0);
  EXPECT_EQ(rect.origin.y, 0);
  EXPECT_EQ(rect.size.width, 0);
  EXPECT_EQ(rect.size.height, 0);
  CGPoint point = ReadPointObject(nullptr);
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(point.y, 0);
  // Nil reads as the identity, not as zeros: with a and d at 1 and the rest 0, a point (x, y) maps
  // to itself, while a matrix of zeros would map every point to (0, 0).
  CGAffineTransform t = ReadTransformObject(nullptr);
  EXPECT_EQ(t.a, 1);
  EXPECT_EQ(t.b, 0);
  EXPECT_EQ(t.c, 0);
  EXPECT_EQ(t.d, 1);
  EXPECT_EQ(t.tx, 0);
  EXPECT_EQ(t.ty, 0);
}

TEST_F(Bridge, ReadersNarrowEachDoubleToTheNearestFloatInOrder) {
  // 0.1, 0.2 and 0.3 have no exact binary form, so the double and the float differ and the
  // comparison with 0.1f shows that narrowing took place. The values are all different, so two
  // swapped fields would show up.
  ObjectRef rect = runtime.construct(
      runtime.get_class("CGRectQVR"),
      {Value::number(0.1), Value::number(0.2), Value::number(0.3), Value::number(1e300)});
  CGRect r = ReadRectObject(real(rect));
  EXPECT_EQ(r.origin.x, 0.1f);
  EXPECT_EQ(r.origin.y, 0.2f);
  EXPECT_EQ(r.size.width, 0.3f);
  EXPECT_EQ(r.size.height, static_cast<float>(1e300));  // out of range: infinity

  ObjectRef point =
      runtime.construct(runtime.get_class("CGPointQVR"), {Value::number(-0.7), Value::number(9)});
  CGPoint p = ReadPointObject(real(point));
  EXPECT_EQ(p.x, -0.7f);
  EXPECT_EQ(p.y, 9.0f);

  ObjectRef transform =
      runtime.construct(runtime.get_class("CGAffineTransformQVR"),
                        {Value::number(0.1), Value::number(0.2), Value::number(0.3),
                         Value::number(0.4), Value::number(0.5), Value::number(0.6)});
  CGAffineTransform t = ReadTransformObject(real(transform));
  EXPECT_EQ(t.a, 0.1f);
  EXPECT_EQ(t.b, 0.2f);
  EXPECT_EQ(t.c, 0.3f);
  EXPECT_EQ(t.d, 0.4f);
  EXPECT_EQ(t.tx, 0.5f);
  EXPECT_EQ(t.ty, 0.6f);
}

TEST_F(Bridge, MadeValueObjectsHoldTheFloatsWidenedExactly) {
  ObjectRef rect = adopt(NewRectObject(0.1f, -2.5f, 1e-3f, 7.0f));
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect.object_class().name(), "CGRectQVR");
  // 0.1f widened to double is about 0.10000000149, not 0.1, so the expected value is the float
  // cast to double. -2.5 and 7 are exact in both types and can be written plainly.
  EXPECT_EQ(runtime.get_property(rect, "X").as_double(), static_cast<double>(0.1f));
  EXPECT_EQ(runtime.get_property(rect, "Y").as_double(), -2.5);
  EXPECT_EQ(runtime.get_property(rect, "Width").as_double(), static_cast<double>(1e-3f));
  EXPECT_EQ(runtime.get_property(rect, "Height").as_double(), 7.0);
  // Reading back gives the very floats that went in, because widening a float to double and
  // narrowing it again loses nothing.
  CGRect back = ReadRectObject(real(rect));
  EXPECT_EQ(back.origin.x, 0.1f);
  EXPECT_EQ(back.origin.y, -2.5f);
  EXPECT_EQ(back.size.width, 1e-3f);
  EXPECT_EQ(back.size.height, 7.0f);

  ObjectRef point = adopt(NewPointObject(0.3f, 4.0f));
  ASSERT_TRUE(point);
  EXPECT_EQ(point.object_class().name(), "CGPointQVR");
  EXPECT_EQ(runtime.get_property(point, "X").as_double(), static_cast<double>(0.3f));
  EXPECT_EQ(runtime.get_property(point, "Y").as_double(), 4.0);

  ObjectRef transform = adopt(NewTransformObject(1, 0.5f, -0.5f, 2, 10.1f, -3));
  ASSERT_TRUE(transform);
  EXPECT_EQ(transform.object_class().name(), "CGAffineTransformQVR");
  std::vector<double> fields;
  // The properties are read in the order of the maker's arguments, so the vector below can be
  // compared with the call as written.
  for (const char* name : {"A", "B", "C", "D", "TX", "TY"})
    fields.push_back(runtime.get_property(transform, name).as_double());
  EXPECT_EQ(fields, (std::vector<double>{1, 0.5, -0.5, 2, static_cast<double>(10.1f), -3}));
}

TEST_F(Bridge, MakersGiveNilWhenTheHostMakesNoInstance) {
  // No new resolver is needed here: SetUp handed one over and this test has made no instance
  // through the helpers yet, so no address is cached.
  runtime.withhold("PluginNewInstance");
  EXPECT_EQ(NewRectObject(1, 2, 3, 4), nullptr);
  EXPECT_EQ(NewPointObject(1, 2), nullptr);
  EXPECT_EQ(NewTransformObject(1, 0, 0, 1, 0, 0), nullptr);
}

TEST_F(Bridge, WrappedCFObjectNeedsTheWrapperTag) {
  ObjectRef dictionary = runtime.construct(runtime.get_class("CFDictionaryQVR"));
  // The instance's record seen as 32-bit words: the first holds the CF object and the fourth the
  // tag that marks the record as a wrapper.
  uint32_t* words =
      static_cast<uint32_t*>(instance_data(dictionary.get(), runtime.get_class("CFDictionaryQVR")));
  CFTypeRef wrapped = WrappedCFObject(real(dictionary));
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped, reinterpret_cast<CFTypeRef>(words[0]));
  EXPECT_EQ(CFGetTypeID(wrapped), CFDictionaryGetTypeID());
  EXPECT_EQ(CFGetRetainCount(wrapped), 1) << "no reference taken";

  const uint32_t tag = words[3];
  // Flipping the lowest bit is enough to make the tag differ. The CF object in the first word is
  // untouched, so the nil result can come only from the tag check.
  words[3] = tag ^ 1;  // same object, the fourth word no longer the tag
  EXPECT_EQ(WrappedCFObject(real(dictionary)), nullptr);
  // Put back before the instance goes, so that its own cleanup finds the record as it was made.
  words[3] = tag;

  ObjectRef rect =
      runtime.construct(runtime.get_class("CGRectQVR"),
                        {Value::number(1), Value::number(2), Value::number(3), Value::number(4)});
  EXPECT_EQ(WrappedCFObject(real(rect)), nullptr);
  EXPECT_EQ(WrappedCFObject(nullptr), nullptr);
}

TEST_F(Bridge, ForeignHandleIsTheFirstWord) {
  ObjectRef space = runtime.new_instance("CGColorSpaceQVR");
  // A new instance has nothing in its first word, so its handle is null. Unlike WrappedCFObject,
  // this reader is used on an object for which no tag was set up.
  EXPECT_EQ(ForeignHandle(real(space)), nullptr);
  CFStringRef held = CFStringCreateWithCString(kCFAllocatorDefault, "x", kCFStringEncodingUTF8);
  auto* words =
      static_cast<uint32_t*>(instance_data(space.get(), runtime.get_class("CGColorSpaceQVR")));
  words[0] = reinterpret_cast<uint32_t>(held);  // the instance owns it from here on
  EXPECT_EQ(ForeignHandle(real(space)), held);
  EXPECT_EQ(CFGetRetainCount(held), 1) << "no reference taken";
  EXPECT_EQ(ForeignHandle(nullptr), nullptr);
}

// ---- Context objects ---------------------------------------------------------------------------

TEST_F(Bridge, NullContextMakesNoInstance) {
  journal_on();
  long before = runtime.live_object_count();
  EXPECT_EQ(NewContextObject(nullptr), nullptr);
  // Only the address of this variable matters, as a port that is not null: the null context alone
  // must decide the result.
  int port = 0;
  EXPECT_EQ(NewPortContextObject(nullptr, reinterpret_cast<CGrafPtr>(&port)), nullptr);
  EXPECT_EQ(runtime.live_object_count(), before);
  // With the journal empty, no instance was even asked for. The live count alone would also be
  // satisfied by one made and released again.
  EXPECT_THAT(lines_of("PluginNewInstance"), IsEmpty());
}

// A 4 by 4 bitmap with 8 bits per component: 16 bytes per row is 4 pixels of 4 bytes. The context
// keeps its own reference to the colour space, so the local one is released. The caller owns the
// context returned.
CGContextRef new_bitmap_context() {
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef context = CGBitmapContextCreate(nullptr, 4, 4, 8, 16, space, 2);
  CGColorSpaceRelease(space);
  return context;
}

TEST_F(Bridge, ContextObjectHoldsTheContextInItsFirstWord) {
  CGContextRef context = new_bitmap_context();
  ASSERT_NE(context, nullptr);
  // The instance takes over the caller's reference to the context and does not add one.
  ObjectRef instance = adopt(NewContextObject(context));
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance.object_class().name(), "CGContextQVR");
  // The property is a signed 32-bit integer, so the pointer is cut to the same type before
  // comparing.
  EXPECT_EQ(runtime.get_property(instance, "Handle").as_integer(),
            static_cast<int32_t>(reinterpret_cast<uintptr_t>(context)));
  uint32_t* record =
      static_cast<uint32_t*>(instance_data(instance.get(), runtime.get_class("CGContextQVR")));
  EXPECT_EQ(record[1], 0u);
  EXPECT_EQ(record[2], 0u);
  EXPECT_EQ(record[3], 0u);
  // Take the context back out, so that the instance gives nothing back when it goes.
  runtime.set_property(instance, "Handle", Value::integer(0));
  instance.reset();
  // With the handle taken out, the reference is the test's again. One release bringing the live
  // count to 0 shows that the maker had taken no extra one.
  CGContextRelease(context);
  EXPECT_EQ(support::live_count("CGContext"), 0);
}

TEST_F(Bridge, PortContextObjectAlsoHoldsThePortInItsThirdWord) {
  Rect bounds = {0, 0, 4, 4};
  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  CGContextRef context = nullptr;
  ASSERT_EQ(QDBeginCGContext(world, &context), noErr);
  // The port goes in along with the context because ending a context begun with QDBeginCGContext
  // needs both.
  ObjectRef instance = adopt(NewPortContextObject(context, world));
  ASSERT_TRUE(instance);
  uint32_t* record =
      static_cast<uint32_t*>(instance_data(instance.get(), runtime.get_class("CGContextQVR")));
  EXPECT_EQ(record[0], reinterpret_cast<uint32_t>(context));
  EXPECT_EQ(record[1], 0u);
  EXPECT_EQ(record[2], reinterpret_cast<uint32_t>(world));
  EXPECT_EQ(record[3], 0u);
  // The instance ends the context on its port when it goes: the port can be begun again.
  instance.reset();
  CGContextRef again = nullptr;
  // This succeeds only if the instance ended the first context when it went, since a port cannot
  // be begun twice without an end between.
  EXPECT_EQ(QDBeginCGContext(world, &again), noErr);
  EXPECT_EQ(QDEndCGContext(world, &again), noErr);
  // Disposed of last, after the instance and the second context are both done with the port.
  DisposeGWorld(world);
}

TEST_F(Bridge, ContextIsReleasedWhenTheHostMakesNoInstance) {
  CGContextRef context = new_bitmap_context();
  ASSERT_NE(context, nullptr);
  // Counted while the context is alive, so a drop of exactly one below is this context going. The
  // maker uses up the reference even when it returns nil, and the caller must not release it
  // again.
  long live = support::live_count("CGContext");
  runtime.withhold("PluginNewInstance");
  EXPECT_EQ(NewContextObject(context), nullptr);
  EXPECT_EQ(support::live_count("CGContext"), live - 1);
}

// ---- Host objects read by property and method --------------------------------------------------

TEST_F(Bridge, HandlePropertyOfAWindow) {
  ObjectRef window = runtime.make_window();
  EXPECT_EQ(ReadHandleProperty(real(window)), 0);
  runtime.set_property(window, "Handle", Value::integer(0x1234));
  EXPECT_EQ(ReadHandleProperty(real(window)), 0x1234);
  runtime.withhold("REALGetPropValueInt");
  // The earlier reads cached the entry point, so withholding it takes effect only after the cache
  // is emptied. The window still holds 0x1234, so the 0 below stands for the failed read.
  HostSetResolver(runtime.resolver());
  EXPECT_EQ(ReadHandleProperty(real(window)), 0);
}

TEST_F(Bridge, UnreadableHandleGivesZero) {
  // A live object whose class lacks the property gives the same 0 as a handle that is really 0; a
  // caller cannot tell the two apart.
  ObjectRef block = make_memory_block(4);  // has no Handle
  EXPECT_EQ(ReadHandleProperty(real(block)), 0);
  journal_on();
  EXPECT_EQ(ReadHandleProperty(nullptr), 0);
  EXPECT_EQ(lines_of("REALGetPropValueInt").size(), 1u) << "nil goes to the host";
}

TEST_F(Bridge, PictureSizeProperties) {
  ObjectRef picture = runtime.make_picture(30, 20);
  EXPECT_EQ(ReadWidthProperty(real(picture)), 30);
  EXPECT_EQ(ReadHeightProperty(real(picture)), 20);
  journal_on();
  // Width and height check for nil themselves, whereas the handle reader passes nil on to the
  // host. The result is 0 either way, and only the journal shows the difference.
  EXPECT_EQ(ReadWidthProperty(nullptr), 0);
  EXPECT_EQ(ReadHeightProperty(nullptr), 0);
  EXPECT_THAT(lines_of("REALGetPropValueInt"), IsEmpty()) << "nil is not asked about";
}

// One picture and eight integers, which makes the nine arguments counted below.
constexpr const char* kDrawPicture =
    "DrawPicture( p as Picture, x as Integer, y as Integer, dw as Integer, dh as Integer, "
    "sx as Integer, sy as Integer, sw as Integer, sh as Integer )";

TEST_F(Bridge, CallDrawPictureCallsTheGraphicsMethodWithEverything) {
  Class& graphics_class = runtime.define_class("RecordingGraphics");
  std::vector<Value> received;
  // The arguments are copied out because the vector belongs to the call. The lambda holds a
  // reference to the local vector, so it may run only while this test's body does.
  graphics_class.define_method(kDrawPicture, [&](const ObjectRef&, std::vector<Value>& args) {
    received = args;
    return Value();
  });
  ObjectRef graphics = runtime.construct(graphics_class);
  ObjectRef picture = runtime.make_picture(8, 8);
  CallDrawPicture(reinterpret_cast<REALgraphics>(graphics.get()),
                  reinterpret_cast<REALpicture>(picture.get()), 1, 2, 3, 4, 5, 6, 7, -8);
  ASSERT_EQ(received.size(), 9u);
  EXPECT_EQ(received[0].as_object(), picture);
  std::vector<int32_t> numbers;
  // Starts at 1 because the first argument is the picture. The numbers are all different, so a
  // swapped pair would show, and -8 shows that the sign survives.
  for (size_t i = 1; i < received.size(); ++i) numbers.push_back(received[i].as_integer());
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, -8}));
  received.clear();
}

TEST_F(Bridge, CallDrawPictureWithNilLooksNothingUp) {
  // A class with no methods defined, so even the call with both arguments present has nothing to
  // run.
  ObjectRef graphics = runtime.construct(runtime.define_class("SomeGraphics"));
  ObjectRef picture = runtime.make_picture(8, 8);
  journal_on();
  CallDrawPicture(reinterpret_cast<REALgraphics>(graphics.get()), nullptr, 0, 0, 1, 1, 0, 0, 1, 1);
  CallDrawPicture(nullptr, reinterpret_cast<REALpicture>(picture.get()), 0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_THAT(lines_of("REALLoadObjectMethod"), IsEmpty());
  // An object without the method: looked up, and nothing more happens.
  CallDrawPicture(reinterpret_cast<REALgraphics>(graphics.get()),
                  reinterpret_cast<REALpicture>(picture.get()), 0, 0, 1, 1, 0, 0, 1, 1);
  // The journal has covered all three calls, so this single lookup belongs to the last one.
  EXPECT_EQ(lines_of("REALLoadObjectMethod").size(), 1u);
}

}  // namespace
