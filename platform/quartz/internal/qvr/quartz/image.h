// The CGImage object: a pixel format over a data provider's bytes.
#pragma once

#include <CoreGraphics/CGImage.h>
#include <cairo.h>

#include "qvr/cf/object.h"
#include "qvr/quartz/image_samples.h"
#include "qvr/quartz/objects.h"
#include "qvr/quartz/pixel_format.h"

namespace qvr::quartz {

struct ImageGeometry {
  size_t width, height, bits_per_component, bits_per_pixel, bytes_per_row;
};

class Image final : public cf::Object {
 public:
  // Takes references of its own on the space (which may be NULL) and the provider.
  // `samples`, when given, is how the pixels are read (any depth, a decode array, a mask);
  // `format` then only names the bitmap info.
  Image(const ImageGeometry& geometry, const PixelFormat& format, CGColorSpaceRef space,
        CGDataProviderRef provider, bool should_interpolate, CGColorRenderingIntent intent,
        std::optional<SampleFormat> samples = std::nullopt);
  static const cf::TypeInfo& type_info();

  // The pixels as a new ARGB32 surface, read from the provider now; rows the provider's bytes
  // do not reach are transparent. The caller destroys it; NULL when cairo cannot make it.
  cairo_surface_t* create_surface() const;

  const ImageGeometry geometry;
  const PixelFormat format;
  const cf::Owned<CGColorSpaceRef> space;
  const cf::Owned<CGDataProviderRef> provider;
  const bool should_interpolate;
  const CGColorRenderingIntent intent;
  const std::optional<SampleFormat> samples;

  bool is_mask() const { return samples && samples->mask; }
};

inline Image* image_of(CGImageRef image) {
  return object_as<Image>(image);
}

}  // namespace qvr::quartz
