/*
 * Draws opaque rectangles, lines and scaled pictures straight into the pixels of a picture or of a
 * window's port. Each drawing function asks target() anew for the pixel rows and writes through
 * put, which drops pixels outside them. A graphics object is a store object whose side record owns
 * a GraphicsState naming the window or the picture to draw into.
 */
#include "graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "class_table.h"

namespace qvr::runtime {

namespace {

PixelRows window_rows(WindowRef window) {
  CGrafPtr port = GetWindowPort(window);
  PixMapHandle pixmap = port ? GetGWorldPixMap(port) : nullptr;
  auto* data = reinterpret_cast<uint8_t*>(GetPixBaseAddr(pixmap));
  if (!data) return {};
  Rect bounds;
  GetPortBounds(port, &bounds);
  return {data, size_t(GetPixRowBytes(pixmap)), bounds.right - bounds.left,
          bounds.bottom - bounds.top};
}

// QuickDraw writes opaque pixels: alpha 255 and the colour as it is.
void put(const PixelRows& rows, int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= rows.width || y >= rows.height) return;
  uint8_t* p = rows.at(x, y);
  // In memory the bytes run alpha, red, green, blue on any machine: 0x112233 is stored as FF 11 22
  // 33.
  p[0] = 0xFF;
  p[1] = uint8_t(rgb >> 16);
  p[2] = uint8_t(rgb >> 8);
  p[3] = uint8_t(rgb);
}

// Cuts the line to the part that lies within a margin of a pixel around the pixels, so that a
// line of any length costs no more than one across them. False when none of it lies there.
bool clip_line(const PixelRows& rows, int& x1, int& y1, int& x2, int& y2) {
  double t0 = 0, t1 = 1;
  double dx = double(x2) - x1, dy = double(y2) - y1;
  // For each edge, p is the line's movement towards it and q the start's distance inside it, so q
  // / p is the fraction of the line at which it crosses. On a width of 100, a line from (-50, 10)
  // to (150, 10) gets t0 = 49/200 and t1 = 150/200 and is cut to x from -1 to 100.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {double(x1) + 1, double(rows.width) - x1, double(y1) + 1,
                       double(rows.height) - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      // A line parallel to this edge never crosses it, so it lies either wholly outside or not
      // limited by it.
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  if (t1 < 1) {
    // The far end is cut first, because it is worked out from the uncut x1 and y1.
    x2 = int(std::lround(x1 + t1 * dx));
    y2 = int(std::lround(y1 + t1 * dy));
  }
  if (t0 > 0) {
    x1 = int(std::lround(x1 + t0 * dx));
    y1 = int(std::lround(y1 + t0 * dy));
  }
  return true;
}

}  // namespace

PixelRows GraphicsState::target() const {
  if (picture) {
    // A picture goes before a window; one without PictureState gives empty rows and does not fall
    // back to the window.
    const auto* state = built_in_state<PictureState>(picture);
    return state ? state->pixels() : PixelRows{};
  }
  return window ? window_rows(window) : PixelRows{};
}

ObjectRef make_window_graphics(ObjectStore& store, WindowRef window) {
  ObjectRef graphics = ObjectRef::adopt(store.allocate(*store.classes().find("graphics")));
  auto drawing = std::make_unique<GraphicsState>();
  drawing->window = window;
  graphics.get()->side->built_in = std::move(drawing);
  return graphics;
}

void fill_rect(const GraphicsState& g, int x, int y, int width, int height) {
  PixelRows rows = g.target();
  int left = std::max(x, 0), top = std::max(y, 0);
  // Added in 64 bits so that the sum cannot overflow. With x = -5 and width 20, columns 0 to 14
  // are filled; a negative width leaves nothing to fill.
  int right = int(std::min<int64_t>(int64_t(x) + width, rows.width));
  int bottom = int(std::min<int64_t>(int64_t(y) + height, rows.height));
  for (int row = top; row < bottom; ++row)
    for (int column = left; column < right; ++column) put(rows, column, row, g.fore);
}

void draw_line(const GraphicsState& g, int x1, int y1, int x2, int y2) {
  PixelRows rows = g.target();
  if (!rows || !clip_line(rows, x1, y1, x2, y2)) return;
  // Bresenham's line, both ends included.
  int64_t dx = std::llabs(int64_t(x2) - x1), dy = -std::llabs(int64_t(y2) - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int64_t error = dx + dy;
  int64_t x = x1, y = y1;
  // One pixel for each step along the longer axis, plus the first: (0,0) to (4,2) draws (0,0),
  // (1,1), (2,1), (3,2), (4,2). Both tests below use the same doubled error, so one step can move
  // x and y together.
  for (int64_t steps = std::max(dx, -dy); steps >= 0; --steps) {
    put(rows, int(x), int(y), g.fore);
    int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

void draw_picture(const GraphicsState& g, const Object* picture, int x, int y, int dw, int dh,
                  int sx, int sy, int sw, int sh) {
  const auto* source_state = built_in_state<PictureState>(picture);
  PixelRows source = source_state ? source_state->pixels() : PixelRows{};
  PixelRows rows = g.target();
  if (!source || !rows || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  for (int row = std::max(0, -y); row < dh && y + row < rows.height; ++row) {
    // Integer division picks the source row: 10 source rows onto 4 give rows 0, 2, 5 and 7. Rows
    // outside the source are skipped and leave the target as it was.
    int64_t from_y = sy + int64_t(row) * sh / dh;
    if (from_y < 0 || from_y >= source.height) continue;
    for (int column = std::max(0, -x); column < dw && x + column < rows.width; ++column) {
      int64_t from_x = sx + int64_t(column) * sw / dw;
      if (from_x < 0 || from_x >= source.width) continue;
      const uint8_t* p = source.at(int(from_x), int(from_y));
      put(rows, x + column, y + row, uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
    }
  }
}

ObjectRef picture_graphics(Object* picture) {
  auto* state = built_in_state<PictureState>(picture);
  if (!state) return {};
  // Kept in the picture's state, so that later calls give the same graphics object.
  if (!state->graphics) {
    ObjectStore& store = store_of(picture);
    const Class* graphics_class = store.classes().find("graphics");
    ObjectRef graphics = ObjectRef::adopt(store.allocate(*graphics_class));
    auto drawing = std::make_unique<GraphicsState>();
    drawing->picture = picture;
    graphics.get()->side->built_in = std::move(drawing);
    state->graphics = std::move(graphics);
  }
  return state->graphics;
}

}  // namespace qvr::runtime
