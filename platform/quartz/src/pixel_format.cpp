#include "qvr/quartz/pixel_format.h"

#include <emmintrin.h>
#include <tmmintrin.h>

#include <algorithm>
#include <cstring>

namespace qvr::quartz {
namespace {

constexpr CGBitmapInfo kOrderDefault = kCGBitmapByteOrderDefault;
constexpr CGBitmapInfo kOrder16Little = kCGBitmapByteOrder16Little;
constexpr CGBitmapInfo kOrder16Big = kCGBitmapByteOrder16Big;
constexpr CGBitmapInfo kOrder32Little = kCGBitmapByteOrder32Little;
constexpr CGBitmapInfo kOrder32Big = kCGBitmapByteOrder32Big;

PixelFormat single_byte(PixelLayout layout, CGBitmapInfo info) {
  return PixelFormat{layout, info, 8, 8};
}

// A 32-bit format whose channels, in big-endian order, are `order` (e.g. "ARGB", "RGBX");
// the little-endian byte order reverses them in memory.
PixelFormat four_bytes(PixelLayout layout, CGBitmapInfo info, const char* order, bool little,
                       bool premultiplied) {
  PixelFormat f{layout, info, 8, 32};
  f.premultiplied = premultiplied;
  const char* names = layout == PixelLayout::cmyk32 ? "CMYK" : "RGB";
  for (int i = 0; i < 4; ++i) {
    int at = little ? 3 - i : i;
    char c = order[i];
    if (c == 'A')
      f.alpha_byte = at;
    else if (c == 'X')
      f.skip_byte = at;
    else
      f.channel[std::strchr(names, c) - names] = at;
  }
  return f;
}

// The channel order of the 32-bit RGB alpha infos.
const char* rgb32_order(CGImageAlphaInfo alpha) {
  switch (alpha) {
    case kCGImageAlphaPremultipliedLast:
    case kCGImageAlphaLast:
      return "RGBA";
    case kCGImageAlphaPremultipliedFirst:
    case kCGImageAlphaFirst:
      return "ARGB";
    case kCGImageAlphaNoneSkipLast:
      return "RGBX";
    case kCGImageAlphaNoneSkipFirst:
      return "XRGB";
    default:
      return nullptr;
  }
}

// The 32-bit and 16-bit formats; `image` also admits what only images may hold.
std::optional<PixelFormat> format_for(std::optional<ColorModel> model, size_t bpc, size_t bpp,
                                      CGBitmapInfo info, bool image) {
  if (info & ~(kCGBitmapAlphaInfoMask | kCGBitmapByteOrderMask | kCGBitmapFloatComponents))
    return std::nullopt;
  if (info & kCGBitmapFloatComponents) return std::nullopt;
  auto alpha = CGImageAlphaInfo(info & kCGBitmapAlphaInfoMask);
  CGBitmapInfo order = info & kCGBitmapByteOrderMask;
  if (alpha > kCGImageAlphaOnly) return std::nullopt;

  if (alpha == kCGImageAlphaOnly) {
    if (bpc != 8 || bpp != 8 || order != kOrderDefault) return std::nullopt;
    if (model && *model != ColorModel::gray) return std::nullopt;
    return single_byte(PixelLayout::alpha8, info);
  }
  if (!model) return std::nullopt;
  switch (*model) {
    case ColorModel::gray:
      if (bpc != 8 || bpp != 8 || alpha != kCGImageAlphaNone || order != kOrderDefault)
        return std::nullopt;
      return single_byte(PixelLayout::gray8, info);
    case ColorModel::cmyk:
      if (bpc != 8 || bpp != 32 || alpha != kCGImageAlphaNone) return std::nullopt;
      if (order != kOrderDefault && order != kOrder32Big && order != kOrder32Little)
        return std::nullopt;
      return four_bytes(PixelLayout::cmyk32, info, "CMYK", order == kOrder32Little, true);
    case ColorModel::rgb:
      break;
  }
  if (bpc == 5) {
    if (bpp != 16 || alpha != kCGImageAlphaNoneSkipFirst) return std::nullopt;
    if (order != kOrderDefault && order != kOrder16Big && order != kOrder16Little)
      return std::nullopt;
    PixelFormat f{PixelLayout::rgb555, info, 5, 16};
    f.big_endian_words = order != kOrder16Little;
    return f;
  }
  if (bpc != 8) return std::nullopt;
  if (image && bpp == 24 && alpha == kCGImageAlphaNone && order == kOrderDefault)
    return PixelFormat{PixelLayout::rgb24, info, 8, 24};
  const char* channels = rgb32_order(alpha);
  if (bpp != 32 || !channels) return std::nullopt;
  if (!image && (alpha == kCGImageAlphaFirst || alpha == kCGImageAlphaLast)) return std::nullopt;
  if (order != kOrderDefault && order != kOrder32Big && order != kOrder32Little)
    return std::nullopt;
  bool premultiplied = alpha != kCGImageAlphaFirst && alpha != kCGImageAlphaLast;
  return four_bytes(PixelLayout::rgba32, info, channels, order == kOrder32Little, premultiplied);
}

inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

inline uint8_t div255(uint32_t v) {
  return uint8_t((v + 127) / 255);
}

inline uint8_t expand5(uint32_t v) {
  return uint8_t(v << 3 | v >> 2);
}
inline uint32_t reduce5(uint32_t v) {
  return (v * 31 + 127) / 255;
}

inline uint8_t gray_of(uint32_t r, uint32_t g, uint32_t b) {
  return uint8_t((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// A rearrangement of a pixel's four bytes that the word can make with a byte swap and a
// rotation: byte k of the result is byte (k + rotate) % 4 of the word, or of its swap.
struct WordShuffle {
  bool swapped;
  int rotate;
};

// source[k] names the input byte that becomes output byte k, -1 for a byte of all ones.
std::optional<WordShuffle> word_shuffle_for(const int source[4]) {
  for (bool swapped : {false, true})
    for (int rotate = 0; rotate < 4; ++rotate) {
      bool all = true;
      for (int k = 0; k < 4; ++k) {
        int at = (k + rotate) % 4;
        all = all && source[k] == (swapped ? 3 - at : at);
      }
      if (all) return WordShuffle{swapped, rotate};
    }
  return std::nullopt;
}

template <bool kSwapped, int kRotate>
inline uint32_t shuffled(uint32_t v) {
  if (kSwapped) v = __builtin_bswap32(v);
  return kRotate ? v >> (8 * kRotate) | v << (32 - 8 * kRotate) : v;
}

template <bool kSwapped, int kRotate>
inline __m128i shuffled(__m128i v) {
  if (kSwapped) {
    v = _mm_shufflelo_epi16(_mm_shufflehi_epi16(v, 0xB1), 0xB1);   // the halves swapped
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));  // the bytes in each
  }
  if (kRotate)
    v = _mm_or_si128(_mm_srli_epi32(v, 8 * kRotate), _mm_slli_epi32(v, 32 - 8 * kRotate));
  return v;
}

// A block of a shuffle, four pixels at a time. A row of four or more ends with the four
// pixels that end it, read before anything is written: the row may be converted where it
// lies, and the last four may overlap those before them.
template <bool kSwapped, int kRotate>
void shuffle_block(const uint8_t* from, size_t from_stride, uint8_t* to, size_t to_stride,
                   int width, int height) {
  // From the last row up: a block converted where it lies before drawing leaves its first rows
  // in the cache for the drawing, which starts there and ends at the last rows, where the
  // conversion back starts.
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* from_row = from + y * from_stride;
    uint8_t* to_row = to + y * to_stride;
    if (width < 4) {
      for (int x = 0; x < width; ++x) {
        uint32_t v;
        std::memcpy(&v, from_row + 4 * x, 4);
        v = shuffled<kSwapped, kRotate>(v);
        std::memcpy(to_row + 4 * x, &v, 4);
      }
      continue;
    }
    const size_t last = size_t(width - 4) * 4;
    __m128i end = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from_row + last));
    for (int x = 0; x + 4 < width; x += 4) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from_row + 4 * x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to_row + 4 * x), shuffled<kSwapped, kRotate>(v));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to_row + last), shuffled<kSwapped, kRotate>(end));
  }
}

