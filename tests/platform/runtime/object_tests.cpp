// Objects, strings, memory blocks and arrays at the host boundary.
#include <cstring>
#include <vector>

#include "runtime_test.h"

namespace qvr::runtime::testing {
namespace {

using ObjectTest = RuntimeTest;

// Holds the host to the memory layout and the reference rules that a plug-in relies on. Tests
// fetch entry points as raw function pointers, call them as a plug-in would, and check the outcome
// through the C++ helpers and live_objects(), which names what is still alive. Ownership is
// explicit throughout: adopt takes over the reference an entry point returned, release gives up a
// reference that must then be unlocked by hand, and get only lends the pointer. Bad input, such as
// nil, unknown names or records that are gone, is expected to be refused quietly and not to crash.
TEST_F(ObjectTest, PluginNewInstanceGivesZeroedDataAndRunsNoConstructor) {
  auto new_instance = rt().entry_point<Object* (*)(const char*)>("PluginNewInstance");
  // Dirty every word of the memory earlier objects used, so zeroes are not luck. The one word
  // that holds a reference, Label, holds a real string, which the object gives back as it goes.
  const Class& derived = rt().get_class("TestDerived");
  // The data of both classes together: 20 bytes of TestBase and 8 of TestDerived, seven words in
  // all.
  const size_t data_bytes = derived.instance_size() - kObjectHeaderSize;
  const size_t label_at = 16;  // TestBase: Count, Flag, Ratio (two words), Label
  for (int i = 0; i < 8; ++i) {
    // Each object ends with its round, which leaves its dirtied memory free for later objects.
    ObjectRef dirty = ObjectRef::adopt(new_instance("TestDerived"));
    auto* data =
        static_cast<unsigned char*>(instance_data(dirty.get(), rt().get_class("TestBase")));
    std::memset(data, 0xA5, data_bytes);
    // Label must be nil before it is set, because setting it gives back the string it held before,
    // and the 0xA5 pattern is no string.
    std::memset(data + label_at, 0, sizeof(void*));
    rt().set_property(dirty, "Label", Value::text("left over"));
    // Checks that the dirtying worked: a word left at zero here would let the byte check below
    // pass without proving anything.
    for (size_t at = 0; at < data_bytes; at += 4) {
      uint32_t word;
      std::memcpy(&word, data + at, sizeof word);
      ASSERT_NE(word, 0u) << "word " << at / 4 << " is not dirty";
    }
  }
  rt().clear_message_boxes();
  ObjectRef object = ObjectRef::adopt(new_instance("testderived"));
  ASSERT_TRUE(object);
  // The only reference is the one the entry point returned and adopt took over.
  EXPECT_EQ(reference_count(object.get()), 1);
  const auto* bytes =
      static_cast<const unsigned char*>(instance_data(object.get(), rt().get_class("TestBase")));
  for (size_t i = 0; i < data_bytes; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
  EXPECT_EQ(rt().get_property(object, "Label").string_bytes(), "");
  EXPECT_EQ(new_instance("NoSuchClass"), nullptr);
  EXPECT_EQ(new_instance(nullptr), nullptr);
}

TEST_F(ObjectTest, TheLastUnlockRunsDestructorsFromTheMostDerivedClass) {
  auto lock = rt().entry_point<void (*)(Object*)>("REALLockObject");
  auto unlock = rt().entry_point<void (*)(Object*)>("REALUnlockObject");
  // release leaves the single reference with the test. The lock makes it two, the first unlock
  // one, and the second unlock ends the object.
  Object* object = rt().new_instance("TestDerived").release();
  lock(object);
  unlock(object);
  EXPECT_TRUE(rt().message_boxes().empty());
  EXPECT_EQ(live_objects(), "host:TestDerived 1");
  unlock(object);
  // The derived destructor runs first, then the base one, and each reports itself in a message
  // box.
  EXPECT_EQ(rt().message_boxes(), (std::vector<std::string>{"~TestDerived", "~TestBase"}));
  unlock(nullptr);  // nil is ignored
  unlock(object);   // so is an object that is gone
}

// Many objects made and ended in a scrambled order: each is live from its making to its last
// unlock and not after, and an unlock of one that is gone is ignored, whatever the others did.
TEST_F(ObjectTest, EachOfManyObjectsIsLiveUntilItsLastUnlock) {
  auto unlock = rt().entry_point<void (*)(Object*)>("REALUnlockObject");
  constexpr int kCount = 3000;
  std::vector<Object*> objects;
  // Plain pointers are kept, because an ObjectRef would unlock its object by itself and upset the
  // counting.
  for (int i = 0; i < kCount; ++i) objects.push_back(rt().new_instance("TestBase").release());
  for (Object* object : objects) ASSERT_TRUE(is_live_object(object));
  rt().clear_message_boxes();
  std::vector<bool> ended(kCount, false);
  for (int step = 0; step < kCount; ++step) {
    // 7919 shares no factor with 3000, so the steps reach every index once: 0, 1919, 838 and so
    // on.
    int i = int((step * 7919L) % kCount);  // every index once, far from its neighbours
    unlock(objects[i]);
    ended[i] = true;
    // At step 0 this picks object 5, which is still live and ends now. When the turn of object 5
    // comes, its own unlock finds it gone and must do nothing.
    unlock(objects[(i * 31 + 5) % kCount]);  // one more unlock of an object that may be gone
    ended[(i * 31 + 5) % kCount] = true;
    // Checking all 3000 objects at every step would take nine million checks; every 97th step
    // gives 31 rounds.
    if (step % 97 != 0) continue;
    for (int j = 0; j < kCount; ++j)
      ASSERT_EQ(is_live_object(objects[j]), !ended[j]) << "object " << j << " at step " << step;
  }
  // Twice as many unlocks were made as there are objects, so a second destructor run for any of
  // them would show in this count.
  EXPECT_EQ(rt().message_boxes().size(), size_t(kCount)) << "one destructor run an object";
  EXPECT_EQ(live_objects(), "none");
}

TEST_F(ObjectTest, ConstructRunsTheConstructorAndRefusesArgumentsItCannotTake) {
  ObjectRef object = rt().construct(rt().get_class("TestDerived"), {Value::integer(12)});
  EXPECT_EQ(rt().get_property(object, "Count"), Value::integer(12));
  EXPECT_EQ(
      host_exception_of([&] { rt().construct(rt().get_class("TestBase"), {Value::text("x")}); }),
      "TypeMismatchException: Constructor(start as integer): argument 1 is a String, expected "
      "Integer");
  const Class& plain = rt().define_class("Plain");
  // A class without a constructor can still be constructed, but only without arguments.
  EXPECT_TRUE(rt().construct(plain));
  EXPECT_THROW(rt().construct(plain, {Value::integer(1)}), HostException);
}

TEST_F(ObjectTest, StringRecordsHaveTheHostLayout) {
  StringRef s = make_string("h\xC3\xA9llo", kEncodingUTF8);
  // The record is read as 32-bit words, so a pointer has to fit in one word for the next checks to
  // hold.
  const auto* words = reinterpret_cast<const uint32_t*>(s.get());
  EXPECT_EQ(words[0], 1u);  // reference count
  const char* buffer = reinterpret_cast<const char*>(words[1]);
  EXPECT_EQ(std::string(buffer + 1), "h\xC3\xA9llo");  // one byte after, ending in a zero byte
  // Five characters but six bytes, since the accented letter takes two in UTF-8.
  EXPECT_EQ(words[3], 6u);                             // length in bytes
  EXPECT_EQ(words[4], 0x08000100u);                    // encoding
  EXPECT_EQ(live_objects(), "host:String 1");

  auto build = rt().entry_point<StringRecord* (*)(const char*, int)>("REALBuildString");
  EXPECT_EQ(build(nullptr, 3), nullptr);
  // No bytes gives nil and not an empty record, in line with the empty string travelling as nil.
  EXPECT_EQ(build("abc", 0), nullptr);
  StringRef built = StringRef::adopt(build("a\0b", 3));
  ASSERT_TRUE(built);
  // The given length decides and not the first zero byte, so all three bytes are kept.
  EXPECT_EQ(built.bytes(), std::string_view("a\0b", 3));
  EXPECT_EQ(built.encoding(), static_cast<uint32_t>(kEncodingUnknown));
  // The text fills buffer[1] to buffer[3], so the closing zero is at 4.
  EXPECT_EQ(built.get()->buffer[4], 0);
}

TEST_F(ObjectTest, OnlyLiveStringsAreTakenFromAPlugin) {
  auto lock = rt().entry_point<void (*)(StringRecord*)>("REALLockString");
  auto unlock = rt().entry_point<void (*)(StringRecord*)>("REALUnlockString");
  auto set_encoding =
      rt().entry_point<void (*)(StringRecord*, unsigned long)>("REALSetStringEncoding");
  StringRef kept = make_string("kept");
  // What is not a live string: a copy of a record elsewhere, an address inside a string, one
  // a byte past a record's start, the record of a string that has gone.
  StringRecord copy = *kept.get();
  auto* inside = reinterpret_cast<StringRecord*>(reinterpret_cast<char*>(kept.get()) + 8);
  auto* past = reinterpret_cast<StringRecord*>(reinterpret_cast<char*>(kept.get()) + 1);
  // The temporary string ends with this statement, so the pointer outlives its record.
  StringRecord* gone = make_string("gone").get();
  // A lock that mistook this address for a record would count up this word, so its value is kept
  // for comparison.
  const uint32_t inside_word = reinterpret_cast<const uint32_t*>(inside)[0];
  for (StringRecord* bad : {&copy, inside, past, gone}) {
    // One lock and two unlocks do not cancel out: a record taken by mistake would end with its
    // count one lower, where a lock and a single unlock would hide the error.
    lock(bad);
    unlock(bad);
    unlock(bad);
    set_encoding(bad, kEncodingMacRoman);
  }
  EXPECT_EQ(copy.reference_count, 1u);
  EXPECT_EQ(copy.encoding, static_cast<uint32_t>(kEncodingUTF8));
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(inside)[0], inside_word);
  EXPECT_EQ(kept.get()->reference_count, 1u);
  EXPECT_EQ(kept.encoding(), static_cast<uint32_t>(kEncodingUTF8));
  EXPECT_EQ(live_objects(), "host:String 1");
  // A live one is taken.
  lock(kept.get());
  EXPECT_EQ(kept.get()->reference_count, 2u);
  unlock(kept.get());
  set_encoding(kept.get(), kEncodingMacRoman);
  EXPECT_EQ(kept.encoding(), static_cast<uint32_t>(kEncodingMacRoman));
}

TEST_F(ObjectTest, TheEmptyStringTravelsAsNilAndANilResultReadsEmpty) {
  ObjectRef object = base(3);
  Value mixed = rt().call_method(
      object, "Mix",
      {Value::integer(1), Value::number(0.5), Value::boolean(true), Value::text(""), Value()});
  // The plug-in sees nil for the empty text, just as it does for the missing object.
  EXPECT_EQ(mixed.string_bytes(), "self=3 i=1 d=0.5 b=1 s=nil o=nil");
  mixed = rt().call_method(
      object, "Mix",
      {Value::integer(-2), Value::number(2), Value::boolean(false), Value::text("x"), object});
  EXPECT_EQ(mixed.string_bytes(), "self=3 i=-2 d=2 b=0 s=x o=object");

  Value empty = rt().call_method(object, "NilString");
  // The declared type decides the kind, so a nil result from a String method is an empty string
  // and not a nil value.
  EXPECT_EQ(empty.kind(), ValueKind::String);
  EXPECT_EQ(empty.string_bytes(), "");
  EXPECT_EQ(rt().call_method(object, "EchoString", {Value::text("")}).string_bytes(), "");
  EXPECT_EQ(rt().call_method(object, "EchoString", {Value()}).string_bytes(), "");
}

TEST_F(ObjectTest, StandardPropertiesHoldTheirOwnReferences) {
  ObjectRef object = base();
  rt().set_property(object, "Label", Value::text("first"));
  rt().set_property(object, "Label", Value::text("second"));
  // One string is left after two sets, so the property gave back "first" when "second" came.
  EXPECT_EQ(live_objects(), "host:String 1, host:TestBase 1");
  EXPECT_EQ(rt().get_property(object, "Label").string_bytes(), "second");
  auto set_string = rt().entry_point<unsigned char (*)(Object*, const char*, StringRecord*)>(
      "REALSetPropValueString");
  StringRef mine = make_string("mine");
  EXPECT_EQ(set_string(object.get(), "Label", mine.get()), 1);
  EXPECT_EQ(mine.get()->reference_count, 2u);  // the host took a reference of its own
  // A refused set answers 0 whether the property has another type, does not exist or has no
  // object.
  EXPECT_EQ(set_string(object.get(), "Count", mine.get()), 0);  // not a string property
  EXPECT_EQ(set_string(object.get(), "NoSuch", mine.get()), 0);
  EXPECT_EQ(set_string(nullptr, "Label", mine.get()), 0);
}

TEST_F(ObjectTest, MemoryBlocksKnowTheirSizeOnlyWhenTheHostMadeThem) {
  ObjectRef block = make_memory_block(12);
  EXPECT_EQ(rt().call_global("TestBlockSize", {block}), Value::integer(12));
  EXPECT_EQ(rt().get_property(block, "Size"), Value::integer(12));
  Value wrapped = rt().call_global("TestWrapBlock", {block});
  ASSERT_TRUE(is_memory_block(wrapped.as_object()));
  // The wrapping block shares the bytes of the first one, so block has to outlive any use of
  // wrapped.
  EXPECT_EQ(memory_block_data(wrapped.as_object()), memory_block_data(block));
  // Only a pointer was handed over, so the size is unknown, which reads as -1. A nil block gives
  // the plug-in the same answer.
  EXPECT_EQ(memory_block_size(wrapped.as_object()), -1);
  EXPECT_EQ(rt().call_global("TestBlockSize", {wrapped}), Value::integer(-1));
  EXPECT_EQ(rt().call_global("TestBlockSize", {Value()}), Value::integer(-1));
  const auto* bytes = static_cast<const unsigned char*>(memory_block_data(block));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], 0);
  EXPECT_TRUE(memory_block_little_endian(block));
  EXPECT_THROW(make_memory_block(-1), std::invalid_argument);
  auto wrap = rt().entry_point<Object* (*)(void*)>("PtrToMemoryBlock");
  EXPECT_EQ(wrap(nullptr), nullptr);
}

