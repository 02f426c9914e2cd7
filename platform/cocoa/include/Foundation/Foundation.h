/* What C code calls of Foundation by function; its classes (NSString, NSException,
   NSAutoreleasePool) are reached by messages through <objc/message.h>. An NSString is a
   CFStringRef and the other way round. */
#ifndef QVR_FOUNDATION_FOUNDATION_H
#define QVR_FOUNDATION_FOUNDATION_H

#include <objc/objc.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Called with an exception that leaves every frame, before the process ends. */
typedef void NSUncaughtExceptionHandler(id exception);

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler* handler);
NSUncaughtExceptionHandler* NSGetUncaughtExceptionHandler(void);

#ifdef __cplusplus
}
#endif

#endif
