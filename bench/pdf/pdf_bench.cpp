// A 500-page document with 200 shapes a page (filled rectangles, stroked ellipses, filled
// triangles and stroked lines, each in its own colour), written into memory: through a Quartz
// PDF context, and with cairo's PDF surface directly as the anchor. The ratio of the two times
// is what the Quartz layer costs.
#include <CoreGraphics/CoreGraphics.h>
#include <benchmark/benchmark.h>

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
    for (int page = 0; page < kPages; ++page) {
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

BENCHMARK(BM_CairoPDFSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuartzPDFContext)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
