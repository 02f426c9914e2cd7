/* What C code calls of AppKit by function; NSApplication and NSGraphicsContext are reached by
   messages through <objc/message.h>. */
#ifndef QVR_APPKIT_APPKIT_H
#define QVR_APPKIT_APPKIT_H

#include <Foundation/Foundation.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sets up the shared NSApplication for Cocoa code inside a Carbon application; YES when it can
   be used. Later calls do nothing more. */
BOOL NSApplicationLoad(void);

#ifdef __cplusplus
}
#endif

#endif
