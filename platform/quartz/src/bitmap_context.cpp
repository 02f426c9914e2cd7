// Bitmap contexts: drawing into memory in any of the formats pixel_format.h lists.
//
// Where cairo can draw into the memory as it is (little-endian premultiplied ARGB, alpha
// only, at a word's address with a stride cairo accepts), the surface lies over the memory
// itself; skipped alpha is not among them, since cairo leaves what it likes in that byte.
// Otherwise each call converts only the box it may change before drawing and back after: the
// memory always holds the result of the last call in its own format, and pixels the caller
// wrote are what the next call draws over. Premultiplied ARGB in another byte order is
// converted where it lies, and cairo draws into the memory too; every other format goes
// through an ARGB32 surface of the same size. Premultiplied ARGB memory, in cairo's order or
// another, takes a colour filled over a box or stroked around one composited where it lies,
// each pixel at the coverage cairo gives it (box_coverage.h), in its own order, without cairo.
#include <CoreGraphics/CGBitmapContext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "qvr/quartz/box_coverage.h"
#include "qvr/quartz/color_space.h"
#include "qvr/quartz/data_provider.h"
#include "qvr/quartz/entry.h"
#include "qvr/quartz/image.h"
#include "qvr/quartz/pixel_format.h"
#include "qvr/support/console.h"
#include "qvr/support/faults.h"

using namespace qvr::quartz;

namespace {

class BitmapTarget final : public Target {
 public:
  BitmapTarget(const PixelFormat& format, uint8_t* data, bool owns_data, int width, int height,
               size_t stride)
      : format_(format),
        data_(data),
        owns_data_(owns_data),
        width_(width),
        height_(height),
        stride_(stride) {
    cairo_format_t native = native_cairo_format(format);
    // pixman reaches pixels through words of memory: at an address that is not a word's,
    // its solid fills land a byte or more off. Such memory goes through a copy.
    bool word_aligned = reinterpret_cast<uintptr_t>(data) % 4 == 0;
    if (native != CAIRO_FORMAT_INVALID && stride % 4 == 0 && word_aligned &&
        stride >= size_t(cairo_format_stride_for_width(native, width))) {
      surface_ = cairo_image_surface_create_for_data(data, native, width, height, int(stride));
      composites_solids_ = native == CAIRO_FORMAT_ARGB32;
    } else if (converts_in_place(format) && stride % 4 == 0 && word_aligned) {
      converts_ = in_place_ = composites_solids_ = true;
      surface_ = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height,
                                                     int(stride));
    } else {
      converts_ = true;
      surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      scratch_ = cairo_image_surface_get_data(surface_);
      scratch_stride_ = size_t(cairo_image_surface_get_stride(surface_));
    }
    // Where the conversion there and back gives every byte back, unchanged pixels may be
    // written back as they are; elsewhere only the pixels a call changed are.
    bool has_skipped_bits = format.layout == PixelLayout::rgb555 || format.skip_byte >= 0;
    lossless_ = !has_skipped_bits && format.layout != PixelLayout::cmyk32 &&
                format.layout != PixelLayout::rgb24;
    solids_.reserve(2);  // did_change allocates nothing
  }

  ~BitmapTarget() override {
    cairo_surface_destroy(surface_);
    if (owns_data_) std::free(data_);
    if (release_) release_(release_info_, data_);
  }

  // Called with the data once the context is gone, for memory the caller keeps alive for it.
  void set_release(CGBitmapContextReleaseDataCallback release, void* info) {
    release_ = release;
    release_info_ = info;
  }

  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  cairo_surface_t* surface() override { return surface_; }
  bool tracks_changes() const override { return converts_; }
  bool composites_solids() const override { return composites_solids_; }

  // In place, cairo must not read or write a pixel outside the box, or inside `untouched`,
  // between the two calls: those pixels hold the memory's own format.
  void will_change(const DeviceBox& box, const DeviceBox& untouched) override {
    DeviceBox b = box.intersected({0, 0, width_, height_});
    if (b.empty()) return;
    cairo_surface_flush(surface_);
    if (in_place_) {
      each_part_around(b, untouched, [&](const DeviceBox& part) {
        unpack_pixels(format_, at(part), stride_, at(part), stride_, part.width(), part.height());
      });
      cairo_surface_mark_dirty_rectangle(surface_, b.x0, b.y0, b.width(), b.height());
      return;
    }
    unpack_pixels(format_, at(b), stride_, scratch_at(b), scratch_stride(), b.width(), b.height());
    cairo_surface_mark_dirty_rectangle(surface_, b.x0, b.y0, b.width(), b.height());
    if (lossless_) return;
    // What the box held before, so that only the pixels the drawing changed go back.
    before_.resize(size_t(b.width()) * b.height());
    for (int y = 0; y < b.height(); ++y)
      std::memcpy(&before_[size_t(y) * b.width()], scratch_at(b) + y * scratch_stride(),
                  size_t(b.width()) * 4);
  }

