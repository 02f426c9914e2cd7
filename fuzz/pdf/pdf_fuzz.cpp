// PDF documents from arbitrary bytes: opened from a file as CGPDFDocumentCreateWithURL opens
// them, asked about their encryption (a locked one given a password to try), their pages'
// boxes and rotation read, and the first pages drawn into a small bitmap.
#include <CoreGraphics/CoreGraphics.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string& document_path() {
  static const std::string path = "/tmp/qvr-fuzz-pdf-" + std::to_string(getpid()) + ".pdf";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = document_path();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false);
  CGPDFDocumentRef document = CGPDFDocumentCreateWithURL(url);
  CFRelease(url);
  std::remove(path.c_str());
  if (!document) return 0;
  std::vector<uint32_t> pixels(32 * 32);
  CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
  CGContextRef bitmap =
      CGBitmapContextCreate(pixels.data(), 32, 32, 8, 32 * 4, rgb,
                            kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
  CGColorSpaceRelease(rgb);
  CGPDFDocumentIsEncrypted(document);
  CGPDFDocumentAllowsPrinting(document);
  CGPDFDocumentAllowsCopying(document);
  if (!CGPDFDocumentIsUnlocked(document)) {
    CGContextDrawPDFDocument(bitmap, CGRectMake(0, 0, 32, 32), document, 1);
    CGPDFDocumentUnlockWithPassword(document, "user");
  }
  size_t pages = CGPDFDocumentGetNumberOfPages(document);
  for (size_t page = 1; page <= pages && page <= 3; ++page) {
    CGPDFDocumentGetMediaBox(document, int(page));
    CGPDFDocumentGetCropBox(document, int(page));
    CGPDFDocumentGetArtBox(document, int(page));
    CGPDFDocumentGetRotationAngle(document, int(page));
    CGContextDrawPDFDocument(bitmap, CGRectMake(0, 0, 32, 32), document, int(page));
  }
  CGContextRelease(bitmap);
  CGPDFDocumentRelease(document);
  return 0;
}
