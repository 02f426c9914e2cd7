// PNG files in and out of images, through cairo.
#pragma once

#include <CoreGraphics/CGImage.h>

namespace qvr::quartz {

// A new image (device RGB, 8 bits per component, premultiplied alpha first, 32-bit
// little-endian: cairo's own layout) with the file's pixels; NULL when it cannot be read.
CGImageRef create_image_from_png_file(const char* path);
// Writes the image as an RGBA PNG file; false when the image is NULL or the file cannot be
// written.
bool write_image_to_png_file(CGImageRef image, const char* path);

}  // namespace qvr::quartz