  void did_change(const DeviceBox& box, const DeviceBox& untouched, const Paint& fill,
                  const Paint& stroke) override {
    DeviceBox b = box.intersected({0, 0, width_, height_});
    if (b.empty()) return;
    cairo_surface_flush(surface_);
    if (in_place_)
      return each_part_around(b, untouched, [&](const DeviceBox& part) {
        pack_pixels(format_, at(part), stride_, at(part), stride_, part.width(), part.height());
      });
    if (lossless_)
      return pack_pixels(format_, scratch_at(b), scratch_stride(), at(b), stride_, b.width(),
                         b.height());
    if (format_.layout == PixelLayout::cmyk32) note_solid_colours(fill, stroke);
    for (int y = 0; y < b.height(); ++y) {
      auto* row = reinterpret_cast<const uint32_t*>(scratch_at(b) + y * scratch_stride());
      const uint32_t* was = &before_[size_t(y) * b.width()];
      for (int x = 0; x < b.width();) {
        if (row[x] == was[x]) {
          ++x;
          continue;
        }
        int run = x;
        while (run < b.width() && row[run] != was[run]) ++run;
        DeviceBox changed = {b.x0 + x, b.y0 + y, b.x0 + run, b.y0 + y + 1};
        pack_pixels(format_, scratch_at(changed), scratch_stride(), at(changed), stride_, run - x,
                    1);
        if (!solids_.empty()) restore_solid_colours(row, x, run, at(changed));
        x = run;
      }
    }
  }

  // Memory that holds cairo's four bytes, in its order or another, takes the colour's bytes in
  // its own order, composited where they lie at each pixel's coverage: no conversion there and
  // back, no call into cairo. The colour's bytes are cairo's own for it, kept while the colour
  // stays. cairo is told of the pixels changed behind its back, as of any the caller writes.
  bool fill_solid(const BoxCoverage& shape, const DeviceColor& colour) override {
    if (!composites_solids_) return false;
    BoxCoverage inside = shape;
    inside.within = shape.within.intersected({0, 0, width_, height_});
    const DeviceBox& b = inside.within;
    if (b.empty()) return true;
    if (!solid_known_ || std::memcmp(&solid_colour_, &colour, sizeof colour) != 0) {
      uint32_t word = painted_word(colour);
      pack_pixels(format_, reinterpret_cast<const uint8_t*>(&word), 4, solid_bytes_, 4, 1, 1);
      solid_alpha_ = uint8_t(word >> 24);
      solid_colour_ = colour, solid_known_ = true;
    }
    cairo_surface_flush(surface_);
    composite_coverage(data_, stride_, inside, solid_bytes_, solid_alpha_);
    cairo_surface_mark_dirty_rectangle(surface_, b.x0, b.y0, b.width(), b.height());
    return true;
  }

  void flush(Context&) override { cairo_surface_flush(surface_); }

 private:
  // CMYK memory goes through cairo's 8-bit RGB and back, which cannot give every CMYK colour
  // back exactly. A pixel that holds exactly what an opaque CMYK paint of the call paints was
  // painted by it, so it takes that paint's own components.
  struct SolidCmyk {
    uint32_t painted;  // the ARGB32 word cairo paints for the colour
    uint8_t cmyk[4];
  };

  void note_solid_colours(const Paint& fill, const Paint& stroke) {
    solids_.clear();
    for (const Paint* paint : {&fill, &stroke}) {
      if (paint->model != ColorModel::cmyk || paint->device.alpha < 1) continue;
      SolidCmyk solid;
      solid.painted = painted_word(paint->device);
      for (int i = 0; i < 4; ++i)
        solid.cmyk[i] =
            uint8_t(std::lround(std::clamp(double(paint->components[i]), 0.0, 1.0) * 255));
      solids_.push_back(solid);
    }
  }

