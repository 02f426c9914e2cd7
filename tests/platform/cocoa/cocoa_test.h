// The fixture of the Cocoa tests: a clean journal, no armed faults and a pool in place at the
// start; the pool drained and every object given back by the end.
#pragma once

#include <AppKit/AppKit.h>
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/Foundation.h>
#include <gtest/gtest.h>
#include <objc/objc-exception.h>
#include <objc/objc-runtime.h>
#include <setjmp.h>

#include <string>

#include "cocoa_messages.h"
#include "qvr/cf/string.h"
#include "qvr/cocoa/autorelease.h"
#include "qvr/cocoa/exceptions.h"
#include "stand_in_test.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"
#include "qvr/support/live_objects.h"

using test_support::ns_string;
using test_support::send;
using test_support::thrown_by;

inline id cls(const char* name) {
  return objc_getClass(name);
}

inline std::string text_of(id string) {
  return qvr::cf::utf8_of(reinterpret_cast<CFStringRef>(string));
}

// Each test runs inside an autorelease pool, drained at its end.
class CocoaTest : public test_support::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    pool_ = send(send(cls("NSAutoreleasePool"), "alloc"), "init");
  }
  void TearDown() override {
    qvr::support::journal_enable(false);
    qvr::support::faults_clear();
    qvr::cocoa::drain_all_autorelease_pools();
    StandInTest::TearDown();
  }

  id pool_ = nil;
};
