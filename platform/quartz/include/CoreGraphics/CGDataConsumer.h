// Data consumers: where a PDF context writes its document's bytes. A consumer made over a URL
// writes a file that appears at its path complete, when the consumer's last reference goes,
// or not at all; one made with callbacks hands each run of bytes to putBytes and calls
// releaseConsumer once, when its last reference goes; one made over a CFMutableData appends.
#pragma once

#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFURL.h>
#include <CoreGraphics/CGBase.h>

CG_EXTERN_C_BEGIN

typedef struct CGDataConsumer* CGDataConsumerRef;

// Returns the count of bytes taken; fewer than count means the bytes could not be written.
typedef size_t (*CGDataConsumerPutBytesCallback)(void* info, const void* buffer, size_t count);
typedef void (*CGDataConsumerReleaseInfoCallback)(void* info);

typedef struct {
  CGDataConsumerPutBytesCallback putBytes;
  CGDataConsumerReleaseInfoCallback releaseConsumer;  // may be NULL
} CGDataConsumerCallbacks;

CG_EXTERN CFTypeID CGDataConsumerGetTypeID(void);
// NULL when there is no putBytes callback.
CG_EXTERN CGDataConsumerRef CGDataConsumerCreate(void* info,
                                                 const CGDataConsumerCallbacks* callbacks);
// NULL for a URL that names no file that can be created (a missing directory, no permission).
CG_EXTERN CGDataConsumerRef CGDataConsumerCreateWithURL(CFURLRef url);
// The bytes are appended to data, which the consumer retains.
CG_EXTERN CGDataConsumerRef CGDataConsumerCreateWithCFData(CFMutableDataRef data);
CG_EXTERN CGDataConsumerRef CGDataConsumerRetain(CGDataConsumerRef consumer);
CG_EXTERN void CGDataConsumerRelease(CGDataConsumerRef consumer);

CG_EXTERN_C_END
