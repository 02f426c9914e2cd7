/*
 * Moves images between PNG files and CGImage objects, with cairo coding the files. Reading
 * repaints the decoded surface as premultiplied ARGB32, copies its pixels into a block of their
 * own and builds an Image over that block; writing saves a surface that the Image makes. Failure
 * is reported by the result, null or false.
 */
#include "qvr/quartz/png.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>

#include "qvr/quartz/color_space.h"
#include "qvr/quartz/data_provider.h"
#include "qvr/quartz/image.h"

namespace qvr::quartz {

CGImageRef create_image_from_png_file(const char* path) {
  if (!path) return nullptr;
  cairo_surface_t* read = cairo_image_surface_create_from_png(path);
  // On failure cairo hands back an error surface, not null, so the status is what tells.
  if (cairo_surface_status(read) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(read);
    return nullptr;
  }
  int width = cairo_image_surface_get_width(read), height = cairo_image_surface_get_height(read);
  // Whatever format cairo read the file into, paint it into ARGB32.
  cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(argb);
  cairo_set_source_surface(cr, read, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(read);
  // Pending drawing must reach memory before the pixels are read directly below.
  cairo_surface_flush(argb);

  CGImageRef image = nullptr;
  size_t stride = size_t(cairo_image_surface_get_stride(argb)), size = stride * height;
  void* bytes = cairo_surface_status(argb) == CAIRO_STATUS_SUCCESS ? std::malloc(size) : nullptr;
  if (bytes) {
    std::memcpy(bytes, cairo_image_surface_get_data(argb), size);
    cf::Owned<CGDataProviderRef> provider(new_owning_data_provider(bytes, size));
    cf::Owned<CGColorSpaceRef> space(new_color_space(ColorModel::rgb));
    // On a little-endian machine ARGB32 is a 32-bit word with premultiplied alpha in its top byte,
    // which these two flags describe.
    CGBitmapInfo info = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;
    auto format = image_format(ColorModel::rgb, 8, 32, info);
    ImageGeometry geometry{size_t(width), size_t(height), 8, 32, stride};
    image = ref_of<CGImageRef>(
        new Image(geometry, *format, space.get(), provider.get(), true, kCGRenderingIntentDefault));
  }
  cairo_surface_destroy(argb);
  return image;
}

bool write_image_to_png_file(CGImageRef image, const char* path) {
  Image* source = image_of(image);
  if (!source || !path) return false;
  cairo_surface_t* surface = source->create_surface();
  if (!surface) return false;
  bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace qvr::quartz