  void restore_solid_colours(const uint32_t* row, int from, int to, uint8_t* memory) const {
    for (int x = from; x < to; ++x)
      for (const SolidCmyk& solid : solids_) {
        if (row[x] != solid.painted) continue;
        uint8_t* pixel = memory + 4 * (x - from);
        for (int i = 0; i < 4; ++i) pixel[format_.channel[i]] = solid.cmyk[i];
        break;
      }
  }

  // What cairo stores for a colour painted at full coverage, asked of cairo itself so that its
  // rounding is the one compared with.
  static uint32_t painted_word(const DeviceColor& colour) {
    uint32_t word = 0;
    cairo_surface_t* pixel = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(&word), CAIRO_FORMAT_ARGB32, 1, 1, 4);
    cairo_t* cr = cairo_create(pixel);
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_finish(pixel);
    cairo_surface_destroy(pixel);
    return word;
  }

  // The parts of `box` around the box `untouched`: the rows above and below it, then the
  // pixels left and right of it on its rows. The whole box when nothing of it is untouched,
  // or when it is narrower than kLeastSkipped: short pieces of rows, a row of the bitmap
  // apart, convert more slowly than whole rows, which the processor reads ahead. A side
  // narrower than four pixels reaches into the untouched box, where converting there and back
  // changes nothing, so that it converts four pixels at a time.
  static constexpr int kLeastSkipped = 64;
  template <typename Convert>
  static void each_part_around(const DeviceBox& box, const DeviceBox& untouched, Convert convert) {
    DeviceBox hole = untouched.intersected(box);
    if (hole.empty() || hole.width() < kLeastSkipped) return convert(box);
    int left = std::max(hole.x0, box.x0 + 4), right = std::min(hole.x1, box.x1 - 4);
    DeviceBox parts[] = {{box.x0, box.y0, box.x1, hole.y0},
                         {box.x0, hole.y1, box.x1, box.y1},
                         {box.x0, hole.y0, left, hole.y1},
                         {right, hole.y0, box.x1, hole.y1}};
    for (const DeviceBox& part : parts)
      if (!part.empty()) convert(part);
  }

  uint8_t* at(const DeviceBox& b) const {
    return data_ + size_t(b.y0) * stride_ + size_t(b.x0) * format_.bits_per_pixel / 8;
  }
  uint8_t* scratch_at(const DeviceBox& b) const {
    return scratch_ + size_t(b.y0) * scratch_stride_ + size_t(b.x0) * 4;
  }
  size_t scratch_stride() const { return scratch_stride_; }

  PixelFormat format_;
  uint8_t* data_;
  bool owns_data_;
  int width_, height_;
  size_t stride_;
  bool converts_ = false;
  bool in_place_ = false;
  bool composites_solids_ = false;  // fill_solid serves: premultiplied ARGB, cairo's or reordered
  cairo_surface_t* surface_ = nullptr;
  uint8_t* scratch_ = nullptr;
  size_t scratch_stride_ = 0;
  bool lossless_ = false;
  std::vector<uint32_t> before_;
  std::vector<SolidCmyk> solids_;
  bool solid_known_ = false;
  DeviceColor solid_colour_;
  uint8_t solid_bytes_[4] = {}, solid_alpha_ = 0;
  CGBitmapContextReleaseDataCallback release_ = nullptr;
  void* release_info_ = nullptr;
};

constexpr size_t kMaxSide = 32767;  // cairo's image surfaces are no larger

CGContextRef made(Entry& call, Context* context) {
  CGContextRef ref = ref_of_context(context);
  call.result(ref);
  return ref;
}

const char* alpha_info_name(CGBitmapInfo info) {
  static const char* const names[] = {"kCGImageAlphaNone",
                                      "kCGImageAlphaPremultipliedLast",
                                      "kCGImageAlphaPremultipliedFirst",
                                      "kCGImageAlphaLast",
                                      "kCGImageAlphaFirst",
                                      "kCGImageAlphaNoneSkipLast",
                                      "kCGImageAlphaNoneSkipFirst",
                                      "kCGImageAlphaOnly"};
  unsigned alpha = info & kCGBitmapAlphaInfoMask;
  return alpha < sizeof names / sizeof *names ? names[alpha] : "unknown alpha info";
}