template <bool kSwapped>
void shuffle_block(const uint8_t* from, size_t from_stride, uint8_t* to, size_t to_stride,
                   int width, int height, int rotate) {
  switch (rotate) {
    case 0:
      return shuffle_block<kSwapped, 0>(from, from_stride, to, to_stride, width, height);
    case 1:
      return shuffle_block<kSwapped, 1>(from, from_stride, to, to_stride, width, height);
    case 2:
      return shuffle_block<kSwapped, 2>(from, from_stride, to, to_stride, width, height);
    default:
      return shuffle_block<kSwapped, 3>(from, from_stride, to, to_stride, width, height);
  }
}

// Each 32-bit pixel's bytes rearranged: byte k of an output pixel is byte source[k] of the
// input pixel, or 255 where source[k] is -1; `to` may be `from`. Four pixels at a time with
// SSE2; a swap and a rotation of the word (the byte swap of big-endian ARGB among them) take
// a few instructions for the four.
PixelInstructions instructions = PixelInstructions::best;

template <bool kFills>
__attribute__((target("ssse3"))) inline __m128i shuffled(__m128i v, __m128i pick, __m128i fill) {
  v = _mm_shuffle_epi8(v, pick);
  return kFills ? _mm_or_si128(v, fill) : v;
}

template <bool kFills>
__attribute__((target("ssse3"))) inline __m128i shuffled(const uint8_t* at, __m128i pick,
                                                         __m128i fill) {
  return shuffled<kFills>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), pick, fill);
}

