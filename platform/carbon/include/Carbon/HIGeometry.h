// The HIToolbox's geometry: Quartz's points, sizes and rectangles under their HI names.
#pragma once

#include <CoreGraphics/CGGeometry.h>

typedef CGPoint HIPoint;
typedef CGSize HISize;
typedef CGRect HIRect;