// The one line Quartz logs when it refuses a bitmap context's parameters, with the values it
// was given: the bits of a pixel are those of its components, alpha or skipped bits included.
void log_unsupported(const char* name, size_t bpc, size_t bytes_per_row,
                     std::optional<ColorModel> model, CGBitmapInfo info) {
  size_t components = model ? component_count(*model) : 0;
  auto alpha = CGImageAlphaInfo(info & kCGBitmapAlphaInfoMask);
  size_t channels = alpha == kCGImageAlphaOnly ? 1 : components + (alpha != kCGImageAlphaNone);
  size_t bpp = bpc == 5 ? 16 : bpc * channels;
  char line[256];
  std::snprintf(line, sizeof line,
                "%s: unsupported parameter combination: %zu %s bits/component; %zu bits/pixel; "
                "%zu-component color space; %s; %zu bytes/row.",
                name, bpc, info & kCGBitmapFloatComponents ? "floating-point" : "integer", bpp,
                components, alpha_info_name(info), bytes_per_row);
  qvr::support::console_log(line);
}

// Rows hold whole pixels: at least `width` of them, in a whole number of pixels' bytes.
bool fits_rows(const PixelFormat& format, size_t width, size_t bytes_per_row) {
  size_t pixel_bytes = std::max<size_t>(1, format.bits_per_pixel / 8);
  return bytes_per_row >= format.min_bytes_per_row(width) && bytes_per_row % pixel_bytes == 0;
}

CGContextRef create_bitmap_context(const char* name, void* data, size_t width, size_t height,
                                   size_t bpc, size_t bytes_per_row, CGColorSpaceRef space,
                                   CGBitmapInfo info,
                                   CGBitmapContextReleaseDataCallback release = nullptr,
                                   void* release_info = nullptr) {
  ColorSpace* s = color_space_of(space);
  if (space && !s) return nullptr;
  std::optional<ColorModel> model;
  if (s) model = s->model;
  auto format = bitmap_context_format(model, bpc, info);
  if (format && bytes_per_row == 0) bytes_per_row = (format->min_bytes_per_row(width) + 3) / 4 * 4;
  if (!format || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      !fits_rows(*format, width, bytes_per_row)) {
    log_unsupported(name, bpc, bytes_per_row, model, info);
    return nullptr;
  }
  if (bytes_per_row > std::numeric_limits<size_t>::max() / height) return nullptr;
  bool owns = !data;
  if (owns) {
    data = std::calloc(height, bytes_per_row);
    if (!data) return nullptr;
  }
  auto target = std::make_unique<BitmapTarget>(*format, static_cast<uint8_t*>(data), owns,
                                               int(width), int(height), bytes_per_row);
  if (!target->ok()) return nullptr;
  BitmapTarget* drawn_into = target.get();
  cairo_matrix_t flip;
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, double(height));
  CGRect bounds = {{0, 0}, {CGFloat(width), CGFloat(height)}};
  auto* context = new Context(std::move(target), bounds, flip);
  if (!owns) drawn_into->set_release(release, release_info);
  context->bitmap.reset(new BitmapInfo{data, width, height, bpc, format->bits_per_pixel,
                                       bytes_per_row,
                                       qvr::cf::Owned<CGColorSpaceRef>::retain(space), info});
  return ref_of_context(context);
}

const BitmapInfo* bitmap_of(CGContextRef c) {
  Context* context = context_of(c);
  return context ? context->bitmap.get() : nullptr;
}

template <typename Value, typename Get>
Value bitmap_getter(const char* name, CGContextRef c, Value none, Get get) {
  Entry call(name, c);
  const BitmapInfo* b = bitmap_of(c);
  Value value = b ? get(*b) : none;
  if constexpr (std::is_same_v<Value, void*>)
    call.result(tagged(value, kDataTag));
  else if constexpr (std::is_same_v<Value, CGColorSpaceRef>)
    call.result(value);
  else if (std::strstr(name, "BitmapInfo"))
    call.result(lazy([&] { return format_hex(unsigned(value)); }));
  else
    call.result(value);
  return value;
}

}  // namespace