template <bool kFills>
__attribute__((target("ssse3"))) void shuffle_bytes(const uint8_t* from, size_t from_stride,
                                                    uint8_t* to, size_t to_stride, int width,
                                                    int height, __m128i pick, __m128i fill) {
  // From the last row up: a block converted where it lies before drawing leaves its first rows
  // in the cache for the drawing, which starts there and ends at the last rows, where the
  // conversion back starts.
  if (width == 4) {  // the sides of a stroked rectangle: one shuffle a row
    for (int y = height - 1; y >= 0; --y)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + y * to_stride),
                       shuffled<kFills>(from + y * from_stride, pick, fill));
    return;
  }
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* from_row = from + y * from_stride;
    uint8_t* to_row = to + y * to_stride;
    if (width < 4) {
      for (int x = 0; x < width; ++x) {
        int32_t word;
        std::memcpy(&word, from_row + 4 * x, 4);
        word = _mm_cvtsi128_si32(shuffled<kFills>(_mm_cvtsi32_si128(word), pick, fill));
        std::memcpy(to_row + 4 * x, &word, 4);
      }
      continue;
    }
    const size_t last = size_t(width - 4) * 4;
    __m128i end = shuffled<kFills>(from_row + last, pick, fill);
    int x = 0;
    for (; x + 16 < width; x += 16) {
      __m128i a = shuffled<kFills>(from_row + 4 * x, pick, fill);
      __m128i b = shuffled<kFills>(from_row + 4 * x + 16, pick, fill);
      __m128i c = shuffled<kFills>(from_row + 4 * x + 32, pick, fill);
      __m128i d = shuffled<kFills>(from_row + 4 * x + 48, pick, fill);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to_row + 4 * x), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to_row + 4 * x + 16), b);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to_row + 4 * x + 32), c);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to_row + 4 * x + 48), d);
    }
    for (; x + 4 < width; x += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to_row + 4 * x),
                       shuffled<kFills>(from_row + 4 * x, pick, fill));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to_row + last), end);
  }
}

// With SSSE3, which every Intel Mac but the first has, one byte shuffle (and an OR for bytes
// of all ones) rearranges four pixels whatever the order; the build asks only for SSE2, so it
// is used where the processor has it. Sixteen pixels a turn, and the row's last four as
// shuffle_block ends it.
__attribute__((target("ssse3"))) void shuffle_bytes(const uint8_t* from, size_t from_stride,
                                                    uint8_t* to, size_t to_stride, int width,
                                                    int height, const int source[4]) {
  // Byte k of each pixel picks byte source[k] of the same pixel; 0x80 picks a zero, which
  // the OR fills with ones.
  uint32_t picks = 0, ones = 0;
  for (int k = 0; k < 4; ++k) {
    picks |= uint32_t(source[k] < 0 ? 0x80 : source[k]) << (8 * k);
    ones |= uint32_t(source[k] < 0 ? 0xff : 0) << (8 * k);
  }
  const __m128i pick = _mm_add_epi8(_mm_set1_epi32(int(picks)),
                                    _mm_set_epi32(0x0c0c0c0c, 0x08080808, 0x04040404, 0));
  const __m128i fill = _mm_set1_epi32(int(ones));
  if (ones) return shuffle_bytes<true>(from, from_stride, to, to_stride, width, height, pick, fill);
  shuffle_bytes<false>(from, from_stride, to, to_stride, width, height, pick, fill);
}

bool has_ssse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

