/*
 * Draws a PDF document into memory for the tests and returns its bytes, with a helper that fills
 * rectangles in opaque colour.
 */
#include "pdf_test_support.h"

namespace pdf_test {

std::string write_pdf(const CGRect* media_box, CFTypeRef auxiliary_info,
                      const std::function<void(CGContextRef)>& draw) {
  CF data(CFDataCreateMutable(nullptr, 0));
  CGDataConsumerRef consumer = CGDataConsumerCreateWithCFData(data.as<CFMutableDataRef>());
  CGContextRef context = CGPDFContextCreate(consumer, media_box, (CFDictionaryRef)auxiliary_info);
  CGDataConsumerRelease(consumer);
  if (!context) return "";
  draw(context);
  // Releasing the context finishes the document, so the bytes are read only after this, while
  // `data` still owns them.
  CGContextRelease(context);
  return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data.as<CFDataRef>())),
                     CFDataGetLength(data.as<CFDataRef>()));
}

void fill(CGContextRef context, CGRect rect, float red, float green, float blue) {
  CGContextSetRGBFillColor(context, red, green, blue, 1);
  CGContextFillRect(context, rect);
}

}  // namespace pdf_test
