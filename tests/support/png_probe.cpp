// png_probe FILE WIDTHxHEIGHT [X,Y=RRGGBBAA[~TOLERANCE]]...
// Reads a PNG file independently of the stand-ins (with cairo's own reader) and checks its size
// and the colour of the pixels named: X and Y count from the top left, the colour is not
// premultiplied, and each channel may be off by TOLERANCE (0 when not given). Prints every
// mismatch and exits with 1 if there is one, with 2 for a file it cannot read or bad arguments.
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Surface {
  cairo_surface_t* ref;
  ~Surface() { cairo_surface_destroy(ref); }
};

// The pixel's channels as written: cairo keeps premultiplied native-endian ARGB words.
void channels_at(cairo_surface_t* s, int x, int y, unsigned out[4]) {
  const unsigned char* row =
      cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  uint32_t word;
  std::memcpy(&word, row + 4 * x, 4);
  unsigned a = word >> 24, premultiplied[3] = {word >> 16 & 255, word >> 8 & 255, word & 255};
  if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) a = 255;
  for (int i = 0; i < 3; ++i) out[i] = a == 0 ? 0 : (premultiplied[i] * 255 + a / 2) / a;
  out[3] = a;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0;
  if (argc < 3 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
    std::fprintf(stderr, "usage: png_probe FILE WIDTHxHEIGHT [X,Y=RRGGBBAA[~TOLERANCE]]...\n");
    return 2;
  }
  Surface png{cairo_image_surface_create_from_png(argv[1])};
  if (cairo_surface_status(png.ref) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "%s: not a PNG file that can be read (%s)\n", argv[1],
                 cairo_status_to_string(cairo_surface_status(png.ref)));
    return 2;
  }
  cairo_surface_flush(png.ref);
  int failures = 0;
  int w = cairo_image_surface_get_width(png.ref), h = cairo_image_surface_get_height(png.ref);
  if (w != width || h != height) {
    std::printf("%s: %d x %d, expected %d x %d\n", argv[1], w, h, width, height);
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    int x, y, tolerance = 0;
    unsigned colour;
    int fields = std::sscanf(argv[i], "%d,%d=%8x~%d", &x, &y, &colour, &tolerance);
    if (fields < 3 || x < 0 || y < 0 || x >= w || y >= h) {
      std::fprintf(stderr, "png_probe: bad probe %s\n", argv[i]);
      return 2;
    }
    unsigned wanted[4] = {colour >> 24, colour >> 16 & 255, colour >> 8 & 255, colour & 255};
    unsigned got[4];
    channels_at(png.ref, x, y, got);
    for (int c = 0; c < 4; ++c) {
      if (std::abs(int(got[c]) - int(wanted[c])) <= tolerance) continue;
      std::printf("%s: pixel %d, %d is %02x%02x%02x%02x, expected %08x within %d\n", argv[1], x, y,
                  got[0], got[1], got[2], got[3], colour, tolerance);
      ++failures;
      break;
    }
  }
  return failures ? 1 : 0;
}
