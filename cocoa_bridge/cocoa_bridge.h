// The Cocoa set-up and the exception bridge: Cocoa is prepared once inside the host, and a
// Cocoa exception caught by the plug-in reaches host code as an NSExceptionQVR. Everything here
// runs on the host's main thread.
#pragma once

#include <objc/objc-exception.h>
#include <objc/objc-runtime.h>
#include <setjmp.h>

// The frame a region guarded against Cocoa exceptions keeps on its stack: a jmp_buf and four
// words, which objc_exception_try_enter links in and objc_exception_throw jumps back to.
typedef struct CocoaExceptionFrame {
  jmp_buf buf;
  void* pointers[4];
} CocoaExceptionFrame;

// Prepares Cocoa, adopts or publishes the shared dictionary under 'QVRi', installs the handler
// of last resort and puts an autorelease pool in place; once per process, and never at load.
void EnsureRuntimeSetup(void);

// Raises `exception`, an NSException, in the host as a new NSExceptionQVR and returns. Without
// that class in the host it ends the application through UncaughtExceptionHandler.
void BridgeCocoaException(id exception);

// The handler of last resort: shows the exception in a host message box and ends the
// application, also for nil.
void UncaughtExceptionHandler(id exception);

// Messages as the bridge sends them, the selector by name.
static inline id SendMessage(id receiver, const char* selector) {
  return ((id(*)(id, SEL))objc_msgSend)(receiver, sel_registerName(selector));
}
static inline void* SendPointerMessage(id receiver, const char* selector) {
  return ((void* (*)(id, SEL))objc_msgSend)(receiver, sel_registerName(selector));
}
