/* The object runtime's basic types: objects, classes, selectors and method implementations,
   and the selector table. Objects and classes are opaque here: they are reached only through
   the runtime's functions and messages. */
#ifndef QVR_OBJC_OBJC_H
#define QVR_OBJC_OBJC_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct objc_class* Class;
typedef struct objc_object* id;
typedef struct objc_selector* SEL;
typedef id (*IMP)(id self, SEL _cmd, ...);
typedef signed char BOOL;

#define YES ((BOOL)1)
#define NO ((BOOL)0)

#ifndef nil
#ifdef __cplusplus
#define nil nullptr
#else
#define nil ((void*)0)
#endif
#endif
#ifndef Nil
#define Nil nil
#endif

/* The selector of that name, registered on first use; the same name gives the same selector. */
SEL sel_registerName(const char* str);
SEL sel_getUid(const char* str);
const char* sel_getName(SEL sel);
BOOL sel_isEqual(SEL lhs, SEL rhs);

#ifdef __cplusplus
}
#endif

#endif