void rearrange_bytes(const uint8_t* from, size_t from_stride, uint8_t* to, size_t to_stride,
                     int width, int height, const int source[4]) {
  if (instructions == PixelInstructions::best && has_ssse3())
    return shuffle_bytes(from, from_stride, to, to_stride, width, height, source);
  if (auto s = word_shuffle_for(source)) {
    if (s->swapped)
      return shuffle_block<true>(from, from_stride, to, to_stride, width, height, s->rotate);
    return shuffle_block<false>(from, from_stride, to, to_stride, width, height, s->rotate);
  }
  const __m128i low_byte = _mm_set1_epi32(0xff);
  __m128i filled = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k)
    if (source[k] < 0) filled = _mm_or_si128(filled, _mm_set1_epi32(int(0xffu << (8 * k))));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = from + y * from_stride;
    uint8_t* out_row = to + y * to_stride;
    int x = 0;
    for (; x + 4 <= width; x += 4) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
      __m128i out = filled;
      for (int k = 0; k < 4; ++k) {
        if (source[k] < 0) continue;
        __m128i byte = _mm_and_si128(_mm_srl_epi32(v, _mm_cvtsi32_si128(8 * source[k])), low_byte);
        out = _mm_or_si128(out, _mm_sll_epi32(byte, _mm_cvtsi32_si128(8 * k)));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out_row + 4 * x), out);
    }
    // The pixel read whole before it is written, so that `to` may be `from`.
    for (; x < width; ++x) {
      uint8_t pixel[4];
      std::memcpy(pixel, row + 4 * x, 4);
      for (int k = 0; k < 4; ++k) out_row[4 * x + k] = source[k] < 0 ? 255 : pixel[source[k]];
    }
  }
}

template <typename Convert>
void each_row(const uint8_t* from, size_t from_stride, uint8_t* to, size_t to_stride, int height,
              Convert convert) {
  for (int y = 0; y < height; ++y) convert(from + y * from_stride, to + y * to_stride);
}

}  // namespace

void use_pixel_instructions(PixelInstructions which) {
  instructions = which;
}

std::optional<PixelFormat> bitmap_context_format(std::optional<ColorModel> model, size_t bpc,
                                                 CGBitmapInfo info) {
  size_t bpp = 0;
  auto alpha = CGImageAlphaInfo(info & kCGBitmapAlphaInfoMask);
  if (bpc == 5)
    bpp = 16;
  else if (bpc == 8)
    bpp = alpha == kCGImageAlphaOnly || (model && *model == ColorModel::gray) ? 8 : 32;
  else
    return std::nullopt;
  return format_for(model, bpc, bpp, info, false);
}

std::optional<PixelFormat> image_format(std::optional<ColorModel> model, size_t bpc, size_t bpp,
                                        CGBitmapInfo info) {
  return format_for(model, bpc, bpp, info, true);
}

cairo_format_t native_cairo_format(const PixelFormat& f) {
  if (f.layout == PixelLayout::alpha8) return CAIRO_FORMAT_A8;
  if (f.layout != PixelLayout::rgba32) return CAIRO_FORMAT_INVALID;
  // cairo's words are native-endian: blue, green, red, alpha in memory here.
  bool bgr = f.channel[0] == 2 && f.channel[1] == 1 && f.channel[2] == 0;
  if (!bgr) return CAIRO_FORMAT_INVALID;
  if (f.alpha_byte == 3 && f.premultiplied) return CAIRO_FORMAT_ARGB32;
  // Not RGB24 for a skipped byte: cairo leaves whatever it likes there, and a skipped byte
  // must read as all ones.
  return CAIRO_FORMAT_INVALID;
}

bool converts_in_place(const PixelFormat& f) {
  return f.layout == PixelLayout::rgba32 && f.premultiplied && f.alpha_byte >= 0 &&
         native_cairo_format(f) == CAIRO_FORMAT_INVALID;
}