namespace {

// Both makers of bitmap contexts: the journal line under the call's own name, its fault, and
// the context.
CGContextRef bitmap_context_call(const char* name, void* data, size_t width, size_t height,
                                 size_t bits_per_component, size_t bytes_per_row,
                                 CGColorSpaceRef space, CGBitmapInfo info,
                                 CGBitmapContextReleaseDataCallback release, void* release_info) {
  Entry call(name, tagged(data, kDataTag), unsigned(width), unsigned(height),
             unsigned(bits_per_component), unsigned(bytes_per_row), space,
             lazy([&] { return format_hex(info); }));
  if (call.faulted()) return made(call, nullptr);
  CGContextRef context = guarded([&] {
    return create_bitmap_context(name, data, width, height, bits_per_component, bytes_per_row,
                                 space, info, release, release_info);
  });
  return made(call, context_of(context));
}

}  // namespace

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space,
                                   CGBitmapInfo bitmapInfo) {
  return bitmap_context_call("CGBitmapContextCreate", data, width, height, bitsPerComponent,
                             bytesPerRow, space, bitmapInfo, nullptr, nullptr);
}

CGContextRef CGBitmapContextCreateWithData(void* data, size_t width, size_t height,
                                           size_t bitsPerComponent, size_t bytesPerRow,
                                           CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                                           CGBitmapContextReleaseDataCallback releaseCallback,
                                           void* releaseInfo) {
  return bitmap_context_call("CGBitmapContextCreateWithData", data, width, height, bitsPerComponent,
                             bytesPerRow, space, bitmapInfo, releaseCallback, releaseInfo);
}

void* CGBitmapContextGetData(CGContextRef c) {
  return bitmap_getter("CGBitmapContextGetData", c, static_cast<void*>(nullptr),
                       [](const BitmapInfo& b) { return b.data; });
}
size_t CGBitmapContextGetWidth(CGContextRef c) {
  return bitmap_getter("CGBitmapContextGetWidth", c, size_t(0),
                       [](const BitmapInfo& b) { return b.width; });
}
size_t CGBitmapContextGetHeight(CGContextRef c) {
  return bitmap_getter("CGBitmapContextGetHeight", c, size_t(0),
                       [](const BitmapInfo& b) { return b.height; });
}
size_t CGBitmapContextGetBitsPerComponent(CGContextRef c) {
  return bitmap_getter("CGBitmapContextGetBitsPerComponent", c, size_t(0),
                       [](const BitmapInfo& b) { return b.bits_per_component; });
}
size_t CGBitmapContextGetBitsPerPixel(CGContextRef c) {
  return bitmap_getter("CGBitmapContextGetBitsPerPixel", c, size_t(0),
                       [](const BitmapInfo& b) { return b.bits_per_pixel; });
}
size_t CGBitmapContextGetBytesPerRow(CGContextRef c) {
  return bitmap_getter("CGBitmapContextGetBytesPerRow", c, size_t(0),
                       [](const BitmapInfo& b) { return b.bytes_per_row; });
}
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef c) {
  return bitmap_getter("CGBitmapContextGetColorSpace", c, CGColorSpaceRef(nullptr),
                       [](const BitmapInfo& b) { return b.space.get(); });
}
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef c) {
  return CGImageAlphaInfo(bitmap_getter(
      "CGBitmapContextGetAlphaInfo", c, unsigned(kCGImageAlphaNone),
      [](const BitmapInfo& b) { return unsigned(b.bitmap_info & kCGBitmapAlphaInfoMask); }));
}
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c) {
  return bitmap_getter("CGBitmapContextGetBitmapInfo", c, CGBitmapInfo(0),
                       [](const BitmapInfo& b) { return b.bitmap_info; });
}

CGImageRef CGBitmapContextCreateImage(CGContextRef c) {
  Entry call("CGBitmapContextCreateImage", c);
  Context* context = context_of(c);
  const BitmapInfo* b = context ? context->bitmap.get() : nullptr;
  CGImageRef image = nullptr;
  if (b && !call.faulted()) {
    image = guarded([&]() -> CGImageRef {
      context->target().flush(*context);
      size_t size = b->bytes_per_row * b->height;
      void* copy = std::malloc(size);
      if (!copy) return nullptr;
      std::memcpy(copy, b->data, size);
      qvr::cf::Owned<CGDataProviderRef> provider(new_owning_data_provider(copy, size));
      ColorSpace* s = color_space_of(b->space.get());
      std::optional<ColorModel> model;
      if (s) model = s->model;
      auto format = bitmap_context_format(model, b->bits_per_component, b->bitmap_info);
      ImageGeometry geometry{b->width, b->height, b->bits_per_component, b->bits_per_pixel,
                             b->bytes_per_row};
      return ref_of<CGImageRef>(new Image(geometry, *format, b->space.get(), provider.get(), true,
                                          kCGRenderingIntentDefault));
    });
  }
  call.result(image);
  return image;
}
