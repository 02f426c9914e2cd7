// The document the PDF benchmarks share: 500 pages (or as many as a benchmark's argument says)
// of 200 shapes (filled rectangles, stroked
// ellipses, filled triangles and stroked lines, each in its own colour), and the anchor that
// writes it with cairo's PDF surface into memory.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <string>

namespace qvr::bench {

constexpr int kPages = 500;
constexpr int kShapesPerPage = 200;
constexpr double kPageWidth = 612, kPageHeight = 792;

// Where shape i of a page goes and its colour, the same for every writer.
struct PageShape {
  double x, y, width, height;
  double red, green, blue;
  int kind;  // 0 filled rectangle, 1 stroked ellipse, 2 filled triangle, 3 stroked line
};

inline PageShape page_shape(int page, int i) {
  return {std::fmod(37.0 * i + 11.0 * page, kPageWidth - 60),
          std::fmod(53.0 * i + 7.0 * page, kPageHeight - 60),
          10.0 + (i % 7) * 6,
          8.0 + (i % 5) * 9,
          (i % 3) / 2.0,
          (i % 5) / 4.0,
          (page % 4) / 3.0,
          i % 4};
}

// The same page in cairo's coordinates (y down), with the flip of Quartz's user space.
inline void draw_cairo_page(cairo_t* cr, int page) {
  cairo_set_line_width(cr, 1.5);
  cairo_matrix_t flip;
  cairo_matrix_init(&flip, 1, 0, 0, -1, 0, kPageHeight);
  cairo_set_matrix(cr, &flip);
  for (int i = 0; i < kShapesPerPage; ++i) {
    PageShape s = page_shape(page, i);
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
        // Closed, as an ellipse of Quartz's is: the stroke ends in a join, not two caps.
        cairo_close_path(cr);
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

// How many pages a benchmark writes: its argument.
inline int page_count(const benchmark::State& state) {
  return int(state.range(0));
}

inline void count_pages(benchmark::State& state, size_t bytes) {
  state.counters["bytes"] = double(bytes);
  state.counters["pages/s"] =
      benchmark::Counter(double(page_count(state)), benchmark::Counter::kIsIterationInvariantRate);
}

// The whole document of `pages` pages written by cairo's PDF surface into memory.
inline std::string cairo_document(int pages = kPages) {
  auto append = [](void* closure, const unsigned char* data, unsigned length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  };
  std::string document;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(append, &document, kPageWidth, kPageHeight);
  cairo_t* cr = cairo_create(surface);
  for (int page = 0; page < pages; ++page) {
    draw_cairo_page(cr, page);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return document;
}

// The anchor.
inline void BM_CairoPDFSurface(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = cairo_document(page_count(state)).size();
  count_pages(state, bytes);
}

}  // namespace qvr::bench
