// The umbrella of the application services: Core Foundation and Quartz 2D.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreGraphics/CoreGraphics.h>
