// What the Cocoa bridge's tests share: the plug-in fixture (which drains Cocoa's pools at the end,
// as the end of the process drains them) and Cocoa reached as C code reaches it.
#pragma once

#include <string>

#include "plugin_test.h"
#include "qvr/cf/string.h"

// The object runtime's headers come after the host runtime's, whose values have a kind named
// nil: the runtime's nil is a macro.
#include <Carbon/Carbon.h>
#include <Foundation/Foundation.h>

#include "cocoa_messages.h"
#include "qvr/cocoa/autorelease.h"
#include "qvr/cocoa/graphics_context.h"

namespace cocoa_bridge_test {

using namespace plugin_test;

// 'QVRi', where the plug-in family keeps its dictionary.
constexpr OSType kSharedDictionarySelector = 0x51565269;

using test_support::exception_named;
using test_support::ns_string;
using test_support::send;
using test_support::thrown_by;

class CocoaBridgeTest : public PluginTest {
 public:
  // Whether the plug-in's one-time set-up has published the shared dictionary.
  static bool set_up_ran() {
    SInt32 response = 0;
    return Gestalt(kSharedDictionarySelector, &response) == noErr;
  }

  ObjectRef current_context() { return global("GetCurrentCGContextQVR"); }

  // Arms the next Cocoa message of that name to raise an NSException.
  static void arm_exception(const char* call, const char* name, const char* reason) {
    support::fault_arm_raise(call, {"NSException", name, reason});
  }
};

}  // namespace cocoa_bridge_test
