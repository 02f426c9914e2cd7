#ifndef QVR_OBJC_OBJC_RUNTIME_H
#define QVR_OBJC_OBJC_RUNTIME_H

#include <objc/message.h>
#include <objc/runtime.h>

#endif
