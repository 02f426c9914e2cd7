// Events: the native functions GetEventInstance gives the plug-in for host code's handlers.
#include "qvr/support/journal.h"
#include "runtime_test.h"

namespace qvr::runtime::testing {
namespace {

class EventTest : public RuntimeTest {
 protected:
  void load() override {
    RuntimeTest::load();
    listener_ = &rt().define_class("Listener", "TestBase");
    rt().set_event_implementation(
        *listener_, "Changed", [this](const ObjectRef& self, std::vector<Value>& args) {
          seen_.push_back(rt().get_property(self, "Count").describe() + " " +
                          args.at(0).describe() + " " + args.at(1).describe());
          return Value::integer(7);
        });
  }
  const Class* listener_ = nullptr;
  std::vector<std::string> seen_;
};

TEST_F(EventTest, TheSubclassImplementationRunsWithTheDeclaredArguments) {
  ObjectRef object = rt().new_instance(*listener_);
  rt().set_property(object, "Count", Value::integer(3));
  EXPECT_EQ(rt().call_method(object, "Fire", {Value::number(2.5)}), Value::integer(7));
  EXPECT_EQ(seen_, std::vector<std::string>{"3 2.5 \"note\""});
}

TEST_F(EventTest, AMoreDerivedSubclassImplementationWinsAndIsInherited) {
  const Class& loud = rt().define_class("LoudListener", "Listener");
  const Class& quiet = rt().define_class("QuietListener", "Listener");
  rt().set_event_implementation(
      loud, "Changed", [](const ObjectRef&, std::vector<Value>&) { return Value::integer(99); });
  EXPECT_EQ(rt().call_method(rt().new_instance(loud), "Fire", {Value::number(0)}),
            Value::integer(99));
  EXPECT_EQ(rt().call_method(rt().new_instance(quiet), "Fire", {Value::number(0)}),
            Value::integer(7));
  EXPECT_EQ(seen_.size(), 1u);
}

TEST_F(EventTest, AnAddedHandlerComesFirstAndWithoutAnyTheFunctionIsNull) {
  ObjectRef plain = rt().new_instance("TestBase");
  EXPECT_EQ(rt().call_method(plain, "Fire", {Value::number(1)}), Value::integer(-1));
  rt().add_handler(plain, "Changed", [](const ObjectRef&, std::vector<Value>& args) {
    return Value::integer(static_cast<int32_t>(args[0].as_double() * 10));
  });
  EXPECT_EQ(rt().call_method(plain, "Fire", {Value::number(1.5)}), Value::integer(15));
  ObjectRef other = rt().new_instance("TestBase");
  EXPECT_EQ(rt().call_method(other, "Fire", {Value::number(1)}),
            Value::integer(-1));  // that instance only

  ObjectRef listening = rt().new_instance(*listener_);
  rt().add_handler(listening, "Changed",
                   [](const ObjectRef&, std::vector<Value>&) { return Value::integer(1); });
  EXPECT_EQ(rt().call_method(listening, "Fire", {Value::number(0)}), Value::integer(1));
  rt().remove_handler(listening, "Changed");
  EXPECT_EQ(rt().call_method(listening, "Fire", {Value::number(0)}), Value::integer(7));

  auto get_event = rt().entry_point<void* (*)(Object*, long)>("GetEventInstance");
  EXPECT_EQ(get_event(plain.get(), 0), nullptr);
  EXPECT_EQ(get_event(plain.get(), 9999), nullptr);
  EXPECT_EQ(get_event(nullptr, 1), nullptr);
}

TEST_F(EventTest, AnObjectKeptOnlyByAHandlerEndsWithTheObjectOfThatHandler) {
  // Each object's handler keeps the one made before it; the last one's end ends them all,
  // one inside the other's, and every handler answers until then.
  ObjectRef last;
  for (int i = 0; i < 40; ++i) {
    ObjectRef object = rt().new_instance("TestBase");
    rt().add_handler(object, "Changed", [kept = last, i](const ObjectRef&, std::vector<Value>&) {
      return Value::integer(i);
    });
    last = object;
  }
  EXPECT_EQ(rt().call_method(last, "Fire", {Value::number(0)}), Value::integer(39));
  last.reset();
  EXPECT_EQ(live_objects(), "none");
}

TEST_F(EventTest, AHostExceptionInTheHandlerReachesTheCallerAfterThePluginReturns) {
  ObjectRef object = rt().new_instance("TestBase");
  rt().add_handler(object, "Changed", [](const ObjectRef&, std::vector<Value>&) -> Value {
    throw_exception("NilObjectException", "handler failed");
  });
  EXPECT_EQ(host_exception_of([&] { rt().call_method(object, "Fire", {Value::number(1)}); }),
            "NilObjectException: handler failed");
  EXPECT_FALSE(rt().pending_exception());
  // A C++ exception of another kind arrives as a RuntimeException.
  rt().add_handler(object, "Changed", [](const ObjectRef&, std::vector<Value>&) -> Value {
    throw std::runtime_error("out of cheese");
  });
  EXPECT_EQ(host_exception_of([&] { rt().call_method(object, "Fire", {Value::number(1)}); }),
            "RuntimeException: out of cheese");
}

TEST_F(EventTest, HostCodeCanCallIntoThePluginFromTheHandler) {
  ObjectRef object = rt().new_instance("TestBase");
  rt().add_handler(object, "Changed", [this](const ObjectRef& self, std::vector<Value>&) {
    // An exception raised by the inner call arrives at the inner call, and is handled there.
    seen_.push_back(
        host_exception_of([&] { rt().call_method(self, "Fail", {Value::text("inner")}); }));
    return rt().call_method(self, "Echo", {Value::integer(11)});
  });
  support::journal_clear();
  support::journal_enable(true);
  EXPECT_EQ(rt().call_method(object, "Fire", {Value::number(1)}), Value::integer(11));
  support::journal_enable(false);
  EXPECT_EQ(seen_, std::vector<std::string>{"RuntimeException: inner"});
  // The plug-in's calls made for the handler are journaled as calls of their own.
  EXPECT_FALSE(support::journal_lines_starting("RuntimeRaiseException(").empty());
  EXPECT_FALSE(support::journal_lines_starting("GetEventInstance(obj1, ").empty());
  support::journal_clear();
}

// A handler that raises its own event again, on the same native function, finds its own
// arguments as they were when the inner event has run.
TEST_F(EventTest, AnEventRaisedInsideItsOwnHandlerKeepsEachRunsArguments) {
  ObjectRef object = rt().new_instance("TestBase");
  rt().add_handler(object, "Changed", [this](const ObjectRef& self, std::vector<Value>& args) {
    double x = args.at(0).as_double();
    int32_t inner = x > 0 ? rt().call_method(self, "Fire", {Value::number(x - 1)}).as_integer() : 0;
    seen_.push_back(args.at(0).describe() + " " + args.at(1).describe());
    return Value::integer(inner * 10 + static_cast<int32_t>(args.at(0).as_double()));
  });
  for (int round = 1; round <= 2; ++round) {
    seen_.clear();
    EXPECT_EQ(rt().call_method(object, "Fire", {Value::number(3)}), Value::integer(123));
    EXPECT_EQ(seen_,
              (std::vector<std::string>{"0 \"note\"", "1 \"note\"", "2 \"note\"", "3 \"note\""}));
  }
}

// A handler that replaces or removes itself while it runs keeps what it holds until its run
// ends: through the plug-in's native function, and raised from C++. A replaced one gives it
// back then; a removed one stays with the function the plug-in may still hold.
TEST_F(EventTest, AHandlerTakingItselfOutKeepsWhatItHoldsUntilItsRunEnds) {
  struct Held {
    std::shared_ptr<bool> alive;
    ~Held() { *alive = false; }
  };
  for (bool replace : {true, false})
    for (bool through_plugin : {true, false}) {
      SCOPED_TRACE(std::string(replace ? "replaced" : "removed") +
                   (through_plugin ? " through the plug-in" : " raised from C++"));
      ObjectRef object = rt().new_instance("TestBase");
      auto alive = std::make_shared<bool>(true), alive_in_run = std::make_shared<bool>(false);
      auto held = std::shared_ptr<Held>(new Held{alive});
      rt().add_handler(
          object, "Changed",
          [this, held, replace, alive, alive_in_run](const ObjectRef& self, std::vector<Value>&) {
            if (replace)
              rt().add_handler(self, "Changed", [](const ObjectRef&, std::vector<Value>&) {
                return Value::integer(2);
              });
            else
              rt().remove_handler(self, "Changed");
            *alive_in_run = *alive;
            return Value::integer(1);
          });
      held.reset();  // the handler's is the only share
      auto fire = [&]() -> std::optional<Value> {
        if (through_plugin) return rt().call_method(object, "Fire", {Value::number(0)});
        std::vector<Value> args = {Value::number(0), Value::text("note")};
        return rt().raise_event(object, "Changed", args);
      };
      EXPECT_EQ(fire(), std::optional<Value>(Value::integer(1)));
      EXPECT_TRUE(*alive_in_run);
      EXPECT_EQ(*alive, !replace);
      std::optional<Value> none =
          through_plugin ? std::optional<Value>(Value::integer(-1)) : std::nullopt;
      EXPECT_EQ(fire(), replace ? std::optional<Value>(Value::integer(2)) : none);
    }
}

TEST_F(EventTest, RaiseEventFromCpp) {
  ObjectRef object = rt().new_instance(*listener_);
  std::vector<Value> args = {Value::number(4), Value::text("direct")};
  EXPECT_EQ(rt().raise_event(object, "Changed", args), std::optional<Value>(Value::integer(7)));
  std::vector<Value> none_args = {Value::number(4), Value::text("x")};
  EXPECT_EQ(rt().raise_event(rt().new_instance("TestBase"), "Changed", none_args), std::nullopt);
  EXPECT_THROW(rt().set_event_implementation(*listener_, "NoSuchEvent", nullptr),
               std::invalid_argument);
}

}  // namespace
}  // namespace qvr::runtime::testing
