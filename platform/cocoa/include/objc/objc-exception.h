/* Exception frames of the 32-bit runtime. A guarded region reserves a jmp_buf followed by four
   pointers on its stack, pushes it with objc_exception_try_enter and calls _setjmp on the
   jmp_buf; objc_exception_throw pops the innermost frame and _longjmps to it, where
   objc_exception_extract gives the thrown object. A region left normally pops its frame with
   objc_exception_try_exit. An object thrown with no frame left is uncaught: the handler set
   with NSSetUncaughtExceptionHandler runs, and the process ends. */
#ifndef QVR_OBJC_OBJC_EXCEPTION_H
#define QVR_OBJC_OBJC_EXCEPTION_H

#include <objc/objc.h>

#ifdef __cplusplus
extern "C" {
#endif

void objc_exception_throw(id exception);
void objc_exception_try_enter(void* localExceptionData);
void objc_exception_try_exit(void* localExceptionData);
id objc_exception_extract(void* localExceptionData);
/* Non-zero when the object is an instance of the class or of a subclass. */
int objc_exception_match(Class exceptionClass, id exception);

#ifdef __cplusplus
}
#endif

#endif
