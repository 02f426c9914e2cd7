// Gestalt: the system's answers to questions by selector, and selectors a process adds for
// itself (they last as long as the process).
#pragma once

#include <MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  gestaltSystemVersion = 0x73797376,        // 'sysv': 0x1068, Mac OS X 10.6.8
  gestaltSystemVersionMajor = 0x73797331,   // 'sys1': 10
  gestaltSystemVersionMinor = 0x73797332,   // 'sys2': 6
  gestaltSystemVersionBugFix = 0x73797333,  // 'sys3': 8
  gestaltSysArchitecture = 0x73797361,      // 'sysa': gestaltIntel
  gestaltPowerPC = 2,
  gestaltIntel = 10
};

// noErr and the value in *response; gestaltUndefSelectorErr for a selector nobody answers,
// paramErr for a NULL response.
extern OSErr Gestalt(OSType selector, SInt32* response);
// gestaltDupSelectorErr when the selector is answered already.
extern OSErr NewGestaltValue(OSType selector, SInt32 newValue);
// gestaltUndefSelectorErr when the selector is not answered yet.
extern OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue);
// Whether or not the selector is answered already.
extern OSErr SetGestaltValue(OSType selector, SInt32 newValue);
// gestaltUndefSelectorErr when the selector is not answered.
extern OSErr DeleteGestaltValue(OSType selector);

#ifdef __cplusplus
}
#endif
