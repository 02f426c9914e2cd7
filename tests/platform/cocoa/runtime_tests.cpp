// The object runtime: classes, message sending with the caller's arguments as passed, reference
// counts shared with Core Foundation, and the autorelease pools.
#include <gmock/gmock.h>

#include "cocoa_test.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Exercises the Objective-C runtime through real class lookups and message sends, mostly with the
// cls, send and thrown_by helpers. Objects made on the Core Foundation side are sent Cocoa
// messages and the other way round, so retain counts read with CFGetRetainCount show what retain,
// release and the pools did. The fixture supplies one autorelease pool, which is why the depth is
// 1 at rest and why the tests that nest pools expect to return to that value.
TEST_F(CocoaTest, ClassesAreFoundByNameAndKnowTheirSuperclasses) {
  id exception_class = cls("NSException");
  ASSERT_NE(exception_class, nil);
  EXPECT_EQ(exception_class, cls("NSException"));
  EXPECT_STREQ(class_getName(reinterpret_cast<Class>(exception_class)), "NSException");
  EXPECT_STREQ(class_getName(class_getSuperclass(reinterpret_cast<Class>(exception_class))),
               "NSObject");
  EXPECT_EQ(cls("NSNoSuchClass"), nil);
  EXPECT_EQ(cls(nullptr), nil);
  // Selectors are compared as pointers, so both lookups must yield the same registered selector
  // for one name.
  EXPECT_EQ(sel_registerName("graphicsPort"), sel_getUid("graphicsPort"));
  EXPECT_STREQ(sel_getName(sel_registerName("graphicsPort")), "graphicsPort");
}

TEST_F(CocoaTest, MessagesReachTheImplementationWithTheCallersArguments) {
  // Variadic arguments of every size travel through the trampoline untouched.
  id format = ns_string("%@ has %d sides, %.2f long, named %s, %lld, %x %c %5.1e%%");
  // objc_msgSend has to be cast to a variadic signature so that the compiler passes the arguments
  // after the format as a variadic callee expects them. The mix covers pointers, 32-bit and 64-bit
  // integers and doubles, so a lost register or stack slot would show up in the text. The last
  // conversion, %5.1e, turns 31415.9 into 3.1e+04, which is wider than the minimum of 5 and is not
  // cut.
  id made = reinterpret_cast<id (*)(id, SEL, id, ...)>(objc_msgSend)(
      cls("NSString"), sel_registerName("stringWithFormat:"), format, ns_string("A square"), 4, 2.5,
      "box", 1234567890123LL, 255u, 'q', 31415.9);
  EXPECT_EQ(text_of(made),
            "A square has 4 sides, 2.50 long, named box, 1234567890123, ff q 3.1e+04%");
}

TEST_F(CocoaTest, FormatsShowNilAndExceptionsAsFoundationDoes) {
  id exception = send(cls("NSException"), "exceptionWithName:reason:userInfo:", ns_string("N"),
                      ns_string("the reason"), nil);
  // Three cases in one format: a nil object prints as (null), an exception prints its reason and
  // not its name, and the unknown conversion %q is copied out as it stands.
  id made = reinterpret_cast<id (*)(id, SEL, id, ...)>(objc_msgSend)(
      cls("NSString"), sel_registerName("stringWithFormat:"), ns_string("[%@] [%@] %q"), nil,
      exception);
  EXPECT_EQ(text_of(made), "[(null)] [the reason] %q");
  EXPECT_EQ(send(cls("NSString"), "stringWithFormat:", nil), nil);
}

TEST_F(CocoaTest, ANilReceiverAnswersZero) {
  EXPECT_EQ(send(nil, "currentContext"), nil);
  // The wide return type checks that the whole long long comes back as zero, not just a
  // pointer-sized or int-sized part by luck.
  EXPECT_EQ((send<long long>(nil, "length")), 0);
}

