// Every public header compiles on its own and together.
#include "qvr/runtime/runtime.h"
