// Exception frames and NSException: a thrown object lands in the innermost frame, a region left
// normally takes its frame away, and an object thrown with no frame left is uncaught: the
// installed handler sees it, then the process ends.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#include "cocoa_test.h"

using ::testing::HasSubstr;

using test_support::exception_named;

// The count is taken before the alloc, so the test measures only its own object. The exception
// comes from alloc and is owned here, not by the pool, so the release must bring the count back at
// once, before any pool is drained.
TEST_F(CocoaTest, AnExceptionKeepsItsNameReasonAndUserInfo) {
  long before = qvr::support::live_count("NSException");
  id info = ns_string("info");
  id exception = send(send(cls("NSException"), "alloc"),
                      "initWithName:reason:userInfo:", ns_string("NSRangeException"),
                      ns_string("index 3 beyond bounds"), info);
  EXPECT_EQ(text_of(send(exception, "name")), "NSRangeException");
  EXPECT_EQ(text_of(send(exception, "reason")), "index 3 beyond bounds");
  // The same pointer comes back, and a string serves as the user info, so this checks identity and
  // not a dictionary's contents.
  EXPECT_EQ(send(exception, "userInfo"), info);
  EXPECT_EQ(qvr::support::live_count("NSException"), before + 1);
  send<void>(exception, "release");
  EXPECT_EQ(qvr::support::live_count("NSException"), before);
}

// thrown_by returns the object that reached its frame, or nil when the body ends normally. The
// inner call takes the exception and returns, so the outer body finishes normally and yields nil.
TEST_F(CocoaTest, RaiseLandsInTheInnermostFrame) {
  id exception = exception_named("NSGenericException", "inner");
  id outer_caught = nil;
  id inner_caught = nil;
  outer_caught =
      thrown_by([&] { inner_caught = thrown_by([&] { send<void>(exception, "raise"); }); });
  EXPECT_EQ(inner_caught, exception);
  EXPECT_EQ(outer_caught, nil);
}

TEST_F(CocoaTest, AFrameLeftNormallyNoLongerCatches) {
  id exception = exception_named("NSGenericException", "outer");
  id inner_caught = nil;
  id outer_caught = thrown_by([&] {
    // An empty body leaves the inner region without a throw. Its frame must be gone before the
    // next line throws, or the jump would go to a call that has already returned.
    inner_caught = thrown_by([] {});
    objc_exception_throw(exception);
  });
  EXPECT_EQ(inner_caught, nil);
  EXPECT_EQ(outer_caught, exception);
}

TEST_F(CocoaTest, AnyObjectCanBeThrownAndMatchGoesByClass) {
  // Owned by the test and used again after the catch, so it is released only at the end.
  id object = send(send(cls("NSObject"), "alloc"), "init");
  EXPECT_EQ(thrown_by([&] { objc_exception_throw(object); }), object);
  Class exception_class = reinterpret_cast<Class>(cls("NSException"));
  Class object_class = reinterpret_cast<Class>(cls("NSObject"));
  EXPECT_EQ(objc_exception_match(exception_class, object), 0);
  EXPECT_EQ(objc_exception_match(object_class, object), 1);
  id exception = exception_named("N", "R");
  EXPECT_EQ(objc_exception_match(exception_class, exception), 1);
  EXPECT_EQ(objc_exception_match(object_class, exception), 1) << "a subclass matches";
  // Nil is an instance of no class, so it matches nothing.
  EXPECT_EQ(objc_exception_match(exception_class, nil), 0);
  send<void>(object, "release");
}

TEST_F(CocoaTest, RaiseFormatMakesTheReason) {
  id thrown = thrown_by([] {
    // The format's arguments are variadic, so objc_msgSend is cast to a type with an ellipsis.
    // Here %d takes 7 and %@ takes the text of the string object, giving "index 7 of list".
    reinterpret_cast<void (*)(id, SEL, id, id, ...)>(objc_msgSend)(
        cls("NSException"), sel_registerName("raise:format:"), ns_string("NSRangeException"),
        ns_string("index %d of %@"), 7, ns_string("list"));
  });
  ASSERT_NE(thrown, nil);
  EXPECT_EQ(text_of(send(thrown, "name")), "NSRangeException");
  EXPECT_EQ(text_of(send(thrown, "reason")), "index 7 of list");
}