TEST_F(CocoaTest, AnNSStringIsACFStringAndTheOtherWayRound) {
  CFStringRef cf = CFStringCreateWithCString(nullptr, "bridged", kCFStringEncodingUTF8);
  // The cast changes only the static type; string and cf are the same object, so cf's single
  // reference covers both names.
  id string = reinterpret_cast<id>(const_cast<__CFString*>(cf));
  EXPECT_TRUE((send<BOOL>(string, "isKindOfClass:", cls("NSString"))));
  EXPECT_TRUE((send<BOOL>(string, "isKindOfClass:", cls("NSObject"))));
  EXPECT_FALSE((send<BOOL>(string, "isKindOfClass:", cls("NSException"))));
  EXPECT_EQ(send<unsigned>(string, "length"), 7u);
  EXPECT_STREQ(object_getClassName(string), "NSString");

  // Retain and release are Core Foundation's counts.
  EXPECT_EQ(send(string, "retain"), string);
  EXPECT_EQ(CFGetRetainCount(cf), 2);
  send<void>(string, "release");
  EXPECT_EQ(CFGetRetainCount(cf), 1);

  id made = ns_string("made by Cocoa");
  EXPECT_EQ(CFStringGetLength(reinterpret_cast<CFStringRef>(made)), 13);
  CFRelease(cf);
}

TEST_F(CocoaTest, AnUnknownSelectorRaisesNSInvalidArgumentException) {
  id object = send(send(cls("NSObject"), "alloc"), "init");
  // NSObject has no graphicsPort method, so the send must raise. The reason starts with a minus
  // sign for an instance and, further down, with a plus sign for a class.
  id thrown = thrown_by([&] { send(object, "graphicsPort"); });
  ASSERT_NE(thrown, nil);
  EXPECT_TRUE((send<BOOL>(thrown, "isKindOfClass:", cls("NSException"))));
  EXPECT_EQ(text_of(send(thrown, "name")), "NSInvalidArgumentException");
  EXPECT_THAT(text_of(send(thrown, "reason")),
              HasSubstr("-[NSObject graphicsPort]: unrecognized selector sent to instance 0x"));

  thrown = thrown_by([&] { send(cls("NSGraphicsContext"), "graphicsPort"); });
  EXPECT_THAT(text_of(send(thrown, "reason")),
              HasSubstr("+[NSGraphicsContext graphicsPort]: unrecognized selector sent to class"));
  send<void>(object, "release");
}

TEST_F(CocoaTest, ClassesAnswerTheRootClasssInstanceMethods) {
  EXPECT_TRUE((send<BOOL>(cls("NSException"), "isKindOfClass:", cls("NSObject"))));
  EXPECT_TRUE((send<BOOL>(cls("NSException"), "respondsToSelector:",
                          sel_registerName("exceptionWithName:reason:userInfo:"))));
  // A class answers its own class methods and the root class's instance methods. raise is an
  // instance method of NSException, not of the root, so the class object does not respond to it.
  EXPECT_FALSE((send<BOOL>(cls("NSException"), "respondsToSelector:", sel_registerName("raise"))));
  EXPECT_EQ(send(cls("NSException"), "class"), cls("NSException"));
}

TEST_F(CocoaTest, APoolReleasesEachObjectOnceForEveryTimeItWasAdded) {
  CFStringRef cf = CFStringCreateWithCString(nullptr, "pooled", kCFStringEncodingUTF8);
  id string = reinterpret_cast<id>(const_cast<__CFString*>(cf));
  id inner = send(send(cls("NSAutoreleasePool"), "alloc"), "init");
  // The fixture's pool plus this one make 2.
  EXPECT_EQ(qvr::cocoa::autorelease_pool_depth(), 2);
  // Each retain is paired with one autorelease, so the object sits in the pool twice. The count
  // goes 1, 2, 3, and draining gives back both references, leaving the one from creation.
  send(send(string, "retain"), "autorelease");
  send(send(string, "retain"), "autorelease");
  EXPECT_EQ(CFGetRetainCount(cf), 3);
  send<void>(inner, "drain");
  EXPECT_EQ(CFGetRetainCount(cf), 1);
  EXPECT_EQ(qvr::cocoa::autorelease_pool_depth(), 1);
  CFRelease(cf);
}

