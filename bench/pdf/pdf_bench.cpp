// A 500-page document with 200 shapes a page (filled rectangles, stroked ellipses, filled
// triangles and stroked lines, each in its own colour), written into memory: through a Quartz
// PDF context, and with cairo's PDF surface directly as the anchor. The ratio of the two times
// is what the Quartz layer costs.
#include <CoreGraphics/CoreGraphics.h>
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <string>

namespace {

constexpr int kPages = 500;
constexpr int kShapesPerPage = 200;
constexpr double kPageWidth = 612, kPageHeight = 792;

// Where shape i of a page goes and its colour, the same for both writers.
struct Shape {
  double x, y, width, height;
  double red, green, blue;
  int kind;  // 0 filled rectangle, 1 stroked ellipse, 2 filled triangle, 3 stroked line
};

Shape shape(int page, int i) {
  double x = std::fmod(37.0 * i + 11.0 * page, kPageWidth - 60);
  double y = std::fmod(53.0 * i + 7.0 * page, kPageHeight - 60);
  return {x,
          y,
          10.0 + (i % 7) * 6,
          8.0 + (i % 5) * 9,
          (i % 3) / 2.0,
          (i % 5) / 4.0,
          (page % 4) / 3.0,
          i % 4};
}

void draw_quartz_page(CGContextRef c, int page) {
  CGContextSetLineWidth(c, 1.5);
  for (int i = 0; i < kShapesPerPage; ++i) {
    Shape s = shape(page, i);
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

// The same page in cairo's coordinates (y down), with the same flip Quartz's user space has.
void draw_cairo_page(cairo_t* cr, int page) {
  cairo_set_line_width(cr, 1.5);
  cairo_matrix_t flip;
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, kPageHeight);
  cairo_set_matrix(cr, &flip);
  for (int i = 0; i < kShapesPerPage; ++i) {
    Shape s = shape(page, i);
    cairo_set_source_rgb(cr, s.red, s.green, s.blue);
    switch (s.kind) {
      case 0:
        cairo_rectangle(cr, s.x, s.y, s.width, s.height);
        cairo_fill(cr);
        break;
      case 1:
        cairo_save(cr);
        cairo_translate(cr, s.x + s.width / 2, s.y + s.height / 2);
        cairo_scale(cr, s.width / 2, s.height / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_stroke(cr);
        break;
      case 2:
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, s.x + s.width, s.y);
        cairo_line_to(cr, s.x + s.width / 2, s.y + s.height);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
      case 3:
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, s.x + s.width, s.y + s.height);
        cairo_stroke(cr);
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
  state.counters["bytes"] = double(bytes);
  state.counters["pages/s"] =
      benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void BM_CairoPDFSurface(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::string document;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(append, &document, kPageWidth, kPageHeight);
    cairo_t* cr = cairo_create(surface);
    for (int page = 0; page < kPages; ++page) {
      draw_cairo_page(cr, page);
      cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    bytes = document.size();
  }
  state.counters["bytes"] = double(bytes);
  state.counters["pages/s"] =
      benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_CairoPDFSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuartzPDFContext)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
