// The pixel formats of bitmap contexts and images, and their conversion to and from cairo's
// ARGB32 (premultiplied alpha in a native-endian 32-bit word), in which all drawing happens.
// Skipped bits and bytes are written as all ones; gray is written as the luminance
// 0.299 r + 0.587 g + 0.114 b of the colour; CMYK as color_space.h converts it.
#pragma once

#include <CoreGraphics/CGImage.h>
#include <cairo.h>

#include <cstdint>
#include <optional>

#include "qvr/quartz/color_space.h"

namespace qvr::quartz {

enum class PixelLayout {
  alpha8,  // alpha only, one byte
  gray8,   // one byte of gray, opaque
  rgb555,  // 16 bits: one skipped bit, then 5 bits each of red, green and blue
  rgb24,   // red, green, blue bytes, opaque
  rgba32,  // four bytes: red, green, blue and alpha or a skipped byte, in some order
  cmyk32,  // four bytes: cyan, magenta, yellow, black, opaque
};

struct PixelFormat {
  PixelLayout layout;
  CGBitmapInfo bitmap_info;
  size_t bits_per_component;
  size_t bits_per_pixel;
  bool premultiplied = true;
  bool big_endian_words = true;  // rgb555: the high byte of each 16-bit pixel comes first
  // rgba32 and cmyk32: where in the pixel's four bytes each channel lies; -1 for none.
  // For cmyk32 the four are cyan, magenta, yellow and black.
  int channel[4] = {-1, -1, -1, -1};
  int alpha_byte = -1;
  int skip_byte = -1;

  CGImageAlphaInfo alpha_info() const {
    return CGImageAlphaInfo(bitmap_info & kCGBitmapAlphaInfoMask);
  }
  size_t min_bytes_per_row(size_t width) const { return (width * bits_per_pixel + 7) / 8; }
};

// The formats a bitmap context draws into; none when Quartz refuses the combination.
// `model` is empty for a NULL colour space.
std::optional<PixelFormat> bitmap_context_format(std::optional<ColorModel> model,
                                                 size_t bits_per_component,
                                                 CGBitmapInfo bitmap_info);
// The formats an image is read from.
std::optional<PixelFormat> image_format(std::optional<ColorModel> model, size_t bits_per_component,
                                        size_t bits_per_pixel, CGBitmapInfo bitmap_info);

// The cairo format that lays pixels out exactly as `format` does on this little-endian
// machine, or CAIRO_FORMAT_INVALID when drawing must go through conversion.
cairo_format_t native_cairo_format(const PixelFormat& format);

// The instructions the conversions use: the best the processor has, or SSE2 alone, which
// the build requires (for tests that hold the two to the same results).
enum class PixelInstructions { best, sse2 };
void use_pixel_instructions(PixelInstructions which);

// Whether the format holds cairo's four bytes in another order and nothing else, so that a
// block converts to cairo's format and back where it lies, every byte given back.
bool converts_in_place(const PixelFormat& format);

// Converts a block of width × height pixels; strides are in bytes. For a format that converts
// in place, `from` and `to` may be the same block.
void unpack_pixels(const PixelFormat& format, const uint8_t* from, size_t from_stride,
                   uint8_t* argb, size_t argb_stride, int width, int height);
void pack_pixels(const PixelFormat& format, const uint8_t* argb, size_t argb_stride, uint8_t* to,
                 size_t to_stride, int width, int height);

// Composites a premultiplied solid colour over a block of four-byte premultiplied pixels at
// full coverage, as pixman's OVER does it: each byte becomes the colour's byte plus the byte
// times (255 - alpha) / 255, rounded as pixman rounds, added with saturation. Byte by byte,
// it works in any order of the four bytes; `colour` holds them in the memory's order.
void composite_solid_over(uint8_t* at, size_t stride, int width, int height,
                          const uint8_t colour[4], uint8_t alpha);
// The same with the factor and the rounding given: each byte becomes the colour's byte plus
// (byte × factor + half) × 257 / 65536, rounded down, added with saturation; that is the byte
// times factor / 255 rounded from `half`. OVER is factor 255 − alpha from 0x80; cairo's blend
// of an opaque colour at coverage m over the rest is factor 255 − m from 0x7f.
void composite_solid_scaled(uint8_t* at, size_t stride, int width, int height,
                            const uint8_t colour[4], uint8_t factor, uint8_t half);

}  // namespace qvr::quartz
