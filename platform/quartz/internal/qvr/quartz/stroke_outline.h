// The outline of a stroke, as CGContextReplacePathWithStrokedPath makes it: the union of one
// piece per segment, join and cap, each wound counter-clockwise, so that filling the outline
// with the non-zero rule paints exactly what stroking the path paints. Curves are flattened
// first; dashes cut the path before the pieces are made.
#pragma once

#include "qvr/quartz/context_internal.h"
#include "qvr/quartz/path_data.h"

namespace qvr::quartz {

struct StrokeStyle {
  CGFloat width;
  CGLineCap cap;
  CGLineJoin join;
  CGFloat miter_limit;
  Dash dash;
};

// Both in user space.
PathData stroke_outline(const PathData& path, const StrokeStyle& style);

}  // namespace qvr::quartz
