// Shadows: the alpha of what is drawn, blurred and offset, painted in the shadow colour.
// The blur is a Gaussian of standard deviation blur / 2, made of three box blurs.
#pragma once

#include <cairo.h>

#include "qvr/quartz/context_internal.h"

namespace qvr::quartz {

// The box the shadow of something covering `reach` can reach.
DeviceBox shadow_box(const Context& context, const DeviceBox& reach);
// The box of the drawing whose shadow or self can land in `box`.
DeviceBox shadow_source_box(const Context& context, const DeviceBox& box);
// Paints the part within `box` of the shadow of the layer (an ARGB32 surface covering
// layer_box) onto cr, with the operator already set, its colour's alpha multiplied by alpha.
// Nothing is painted when the memory the shadow needs cannot be had.
void paint_shadow(const Context& context, cairo_t* cr, cairo_surface_t* layer,
                  const DeviceBox& layer_box, const DeviceBox& box, double alpha);

}  // namespace qvr::quartz
