/* Sending a message: objc_msgSend(id self, SEL op, ...) finds the receiver's implementation of
   the selector and jumps to it with the caller's arguments in place, so the implementation sees
   them exactly as passed. It is declared without a prototype, as the strict dispatch headers
   declare it: a caller casts it to the implementation's type, e.g.
     ((void* (*)(id, SEL))objc_msgSend)(context, sel_registerName("graphicsPort")).
   A nil receiver answers 0. A selector the receiver does not know raises
   NSInvalidArgumentException. */
#ifndef QVR_OBJC_MESSAGE_H
#define QVR_OBJC_MESSAGE_H

#include <objc/objc.h>

#ifdef __cplusplus
extern "C" {
#endif

void objc_msgSend(void);

#ifdef __cplusplus
}
#endif

#endif
