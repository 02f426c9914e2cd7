// CGImage.
#include "qvr/quartz/image.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "qvr/quartz/color_space.h"
#include "qvr/quartz/data_provider.h"
#include "qvr/quartz/entry.h"
#include "qvr/support/faults.h"

using namespace qvr::quartz;

namespace qvr::quartz {

// The image takes its own reference to the colour space and the provider, so the client may
// release both right after creation. Masks pass a null space. A filled samples value later makes
// create_surface read sample by sample instead of using the pixel format.
Image::Image(const ImageGeometry& geometry, const PixelFormat& format, CGColorSpaceRef space,
             CGDataProviderRef provider, bool should_interpolate, CGColorRenderingIntent intent,
             std::optional<SampleFormat> samples)
    : Object(type_info()),
      geometry(geometry),
      format(format),
      space(cf::Owned<CGColorSpaceRef>::retain(space)),
      provider(cf::Owned<CGDataProviderRef>::retain(provider)),
      should_interpolate(should_interpolate),
      intent(intent),
      samples(std::move(samples)) {}

const cf::TypeInfo& Image::type_info() {
  // The static is set on the first call, so the type is registered once however many images are
  // made.
  static const auto& type = cf::register_type("CGImage", kImageTag);
  return type;
}

// Converts the provider's bytes into a new cairo surface on each call; nothing is cached here. The
// caller owns the result and must destroy it. Null means cairo could not make the surface, while
// missing bytes still give a surface.
cairo_surface_t* Image::create_surface() const {
  // The narrowing to int loses nothing, because both create calls refuse sides above kMaxSide.
  int width = int(geometry.width), height = int(geometry.height);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // On failure cairo returns an error surface rather than null, and it is released like any
    // other.
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo asks for a flush before its pixels are touched directly and for the mark_dirty call
  // after, so the two must stay around the unpacking.
  cairo_surface_flush(surface);
  const DataProvider* source = data_provider_of(provider.get());
  size_t row_bytes = format.min_bytes_per_row(geometry.width);
  size_t rows = 0;  // the rows that lie wholly inside the provider's bytes
  // The last row needs only its pixels, not its padding. With 40 bytes of pixels, 64 bytes per row
  // and 168 bytes of data, (168 - 40) / 64 + 1 gives 3 rows, though 3 * 64 is 192. The first test
  // keeps the unsigned subtraction from wrapping when there is less than one row.
  if (source->bytes() && source->size() >= row_bytes)
    rows = std::min(geometry.height, (source->size() - row_bytes) / geometry.bytes_per_row + 1);
  uint8_t* pixels = cairo_image_surface_get_data(surface);
  size_t stride = size_t(cairo_image_surface_get_stride(surface));
  // Only the complete rows are unpacked. Cairo starts a new surface with zeros, so the rows that
  // the data does not reach stay transparent. With no bytes at all, rows is 0.
  if (samples)
    unpack_samples(*samples, source->bytes(), geometry.bytes_per_row, pixels, stride, width,
                   int(rows));
  else
    unpack_pixels(format, source->bytes(), geometry.bytes_per_row, pixels, stride, width,
                  int(rows));
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace qvr::quartz

namespace {

// Each way out of the two create calls passes through here, so a refusal is journaled with its
// null result just as a success is.
CGImageRef made(Entry& call, Image* image) {
  CGImageRef ref = ref_of<CGImageRef>(image);
  call.result(ref);
  return ref;
}

// cairo's image surfaces are at most this wide and high.
constexpr size_t kMaxSide = 32767;

}  // namespace

CFTypeID CGImageGetTypeID(void) {
  return Image::type_info().id;
}

// Checks run from cheap to costly, and the image is built only when all have passed. The pixel
// data is not read here: a provider with too few bytes is accepted, and create_surface deals with
// the shortage.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat decode[], bool shouldInterpolate,
                         CGColorRenderingIntent intent) {
  Entry call("CGImageCreate", width, height, bitsPerComponent, bitsPerPixel, bytesPerRow, space,
             lazy([&] { return format_hex(bitmapInfo); }), provider, tagged(decode, kDataTag),
             shouldInterpolate, int(intent));
  // This comes first so that the arguments are not used after the entry has reported a fault.
  if (call.faulted()) return made(call, nullptr);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
    return made(call, nullptr);
  if (!data_provider_of(provider)) return made(call, nullptr);
  ColorSpace* s = color_space_of(space);
  // A null space goes on, with the model left empty, and the format lookups decide whether that
  // will do. A space that is given but not recognized is refused at once.
  if (space && !s) return made(call, nullptr);
  std::optional<ColorModel> model;
  if (s) model = s->model;
  // The fast layouts where they serve; samples of any other depth, or to decode, one by one.
  auto format = image_format(model, bitsPerComponent, bitsPerPixel, bitmapInfo);
  std::optional<SampleFormat> samples;
  // A decode array forces the sample path even when a fast layout exists, because the array is
  // handed only to image_sample_format.
  if (!format || decode) {
    samples = image_sample_format(model, bitsPerComponent, bitsPerPixel, bitmapInfo, decode);
    if (!samples) return made(call, nullptr);
    // Here create_surface ignores the layout, since samples is set and is tested first. The bitmap
    // info and depths are still needed for the row size check and the getters.
    format = PixelFormat{PixelLayout::rgba32, bitmapInfo, bitsPerComponent, bitsPerPixel};
  }
  // Rows may be longer than their pixels but not shorter; otherwise neighbouring rows would
  // overlap when unpacked.
  if (bytesPerRow < format->min_bytes_per_row(width)) return made(call, nullptr);
  ImageGeometry geometry{width, height, bitsPerComponent, bitsPerPixel, bytesPerRow};
  // A null fallback is given to guarded, so a failed construction can be reported as a null image.
  return made(call, guarded(nullptr, [&] {
                return new Image(geometry, *format, space, provider, shouldInterpolate, intent,
                                 std::move(samples));
              }));
}

CGImageRef CGImageMaskCreate(size_t width, size_t height, size_t bitsPerComponent,
                             size_t bitsPerPixel, size_t bytesPerRow, CGDataProviderRef provider,
                             const CGFloat decode[], bool shouldInterpolate) {
  Entry call("CGImageMaskCreate", width, height, bitsPerComponent, bitsPerPixel, bytesPerRow,
             provider, tagged(decode, kDataTag), shouldInterpolate);
  if (call.faulted()) return made(call, nullptr);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
    return made(call, nullptr);
  if (!data_provider_of(provider)) return made(call, nullptr);
  // Masks have no fast layout: samples is filled for each one, and unpack_samples turns them into
  // coverage.
  std::optional<SampleFormat> samples = mask_sample_format(bitsPerComponent, bitsPerPixel, decode);
  if (!samples) return made(call, nullptr);
  PixelFormat format{PixelLayout::alpha8, kCGImageAlphaNone, bitsPerComponent, bitsPerPixel};
  if (bytesPerRow < format.min_bytes_per_row(width)) return made(call, nullptr);
  ImageGeometry geometry{width, height, bitsPerComponent, bitsPerPixel, bytesPerRow};
  return made(call, guarded(nullptr, [&] {
                // The colour space is null, so CGImageGetColorSpace answers null for a mask. The
                // info in the format is kCGImageAlphaNone, although the mask is drawn through the
                // alpha channel.
                return new Image(geometry, format, nullptr, provider, shouldInterpolate,
                                 kCGRenderingIntentDefault, std::move(samples));
              }));
}

bool CGImageIsMask(CGImageRef image) {
  Entry call("CGImageIsMask", image);
  Image* i = image_of(image);
  // With no image the answer is false.
  bool mask = i && i->is_mask();
  call.result(mask);
  return mask;
}

CGImageRef CGImageRetain(CGImageRef image) {
  Entry call("CGImageRetain", image);
  if (Image* i = image_of(image)) i->retain();
  // The argument is returned as it came, even when there was no image to retain, so calls can be
  // chained.
  return image;
}

void CGImageRelease(CGImageRef image) {
  Entry call("CGImageRelease", image);
  if (Image* i = image_of(image)) i->release();
}

namespace {

// One journaled getter: the image's value, or `none` for a NULL image.
template <typename Value, typename Get>
Value image_getter(const char* name, CGImageRef image, Value none, Get get) {
  Entry call(name, image);
  Image* i = image_of(image);
  Value value = i ? get(*i) : none;
  // This choice is made at compile time because the cast to unsigned further down does not suit
  // pointers. The name test after it runs at run time and only picks hexadecimal for bitmap flags.
  if constexpr (std::is_pointer_v<Value> || std::is_same_v<Value, bool>)
    call.result(value);
  else if (std::strstr(name, "BitmapInfo"))
    call.result(lazy([&] { return format_hex(unsigned(value)); }));
  else
    call.result(value);
  return value;
}

}  // namespace

size_t CGImageGetWidth(CGImageRef image) {
  return image_getter("CGImageGetWidth", image, size_t(0),
                      [](const Image& i) { return i.geometry.width; });
}
size_t CGImageGetHeight(CGImageRef image) {
  return image_getter("CGImageGetHeight", image, size_t(0),
                      [](const Image& i) { return i.geometry.height; });
}
size_t CGImageGetBitsPerComponent(CGImageRef image) {
  return image_getter("CGImageGetBitsPerComponent", image, size_t(0),
                      [](const Image& i) { return i.geometry.bits_per_component; });
}
size_t CGImageGetBitsPerPixel(CGImageRef image) {
  return image_getter("CGImageGetBitsPerPixel", image, size_t(0),
                      [](const Image& i) { return i.geometry.bits_per_pixel; });
}
size_t CGImageGetBytesPerRow(CGImageRef image) {
  return image_getter("CGImageGetBytesPerRow", image, size_t(0),
                      [](const Image& i) { return i.geometry.bytes_per_row; });
}
CGColorSpaceRef CGImageGetColorSpace(CGImageRef image) {
  // The reference is borrowed from the image: it is not retained for the caller, who must retain
  // it to keep it longer than the image.
  return image_getter("CGImageGetColorSpace", image, CGColorSpaceRef(nullptr),
                      [](const Image& i) { return i.space.get(); });
}
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef image) {
  // The enumeration travels through the getter as an int, so it is journaled as a number, and is
  // cast back for the client.
  return CGImageAlphaInfo(image_getter("CGImageGetAlphaInfo", image, int(kCGImageAlphaNone),
                                       [](const Image& i) { return int(i.format.alpha_info()); }));
}
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef image) {
  return image_getter("CGImageGetBitmapInfo", image, CGBitmapInfo(0),
                      [](const Image& i) { return i.format.bitmap_info; });
}
CGDataProviderRef CGImageGetDataProvider(CGImageRef image) {
  // Borrowed in the same way as the colour space; the image keeps its own reference.
  return image_getter("CGImageGetDataProvider", image, CGDataProviderRef(nullptr),
                      [](const Image& i) { return i.provider.get(); });
}
bool CGImageGetShouldInterpolate(CGImageRef image) {
  return image_getter("CGImageGetShouldInterpolate", image, false,
                      [](const Image& i) { return i.should_interpolate; });
}
CGColorRenderingIntent CGImageGetRenderingIntent(CGImageRef image) {
  return CGColorRenderingIntent(image_getter("CGImageGetRenderingIntent", image,
                                             int(kCGRenderingIntentDefault),
                                             [](const Image& i) { return int(i.intent); }));
}