void unpack_pixels(const PixelFormat& f, const uint8_t* from, size_t from_stride, uint8_t* to,
                   size_t to_stride, int width, int height) {
  switch (f.layout) {
    case PixelLayout::alpha8:
      return each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
        auto* out = reinterpret_cast<uint32_t*>(d);
        for (int x = 0; x < width; ++x) out[x] = uint32_t(s[x]) << 24;
      });
    case PixelLayout::gray8:
      return each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
        auto* out = reinterpret_cast<uint32_t*>(d);
        for (int x = 0; x < width; ++x) out[x] = argb(255, s[x], s[x], s[x]);
      });
    case PixelLayout::rgb555:
      return each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
        auto* out = reinterpret_cast<uint32_t*>(d);
        for (int x = 0; x < width; ++x) {
          uint32_t hi = s[2 * x], lo = s[2 * x + 1];
          uint32_t w = f.big_endian_words ? hi << 8 | lo : lo << 8 | hi;
          out[x] = argb(255, expand5(w >> 10 & 31), expand5(w >> 5 & 31), expand5(w & 31));
        }
      });
    case PixelLayout::rgb24:
      return each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
        auto* out = reinterpret_cast<uint32_t*>(d);
        for (int x = 0; x < width; ++x) out[x] = argb(255, s[3 * x], s[3 * x + 1], s[3 * x + 2]);
      });
    case PixelLayout::cmyk32: {
      const int c = f.channel[0], m = f.channel[1], yy = f.channel[2], k = f.channel[3];
      return each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
        auto* out = reinterpret_cast<uint32_t*>(d);
        for (int x = 0; x < width; ++x) {
          const uint8_t* p = s + 4 * x;
          uint32_t white = 255 - p[k];
          out[x] = argb(255, div255((255 - p[c]) * white), div255((255 - p[m]) * white),
                        div255((255 - p[yy]) * white));
        }
      });
    }
    case PixelLayout::rgba32:
      break;
  }
  const int r = f.channel[0], g = f.channel[1], b = f.channel[2], a = f.alpha_byte;
  if (native_cairo_format(f) == CAIRO_FORMAT_ARGB32) {
    for (int y = 0; y < height; ++y)
      std::memcpy(to + y * to_stride, from + y * from_stride, size_t(width) * 4);
    return;
  }
  // Premultiplied colour only moves: cairo's word holds blue, green, red, alpha in memory here.
  if (f.premultiplied) {
    const int source[4] = {b, g, r, a};
    return rearrange_bytes(from, from_stride, to, to_stride, width, height, source);
  }
  each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
    auto* out = reinterpret_cast<uint32_t*>(d);
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = s + 4 * x;
      uint32_t alpha = a >= 0 ? p[a] : 255;
      uint32_t red = p[r], green = p[g], blue = p[b];
      if (!f.premultiplied && alpha != 255)
        red = div255(red * alpha), green = div255(green * alpha), blue = div255(blue * alpha);
      out[x] = argb(alpha, red, green, blue);
    }
  });
}

