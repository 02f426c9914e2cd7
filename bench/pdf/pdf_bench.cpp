// A 500-page document with 200 shapes a page (filled rectangles, stroked ellipses, filled
// triangles and stroked lines, each in its own colour), written into memory: through a Quartz
// PDF context, and with cairo's PDF surface directly as the anchor. The ratio of the two times
// is what the Quartz layer costs. Then the same document opened from its file: by Quartz,
// which has qpdf read and rewrite it before poppler parses it, and by poppler alone.
#include <CoreGraphics/CoreGraphics.h>
#include <benchmark/benchmark.h>
#include <poppler.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "pdf_pages.h"

namespace {

using namespace qvr::bench;

void draw_quartz_page(CGContextRef c, int page) {
  CGContextSetLineWidth(c, 1.5);
  for (int i = 0; i < kShapesPerPage; ++i) {
    PageShape s = page_shape(page, i);
    CGRect rect = CGRectMake(s.x, s.y, s.width, s.height);
    switch (s.kind) {
      case 0:
        CGContextSetRGBFillColor(c, s.red, s.green, s.blue, 1);
        CGContextFillRect(c, rect);
        break;
      case 1:
        CGContextSetRGBStrokeColor(c, s.red, s.green, s.blue, 1);
        CGContextStrokeEllipseInRect(c, rect);
        break;
      case 2:
        CGContextSetRGBFillColor(c, s.red, s.green, s.blue, 1);
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, s.x, s.y);
        CGContextAddLineToPoint(c, s.x + s.width, s.y);
        CGContextAddLineToPoint(c, s.x + s.width / 2, s.y + s.height);
        CGContextClosePath(c);
        CGContextFillPath(c);
        break;
      case 3:
        CGContextSetRGBStrokeColor(c, s.red, s.green, s.blue, 1);
        CGContextBeginPath(c);
        CGContextMoveToPoint(c, s.x, s.y);
        CGContextAddLineToPoint(c, s.x + s.width, s.y + s.height);
        CGContextStrokePath(c);
        break;
    }
  }
}

void BM_QuartzPDFContext(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
    CGDataConsumerRef consumer = CGDataConsumerCreateWithCFData(data);
    CGRect media = CGRectMake(0, 0, kPageWidth, kPageHeight);
    CGContextRef c = CGPDFContextCreate(consumer, &media, nullptr);
    CGDataConsumerRelease(consumer);
    for (int page = 0; page < page_count(state); ++page) {
      CGContextBeginPage(c, nullptr);
      draw_quartz_page(c, page);
      CGContextEndPage(c);
    }
    CGContextRelease(c);
    bytes = CFDataGetLength(data);
    CFRelease(data);
  }
  count_pages(state, bytes);
}

BENCHMARK(BM_CairoPDFSurface)->Arg(kPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuartzPDFContext)->Arg(kPages)->Unit(benchmark::kMillisecond);

// The document written once by cairo into a file that lives for the whole run.
struct DocumentFile {
  DocumentFile() : path("/tmp/qvr-pdf-bench-" + std::to_string(getpid()) + ".pdf") {
    std::ofstream(path, std::ios::binary) << cairo_document();
  }
  ~DocumentFile() { std::remove(path.c_str()); }
  std::string path;
};

const std::string& document_path() {
  static const DocumentFile file;
  return file.path;
}

void BM_QuartzOpenPDFDocument(benchmark::State& state) {
  const std::string& path = document_path();
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false);
  size_t pages = 0;
  for (auto _ : state) {
    CGPDFDocumentRef document = CGPDFDocumentCreateWithURL(url);
    pages = CGPDFDocumentGetNumberOfPages(document);
    CGPDFDocumentRelease(document);
  }
  CFRelease(url);
  if (pages != size_t(kPages)) state.SkipWithError("the document did not open whole");
}

// The anchor: the file read and handed to poppler as it is.
void BM_PopplerOpenDocument(benchmark::State& state) {
  const std::string& path = document_path();
  int pages = 0;
  for (auto _ : state) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, nullptr);
    pages = document ? poppler_document_get_n_pages(document) : 0;
    if (document) g_object_unref(document);
    g_bytes_unref(data);
  }
  if (pages != kPages) state.SkipWithError("the document did not open whole");
}

BENCHMARK(BM_PopplerOpenDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuartzOpenPDFDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
