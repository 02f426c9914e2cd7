// The fixture of the Cocoa tests: a clean journal, no armed faults and a pool in place at the
// start; the pool drained and every object given back by the end. Messages are sent through
// objc_msgSend cast to the implementation's type, as C code on the platform sends them.
#pragma once

#include <AppKit/AppKit.h>
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/Foundation.h>
#include <gtest/gtest.h>
#include <objc/objc-exception.h>
#include <objc/objc-runtime.h>
#include <setjmp.h>

#include <string>

#include "qvr/cf/string.h"
#include "qvr/cocoa/autorelease.h"
#include "qvr/cocoa/exceptions.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

template <typename Result = id, typename... Args>
Result send(id receiver, const char* selector, Args... args) {
  return reinterpret_cast<Result (*)(id, SEL, Args...)>(objc_msgSend)(
      receiver, sel_registerName(selector), args...);
}

inline id cls(const char* name) {
  return objc_getClass(name);
}

inline id ns_string(const char* text) {
  return send(cls("NSString"), "stringWithUTF8String:", text);
}

inline std::string text_of(id string) {
  return qvr::cf::utf8_of(reinterpret_cast<CFStringRef>(string));
}

// The frame a guarded region keeps on its stack.
struct LocalExceptionData {
  jmp_buf buf;
  void* pointers[4];
};

// Runs `body` in a guarded region and gives what was thrown in it, or nil. A throw jumps
// straight back here, so `body` must hold no C++ object with a destructor of its own.
template <typename Body>
id thrown_by(Body&& body) {
  LocalExceptionData frame;
  objc_exception_try_enter(&frame);
  if (_setjmp(frame.buf) == 0) {
    body();
    objc_exception_try_exit(&frame);
    return nil;
  }
  return objc_exception_extract(&frame);
}

class CocoaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvr::support::journal_enable(false);
    qvr::support::journal_clear();
    qvr::support::faults_clear();
    live_before_ = qvr::support::live_total();
    pool_ = send(send(cls("NSAutoreleasePool"), "alloc"), "init");
  }
  void TearDown() override {
    qvr::support::journal_enable(false);
    qvr::support::faults_clear();
    qvr::cocoa::drain_all_autorelease_pools();
    EXPECT_EQ(qvr::support::live_total(), live_before_)
        << "left alive: " << qvr::support::describe_live_objects();
  }
  void journal_on() {
    qvr::support::journal_clear();
    qvr::support::journal_enable(true);
  }

  id pool_ = nil;

 private:
  long live_before_ = 0;
};
