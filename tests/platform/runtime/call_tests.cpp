// Calls into plug-in functions by their declarations.
#include <algorithm>

#include "runtime_test.h"

namespace qvr::runtime::testing {
namespace {

using CallTest = RuntimeTest;

// Sends one value of each kind into the plug-in and compares what comes back, so a slip in passing
// the argument or in reading the result shows up as a different kind or value.
TEST_F(CallTest, EachKindTravelsAsTheDeclarationSays) {
  ObjectRef object = base();
  EXPECT_EQ(rt().call_method(object, "Echo", {Value::integer(-7)}), Value::integer(-7));
  EXPECT_EQ(rt().call_method(object, "Echo", {Value::number(2.25)}), Value::number(2.25));
  // The answer is twice the argument, so a result slot that still held the 1.5 passed in would not
  // pass for the real result.
  EXPECT_EQ(rt().call_method(object, "EchoSingle", {Value::single(1.5f)}), Value::single(3.0f));
  EXPECT_EQ(rt().call_method(object, "Negate", {Value::boolean(true)}), Value::boolean(false));
  EXPECT_EQ(rt().call_method(object, "Negate", {Value::boolean(false)}), Value::boolean(true));
  EXPECT_EQ(rt().call_method(object, "EchoColor", {Value::color(0x00FF8800)}),
            Value::color(0x00FF8800));
  EXPECT_EQ(rt().call_method(object, "EchoString", {Value::text("abc")}).string_bytes(), "abc");
  // The argument list is a temporary that is gone at the end of this statement, so its reference
  // to the object does not enter the count checked below; `same` is named to keep the returned
  // reference alive.
  Value same = rt().call_method(object, "EchoObject", {object});
  EXPECT_EQ(same.as_object(), object);
  EXPECT_EQ(reference_count(object.get()), 2);  // ours and `same`'s: the result was adopted
  // Nil fits a parameter declared as a class, and a Nil result has to equal an empty Value.
  EXPECT_EQ(rt().call_method(object, "EchoObject", {Value()}), Value());
  EXPECT_EQ(rt().call_global("TestSum", {Value::integer(2), Value::integer(3)}), Value::integer(5));
}

TEST_F(CallTest, OverloadsAreChosenByTypeAndNumbersConvertAsTheHostDoes) {
  ObjectRef object = base();
  // Converting 1.5 to suit the Integer overload would give 1 + 2 = 3. The Double 3.5 shows that
  // the other overload was chosen and the Integer 2 widened for it.
  EXPECT_EQ(rt().call_global("TestSum", {Value::number(1.5), Value::integer(2)}),
            Value::number(3.5));
  // An Integer widens to the Single the parameter declares: 3 becomes 3.0, which the plug-in
  // doubles to 6.0.
  EXPECT_EQ(rt().call_method(object, "EchoSingle", {Value::integer(3)}), Value::single(6.0f));
  // A Double passed for an Integer is truncated toward zero, clamped to 32 bits.
  struct Case {
    double given;
    // The pair -2.9 and -2 tells truncation from rounding down, which would give -3. The lowest
    // 32-bit value is spelled as a subtraction because 2147483648 on its own does not fit an int.
    int32_t expected;
  } cases[] = {{2.9, 2}, {-2.9, -2}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
  // The factor is passed as 1 so that the product is the converted number itself. With the default
  // of 3, used in the last check of the test, the clamped values would be multiplied past the
  // 32-bit range.
  for (const Case& c : cases)
    EXPECT_EQ(rt().call_method(object, "Scaled", {Value::number(c.given), Value::integer(1)}),
              Value::integer(c.expected))
        << c.given;
  // An optional parameter left out gets its default.
  EXPECT_EQ(rt().call_method(object, "Scaled", {Value::integer(2)}), Value::integer(6));
}

// A refusal quotes the declaration in full, counts arguments from 1 and names the kind given and
// the kind expected. A wrong number of arguments is reported as a count, or as a range such as "1
// to 2" when a parameter is optional. The Bump row shows that a byref parameter takes no
// conversion: a Double is refused there, though Scaled accepts one for its by-value Integer.
TEST_F(CallTest, ArgumentsThatDoNotFitAreRefusedNamingTheDeclaration) {
  ObjectRef object = base();
  ObjectRef folder = make_folder_item("/tmp");
  struct Case {
    const char* method;
    std::vector<Value> args;
    // Holds the text after the exception's class name; the loop puts "TypeMismatchException: " in
    // front.
    const char* message;
  } cases[] = {
      {"EchoObject",
       {folder},
       "EchoObject(v as TestBase) as TestBase: argument 1 is a folderitem, expected TestBase"},
      {"EchoObject", {}, "EchoObject(v as TestBase) as TestBase: 0 arguments given, expected 1"},
      {"Scaled",
       {Value::integer(1), Value::integer(2), Value::integer(3)},
       "Scaled(x as integer, optional factor as integer = 3) as integer: 3 arguments given, "
       "expected 1 to 2"},
      {"Negate",
       {Value::integer(1)},
       "Negate(v as boolean) as boolean: argument 1 is an Integer, expected Boolean"},
      {"EchoString",
       {Value::integer(1)},
       "EchoString(v as string) as string: argument 1 is an Integer, expected String"},
      {"Bump",
       {Value::number(1)},
       "Bump(byref n as integer): argument 1 is a Double, expected Integer"},
      {"EchoColor", {Value()}, "EchoColor(v as color) as color: argument 1 is Nil, expected Color"},
      {"Mix",
       {Value::integer(1), Value::number(1), Value::boolean(true), Value::text("s"), folder},
       "Mix(i as integer, d as double, b as boolean, s as string, o as TestBase) as string: "
       "argument 5 is a "
       "folderitem, expected TestBase"},
  };
  for (Case& c : cases)
    EXPECT_EQ(host_exception_of([&] { rt().call_method(object, c.method, c.args); }),
              std::string("TypeMismatchException: ") + c.message);
  // TestSum has several overloads and none takes a String, so the message has to quote one of
  // them: the one with two Integers. The text "1" is not parsed into a number to make it fit.
  EXPECT_EQ(host_exception_of([&] {
              rt().call_global("TestSum", {Value::text("1"), Value::integer(2)});
            }),
            "TypeMismatchException: TestSum(a as integer, b as integer) as integer: argument 1 is "
            "a String, "
            "expected Integer");
  // An unknown name raises another exception class than a bad argument does, and the message names
  // the object's class.
  EXPECT_EQ(host_exception_of([&] { rt().call_method(object, "NoSuchMethod"); }),
            "UnsupportedOperationException: TestBase has no method NoSuchMethod");
  // With a Nil object there is no class in which to look up the name, so the error speaks of Nil,
  // although the method and argument would suit a TestBase.
  EXPECT_EQ(host_exception_of([&] { rt().call_method(ObjectRef(), "Echo", {Value::integer(1)}); }),
            "NilObjectException: Nil has no method Echo");
}

// How a method is called is worked out on its first call and kept: every later call, with
// arguments of other kinds, other classes or none, still converts and refuses as the first did.
TEST_F(CallTest, AMethodCalledAgainFitsAndRefusesAsOnItsFirstCall) {
  // The 3 given here comes back as "self=3" in the accepted answers, which shows that the plug-in
  // was handed this instance.
  ObjectRef object = base(3);
  ObjectRef derived = rt().new_instance("TestDerived");
  ObjectRef folder = make_folder_item("/tmp");
  // Shared start of the refusals below. It ends in a colon and a space, two characters that the
  // row about the argument count cuts off before adding its own ending.
  const std::string mix =
      "TypeMismatchException: Mix(i as integer, d as double, b as boolean, s as string, o as "
      "TestBase) as string: ";
  struct Case {
    // Rows that fit and rows that are refused are mixed, so a call follows one with other kinds.
    // The third row converts in both directions: -2.9 is cut to i=-2 and the Integer 2 widens to
    // d=2, while Nil is accepted for the string and the object. Nil for the Integer parameter, in
    // the last row, is refused.
    std::vector<Value> args;
    std::string expected;  // the plug-in's answer, or the exception's text
  } cases[] = {
      {{Value::integer(1), Value::number(0.5), Value::boolean(true), Value::text("a"), derived},
       "self=3 i=1 d=0.5 b=1 s=a o=object"},
      {{Value::integer(1), Value::number(0.5), Value::boolean(true), Value::text("a"), folder},
       mix + "argument 5 is a folderitem, expected TestBase"},
      {{Value::number(-2.9), Value::integer(2), Value::boolean(false), Value(), Value()},
       "self=3 i=-2 d=2 b=0 s=nil o=nil"},
      {{Value::integer(1), Value::number(1), Value::integer(1), Value::text("a"), object},
       mix + "argument 3 is an Integer, expected Boolean"},
      {{Value::single(1.5f), Value::single(0.25f), Value::boolean(true), Value::text(""), object},
       "self=3 i=1 d=0.25 b=1 s=nil o=object"},
      {{Value::integer(1), Value::number(1), Value::boolean(true), Value::color(1), object},
       mix + "argument 4 is a Color, expected String"},
      {{Value::integer(1), Value::number(1), Value::boolean(true), Value::text("a")},
       mix.substr(0, mix.size() - 2) + ": 4 arguments given, expected 5"},
      {{Value(), Value::number(1), Value::boolean(true), Value::text("a"), object},
       mix + "argument 1 is Nil, expected Integer"},
  };
  // In the second round every row, the first one included, runs after Mix has already been called
  // with all the other kinds.
  for (int round = 1; round <= 2; ++round) {
    for (Case& c : cases) {
      std::string answer;
      // `answer` is assigned only if the call returns; after an exception it stays empty and
      // `raised` carries the text instead.
      std::string raised = host_exception_of(
          [&] { answer = std::string(rt().call_method(object, "Mix", c.args).string_bytes()); });
      // Answer and exception text share one comparison, so a call that should have succeeded but
      // threw prints its exception in the failure message.
      EXPECT_EQ(raised == "no exception" ? answer : raised, c.expected) << "round " << round;
    }
  }
  // The rows keep their arguments until the test ends, so those references are expected. Anything
  // above them would be a reference leaked by one of the calls, accepted or refused, in either
  // round.
  EXPECT_EQ(reference_count(derived.get()), 2);     // ours and the first case's
  EXPECT_EQ(reference_count(object.get()), 1 + 4);  // ours and the four cases' that hold it
}

// A call by name keeps the overload it chose for the kinds of its arguments. Each case is called
// in three rounds, forward, backward and forward again, so that every choice is found again
// beside choices of other kinds (more than are kept at once): the overload is always the one the
// rule picks, for the class the call is made on, and a call that fits none is refused each time.
TEST_F(CallTest, AnOverloadChosenBeforeIsChosenAgainOnlyForArgumentsOfTheSameKinds) {
  ObjectRef object = base(1);
  ObjectRef derived = rt().new_instance("TestDerived");
  ObjectRef folder = make_folder_item("/tmp");
  const std::string refused = "TypeMismatchException: ";
  struct Case {
    // Selects the object, and so the class whose overloads are searched first. It points at a
    // local declared before the table, which therefore outlives it.
    ObjectRef* on;
    // Two Integers need one lossless widening in either two-parameter overload, so the first
    // registered wins: "integer, double 1 2". Two Doubles need one narrowing in either, so the
    // same one wins and 1.5 is cut to 1. A Single 1.5 with an Integer 2 needs a narrowing for
    // "integer, double" but just one widening for "double, integer", which wins. A refusal quotes
    // Pick's Integer overload on a TestBase and the subclass's own overload on a TestDerived.
    std::vector<Value> args;
    std::string expected;  // the overload's answer, or the exception's text
  } cases[] = {
      {&object, {Value::integer(2)}, "integer 2"},
      {&object, {Value::number(2.5)}, "double 2.5"},
      {&object, {Value::single(0.5f)}, "single 0.5"},
      {&object, {Value::text("a")}, "string a"},
      // Nil fits a string and every class: the first of those registered wins.
      {&object, {Value()}, "string nil"},
      {&derived, {Value()}, "TestDerived nil"},
      {&derived, {Value::text("b")}, "string b"},
      // An object of a subclass where a superclass is declared; on a TestDerived the subclass's
      // own overload comes first.
      {&object, {derived}, "TestBase object"},
      {&derived, {derived}, "TestDerived object"},
      {&derived, {object}, "TestBase object"},
      {&derived, {Value::integer(3)}, "integer 3"},
      // The fewest conversions win, a narrowing counting more than any lossless one; among
      // equals the first registered.
      {&object, {Value::integer(1), Value::number(0.5)}, "integer, double 1 0.5"},
      {&object, {Value::number(1.5), Value::integer(2)}, "double, integer 1.5 2"},
      {&object, {Value::integer(1), Value::integer(2)}, "integer, double 1 2"},
      {&object, {Value::number(1.5), Value::number(2.5)}, "integer, double 1 2.5"},
      {&object, {Value::single(1.5f), Value::integer(2)}, "double, integer 1.5 2"},
      {&object,
       {folder},
       refused + "Pick(v as integer) as string: argument 1 is a folderitem, expected Integer"},
      {&derived,
       {Value::boolean(true)},
       refused + "Pick(v as TestDerived) as string: argument 1 is a Boolean, expected TestDerived"},
      {&object,
       {Value::integer(1), Value::integer(2), Value::integer(3)},
       refused + "Pick(v as integer) as string: 3 arguments given, expected 1"},
  };
  // Pointers are reordered rather than the cases, so the argument values stay where they are from
  // round to round.
  std::vector<Case*> order;
  for (Case& c : cases) order.push_back(&c);
  for (int round = 1; round <= 3; ++round) {
    for (Case* c : order) {
      std::string answer;
      std::string raised = host_exception_of(
          [&] { answer = std::string(rt().call_method(*c->on, "Pick", c->args).string_bytes()); });
      EXPECT_EQ(raised == "no exception" ? answer : raised, c->expected)
          << "round " << round << ", on " << c->on->class_name() << ", " << c->args.size()
          << " arguments";
    }
    // With 19 cases, the first one waits through 36 other calls between rounds one and two, while
    // the last is repeated at once. Between rounds two and three it is the other way round, so
    // both ends of the table meet a short gap and a long one.
    std::reverse(order.begin(), order.end());
  }

  // The globals keep their choices the same way.
  struct Global {
    std::vector<Value> args;
    // The kind counts as well as the value: two Integers add up to an Integer, while two Singles
    // give the Double 0.75.
    Value expected;
  } sums[] = {
      {{Value::integer(2), Value::integer(3)}, Value::integer(5)},
      {{Value::number(1.5), Value::integer(2)}, Value::number(3.5)},
      {{Value::integer(2), Value::number(0.25)}, Value::number(2.25)},
      {{Value::single(0.5f), Value::single(0.25f)}, Value::number(0.75)},
  };
  for (int round = 1; round <= 2; ++round) {
    for (Global& g : sums) EXPECT_EQ(rt().call_global("TestSum", g.args), g.expected);
    // Made after the sums in each round, so the choices kept for numbers must not let a String
    // through.
    EXPECT_EQ(host_exception_of([&] {
                rt().call_global("TestSum", {Value::text("1"), Value::integer(2)});
              }),
              refused +
                  "TestSum(a as integer, b as integer) as integer: argument 1 is a String, "
                  "expected Integer");
  }
}

// A method added to a class after calls have chosen among its overloads takes part in the next
// choice, on that class and its subclasses, and nowhere else; so does a Constructor for New.
TEST_F(CallTest, AnOverloadAddedLaterIsChosenFromThenOn) {
  // Two new levels under TestBase, neither with a Pick or Constructor yet. The methods are later
  // added to the middle class, so calls on a Latest have to notice a change in its superclass.
  Class& later = rt().define_class("Later", "TestBase");
  Class& latest = rt().define_class("Latest", "Later");
  ObjectRef object = base();
  // Created before the new overloads exist, so the later checks also cover an instance older than
  // the methods it is called with.
  ObjectRef child = rt().new_instance(latest);
  // Gives the overload's answer or the exception's text, so an accepted and a refused call can be
  // checked alike.
  auto pick = [&](const ObjectRef& on, Value v) {
    std::vector<Value> args = {std::move(v)};
    std::string answer;
    std::string raised = host_exception_of(
        [&] { answer = std::string(rt().call_method(on, "Pick", args).string_bytes()); });
    return raised == "no exception" ? answer : raised;
  };
  auto answer_with = [](std::string text) {
    // The text is captured by copy because the method body is called long after `answer_with` has
    // returned.
    return [text](const ObjectRef&, std::vector<Value>& args) {
      return Value::text(text + " " + args[0].describe());
    };
  };
  // Both outcomes are settled before any method is added: Integer goes to TestBase's overload and
  // Boolean is refused. The definitions below must overturn both.
  for (int round = 1; round <= 2; ++round) {
    EXPECT_EQ(pick(child, Value::integer(4)), "integer 4");
    EXPECT_EQ(pick(child, Value::boolean(true)),
              "TypeMismatchException: Pick(v as integer) as string: argument 1 is a Boolean, "
              "expected Integer");
  }
  // New finds TestBase's Constructor until a class nearer the object's has one of its own.
  for (int round = 1; round <= 2; ++round)
    EXPECT_EQ(rt().get_property(rt().construct(latest, {Value::integer(5)}), "Count"),
              Value::integer(5));
  later.define_method("Pick(flag as boolean) as string", answer_with("Later boolean"));
  // Fits an Integer exactly as well as TestBase's own overload does; the tie goes to the class
  // nearer the object's.
  later.define_method("Pick(n as integer) as string", answer_with("Later integer"));
  // Takes two arguments where TestBase's Constructor takes one, and stores their product, so 2 and
  // 3 leave a Count of 6 and show which of the two ran.
  later.define_method("Constructor(a as integer, b as integer)", [this](const ObjectRef& self,
                                                                        std::vector<Value>& args) {
    rt().set_property(self, "Count", Value::integer(args[0].as_integer() * args[1].as_integer()));
    return Value();
  });
  for (int round = 1; round <= 2; ++round) {
    EXPECT_EQ(pick(child, Value::boolean(true)), "Later boolean true");
    EXPECT_EQ(pick(child, Value::integer(4)), "Later integer 4");
    // A plain TestBase lies above Later and must keep its earlier choice.
    EXPECT_EQ(pick(object, Value::integer(4)), "integer 4");
    // Constructors do not mix across classes as Pick's overloads do: once Later has one,
    // TestBase's single-argument form is no longer reached from Latest, though it accepted the
    // same 5 before.
    EXPECT_EQ(host_exception_of([&] { rt().construct(latest, {Value::integer(5)}); }),
              "TypeMismatchException: Constructor(a as integer, b as integer): 1 argument given, "
              "expected 2");
    EXPECT_EQ(
        rt().get_property(rt().construct(latest, {Value::integer(2), Value::integer(3)}), "Count"),
        Value::integer(6));
    // Constructing TestBase itself still takes one argument, as the new Constructor belongs to a
    // subclass.
    EXPECT_EQ(
        rt().get_property(rt().construct(rt().get_class("TestBase"), {Value::integer(5)}), "Count"),
        Value::integer(5));
  }
}

TEST_F(CallTest, ByrefVariablesAreWrittenBackWithTheirReferences) {
  ObjectRef object = base();
  // After this statement the vector holds the sole reference to the object, so replacing the
  // element is what destroys it.
  std::vector<Value> args = {base(5)};
  // A plain pointer that adds no reference. The object dies in the call below, so afterwards the
  // address may be compared but not followed.
  Object* old = args[0].as_object().get();
  // The answer tells whether the variable held an object on entry: true here, false for the Nil
  // variable further down.
  EXPECT_EQ(rt().call_method(object, "SwapIn", args), Value::boolean(true));
  ObjectRef fresh = args[0].as_object();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh.get(), old);
  EXPECT_EQ(rt().get_property(fresh, "Count"), Value::integer(42));
  EXPECT_EQ(reference_count(fresh.get()), 2);                              // args[0] and `fresh`
  EXPECT_EQ(rt().message_boxes(), std::vector<std::string>{"~TestBase"});  // the old one died
  fresh.reset();

  // The variable goes in as Nil and comes out holding an object, so writing back must cope with a
  // value that changes its kind.
  std::vector<Value> nil_args = {Value()};
  EXPECT_EQ(rt().call_method(object, "SwapIn", nil_args), Value::boolean(false));
  EXPECT_TRUE(nil_args[0].as_object());

  // The results of Bump and Append are ignored, since the effect to check is in the caller's
  // vector: 41 becomes 42 and "hey" becomes "hey!".
  std::vector<Value> number = {Value::integer(41)};
  rt().call_method(object, "Bump", number);
  EXPECT_EQ(number[0], Value::integer(42));
  std::vector<Value> text = {Value::text("hey")};
  rt().call_method(object, "Append", text);
  EXPECT_EQ(text[0].string_bytes(), "hey!");
}

TEST_F(CallTest, AnExceptionThePluginRaisesReachesTheCallerWhenTheFunctionReturns) {
  ObjectRef object = base();
  try {
    rt().call_method(object, "Fail", {Value::text("boom")});
    // Reached only if the call returned without throwing; without it, a lost exception would let
    // the test pass.
    FAIL() << "no exception";
  } catch (const HostException& e) {
    EXPECT_EQ(e.class_name(), "RuntimeException");
    EXPECT_EQ(e.message(), "boom");
  }
  // The exception has to be cleared once it is thrown to the caller, or the next call would raise
  // it again.
  EXPECT_FALSE(rt().pending_exception());
  try {
    rt().call_method(object, "FailThenReturn");
    FAIL() << "no exception";
  } catch (const HostException& e) {
    // is_a accepts a superclass as well: the exception is an OutOfBoundsException and still counts
    // as a RuntimeException. what() joins the class name and the message.
    EXPECT_TRUE(e.is_a("RuntimeException"));
    EXPECT_EQ(std::string(e.what()), "OutOfBoundsException: failed after all");
  }
  EXPECT_EQ(rt().call_method(object, "Echo", {Value::integer(1)}),
            Value::integer(1));  // nothing left pending
}

TEST_F(CallTest, PropertiesByTheirAccessors) {
  ObjectRef object = base();
  rt().set_property(object, "Count", Value::integer(21));
  rt().set_property(object, "Flag", Value::boolean(true));
  rt().set_property(object, "Ratio", Value::integer(3));  // converted to the Double it holds
  EXPECT_EQ(rt().get_property(object, "Doubled"), Value::integer(42));  // getter(instance, 2)
  // Written in another case than "Doubled" above, and COUNT likewise below, because property names
  // ignore case. The setter halves the value, so 10 leaves a Count of 5.
  rt().set_property(object, "doubled", Value::integer(10));
  EXPECT_EQ(rt().get_property(object, "COUNT"), Value::integer(5));
  EXPECT_EQ(rt().get_property(object, "Flag"), Value::boolean(true));
  EXPECT_EQ(rt().get_property(object, "Ratio"), Value::number(3));
  // Looks at the plug-in's own storage for the instance, past the getters, which could hide a
  // setter that wrote the wrong width. The offsets 4 and 8 are where Flag and Ratio lie and must
  // follow the plug-in's layout.
  const auto* data =
      static_cast<const unsigned char*>(instance_data(object.get(), rt().get_class("TestBase")));
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(data + 4), 1u);  // a Boolean is a 32-bit slot
  EXPECT_EQ(*reinterpret_cast<const double*>(data + 8), 3.0);

