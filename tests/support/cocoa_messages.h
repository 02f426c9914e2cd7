// Cocoa as C code on the platform reaches it, for the tests of the Cocoa stand-in and of the
// plug-in's bridge: messages sent through objc_msgSend cast to the implementation's type, and a
// guarded region of the test's own. Include it after the host runtime's headers, whose values
// have a kind named nil: the object runtime's nil is a macro.
#pragma once

#include <objc/objc-exception.h>
#include <objc/objc-runtime.h>
#include <setjmp.h>

namespace test_support {

template <typename Result = id, typename... Args>
Result send(id receiver, const char* selector, Args... args) {
  return reinterpret_cast<Result (*)(id, SEL, Args...)>(objc_msgSend)(
      receiver, sel_registerName(selector), args...);
}

inline id ns_string(const char* text) {
  return send(objc_getClass("NSString"), "stringWithUTF8String:", text);
}

// A new autoreleased NSException; a null reason gives none.
inline id exception_named(const char* name, const char* reason) {
  return send(objc_getClass("NSException"), "exceptionWithName:reason:userInfo:", ns_string(name),
              reason ? ns_string(reason) : nil, nil);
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

}  // namespace test_support