TEST_F(ObjectTest, ObjectArraysReachThePluginElementByElement) {
  ObjectRef list = make_array(TypeRef::object("TestBase"));
  for (int count : {1, 2, 3}) array_append(list, base(count));
  array_append(list, rt().new_instance("TestDerived"));  // a subclass fits; Count 0
  // The counts add up to 1 + 2 + 3 + 0 = 6.
  EXPECT_EQ(rt().call_global("TestCountArray", {list}), Value::integer(6));
  EXPECT_EQ(rt().call_global("TestCountArray", {make_array(TypeRef::object("TestBase"))}),
            Value::integer(0));
  EXPECT_EQ(rt().call_global("TestCountArray", {Value()}), Value::integer(0));  // nil: UBound -1

  auto read = rt().entry_point<Object* (*)(Object*, long)>("RuntimeDirectReadObjectArray");
  Object* element = read(list.get(), 1);
  EXPECT_EQ(reference_count(element), 2);  // the array's and the caller's
  // The read added a reference for its caller, so the test must give it back or the element would
  // outlive the array.
  unlock_object(element);
  // Four elements have the indexes 0 to 3. Outside them a plug-in gets null, where host code gets
  // an exception from array_element.
  EXPECT_EQ(read(list.get(), 4), nullptr);
  EXPECT_EQ(read(list.get(), -1), nullptr);

  EXPECT_EQ(host_exception_of([&] {
              // The array is empty, so it is refused for its element type alone.
              rt().call_global("TestCountArray", {make_array(TypeRef::scalar(TypeKind::Integer))});
            }),
            "TypeMismatchException: TestCountArray(list() as TestBase) as integer: argument 1 is "
            "an array of "
            "Integer, expected TestBase()");
  EXPECT_THROW(array_append(list, Value::integer(1)), HostException);
  EXPECT_THROW(array_element(list, 9), HostException);
  array_remove(list, 0);
  // Four elements had an upper bound of 3, and one was removed. The refused append above added
  // nothing.
  EXPECT_EQ(array_ubound(list), 2);
}

TEST_F(ObjectTest, TheRuntimeGivesBackWhatIsLeftWhenItEnds) {
  // This object and the string below are left without an owner on purpose, and the extra lock puts
  // the object's count at two, so only the end of the runtime can clear them.
  Object* kept = rt().new_instance("TestDerived").release();
  make_string("left").release();
  lock_object(kept);
  runtime_.reset();
  EXPECT_EQ(live_host_objects(), "none");
  // The fixture gets a runtime again, as it had before. The old one has to be gone first, because
  // a second Runtime cannot be constructed beside it.
  runtime_ = std::make_unique<Runtime>();
}

}  // namespace
}  // namespace qvr::runtime::testing
