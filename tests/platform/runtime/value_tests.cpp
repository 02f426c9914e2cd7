// Declarations, values, exceptions and classes defined by host code.
#include <cstring>

#include "runtime_test.h"

namespace qvr::runtime::testing {
namespace {

// One long declaration covers names, byref, arrays, optional defaults and a result; the shorter
// ones after it cover a declaration without parameters, without a result, and with a class as a
// parameter's type.
TEST(Declarations, ReadNamesParametersAndResults) {
  Declaration d = parse_declaration(
      "IsRect( byref rect as CGRectQVR, list() AS Integer, optional n as double = 2.5 ) as "
      "boolean");
  EXPECT_EQ(d.name, "IsRect");
  ASSERT_EQ(d.parameters.size(), 3u);
  EXPECT_TRUE(d.parameters[0].byref);
  // The expected name is in lower case while the declaration says CGRectQVR, so type references
  // match without regard to case. The spelling as written is still kept, as the check on
  // class_name further down shows.
  EXPECT_EQ(d.parameters[0].type, TypeRef::object("cgrectqvr"));
  EXPECT_TRUE(d.parameters[1].type.is_array);
  EXPECT_EQ(d.parameters[1].type.kind, TypeKind::Integer);
  EXPECT_TRUE(d.parameters[2].optional);
  EXPECT_EQ(d.parameters[2].default_text, "2.5");
  // Three parameters less the optional one leaves two that a caller must give.
  EXPECT_EQ(d.required_count(), 2u);
  ASSERT_TRUE(d.result);
  EXPECT_EQ(d.result->kind, TypeKind::Boolean);

  Declaration property = parse_declaration("TextMatrix as CGAffineTransformQVR");
  EXPECT_TRUE(property.parameters.empty());
  EXPECT_EQ(property.result->class_name, "CGAffineTransformQVR");
  EXPECT_FALSE(parse_declaration("WindowClosed").result);
  EXPECT_EQ(parse_declaration("DrawPicture( p as Picture, x as Integer )").parameters[0].type,
            TypeRef::object("picture"));
}

TEST(Declarations, RefuseWhatTheyCannotRead) {
  // Each text breaks at its own point: no name, a name starting with a digit, a parameter without
  // a type, an open parenthesis, a result without a type, words after the end, and a default
  // without a value.
  for (const char* text : {"", "1abc", "Foo(x)", "Foo(x as integer", "Foo as",
                           "Foo(x as integer) extra", "Foo(x as integer = )"})
    EXPECT_THROW(parse_declaration(text), DeclarationError) << text;
}

class HostClassTest : public RuntimeTest {
 protected:
  // No count in these tests is -1, so a finalizer that never ran can't be taken for one that read
  // 0.
  int seen_count_ = -1;
};

TEST_F(HostClassTest, AHostSubclassOfAPluginClassIsARealSubclass) {
  Class& mine = rt().define_class("MyBase", "TestBase");
  const Property& field =
      mine.add_field("Note", TypeRef::scalar(TypeKind::String), Value::text("start"));
  mine.add_field("Peer", TypeRef::object("TestBase"));
  baseline_ = support::live_objects();  // the class holds its default "start"
  EXPECT_EQ(field.owner, &mine);
  ObjectRef object = rt().construct(mine, {Value::integer(4)});  // the plug-in's Constructor
  EXPECT_EQ(rt().get_property(object, "Count"), Value::integer(4));
  EXPECT_EQ(rt().get_property(object, "Note").string_bytes(), "start");
  rt().set_property(object, "Note", Value::text("changed"));
  // Written as "Note" and read as "note": property names are found without regard to case.
  EXPECT_EQ(rt().get_property(object, "note").string_bytes(), "changed");
  // The field now holds the only reference to this second object. It must let go when the owner
  // dies, or TearDown reports a TestBase left behind.
  rt().set_property(object, "Peer", base(2));
  // A field typed as a class refuses a scalar with an exception that host code can catch.
  EXPECT_THROW(rt().set_property(object, "Peer", Value::integer(2)), HostException);
  // Plug-in methods see their data where they expect it.
  EXPECT_EQ(rt().call_method(
                    object, "Mix",
                    {Value::integer(0), Value::number(0), Value::boolean(false), Value(), object})
                .string_bytes(),
            "self=4 i=0 d=0 b=0 s=nil o=object");
  EXPECT_TRUE(object.is_a(rt().get_class("TestBase")));
  EXPECT_EQ(rt().call_method(rt().new_instance("TestBase"), "EchoObject", {object}).as_object(),
            object);
  // The name differs from MyBase only in case, so it counts as already taken.
  EXPECT_THROW(rt().define_class("mybase"), std::invalid_argument);
  EXPECT_THROW(rt().define_class("Orphan", "NoSuchClass"), std::invalid_argument);
  // get_class hands out a const reference, hence the cast; a plug-in's class refuses new fields
  // even when reached this way.
  EXPECT_THROW(const_cast<Class&>(rt().get_class("TestBase"))
                   .add_field("X", TypeRef::scalar(TypeKind::Integer)),
               std::logic_error);
}

TEST_F(HostClassTest, AFinalizerRunsBeforeThePluginDestructors) {
  Class& mine = rt().define_class("Watched", "TestDerived");
  mine.set_finalizer([this](Object* object) {
    // Emptying the list here proves the order: had a destructor run earlier, its message would be
    // wiped and missing from the comparison at the end.
    rt().clear_message_boxes();
    // Still intact: its plug-in data can be read.
    seen_count_ = *static_cast<int32_t*>(instance_data(object, rt().get_class("TestBase")));
  });
  // The returned reference is dropped at the end of this statement, so the object is already
  // finalized and destroyed when the next line runs.
  rt().construct(mine, {Value::integer(6)});
  EXPECT_EQ(seen_count_, 6);
  EXPECT_EQ(rt().message_boxes(), (std::vector<std::string>{"~TestDerived", "~TestBase"}));
}

TEST_F(HostClassTest, AClassKeepsRoomForTheLanguageInEachObject) {
  Class& mine = rt().define_class("Roomy", "TestDerived");
  mine.set_language_size(40);
  // Asking for the same size again is accepted; only a different size is refused.
  EXPECT_NO_THROW(mine.set_language_size(40));
  // Objects made already keep the room they were made with.
  EXPECT_THROW(mine.set_language_size(48), std::logic_error);
  EXPECT_THROW(const_cast<Class&>(rt().get_class("TestBase")).set_language_size(8),
               std::logic_error);
  // The objects stay alive together, so each new area is checked for zeros while the earlier ones
  // are already filled with 0xA5.
  std::vector<ObjectRef> made;
  for (int i = 0; i < 3; ++i) {
    made.push_back(rt().construct(mine, {Value::integer(i)}));
    auto* area = static_cast<unsigned char*>(language_area(made.back().get()));
    ASSERT_NE(area, nullptr);
    for (int b = 0; b < 40; ++b) EXPECT_EQ(area[b], 0) << i << " " << b;
    std::memset(area, 0xA5, 40);  // written to the last byte; the plug-in data stays whole
    EXPECT_EQ(*static_cast<int32_t*>(instance_data(made.back().get(), rt().get_class("TestBase"))),
              i);
  }
  // TestBase never had a language size set, so its objects have no area at all.
  EXPECT_EQ(language_area(rt().new_instance("TestBase").get()), nullptr);
  // Memory given back and made again starts zeroed.
  made.clear();
  ObjectRef again = rt().construct(mine, {Value::integer(9)});
  auto* area = static_cast<unsigned char*>(language_area(again.get()));
  for (int b = 0; b < 40; ++b) EXPECT_EQ(area[b], 0) << b;
}

TEST_F(HostClassTest, ExceptionsAreBuiltInClassesWithAMessage) {
  ObjectRef exception = make_exception("outofboundsexception", "too far");
  EXPECT_EQ(exception_message(exception), "too far");
  EXPECT_TRUE(exception.is_a(rt().get_class("RuntimeException")));
  Class& mine = rt().define_class("MyError", "RuntimeException");
  EXPECT_TRUE(mine.is_exception());
  // The text of what() is the class name, a colon, a space and the message.
  EXPECT_EQ(HostException(make_exception("MyError", "mine")).what(), std::string("MyError: mine"));
  EXPECT_THROW(make_exception("TestBase", "no"), std::invalid_argument);
}

TEST_F(HostClassTest, ValuesDescribeAndCompare) {
  EXPECT_EQ(Value::integer(5).describe(), "5");
  EXPECT_EQ(Value::color(0x00FF00).describe(), "&c00FF00");
  EXPECT_EQ(Value::text("a").describe(), "\"a\"");
  EXPECT_EQ(Value().type_name(), "Nil");
  // An empty object reference becomes Nil, so the two ways of saying "no object" compare equal.
  EXPECT_EQ(Value(ObjectRef()), Value());
  // The kind takes part in the comparison: an integer 1 and a double 1 are different values.
  EXPECT_NE(Value::integer(1), Value::number(1));
  EXPECT_EQ(Value::text("x"), Value::text("x"));
  // The bytes are the same, but the encodings differ, and that alone makes the strings unequal.
  EXPECT_NE(Value(make_string("x", kEncodingMacRoman)), Value::text("x"));
  EXPECT_EQ(string_to_utf8(make_string("caf\x8E", kEncodingMacRoman)), "caf\xC3\xA9");
  // The explicit length keeps the zero bytes; without it the string would end after "h". The low
  // byte comes first in each unit.
  EXPECT_EQ(string_to_utf8(make_string(std::string("h\0i\0", 4), kEncodingUTF16)), "hi");
}

}  // namespace
}  // namespace qvr::runtime::testing
