// The process: ending it.
#pragma once

#include <MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

// Ends the process. The host that runs the process decides how (see qvr/carbon/exit.h); with
// none, the process exits with status 0.
extern void ExitToShell(void);

#ifdef __cplusplus
}
#endif
