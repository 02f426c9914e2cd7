/*
 * Makes, loads and saves pictures whose pixels live either in a GWorld or in a byte vector. Each
 * maker fills a PictureState and hands it to picture_object, which ties it to a new object; a
 * failure before that returns an empty reference, and the state frees what it owns. PixelRows is
 * the common view of both stores, so filling, copying and saving need not know which one they work
 * on. Such a view owns nothing and must not outlive the picture's pixels.
 */
#include "pictures.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "class_table.h"

namespace qvr::runtime {

namespace {

// A new picture object around `state`.
ObjectRef picture_object(ObjectStore& store, std::unique_ptr<PictureState> state) {
  ObjectRef picture = ObjectRef::adopt(store.allocate(*store.classes().built_ins().picture));
  picture.get()->side->built_in = std::move(state);
  return picture;
}

PixelRows rows_of(GWorldPtr gworld) {
  PixMapHandle pixmap = GetGWorldPixMap(gworld);
  Rect bounds;
  GetPortBounds(gworld, &bounds);
  auto* data = reinterpret_cast<uint8_t*>(GetPixBaseAddr(pixmap));
  // Without a base address there are no pixels to reach, and the empty rows test false in the
  // callers.
  if (!data) return {};
  return {data, size_t(GetPixRowBytes(pixmap)), bounds.right - bounds.left,
          bounds.bottom - bounds.top};
}

GWorldPtr new_gworld(int width, int height) {
  // A Rect is ordered top, left, bottom, right, hence height before width.
  Rect bounds = {0, 0, short(height), short(width)};
  GWorldPtr gworld = nullptr;
  // Rect sides are signed 16-bit numbers, so 32767 is the longest side a GWorld can have here.
  if (width > 32767 || height > 32767) return nullptr;
  return NewGWorld(&gworld, 32, &bounds, nullptr, nullptr, 0) == noErr ? gworld : nullptr;
}

// Goes row by row because a GWorld's rows may be longer than width × 4 bytes; the alpha byte
// becomes 0xFF too.
void fill_white(const PixelRows& rows) {
  for (int y = 0; y < rows.height; ++y) std::memset(rows.at(0, y), 0xFF, size_t(rows.width) * 4);
}

}  // namespace

PictureState::~PictureState() {
  // The graphics object may be held elsewhere and outlive the picture, so its pointer back is
  // cleared before the pixels go.
  if (auto* g = built_in_state<GraphicsState>(graphics.get())) g->picture = nullptr;
  if (gworld && owns_gworld) DisposeGWorld(gworld);
}

PixelRows PictureState::pixels() const {
  if (gworld) return rows_of(gworld);
  if (image.empty()) return {};
  // Image rows have no padding. The pointer is into the vector, so resizing the image ends the
  // validity of rows taken earlier.
  return {const_cast<uint8_t*>(image.data()), size_t(width) * 4, width, height};
}

bool is_picture_depth(int depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 24 ||
         depth == 32;
}

ObjectRef make_picture(ObjectStore& store, int width, int height, int depth) {
  if (width <= 0 || height <= 0 || !is_picture_depth(depth)) return {};
  auto state = std::make_unique<PictureState>();
  state->width = width;
  state->height = height;
  state->depth = depth;
  if (depth == 32) {
    state->gworld = new_gworld(width, height);
    if (!state->gworld) return {};
    state->owns_gworld = true;
  } else {
    // Worked out in 64 bits, where the product of two positive ints and 4 cannot overflow. A
    // square of 23170 takes 2147395600 bytes and passes; one of 23171 is refused.
    if (uint64_t(width) * uint64_t(height) * 4 > uint64_t(INT32_MAX)) return {};
    state->image.resize(size_t(width) * size_t(height) * 4);
  }
  fill_white(state->pixels());
  return picture_object(store, std::move(state));
}

ObjectRef make_picture_from_gworld(ObjectStore& store, GWorldPtr gworld, bool give_away) {
  PixelRows from = GetGWorldPixMap(gworld) ? rows_of(gworld) : PixelRows{};
  // Refused before any state exists, so even with give_away the GWorld is still the caller's after
  // this return.
  if (!from) return {};
  auto state = std::make_unique<PictureState>();
  state->width = from.width;
  state->height = from.height;
  if (give_away) {
    state->gworld = gworld;
  } else {
    state->gworld = new_gworld(from.width, from.height);
    if (!state->gworld) return {};
    PixelRows to = rows_of(state->gworld);
    // The two GWorlds may differ in row length, so only the pixels of each row are copied. The
    // source must hold four bytes a pixel.
    for (int y = 0; y < from.height; ++y)
      std::memcpy(to.at(0, y), from.at(0, y), size_t(from.width) * 4);
  }
  state->owns_gworld = true;
  return picture_object(store, std::move(state));
}

ObjectRef load_picture(ObjectStore& store, const std::string& path) {
  cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
  cairo_format_t format = cairo_image_surface_get_format(read);
  ObjectRef picture;
  // cairo reads a PNG as premultiplied ARGB32, or as RGB24 when it has no alpha.
  if (cairo_surface_status(read) == CAIRO_STATUS_SUCCESS &&
      (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24)) {
    // depth keeps its default of 32 although the pixels go into the image; kind() tells the two
    // apart by gworld, not by depth.
    auto state = std::make_unique<PictureState>();
    state->width = cairo_image_surface_get_width(read);
    state->height = cairo_image_surface_get_height(read);
    state->image.resize(size_t(state->width) * size_t(state->height) * 4);
    const uint8_t* data = cairo_image_surface_get_data(read);
    size_t stride = size_t(cairo_image_surface_get_stride(read));
    // The top byte of an RGB24 pixel is undefined in cairo, so it is forced to 0xFF; ARGB32 keeps
    // its own alpha.
    uint32_t opaque = format == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0;
    PixelRows to = state->pixels();
    for (int y = 0; y < to.height; ++y)
      for (int x = 0; x < to.width; ++x) {
        uint32_t word;
        std::memcpy(&word, data + size_t(y) * stride + size_t(x) * 4, 4);
        word |= opaque;
        uint8_t* p = to.at(x, y);
        // cairo's pixel is a word in the machine's byte order; shifting gives alpha, red, green,
        // blue on any machine. 0x80402010 is stored as 80 40 20 10.
        p[0] = uint8_t(word >> 24);
        p[1] = uint8_t(word >> 16);
        p[2] = uint8_t(word >> 8);
        p[3] = uint8_t(word);
      }
    picture = picture_object(store, std::move(state));
  }
  // cairo returns a surface object even for a failed read, so it is destroyed on both paths, after
  // the last use of data.
  cairo_surface_destroy(read);
  return picture;
}

bool save_picture(const Object* picture, const std::string& path) {
  const auto* state = built_in_state<PictureState>(picture);
  PixelRows rows = state ? state->pixels() : PixelRows{};
  if (!rows) return false;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, rows.width, rows.height);
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    return false;
  }
  uint8_t* data = cairo_image_surface_get_data(out);
  size_t stride = size_t(cairo_image_surface_get_stride(out));
  for (int y = 0; y < rows.height; ++y)
    for (int x = 0; x < rows.width; ++x) {
      const uint8_t* p = rows.at(x, y);
      uint32_t word = 0xFF000000u | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
      std::memcpy(data + size_t(y) * stride + size_t(x) * 4, &word, 4);
    }
  // cairo must be told that the pixels were changed directly, before it reads them for the PNG.
  cairo_surface_mark_dirty(out);
  bool written = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  return written;
}

}  // namespace qvr::runtime
