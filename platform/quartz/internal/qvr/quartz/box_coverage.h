// Boxes square to the axes, antialiased, composited where the pixels lie with the bytes cairo's
// image surfaces give them: a filled rectangle is one box, a stroked one (mitred, undashed) the
// ring between two boxes. What cairo does here was found by drawing with it:
//
// - A coordinate is rounded to cairo's grid of 1/256 pixel, to the nearest step and a halfway
//   case to the even one, but only after v + 1.5·2^44 was rounded to the 64-bit mantissa of the
//   x87 (i386 cairo's arithmetic): a coordinate a hair past a halfway case rounds as that case.
// - A pixel's coverage is min(255, area / 256), its area inside the shape counted in 1/65536 of
//   a pixel and divided rounding down; a ring's area is the pixel's area in the outer box less
//   its area in the inner one, which is the sum of its areas in the four boxes the ring is
//   made of (cairo adds them up for a pixel they share before it rounds).
// - A colour whose alpha byte is 255 is blended: each byte becomes c·m + d·(255 − m), each
//   product divided by 255 rounding from 0x7f. Any other colour is pixman's OVER with an a8
//   mask: s = c·m, then s + d·(255 − alpha of s), each product divided by 255 rounding from 0x80.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qvr/quartz/context_internal.h"

namespace qvr::quartz {

// A box on cairo's grid, in steps of 1/256 pixel of the surface's coordinates: x0 ≤ x < x1,
// y0 ≤ y < y1.
struct FixedBox {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  static FixedBox of_pixels(const DeviceBox& b) {
    return {b.x0 * 256, b.y0 * 256, b.x1 * 256, b.y1 * 256};
  }
};

// The coordinates on the grid reach this far from the origin, so that a box's edges and their
// sums stay inside 32 bits; the rounding is cairo's only inside it.
constexpr double kFixedReach = 1 << 21;

// The step of cairo's grid that v (|v| ≤ kFixedReach) is rounded to.
int32_t fixed_of(double v);

// What is painted: `outer` less `inner` (empty for a filled rectangle), inside `within`, a box
// of whole pixels inside the memory.
struct BoxCoverage {
  FixedBox outer, inner;
  DeviceBox within;
};

// Composites a premultiplied colour over the four-byte pixels of `pixels` (the first byte of
// pixel (0, 0), rows `stride` bytes apart) that the shape covers, each at its coverage. The
// colour's four bytes are in the memory's order; `alpha` is its alpha byte. Byte by byte, as
// composite_solid_over: it works in any order of the four bytes.
void composite_coverage(uint8_t* pixels, size_t stride, const BoxCoverage& shape,
                        const uint8_t colour[4], uint8_t alpha);

}  // namespace qvr::quartz
