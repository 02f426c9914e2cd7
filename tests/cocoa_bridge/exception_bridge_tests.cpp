// Cocoa exceptions caught by GetCurrentCGContextQVR reach host code as NSExceptionQVR; other
// thrown objects pass through unchanged; with no NSExceptionQVR class, and for an exception
// nobody catches, the handler of last resort shows its message and ends the application.
#include "cocoa_bridge_test.h"
#include "qvr/cocoa/exceptions.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace cocoa_bridge_test {
namespace {

// The application quits in the middle of a call here: what is alive when it does is no leak,
// and the leak check at exit must not turn the quit's status into its own.
void objects_alive_at_the_quit_are_no_leaks() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
}

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kGraphicsPort = "-[NSGraphicsContext graphicsPort]";
constexpr const char* kCurrentContext = "+[NSGraphicsContext currentContext]";

// The NSExceptionQVR that the call raised in the host, or nil when it raised none.
struct Raised {
  ObjectRef exception;
  std::string message, name, reason;
};

class ExceptionBridge : public CocoaBridgeTest {
 public:
  Raised raised_by_current_context() {
    Raised raised;
    try {
      ObjectRef context = current_context();
      EXPECT_EQ(context, nullptr);
    } catch (const HostException& thrown) {
      raised.exception = thrown.exception();
      raised.message = thrown.message();
      raised.name = runtime.get_property(raised.exception, "Name").string_bytes();
      raised.reason = runtime.get_property(raised.exception, "Reason").string_bytes();
      EXPECT_EQ(thrown.class_name(), "NSExceptionQVR");
    }
    return raised;
  }
};

TEST_F(ExceptionBridge, AnNSExceptionReachesHostCodeWithMessageNameAndReason) {
  Bitmap window = bitmap(4, 4);
  qvr::cocoa::CurrentGraphicsContext pass(window.quartz());
  arm_exception(kGraphicsPort, "NSInternalInconsistencyException", "the port is gone");
  Raised raised = raised_by_current_context();
  ASSERT_NE(raised.exception, nullptr);
  EXPECT_EQ(raised.message,
            "A Cocoa NSInternalInconsistencyException was not handled: the port is gone");
  EXPECT_EQ(raised.name, "NSInternalInconsistencyException");
  EXPECT_EQ(raised.reason, "the port is gone");
  EXPECT_EQ(CFGetRetainCount(window.quartz()), 2) << "the pass's and the bitmap's; no new one";
  // TearDown: the exception instance and its strings are given back once host code drops them.
}

TEST_F(ExceptionBridge, AnExceptionRaisedBeforeThePortArrivesTheSameWay) {
  arm_exception(kCurrentContext, "NSGenericException", "no focus");
  Raised raised = raised_by_current_context();
  EXPECT_EQ(raised.name, "NSGenericException");
  EXPECT_EQ(raised.reason, "no focus");
}

TEST_F(ExceptionBridge, AnEmptyReasonIsNotSet) {
  arm_exception(kCurrentContext, "NSGenericException", "");
  journal_on();
  Raised raised = raised_by_current_context();
  std::vector<std::string> set = journal_off("REALSetPropValueString(");
  ASSERT_NE(raised.exception, nullptr);
  EXPECT_EQ(raised.message, "A Cocoa NSGenericException was not handled: ");
  EXPECT_EQ(raised.name, "NSGenericException");
  EXPECT_EQ(raised.reason, "");
  ASSERT_EQ(set.size(), 2u);
  EXPECT_THAT(set[0], ::testing::HasSubstr("\"Message\""));
  EXPECT_THAT(set[1], ::testing::HasSubstr("\"Name\""));
}

TEST_F(ExceptionBridge, ASubclassOfNSExceptionIsBridgedToo) {
  // The runtime's own raise for a selector an object does not know is an NSException.
  support::fault_arm_raise(kCurrentContext, {"NSException", "NSInvalidArgumentException", "x"});
  EXPECT_EQ(raised_by_current_context().name, "NSInvalidArgumentException");
}

TEST_F(ExceptionBridge, WithoutRuntimeRaiseExceptionNothingIsRaisedAndTheResultIsNil) {
  runtime.withhold("RuntimeRaiseException");
  arm_exception(kCurrentContext, "NSGenericException", "lost");
  Raised raised = raised_by_current_context();
  EXPECT_EQ(raised.exception, nullptr);
}

