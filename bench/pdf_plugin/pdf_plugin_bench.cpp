// A 500-page document with 200 shapes a page (filled rectangles, stroked ellipses, filled
// triangles and stroked lines, each in its own colour), written into memory: by host calls
// through libqvr.so in the host runtime, each method found once and called through the
// runtime's call path as host code calls it, with a new CGRectQVR for every rectangle; and with
// cairo's PDF surface directly as the anchor. The ratio of the two times is what the host
// boundary, the plug-in and the Quartz layer cost together.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "qvr/runtime/runtime.h"

namespace {

using qvr::runtime::Method;
using qvr::runtime::ObjectRef;
using qvr::runtime::Runtime;
using qvr::runtime::Value;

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
  return {std::fmod(37.0 * i + 11.0 * page, kPageWidth - 60),
          std::fmod(53.0 * i + 7.0 * page, kPageHeight - 60),
          10.0 + (i % 7) * 6,
          8.0 + (i % 5) * 9,
          (i % 3) / 2.0,
          (i % 5) / 4.0,
          (page % 4) / 3.0,
          i % 4};
}

// The CGContextQVR methods the pages use, each found once by its name.
struct ContextMethods {
  const Method* begin_page;
  const Method* end_page;
  const Method* set_line_width;
  const Method* set_fill_color;
  const Method* set_stroke_color;
  const Method* fill_rect;
  const Method* stroke_ellipse;
  const Method* begin_path;
  const Method* move_to;
  const Method* line_to;
  const Method* close_path;
  const Method* fill_path;
  const Method* stroke_path;

  explicit ContextMethods(const Runtime& runtime) {
    const qvr::runtime::Class& context = runtime.get_class("CGContextQVR");
    auto find = [&](const char* name) { return context.methods_named(name).at(0); };
    begin_page = find("BeginPage");
    end_page = find("EndPage");
    set_line_width = find("SetLineWidth");
    set_fill_color = find("SetRGBFillColor");
    set_stroke_color = find("SetRGBStrokeColor");
    fill_rect = find("FillRect");
    stroke_ellipse = find("StrokeEllipseInRect");
    begin_path = find("BeginPath");
    move_to = find("MoveToPoint");
    line_to = find("AddLineToPoint");
    close_path = find("ClosePath");
    fill_path = find("FillPath");
    stroke_path = find("StrokePath");
  }
};

class HostCalls {
 public:
  HostCalls(Runtime& runtime, ObjectRef context)
      : runtime_(runtime), context_(std::move(context)), methods_(runtime) {}

  void page(int page) {
    call(methods_.begin_page, {Value()});
    call(methods_.set_line_width, {Value::number(1.5)});
    for (int i = 0; i < kShapesPerPage; ++i) {
      Shape s = shape(page, i);
      Value red = Value::number(s.red), green = Value::number(s.green),
            blue = Value::number(s.blue), opaque = Value::number(1);
      switch (s.kind) {
        case 0:
          call(methods_.set_fill_color, {red, green, blue, opaque});
          call(methods_.fill_rect, {rect(s)});
          break;
        case 1:
          call(methods_.set_stroke_color, {red, green, blue, opaque});
          call(methods_.stroke_ellipse, {rect(s)});
          break;
        case 2:
          call(methods_.set_fill_color, {red, green, blue, opaque});
          call(methods_.begin_path, {});
          call(methods_.move_to, {Value::number(s.x), Value::number(s.y)});
          call(methods_.line_to, {Value::number(s.x + s.width), Value::number(s.y)});
          call(methods_.line_to, {Value::number(s.x + s.width / 2), Value::number(s.y + s.height)});
          call(methods_.close_path, {});
          call(methods_.fill_path, {});
          break;
        case 3:
          call(methods_.set_stroke_color, {red, green, blue, opaque});
          call(methods_.begin_path, {});
          call(methods_.move_to, {Value::number(s.x), Value::number(s.y)});
          call(methods_.line_to, {Value::number(s.x + s.width), Value::number(s.y + s.height)});
          call(methods_.stroke_path, {});
          break;
      }
    }
    call(methods_.end_page, {});
  }

  // The document is complete once the context goes.
  void finish() { context_.reset(); }

 private:
  void call(const Method* method, std::vector<Value> args) {
    runtime_.call(*method, context_, args);
  }
  // What host code writes as New CGRectQVR(x, y, w, h).
  Value rect(const Shape& s) {
    return runtime_.construct(
        runtime_.get_class("CGRectQVR"),
        {Value::number(s.x), Value::number(s.y), Value::number(s.width), Value::number(s.height)});
  }

  Runtime& runtime_;
  ObjectRef context_;
  ContextMethods methods_;
};

void BM_PluginPDFDocument(benchmark::State& state) {
  Runtime runtime;
  runtime.load_standard_plugins();
  const Method* new_document = nullptr;
  for (const Method* m : runtime.global_methods("CGNewPDFDocumentQVR"))
    if (m->declaration.parameters.at(0).type.class_name == "CGDataConsumerQVR") new_document = m;
  size_t bytes = 0;
  for (auto _ : state) {
    ObjectRef consumer = runtime.call_global("CGDataConsumerCreateWithDataQVR").as_object();
    ObjectRef media = runtime.construct(runtime.get_class("CGRectQVR"),
                                        {Value::number(0), Value::number(0),
                                         Value::number(kPageWidth), Value::number(kPageHeight)});
    std::vector<Value> args = {consumer, media, Value(), Value(), Value()};
    HostCalls host(runtime, runtime.call(*new_document, nullptr, args).as_object());
    for (int page = 0; page < kPages; ++page) host.page(page);
    host.finish();
    bytes = runtime.get_property(consumer, "Data").string_bytes().size();
  }
  state.counters["bytes"] = double(bytes);
  state.counters["pages/s"] =
      benchmark::Counter(double(kPages), benchmark::Counter::kIsIterationInvariantRate);
}

// The same page in cairo's coordinates (y down), with the flip of Quartz's user space.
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
BENCHMARK(BM_PluginPDFDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
