// CFArray: ordered lists whose values are kept and compared through a callback record.
#pragma once

#include <CoreFoundation/CFBase.h>

CF_EXTERN_C_BEGIN

typedef const struct __CFArray* CFArrayRef;
// Shares its struct tag with CFArrayRef, so a mutable array can be passed wherever a CFArrayRef is
// read, while the other direction needs a cast.
typedef struct __CFArray* CFMutableArrayRef;

typedef const void* (*CFArrayRetainCallBack)(CFAllocatorRef allocator, const void* value);
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef allocator, const void* value);
// The caller of this callback owns the returned string and releases it.
typedef CFStringRef (*CFArrayCopyDescriptionCallBack)(const void* value);
typedef Boolean (*CFArrayEqualCallBack)(const void* value1, const void* value2);
typedef void (*CFArrayApplierFunction)(const void* value, void* context);

// A NULL member means: no retain, no release, identity compare.
typedef struct {
  CFIndex version;  // 0
  CFArrayRetainCallBack retain;
  CFArrayReleaseCallBack release;
  CFArrayCopyDescriptionCallBack copyDescription;
  CFArrayEqualCallBack equal;
} CFArrayCallBacks;

// For values that are Core Foundation objects. With NULL callbacks the array holds bare pointers,
// and the values must outlive it.
CF_EXPORT const CFArrayCallBacks kCFTypeArrayCallBacks;

CF_EXPORT CFTypeID CFArrayGetTypeID(void);
// The caller owns the new array and gives it up with CFRelease; the same goes for
// CFArrayCreateMutable.
CF_EXPORT CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                                   const CFArrayCallBacks* callBacks);
CF_EXPORT CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFArrayCallBacks* callBacks);
CF_EXPORT CFIndex CFArrayGetCount(CFArrayRef theArray);
// NULL for an index outside the array.
CF_EXPORT const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);
CF_EXPORT void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value);
// Later values move down by one, so a loop that removes as it goes should run from the last index
// to the first.
CF_EXPORT void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx);
// CFRangeMake(0, CFArrayGetCount(theArray)) covers the whole array. The context is handed to the
// applier with every value.
CF_EXPORT void CFArrayApplyFunction(CFArrayRef theArray, CFRange range,
                                    CFArrayApplierFunction applier, void* context);

CF_EXTERN_C_END