TEST_F(CocoaTest, AnArmedMessageRaisesTheNamedException) {
  // The fault is keyed by the message's full spelling, class or instance sign included. The three
  // strings give the class of the object thrown, its name and its reason.
  qvr::support::fault_arm_raise("+[NSGraphicsContext currentContext]",
                                {"NSException", "NSInternalInconsistencyException", "no focus"});
  journal_on();
  id thrown = thrown_by([] { send(cls("NSGraphicsContext"), "currentContext"); });
  // Recording stops here, before the checks send messages of their own.
  qvr::support::journal_enable(false);
  ASSERT_NE(thrown, nil);
  EXPECT_EQ(text_of(send(thrown, "name")), "NSInternalInconsistencyException");
  EXPECT_EQ(text_of(send(thrown, "reason")), "no focus");
  EXPECT_THAT(qvr::support::journal_lines(),
              testing::Contains("+[NSGraphicsContext currentContext]() -> raises exc1"));
  EXPECT_EQ(thrown_by([] { send(cls("NSGraphicsContext"), "currentContext"); }), nil)
      << "armed once";

  // An object that is no exception, and a plain fault that fails as the call fails.
  qvr::support::fault_arm_raise("+[NSGraphicsContext currentContext]", {"NSObject", "", ""});
  thrown = thrown_by([] { send(cls("NSGraphicsContext"), "currentContext"); });
  EXPECT_STREQ(object_getClassName(thrown), "NSObject");
  EXPECT_FALSE((send<BOOL>(thrown, "isKindOfClass:", cls("NSException"))));
  // Both kinds of fault are armed on one message, the plain one last. Nothing is thrown, so the
  // plain fault wins over the raise.
  qvr::support::fault_arm_raise("-[NSObject isKindOfClass:]", {"NSObject", "", ""});
  qvr::support::fault_arm("-[NSObject isKindOfClass:]");
  EXPECT_EQ(thrown_by([&] { send<BOOL>(thrown, "isKindOfClass:", cls("NSObject")); }), nil);
}

TEST_F(CocoaTest, TheUncaughtHandlerIsKeptAndGivenBack) {
  NSUncaughtExceptionHandler* handler = [](id) { std::_Exit(3); };
  NSSetUncaughtExceptionHandler(handler);
  EXPECT_EQ(NSGetUncaughtExceptionHandler(), handler);
  qvr::cocoa::reset_process_state();
  EXPECT_EQ(NSGetUncaughtExceptionHandler(), nullptr);
  // Puts a pool in place again after the reset, as SetUp did, for the teardown that follows.
  pool_ = send(send(cls("NSAutoreleasePool"), "alloc"), "init");
}

using CocoaDeathTest = CocoaTest;

// The statement runs in a child process, so the handler set there never reaches the other tests.
// Exit code 3 can come only from the handler: had raise returned, the child would have left with 0
// and the test would fail.
TEST_F(CocoaDeathTest, AnUncaughtExceptionReachesTheHandlerBeforeTheProcessEnds) {
  EXPECT_EXIT(
      {
        NSSetUncaughtExceptionHandler([](id exception) {
          std::fprintf(stderr, "handler: %s: %s\n", text_of(send(exception, "name")).c_str(),
                       text_of(send(exception, "reason")).c_str());
          // _Exit skips the usual flushing of streams, so the text is pushed out first for the
          // parent to match.
          std::fflush(stderr);
          std::_Exit(3);
        });
        send<void>(exception_named("NSGenericException", "nobody caught me"), "raise");
        std::fprintf(stderr, "after the raise\n");
        std::_Exit(0);
      },
      testing::ExitedWithCode(3), "handler: NSGenericException: nobody caught me");
}

TEST_F(CocoaDeathTest, WithNoHandlerAnUncaughtExceptionTerminatesTheApp) {
  EXPECT_DEATH(send<void>(exception_named("NSGenericException", "nobody"), "raise"),
               "Terminating app due to uncaught exception 'NSGenericException', reason: 'nobody'");
}

// The handler does nothing and returns, so the end must come from the throw itself, with the same
// message as when no handler is set. EXPECT_DEATH also fails if the statement runs to its end.
TEST_F(CocoaDeathTest, AHandlerThatReturnsStillEndsTheProcess) {
  EXPECT_DEATH(
      {
        NSSetUncaughtExceptionHandler([](id) {});
        objc_exception_throw(exception_named("NSGenericException", "returned"));
      },
      "Terminating app due to uncaught exception 'NSGenericException', reason: 'returned'");
}
