// From a shading to the cairo gradient that paints it. The function is sampled along the
// shading's axis, once per device pixel of its length and never more than
// kMaxShadingSamples times, and cairo interpolates between the samples; a radial gradient in
// cairo has the same geometry as the shading, the family of circles between the two.
#pragma once

#include <CoreGraphics/CGAffineTransform.h>
#include <CoreGraphics/CGGeometry.h>

#include <cairo.h>

#include "qvr/quartz/shading.h"

namespace qvr::quartz {

inline constexpr size_t kMaxShadingSamples = 1024;

// How many times drawing the shading under `ctm` evaluates its function.
size_t shading_sample_count(const ShadingGeometry& geometry, const CGAffineTransform& ctm);

// A new gradient in the shading's own (user) space, the function evaluated as many times as
// shading_sample_count() says; NULL when the shading paints nothing at all (an axis of no
// length, circles that do not move, geometry that is not finite). `user_area` is a user-space
// box around everything the drawing can reach (the clip); only a radial shading that extends
// its start alone needs it, to know how far to follow its circles.
cairo_pattern_t* create_shading_pattern(const Shading& shading, const CGAffineTransform& ctm,
                                        CGRect user_area);

// A user-space box that holds every point the shading paints; CGRectInfinite when it reaches
// without end (an axial shading, or an extended end whose circles keep growing).
CGRect shading_bounds(const ShadingGeometry& geometry);

}  // namespace qvr::quartz
