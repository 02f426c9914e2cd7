// BridgeCocoaException and the handler of last resort.
//
// The host takes references of its own on what REALSetPropValueString and
// RuntimeRaiseException are given, so the bridge gives back its own on the strings and the
// exception instance once it has handed them over. The Cocoa strings and the exception are
// Cocoa's: the bridge takes no reference on them.
#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>

#include "cocoa_bridge/cocoa_bridge.h"
#include "host/bridge.h"
#include "host/host.h"

// A new string from a Foundation format with two object placeholders, or nil.
static id FormatWithNameAndReason(CFStringRef format, id name, id reason) {
  return ((id(*)(id, SEL, CFStringRef, ...))objc_msgSend)(
      objc_getClass("NSString"), sel_registerName("stringWithFormat:"), format, name, reason);
}

// Sets a string property of the host object to the Cocoa string's text; nil or empty text sets
// nothing.
static void SetStringProperty(REALobject object, const char* property, id text) {
  if (!text) return;
  REALstring value = CFStringToString((CFStringRef)text);
  if (!value) return;
  HostSetPropValueString(object, property, value);
  HostUnlockString(value);
}

void BridgeCocoaException(id exception) {
  REALobject hostException = HostNewInstance("NSExceptionQVR");
  if (!hostException) {
    UncaughtExceptionHandler(exception);
    return;  // not reached: the handler ends the application
  }
  id name = SendMessage(exception, "name");
  id reason = SendMessage(exception, "reason");
  id message = FormatWithNameAndReason(CFSTR("A Cocoa %@ was not handled: %@"), name, reason);

  SetStringProperty(hostException, "Message", message);
  SetStringProperty(hostException, "Name", name);
  SetStringProperty(hostException, "Reason", reason);
  HostRaiseException(hostException);
  HostUnlockObject(hostException);
}

void UncaughtExceptionHandler(id exception) {
  if (exception) {
    id name = SendMessage(exception, "name");
    id reason = SendMessage(exception, "reason");
    id text = FormatWithNameAndReason(
        CFSTR("A Cocoa %@ was not handled: %@. Please report to the application developer. The "
              "application will quit now. (use NSExceptionQVR class to catch this exception)"),
        name, reason);
    REALstring message = text ? CFStringToString((CFStringRef)text) : NULL;
    HostMsgBox(message);
    if (message) HostUnlockString(message);
  }
  ExitToShell();
}
