// The global methods.
#include "host/host.h"
#include "plugin/registration.h"

// GetCurrentCGContextQVR, CGShadingCreateAxialQVR, CGShadingCreateRadialQVR, the four
// CGNewPDFDocumentQVR forms (consumer first) and CGBitmapContextCreateQVR, in that order, each
// entry joining with the function that implements it (context/, path/). With the first one this
// becomes `static REALmethodDefinition sGlobalMethods[] = {QVR_METHOD(...), ...};` and the count
// its number of entries.
static REALmethodDefinition* const sGlobalMethods = NULL;
static const size_t sGlobalMethodCount = 0;

void RegisterGlobalMethods(void) {
  for (size_t i = 0; i != sGlobalMethodCount; ++i) HostRegisterMethod(&sGlobalMethods[i]);
}
