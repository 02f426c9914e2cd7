// Writing documents through PDF contexts for the tests.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <functional>
#include <string>

#include "pdf_reading.h"

namespace pdf_test {

// The bytes of a document written over a CFData consumer; "" when no context was made.
std::string write_pdf(const CGRect* media_box, CFTypeRef auxiliary_info,
                      const std::function<void(CGContextRef)>& draw);

// Fills a rectangle of a page in an RGB colour.
void fill(CGContextRef context, CGRect rect, float red, float green, float blue);

// Colours as a rendering shows them, opaque.
constexpr uint32_t kWhite = 0xffffffff, kRed = 0xffff0000, kBlue = 0xff0000ff, kBlack = 0xff000000,
                   kGreen = 0xff00ff00;

}  // namespace pdf_test
