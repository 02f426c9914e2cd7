// Image samples of any depth Quartz reads: 1, 2, 4, 8 or 16 bits an integer component, or
// 32-bit floats, for gray, RGB and CMYK images with or without alpha, alpha-only images and
// image masks, each pixel's components mapped through the image's decode array. The fast
// layouts of pixel_format.h serve the common 8-bit formats; these serve every image that
// needs more.
//
// Components lie in the order the alpha info says, packed from the most significant bit of
// each byte; every row starts on a byte. 16-bit components and floats are big-endian unless
// the byte order says little (kCGBitmapByteOrder16Little for 16 bits, 32Little for floats).
// A decode array holds a (Dmin, Dmax) pair for each colour component (one for a mask): a
// component's value v in 0…1 is drawn as Dmin + v·(Dmax − Dmin). Alpha is not decoded. A
// mask sample of 0 lets the fill colour through and 1 holds it back (after decoding).
#pragma once

#include <CoreGraphics/CGImage.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "qvr/quartz/color_space.h"

namespace qvr::quartz {

struct SampleFormat {
  std::optional<ColorModel> model;  // none: an alpha-only image or a mask
  bool mask = false;
  size_t bits_per_component = 8;
  size_t bits_per_pixel = 8;
  bool floats = false;
  bool little_endian = false;
  CGImageAlphaInfo alpha = kCGImageAlphaNone;
  size_t colour_components = 0;  // the model's
  size_t channels = 0;           // the colour components and an alpha or skipped channel
  std::vector<double> decode;    // two per colour component (per mask sample); empty: none
};

// The format of an image's samples; nothing for a combination Quartz does not read. `decode`
// may be NULL.
std::optional<SampleFormat> image_sample_format(std::optional<ColorModel> model, size_t bpc,
                                                size_t bpp, CGBitmapInfo info,
                                                const CGFloat* decode);
std::optional<SampleFormat> mask_sample_format(size_t bpc, size_t bpp, const CGFloat* decode);

// Converts width × height pixels into cairo's premultiplied ARGB32; strides are in bytes.
// For a mask the result is the coverage as alpha over black.
void unpack_samples(const SampleFormat& format, const uint8_t* from, size_t from_stride,
                    uint8_t* argb, size_t argb_stride, int width, int height);

}  // namespace qvr::quartz
