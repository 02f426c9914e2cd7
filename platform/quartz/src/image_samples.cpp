/*
 * Turns image and mask samples of many depths into the premultiplied 32-bit pixels that cairo
 * draws. The two format functions check a client's description first and give a SampleFormat, or
 * nothing when it cannot be read. unpack_samples then trusts that description and makes no checks
 * of its own, so it must be given only formats accepted here. For each pixel it reads components
 * as fractions, applies the decode array, converts to red, green and blue, and packs the result.
 */
#include "qvr/quartz/image_samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvr::quartz {
namespace {

// These are the depths that RowReader can read. Its default case takes four bytes as a float, so
// 32 is allowed only together with the float flag.
bool depth_read(size_t bpc, bool floats) {
  if (floats) return bpc == 32;
  return bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16;
}

// Sub-byte components pack pixels without a gap; wider ones take whole bytes, and a pixel may
// be wider than its channels (the rest is skipped).
bool pixel_fits(size_t bpc, size_t channels, size_t bpp) {
  // For example, 4-bit RGB must be 12 bits a pixel, while 8-bit RGB may be 24 or 32. The exact fit
  // also keeps each small component inside one byte, which RowReader depends on.
  if (bpc < 8) return bpp == bpc * channels;
  return bpp % 8 == 0 && bpp >= bpc * channels;
}

// Expects two numbers for each pair, the values for sample 0 and for sample 1. Without an array
// the list stays empty, which means samples are used as they are. On false the list may be partly
// filled, so callers drop the format.
bool read_decode(SampleFormat& f, size_t pairs, const CGFloat* decode) {
  if (!decode) return true;
  for (size_t i = 0; i < 2 * pairs; ++i) {
    if (!std::isfinite(double(decode[i]))) return false;
    f.decode.push_back(decode[i]);
  }
  return true;
}

// Reads the component at `index` of a row: its value in 0…1 (a float as it is).
class RowReader {
 public:
  // Only references are kept, so the format and the row must outlive the reader.
  RowReader(const SampleFormat& f, const uint8_t* row) : f_(f), row_(row) {}
  double component(size_t pixel, size_t index) const {
    // Position is counted in bits from the start of the row. For 2-bit RGB, pixel 1 and index 1
    // give 1 * 6 + 1 * 2 = 8, the top two bits of byte 1.
    size_t bit = pixel * f_.bits_per_pixel + index * f_.bits_per_component;
    const uint8_t* at = row_ + bit / 8;
    switch (f_.bits_per_component) {
      case 1:
      case 2:
      case 4: {
        // The leftmost component sits in the highest bits. Dividing by the largest value makes
        // full scale exactly 1: a 2-bit sample of 3 gives 3 / 3.
        unsigned shift = unsigned(8 - bit % 8 - f_.bits_per_component);
        unsigned max = (1u << f_.bits_per_component) - 1;
        return double((at[0] >> shift) & max) / max;
      }
      case 8:
        return at[0] / 255.0;
      case 16: {
        unsigned v = f_.little_endian ? at[0] | at[1] << 8 : at[0] << 8 | at[1];
        return v / 65535.0;
      }
      default: {
        uint8_t b[4] = {at[0], at[1], at[2], at[3]};
        if (!f_.little_endian) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
        float v;
        // Copying the bytes avoids a misaligned read, as a row may start at any address.
        // Infinities and NaN become 0 so they cannot spread through the later arithmetic.
        std::memcpy(&v, b, sizeof v);  // this machine is little-endian
        return std::isfinite(v) ? double(v) : 0.0;
      }
    }
  }

 private:
  const SampleFormat& f_;
  const uint8_t* row_;
};

uint8_t byte_of(double v) {
  // Rounds to the nearest step: 0.5 * 255 is 127.5 and becomes 128.
  return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

}  // namespace

std::optional<SampleFormat> image_sample_format(std::optional<ColorModel> model, size_t bpc,
                                                size_t bpp, CGBitmapInfo info,
                                                const CGFloat* decode) {
  // A flag outside these three groups has no meaning here, so the image is refused rather than
  // misread.
  if (info & ~(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask | kCGBitmapFloatComponents))
    return std::nullopt;
  SampleFormat f;
  f.floats = (info & kCGBitmapFloatComponents) != 0;
  f.alpha = CGImageAlphaInfo(info & kCGBitmapAlphaInfoMask);
  if (f.alpha > kCGImageAlphaOnly || !depth_read(bpc, f.floats)) return std::nullopt;
  CGBitmapInfo order = info & kCGBitmapByteOrderMask;
  if (f.alpha == kCGImageAlphaOnly) {
    f.model.reset();
  } else {
    // Only alpha-only images can do without a colour model.
    if (!model) return std::nullopt;
    f.model = model;
    f.colour_components = component_count(*model);
    // CMYK is not premultiplied: its colour does not scale towards black.
    if (*model == ColorModel::cmyk &&
        (f.alpha == kCGImageAlphaPremultipliedFirst || f.alpha == kCGImageAlphaPremultipliedLast))
      return std::nullopt;
  }
  // A skipped alpha still takes up space, so it counts as a channel: RGB with
  // kCGImageAlphaNoneSkipLast has 4.
  f.channels = f.colour_components + (f.alpha != kCGImageAlphaNone);
  f.bits_per_component = bpc;
  f.bits_per_pixel = bpp;
  if (!pixel_fits(bpc, f.channels, bpp)) return std::nullopt;
  // The byte order names the word a component is read as.
  if (bpc == 16) {
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder16Big &&
        order != kCGBitmapByteOrder16Little)
      return std::nullopt;
    f.little_endian = order == kCGBitmapByteOrder16Little;
  } else if (bpc == 32) {
    if (order != kCGBitmapByteOrderDefault && order != kCGBitmapByteOrder32Big &&
        order != kCGBitmapByteOrder32Little)
      return std::nullopt;
    f.little_endian = order == kCGBitmapByteOrder32Little;
  } else if (order != kCGBitmapByteOrderDefault) {
    // Components of a byte or less have no bytes to swap, so only the default order is accepted.
    return std::nullopt;
  }
  // The array covers the colour components only; alpha has no pair.
  if (!read_decode(f, f.colour_components, decode)) return std::nullopt;
  return f;
}