TEST_F(ExceptionBridge, WithoutREALSetPropValueStringTheExceptionIsRaisedBare) {
  runtime.withhold("REALSetPropValueString");
  arm_exception(kCurrentContext, "NSGenericException", "bare");
  Raised raised = raised_by_current_context();
  ASSERT_NE(raised.exception, nullptr);
  EXPECT_EQ(raised.message, "");
  EXPECT_EQ(raised.name, "");
  EXPECT_EQ(raised.reason, "");
}

TEST_F(ExceptionBridge, AnObjectThatIsNoNSExceptionPassesThroughUnchanged) {
  support::fault_arm_raise(kCurrentContext, {"NSObject", "", ""});
  auto get_current_context = reinterpret_cast<void* (*)()>(
      declared_global("GetCurrentCGContextQVR as CGContextQVR").function);
  journal_on();
  id thrown = thrown_by([&] { get_current_context(); });
  std::vector<std::string> throws = journal_off("objc_exception_throw(");
  ASSERT_NE(thrown, nil);
  EXPECT_STREQ(object_getClassName(thrown), "NSObject");
  // Raised by Cocoa, then thrown on by the plug-in: the very same object both times.
  EXPECT_THAT(throws, ElementsAre("objc_exception_throw(obj1)", "objc_exception_throw(obj1)"));
  EXPECT_EQ(runtime.pending_exception(), nullptr) << "nothing reached the host";
  EXPECT_EQ(support::live_count("host:NSExceptionQVR"), 0);
}

TEST_F(ExceptionBridge, TheGuardLeavesNoFrameBehindOnAnyWayOut) {
  Bitmap window = bitmap(4, 4);
  {
    qvr::cocoa::CurrentGraphicsContext pass(window.quartz());
    EXPECT_NE(current_context(), nullptr);
  }
  EXPECT_EQ(qvr::cocoa::exception_frame_depth(), 0) << "after a context";
  EXPECT_EQ(current_context(), nullptr);
  EXPECT_EQ(qvr::cocoa::exception_frame_depth(), 0) << "after nil";
  arm_exception(kCurrentContext, "NSGenericException", "bridged");
  EXPECT_NE(raised_by_current_context().exception, nullptr);
  EXPECT_EQ(qvr::cocoa::exception_frame_depth(), 0) << "after a bridged exception";

  // An object thrown on goes to the frame outside, and only that one was left.
  support::fault_arm_raise(kCurrentContext, {"NSObject", "", ""});
  auto get_current_context = reinterpret_cast<void* (*)()>(
      declared_global("GetCurrentCGContextQVR as CGContextQVR").function);
  int depth_inside = -1;
  id thrown = thrown_by([&] {
    depth_inside = qvr::cocoa::exception_frame_depth();
    get_current_context();
  });
  EXPECT_NE(thrown, nil);
  EXPECT_EQ(depth_inside, 1);
  EXPECT_EQ(qvr::cocoa::exception_frame_depth(), 0) << "after an object thrown on";
}

using ExceptionBridgeDeathTest = ExceptionBridge;

// A host with libqvr.so alone: no part of the family registers NSExceptionQVR.
TEST(ExceptionBridgeAloneDeathTest, WithoutNSExceptionQVRTheLastResortEndsTheApplication) {
  EXPECT_EXIT(
      {
        objects_alive_at_the_quit_are_no_leaks();
        Runtime alone;
        alone.load_plugin(alone.plugin_directory() + "/libqvr.so");
        support::fault_arm_raise(kCurrentContext,
                                 {"NSException", "NSGenericException", "nobody to catch it"});
        alone.call_global("GetCurrentCGContextQVR");
        std::fprintf(stderr, "the call returned\n");
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(0),
      "A Cocoa NSGenericException was not handled: nobody to catch it\\. Please report to the "
      "application developer\\. The application will quit now\\. \\(use NSExceptionQVR class to "
      "catch this exception\\)");
}

TEST_F(ExceptionBridgeDeathTest, AnUncaughtExceptionAfterTheSetUpEndsTheApplication) {
  EXPECT_EXIT(
      {
        objects_alive_at_the_quit_are_no_leaks();
        current_context();
        send<void>(exception_named("NSRangeException", "index 9 beyond bounds"), "raise");
        std::fprintf(stderr, "the raise returned\n");
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(0),
      "A Cocoa NSRangeException was not handled: index 9 beyond bounds\\. Please report");
}

TEST_F(ExceptionBridgeDeathTest, BeforeTheSetUpAnUncaughtExceptionGoesToTheProcesssHandler) {
  EXPECT_DEATH(send<void>(exception_named("NSRangeException", "early"), "raise"),
               "Terminating app due to uncaught exception 'NSRangeException', reason: 'early'");
}

}  // namespace
}  // namespace cocoa_bridge_test