void pack_pixels(const PixelFormat& f, const uint8_t* from, size_t from_stride, uint8_t* to,
                 size_t to_stride, int width, int height) {
  // Formats without alpha take the premultiplied colour: what was drawn, over black where
  // something was cleared.
  switch (f.layout) {
    case PixelLayout::alpha8:
      return each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
        auto* in = reinterpret_cast<const uint32_t*>(s);
        for (int x = 0; x < width; ++x) d[x] = uint8_t(in[x] >> 24);
      });
    case PixelLayout::gray8:
      return each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
        auto* in = reinterpret_cast<const uint32_t*>(s);
        for (int x = 0; x < width; ++x)
          d[x] = gray_of(in[x] >> 16 & 255, in[x] >> 8 & 255, in[x] & 255);
      });
    case PixelLayout::rgb555:
      return each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
        auto* in = reinterpret_cast<const uint32_t*>(s);
        for (int x = 0; x < width; ++x) {
          uint32_t p = in[x];
          uint32_t w =
              0x8000 | reduce5(p >> 16 & 255) << 10 | reduce5(p >> 8 & 255) << 5 | reduce5(p & 255);
          d[2 * x] = uint8_t(f.big_endian_words ? w >> 8 : w);
          d[2 * x + 1] = uint8_t(f.big_endian_words ? w : w >> 8);
        }
      });
    case PixelLayout::rgb24:
      return each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
        auto* in = reinterpret_cast<const uint32_t*>(s);
        for (int x = 0; x < width; ++x) {
          d[3 * x] = uint8_t(in[x] >> 16), d[3 * x + 1] = uint8_t(in[x] >> 8);
          d[3 * x + 2] = uint8_t(in[x]);
        }
      });
    case PixelLayout::cmyk32: {
      const int c = f.channel[0], m = f.channel[1], yy = f.channel[2], k = f.channel[3];
      return each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
        auto* in = reinterpret_cast<const uint32_t*>(s);
        for (int x = 0; x < width; ++x) {
          uint32_t red = in[x] >> 16 & 255, green = in[x] >> 8 & 255, blue = in[x] & 255;
          uint32_t top = std::max({red, green, blue});
          uint8_t* p = d + 4 * x;
          p[k] = uint8_t(255 - top);
          if (top == 0) {
            p[c] = p[m] = p[yy] = 0;
            continue;
          }
          p[c] = uint8_t(((top - red) * 255 + top / 2) / top);
          p[m] = uint8_t(((top - green) * 255 + top / 2) / top);
          p[yy] = uint8_t(((top - blue) * 255 + top / 2) / top);
        }
      });
    }
    case PixelLayout::rgba32:
      break;
  }
  const int r = f.channel[0], g = f.channel[1], b = f.channel[2], a = f.alpha_byte;
  if (native_cairo_format(f) == CAIRO_FORMAT_ARGB32) {
    for (int y = 0; y < height; ++y)
      std::memcpy(to + y * to_stride, from + y * from_stride, size_t(width) * 4);
    return;
  }
  if (f.premultiplied) {
    // Byte m of the memory pixel is cairo's byte source[m]: blue 0, green 1, red 2, alpha 3.
    int source[4] = {-1, -1, -1, -1};
    source[r] = 2, source[g] = 1, source[b] = 0;
    if (a >= 0) source[a] = 3;
    return rearrange_bytes(from, from_stride, to, to_stride, width, height, source);
  }
  each_row(from, from_stride, to, to_stride, height, [&](auto* s, auto* d) {
    auto* in = reinterpret_cast<const uint32_t*>(s);
    for (int x = 0; x < width; ++x) {
      uint8_t* p = d + 4 * x;
      uint32_t alpha = in[x] >> 24;
      uint32_t red = in[x] >> 16 & 255, green = in[x] >> 8 & 255, blue = in[x] & 255;
      if (!f.premultiplied && alpha != 0 && alpha != 255)
        red = std::min(255u, (red * 255 + alpha / 2) / alpha),
        green = std::min(255u, (green * 255 + alpha / 2) / alpha),
        blue = std::min(255u, (blue * 255 + alpha / 2) / alpha);
      p[r] = uint8_t(red), p[g] = uint8_t(green), p[b] = uint8_t(blue);
      if (a >= 0) p[a] = uint8_t(alpha);
      if (f.skip_byte >= 0) p[f.skip_byte] = 255;
    }
  });
}

void composite_solid_over(uint8_t* at, size_t stride, int width, int height,
                          const uint8_t colour[4], uint8_t alpha) {
  // x * (255 - alpha) / 255 as pixman's SSE2 code rounds it: ((x * (255 - alpha) + 0x80) * 0x101)
  // >> 16.
  composite_solid_scaled(at, stride, width, height, colour, uint8_t(255 - alpha), 0x80);
}

void composite_solid_scaled(uint8_t* at, size_t stride, int width, int height,
                            const uint8_t colour[4], uint8_t factor, uint8_t half) {
  uint32_t word;
  std::memcpy(&word, colour, 4);
  const __m128i source = _mm_set1_epi32(int(word)), zero = _mm_setzero_si128();
  const __m128i by = _mm_set1_epi16(short(factor)), from = _mm_set1_epi16(short(half)),
                spread = _mm_set1_epi16(0x101);
  auto scaled4 = [&](__m128i bytes) {
    __m128i t = _mm_adds_epu16(_mm_mullo_epi16(bytes, by), from);
    return _mm_mulhi_epu16(t, spread);
  };
  for (int y = 0; y < height; ++y) {
    uint8_t* row = at + size_t(y) * stride;
    int x = 0;
    for (; x + 4 <= width; x += 4) {
      __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
      __m128i low = scaled4(_mm_unpacklo_epi8(d, zero)), high = scaled4(_mm_unpackhi_epi8(d, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 4 * x),
                       _mm_adds_epu8(source, _mm_packus_epi16(low, high)));
    }
    // The pixels left over one at a time, in the same lanes: the narrow columns at the edges
    // of antialiased boxes are all such pixels.
    for (; x < width; ++x) {
      int32_t pixel;
      std::memcpy(&pixel, row + 4 * x, 4);
      __m128i low = scaled4(_mm_unpacklo_epi8(_mm_cvtsi32_si128(pixel), zero));
      pixel = _mm_cvtsi128_si32(_mm_adds_epu8(source, _mm_packus_epi16(low, zero)));
      std::memcpy(row + 4 * x, &pixel, 4);
    }
  }
}

}  // namespace qvr::quartz
