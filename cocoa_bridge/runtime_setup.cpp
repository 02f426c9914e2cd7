// EnsureRuntimeSetup and the shared dictionary of the plug-in family.
#include <AppKit/AppKit.h>
#include <Carbon/Carbon.h>
#include <CoreFoundation/CoreFoundation.h>
#include <Foundation/Foundation.h>

#include "cocoa_bridge/cocoa_bridge.h"

// The Gestalt selector 'QVRi', under which every part of the family finds the one dictionary.
enum { kSharedDictionarySelector = 0x51565269 };
enum { kSharedDictionaryCapacity = 1024 };

// Set as the set-up starts, so that a call re-entering it during the set-up does not run it
// again.
static unsigned char sRuntimeSetUp = 0;
// Made by the set-up and kept for the rest of the process; the plug-in itself never reads,
// changes, drains or releases them.
static CFMutableDictionaryRef sSharedDictionary = NULL;
static id sAutoreleasePool = nil;

// The dictionary's keys and values are plain addresses, compared by identity and never owned.
static const void* IdentityRetain(CFAllocatorRef allocator, const void* value) {
  (void)allocator;
  return value;
}

static void IdentityRelease(CFAllocatorRef allocator, const void* value) {
  (void)allocator;
  (void)value;
}

static CFStringRef IdentityCopyDescription(const void* value) {
  (void)value;
  return CFSTR("object");
}

static Boolean IdentityEqual(const void* value1, const void* value2) {
  return value1 == value2;
}

static CFHashCode IdentityHash(const void* value) {
  return (CFHashCode)value;
}

static CFMutableDictionaryRef CreateSharedDictionary(void) {
  CFDictionaryKeyCallBacks keyCallBacks = {
      0, IdentityRetain, IdentityRelease, IdentityCopyDescription, IdentityEqual, IdentityHash};
  CFDictionaryValueCallBacks valueCallBacks = {0, IdentityRetain, IdentityRelease,
                                               IdentityCopyDescription, IdentityEqual};
  return CFDictionaryCreateMutable(kCFAllocatorDefault, kSharedDictionaryCapacity, &keyCallBacks,
                                   &valueCallBacks);
}

void EnsureRuntimeSetup(void) {
  if (sRuntimeSetUp) return;
  sRuntimeSetUp = 1;

  NSApplicationLoad();
  SendMessage(objc_getClass("NSApplication"), "sharedApplication");

  SInt32 response = 0;
  if (Gestalt(kSharedDictionarySelector, &response) == noErr) {
    sSharedDictionary = (CFMutableDictionaryRef)response;
  } else {
    sSharedDictionary = CreateSharedDictionary();
    SetGestaltValue(kSharedDictionarySelector, (SInt32)sSharedDictionary);
  }

  NSSetUncaughtExceptionHandler(UncaughtExceptionHandler);
  sAutoreleasePool = SendMessage(SendMessage(objc_getClass("NSAutoreleasePool"), "alloc"), "init");
}