TEST_F(CocoaTest, DrainingAPoolDrainsThePoolsAboveItFirst) {
  long before = qvr::support::live_count("NSAutoreleasePool");
  id outer = send(send(cls("NSAutoreleasePool"), "alloc"), "init");
  // The inner pool's pointer is dropped on purpose: only releasing the outer pool can get rid of
  // it.
  send(send(cls("NSAutoreleasePool"), "alloc"), "init");
  ns_string("in the inner pool");
  EXPECT_EQ(qvr::support::live_count("NSAutoreleasePool"), before + 2);
  // Counted after the string was made, so the drop of one below is that string leaving with the
  // inner pool.
  long strings = qvr::support::live_count("CFString");
  send<void>(outer, "release");
  EXPECT_EQ(qvr::support::live_count("NSAutoreleasePool"), before);
  EXPECT_EQ(qvr::support::live_count("CFString"), strings - 1);
  EXPECT_EQ(qvr::cocoa::autorelease_pool_depth(), 1);
}

TEST_F(CocoaTest, APoolCannotBeRetained) {
  // The fixture's own pool serves as the receiver; the refused retain leaves it in place.
  id thrown = thrown_by([&] { send(pool_, "retain"); });
  ASSERT_NE(thrown, nil);
  EXPECT_EQ(text_of(send(thrown, "name")), "NSInvalidArgumentException");
  EXPECT_THAT(text_of(send(thrown, "reason")), HasSubstr("Cannot retain an autorelease pool"));
}

TEST_F(CocoaTest, WithNoPoolInPlaceAnAutoreleasedObjectLeaks) {
  // The fixture's pool has to go first, otherwise the autorelease below would simply land in it.
  qvr::cocoa::drain_all_autorelease_pools();
  CFStringRef cf = CFStringCreateWithCString(nullptr, "leaks", kCFStringEncodingUTF8);
  testing::internal::CaptureStderr();
  send(reinterpret_cast<id>(const_cast<__CFString*>(cf)), "autorelease");
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("autoreleased with no pool in place - just leaking"));
  // Nothing took over the reference that autorelease was meant to give up, so the count is still 1
  // and the test must release the string itself.
  EXPECT_EQ(CFGetRetainCount(cf), 1);
  CFRelease(cf);
}

TEST_F(CocoaTest, TheSharedApplicationIsOneObjectLoadedOnce) {
  EXPECT_EQ(NSApplicationLoad(), YES);
  EXPECT_EQ(NSApplicationLoad(), YES);
  id app = send(cls("NSApplication"), "sharedApplication");
  ASSERT_NE(app, nil);
  EXPECT_EQ(send(cls("NSApplication"), "sharedApplication"), app);
  // The fault wins even though the application was loaded before, so a caller can be shown a
  // failed load at any point.
  qvr::support::ScopedFault fault("NSApplicationLoad");
  EXPECT_EQ(NSApplicationLoad(), NO);
}

TEST_F(CocoaTest, MessagesAreJournaledWithTheirReceivers) {
  // Made before recording starts, so neither the exception nor its strings appear as created. They
  // get their tags, exc1 and str1, when a recorded line first mentions them.
  id exception = send(cls("NSException"), "exceptionWithName:reason:userInfo:", ns_string("N"),
                      ns_string("R"), nil);
  journal_on();
  send(exception, "name");
  // cls runs while the arguments are evaluated, so the class lookup is journaled ahead of the
  // selector lookup that send makes. With no paint pass open the result is nil, shown as NULL.
  send(cls("NSGraphicsContext"), "currentContext");
  qvr::support::journal_enable(false);
  EXPECT_THAT(qvr::support::journal_lines(),
              ElementsAre("sel_registerName(\"name\") -> name", "-[NSException name](exc1) -> str1",
                          "objc_getClass(\"NSGraphicsContext\") -> NSGraphicsContext",
                          "sel_registerName(\"currentContext\") -> currentContext",
                          "+[NSGraphicsContext currentContext]() -> NULL"));
}
