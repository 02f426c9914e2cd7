// Antialiased boxes composited in place, as box_coverage.h tells.
#include "qvr/quartz/box_coverage.h"

#include <algorithm>
#include <cstring>

#include "qvr/quartz/pixel_format.h"

namespace qvr::quartz {

int32_t fixed_of(double v) {
  // The low 32 bits of the sum's mantissa hold the step. The sum is made in the x87's precision
  // and then stored as a double, rounded twice as cairo's own is.
  long double biased = static_cast<long double>(v) + 0x1.8p44L;
  double rounded = static_cast<double>(biased);
  uint64_t bits;
  std::memcpy(&bits, &rounded, sizeof bits);
  return int32_t(uint32_t(bits));
}

namespace {

// How much of pixel p's width (or height), in steps of the grid, lies in [from, to).
int overlap(int32_t from, int32_t to, int p) {
  int32_t lo = std::max(from, p * 256), hi = std::min(to, p * 256 + 256);
  return hi > lo ? hi - lo : 0;
}

// The pixel lines of one axis that cut it into stretches over which the coverage of each box
// stays the same: on either side of each edge, and the ends of what may be painted. Between
// two neighbours lies either the pixel that holds an edge or whole pixels every box covers
// fully or not at all.
struct Lines {
  int at[10];
  int count = 0;

  Lines(int from, int to, const int32_t* edges, int edge_count) {
    at[count++] = from;
    at[count++] = to;
    for (int e = 0; e < edge_count; ++e)
      for (int line : {edges[e] >> 8, (edges[e] + 255) >> 8})
        if (line > from && line < to) at[count++] = line;
    std::sort(at, at + count);
    count = int(std::unique(at, at + count) - at);
  }
};

// Each byte divided by 255 after scaling by m, rounded from `half`, as the compositing does.
uint8_t scaled(uint32_t byte, uint32_t m, uint32_t half) {
  return uint8_t(((byte * m + half) * 0x101) >> 16);
}

// Composites the colour at coverage m (1 to 255) over a block of pixels.
void composite_block(uint8_t* at, size_t stride, int width, int height, const uint8_t colour[4],
                     uint8_t alpha, uint32_t m) {
  uint8_t part[4];
  if (alpha == 255) {
    // An opaque colour is blended with what lies under it, both parts rounded from 0x7f.
    for (int k = 0; k < 4; ++k) part[k] = scaled(colour[k], m, 0x7f);
    return composite_solid_scaled(at, stride, width, height, part, uint8_t(255 - m), 0x7f);
  }
  // OVER of the colour multiplied by the coverage, as pixman multiplies a source by a mask.
  for (int k = 0; k < 4; ++k) part[k] = scaled(colour[k], m, 0x80);
  composite_solid_over(at, stride, width, height, part, scaled(alpha, m, 0x80));
}

}  // namespace

void composite_coverage(uint8_t* pixels, size_t stride, const BoxCoverage& shape,
                        const uint8_t colour[4], uint8_t alpha) {
  const FixedBox &o = shape.outer, &i = shape.inner;
  const DeviceBox& within = shape.within;
  if (o.empty() || within.empty()) return;
  bool holed = !i.empty();
  const int32_t x_edges[4] = {o.x0, o.x1, i.x0, i.x1}, y_edges[4] = {o.y0, o.y1, i.y0, i.y1};
  const int edge_count = holed ? 4 : 2;
  Lines columns(within.x0, within.x1, x_edges, edge_count);
  Lines rows(within.y0, within.y1, y_edges, edge_count);
  for (int r = 0; r + 1 < rows.count; ++r) {
    int y = rows.at[r];
    int outer_height = overlap(o.y0, o.y1, y);
    if (outer_height == 0) continue;
    int inner_height = holed ? overlap(i.y0, i.y1, y) : 0;
    uint8_t* row = pixels + size_t(y) * stride;
    for (int c = 0; c + 1 < columns.count; ++c) {
      int x = columns.at[c];
      int outer_width = overlap(o.x0, o.x1, x);
      if (outer_width == 0) continue;
      int inner_width = holed ? overlap(i.x0, i.x1, x) : 0;
      int area = outer_width * outer_height - inner_width * inner_height;
      int m = std::min(255, area >> 8);
      if (m <= 0) continue;
      composite_block(row + 4 * size_t(x), stride, columns.at[c + 1] - x, rows.at[r + 1] - y,
                      colour, alpha, uint32_t(m));
    }
  }
}

}  // namespace qvr::quartz
