/* Classes by name and what an object or class says of itself. */
#ifndef QVR_OBJC_RUNTIME_H
#define QVR_OBJC_RUNTIME_H

#include <objc/objc.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The class of that name, or nil. */
id objc_getClass(const char* name);
Class objc_lookUpClass(const char* name);
const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
/* Whether instances of the class respond to the selector. */
BOOL class_respondsToSelector(Class cls, SEL sel);
Class object_getClass(id object);
const char* object_getClassName(id object);

#ifdef __cplusplus
}
#endif

#endif