// The colour model stays unset, since a mask holds only coverage. It has one channel and therefore
// takes one decode pair.
std::optional<SampleFormat> mask_sample_format(size_t bpc, size_t bpp, const CGFloat* decode) {
  SampleFormat f;
  f.mask = true;
  f.bits_per_component = bpc;
  f.bits_per_pixel = bpp;
  f.channels = 1;
  // Quartz's masks are 1, 2, 4 or 8 bits deep.
  if (bpc > 8 || !depth_read(bpc, false) || !pixel_fits(bpc, 1, bpp)) return std::nullopt;
  if (!read_decode(f, 1, decode)) return std::nullopt;
  return f;
}

void unpack_samples(const SampleFormat& f, const uint8_t* from, size_t from_stride, uint8_t* to,
                    size_t to_stride, int width, int height) {
  const bool first = f.alpha == kCGImageAlphaFirst || f.alpha == kCGImageAlphaPremultipliedFirst ||
                     f.alpha == kCGImageAlphaNoneSkipFirst;
  const bool has_alpha = f.alpha != kCGImageAlphaNone && f.alpha != kCGImageAlphaNoneSkipFirst &&
                         f.alpha != kCGImageAlphaNoneSkipLast;
  const bool premultiplied =
      f.alpha == kCGImageAlphaPremultipliedFirst || f.alpha == kCGImageAlphaPremultipliedLast;
  // Skipped alpha that comes first still pushes the colours along by one, which is why position
  // and has_alpha are worked out separately.
  const size_t colour_at = first ? 1 : 0;
  const size_t alpha_at = first ? 0 : f.colour_components;
  auto decoded = [&](size_t i, double v) {
    if (f.decode.empty()) return v;
    // A straight line between the two ends of the pair: with 1 and 0, a sample of 0.25 becomes
    // 0.75.
    return f.decode[2 * i] + v * (f.decode[2 * i + 1] - f.decode[2 * i]);
  };
  for (int y = 0; y < height; ++y) {
    RowReader row(f, from + size_t(y) * from_stride);
    auto* out = reinterpret_cast<uint32_t*>(to + size_t(y) * to_stride);
    for (int x = 0; x < width; ++x) {
      double alpha = 1, c[4] = {0, 0, 0, 0};
      if (f.mask) {
        // Mask samples say how much to hold back: 0 paints fully and 1 not at all. A decode of 1
        // and 0 reverses that.
        alpha = 1 - std::clamp(decoded(0, row.component(size_t(x), 0)), 0.0, 1.0);
      } else if (!f.model) {
        alpha = std::clamp(row.component(size_t(x), 0), 0.0, 1.0);
      } else {
        if (has_alpha) alpha = std::clamp(row.component(size_t(x), alpha_at), 0.0, 1.0);
        for (size_t i = 0; i < f.colour_components; ++i) {
          double v = row.component(size_t(x), colour_at + i);
          // A premultiplied component is decoded as the colour it stands for.
          if (premultiplied && !f.decode.empty()) v = alpha > 0 ? v / alpha : 0;
          c[i] = std::clamp(decoded(i, v), 0.0, 1.0);
          // Multiplying again restores the premultiplied form. With alpha 0.5, a sample of 0.1
          // stands for 0.2, a decode of 1 and 0 makes it 0.8, and 0.4 is stored.
          if (premultiplied && !f.decode.empty()) c[i] *= alpha;
        }
      }
      double red = 0, green = 0, blue = 0;
      // Masks and alpha-only images have no model and keep black here, so their result lies in the
      // alpha byte alone.
      if (f.model) switch (*f.model) {
          case ColorModel::gray:
            red = green = blue = c[0];
            break;
          case ColorModel::rgb:
            red = c[0], green = c[1], blue = c[2];
            break;
          case ColorModel::cmyk:
            // Each ink takes away its own share of light and black dims the rest: cyan 0.2 with
            // black 0.5 gives red 0.8 * 0.5 = 0.4.
            red = (1 - c[0]) * (1 - c[3]), green = (1 - c[1]) * (1 - c[3]);
            blue = (1 - c[2]) * (1 - c[3]);
            break;
        }
      if (!premultiplied) red *= alpha, green *= alpha, blue *= alpha;
      // A premultiplied colour may not exceed its alpha, and source data can break that rule, so
      // it is enforced before packing.
      red = std::min(red, alpha), green = std::min(green, alpha), blue = std::min(blue, alpha);
      // Cairo's ARGB32 is one native 32-bit word with alpha on top, so opaque red is 0xFFFF0000.
      out[x] = uint32_t(byte_of(alpha)) << 24 | uint32_t(byte_of(red)) << 16 |
               uint32_t(byte_of(green)) << 8 | byte_of(blue);
    }
  }
}

}  // namespace qvr::quartz