  // Assignable methods read through the method and write through its setter.
  rt().set_property(object, "Total", Value::integer(9));
  EXPECT_EQ(rt().get_property(object, "Total"), Value::integer(9));
  // Total's setter stores into Count, so the 9 is visible through both.
  EXPECT_EQ(rt().get_property(object, "Count"), Value::integer(9));

  EXPECT_EQ(host_exception_of([&] { rt().set_property(object, "Place", Value::integer(1)); }),
            "UnsupportedOperationException: TestBase.Place is read-only");
  // A property takes no String for an Integer either, and the message names class and property in
  // place of a declaration.
  EXPECT_EQ(host_exception_of([&] { rt().set_property(object, "Count", Value::text("1")); }),
            "TypeMismatchException: TestBase.Count: the value is a String, expected Integer");
  EXPECT_EQ(host_exception_of([&] { rt().get_property(object, "Missing"); }),
            "UnsupportedOperationException: TestBase has no property Missing");
}

// Here the lookup runs the other way, with plug-in code asking the runtime for a property. Doubled
// is computed by its getter, 2 * 8 = 16, so the lookup has to call accessors too.
TEST_F(CallTest, ThePluginReadsIntegerPropertiesByName) {
  ObjectRef object = base(8);
  EXPECT_EQ(rt().call_method(object, "ReadInt", {Value::text("Count")}), Value::integer(8));
  EXPECT_EQ(rt().call_method(object, "ReadInt", {Value::text("Doubled")}), Value::integer(16));
  // ReadInt answers -99 when the runtime yields no integer, both for Label, which is not read as
  // one, and for a name that does not exist.
  EXPECT_EQ(rt().call_method(object, "ReadInt", {Value::text("Label")}), Value::integer(-99));
  EXPECT_EQ(rt().call_method(object, "ReadInt", {Value::text("Nothing")}), Value::integer(-99));
  ObjectRef window = rt().make_window();
  rt().set_property(window, "Handle", Value::integer(1234));
  // The function is fetched under a type spelled out here, and the call goes through that type, so
  // it has to match the real signature. The result is 1 for success and 0 for failure, and the
  // value arrives through a pointer to long.
  auto get_int =
      rt().entry_point<unsigned char (*)(Object*, const char*, long*)>("REALGetPropValueInt");
  long handle = 0;
  // The lower-case name finds Handle, so this lookup ignores case as well.
  EXPECT_EQ(get_int(window.get(), "handle", &handle), 1);
  EXPECT_EQ(handle, 1234);
  ObjectRef picture = rt().make_picture(30, 20);
  // `handle` is reused for the width; its old value of 1234 could not be mistaken for 30.
  EXPECT_EQ(get_int(picture.get(), "Width", &handle), 1);
  EXPECT_EQ(handle, 30);
  // A null object is answered with 0 rather than with an exception.
  EXPECT_EQ(get_int(nullptr, "Handle", &handle), 0);
}

TEST_F(CallTest, LoadObjectMethodMatchesTheDeclarationExactly) {
  ObjectRef object = rt().new_instance("TestDerived");
  // The object is a TestDerived while Echo is also callable on a TestBase, so the search covers
  // inherited methods.
  EXPECT_EQ(rt().call_method(object, "HasMethod", {Value::text("Echo(v as integer) as integer")}),
            Value::boolean(true));
  // One extra space before "as" is enough to miss: the declaration is compared as text, not
  // parsed.
  EXPECT_EQ(rt().call_method(object, "HasMethod", {Value::text("Echo(v as integer)  as integer")}),
            Value::boolean(false));
  EXPECT_EQ(rt().call_method(object, "HasMethod", {Value::text("ExtraValue as integer")}),
            Value::boolean(true));
  // Host code's methods are native functions too.
  Class& doubler = rt().define_class("Doubler", "TestDerived");
  // CallTwice, in the plug-in, calls this lambda through a native function pointer, so the runtime
  // must turn native arguments into Values and the result back again.
  doubler.define_method("Twice(n as integer) as integer",
                        [](const ObjectRef&, std::vector<Value>& args) {
                          return Value::integer(args[0].as_integer() * 2);
                        });
  EXPECT_EQ(rt().call_method(rt().new_instance(doubler), "CallTwice", {Value::integer(21)}),
            Value::integer(42));
  // A plain TestDerived has no Twice, and -1 is CallTwice's answer then. The lookup thus goes by
  // the object's own class, and the method added to Doubler has not spread to its superclass.
  EXPECT_EQ(rt().call_method(object, "CallTwice", {Value::integer(21)}), Value::integer(-1));
}

TEST_F(CallTest, MessageBoxesAreRecorded) {
  // Comparing the whole list also shows that the call recorded one box and no more.
  rt().call_global("TestShow", {Value::text("Hello there")});
  EXPECT_EQ(rt().message_boxes(), std::vector<std::string>{"Hello there"});
}

}  // namespace
}  // namespace qvr::runtime::testing
