// Graphics objects: what host code draws with into a picture or a window's port, QuickDraw's
// way: a fore colour, rectangles filled and lines drawn in it one pixel wide, and pictures
// copied scaled from a source rectangle to a destination rectangle. Everything drawn is opaque.
#pragma once

#include <Carbon/Carbon.h>

#include <cstdint>

#include "object_record.h"
#include "pictures.h"

namespace qvr::runtime {

// A graphics object drawing into a window's port, with one reference for the caller.
ObjectRef make_window_graphics(ObjectStore& store, WindowRef window);
// The picture's graphics object, made when first asked for, with one reference for the caller.
ObjectRef picture_graphics(Object* picture);

void fill_rect(const GraphicsState& g, int x, int y, int width, int height);
void draw_line(const GraphicsState& g, int x1, int y1, int x2, int y2);
// Copies the source rectangle of `picture` onto the destination rectangle, scaled by nearest
// pixel; both are clipped to their pixels.
void draw_picture(const GraphicsState& g, const Object* picture, int x, int y, int dw, int dh,
                  int sx, int sy, int sw, int sh);

}  // namespace qvr::runtime
