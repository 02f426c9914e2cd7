// Filling and stroking device-space paths with the context's colours, through Context::draw.
#pragma once

#include "qvr/quartz/context_internal.h"

namespace qvr::quartz {

enum class FillRule { winding, even_odd };

// The boxes a fill or a stroke of the path can cover.
DeviceBox fill_reach(const Context& context, const PathData& device_path);
DeviceBox stroke_reach(const Context& context, const PathData& device_path, CGFloat line_width);

void fill_path(Context& context, const PathData& device_path, FillRule rule);
// CGContextFillRect's filling: the rectangle through the CTM, with the non-zero rule.
void fill_rect(Context& context, CGRect rect);
void stroke_path(Context& context, const PathData& device_path, CGFloat line_width);
// CGContextStrokeRect's stroking: the rectangle through the CTM, with the context's stroke style.
void stroke_rect(Context& context, CGRect rect, CGFloat line_width);
// Both as one drawing: the fill, then the stroke over it.
void fill_and_stroke_path(Context& context, const PathData& device_path, FillRule rule);

// Strokes onto cr with the context's stroke settings; a zero line width gives the thinnest
// line the device shows, one pixel wide.
void stroke_onto(const Context& context, cairo_t* cr, const PathData& device_path,
                 CGFloat line_width);

}  // namespace qvr::quartz
