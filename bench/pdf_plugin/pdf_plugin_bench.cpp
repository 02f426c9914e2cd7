// A 500-page document with 200 shapes a page (filled rectangles, stroked ellipses, filled
// triangles and stroked lines, each in its own colour), written into memory: by host calls
// through libqvr.so in the host runtime, each method found once and called through the
// runtime's call path as host code calls it, with a new CGRectQVR for every rectangle; and with
// cairo's PDF surface directly as the anchor, each document read back whole as host code reads
// its consumer's Data. The ratio of the two times is what the host
// boundary, the plug-in and the Quartz layer cost together. A 5,000-page document of each is
// also written in a child process of its own, for its peak memory.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "pdf_pages.h"
#include "qvr/runtime/runtime.h"

namespace {

using qvr::runtime::Method;
using qvr::runtime::ObjectRef;
using qvr::runtime::Runtime;
using qvr::runtime::Value;
using namespace qvr::bench;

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
      PageShape s = page_shape(page, i);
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
  Value rect(const PageShape& s) {
    return runtime_.construct(
        runtime_.get_class("CGRectQVR"),
        {Value::number(s.x), Value::number(s.y), Value::number(s.width), Value::number(s.height)});
  }

  Runtime& runtime_;
  ObjectRef context_;
  ContextMethods methods_;
};

// The document of `pages` pages written by host calls into a data consumer, then read back as
// host code reads it (the consumer's Data, a String); gives its size. `written` runs once the
// document is complete, before it is read back.
size_t write_plugin_document(
    Runtime& runtime, int pages, const std::function<void()>& written = [] {}) {
  const Method* new_document = nullptr;
  for (const Method* m : runtime.global_methods("CGNewPDFDocumentQVR"))
    if (m->declaration.parameters.at(0).type.class_name == "CGDataConsumerQVR") new_document = m;
  ObjectRef consumer = runtime.call_global("CGDataConsumerCreateWithDataQVR").as_object();
  ObjectRef media = runtime.construct(
      runtime.get_class("CGRectQVR"),
      {Value::number(0), Value::number(0), Value::number(kPageWidth), Value::number(kPageHeight)});
  std::vector<Value> args = {consumer, media, Value(), Value(), Value()};
  HostCalls host(runtime, runtime.call(*new_document, nullptr, args).as_object());
  for (int page = 0; page < pages; ++page) host.page(page);
  host.finish();
  written();
  return runtime.get_property(consumer, "Data").string_bytes().size();
}

// The document read back whole, as host code reads its consumer's Data into a String of its
// own: the anchors do it too, so that they hold the document twice at the end as the host does.
size_t read_back(const std::string& document) {
  std::string copy = document;
  benchmark::DoNotOptimize(copy.data());
  return copy.size();
}

// The anchor: cairo's PDF surface writing into memory, the document then read back.
void BM_CairoPDFReadBack(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) bytes = read_back(cairo_document(page_count(state)));
  count_pages(state, bytes);
}

void BM_PluginPDFDocument(benchmark::State& state) {
  Runtime runtime;
  runtime.load_standard_plugins();
  size_t bytes = 0;
  for (auto _ : state) bytes = write_plugin_document(runtime, page_count(state));
  count_pages(state, bytes);
}

// The resident memory of this process now, and at its highest so far, in bytes.
size_t resident_bytes(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  size_t kib = 0;
  while (status && std::fgets(line, sizeof line, status))
    if (!std::strncmp(line, field, std::strlen(field)))
      kib = std::strtoul(line + std::strlen(field), nullptr, 10);
  if (status) std::fclose(status);
  return kib * 1024;
}

// What writing a document adds to a process at its peak: each document is written by a child
// of its own (so that peaks do not mix), which sends back how far its resident memory rose
// above where it started (in all, and by the time the document was complete), and the
// processor time the writing took.
struct Peak {
  double bytes = 0, written_bytes = 0, seconds = 0;
};

template <typename Write>
Peak peak_of(Write write) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    Peak peak;
    size_t start = resident_bytes("VmRSS:");
    std::clock_t began = std::clock();
    write([&] { peak.written_bytes = double(resident_bytes("VmHWM:") - start); });
    peak.seconds = double(std::clock() - began) / CLOCKS_PER_SEC;
    peak.bytes = double(resident_bytes("VmHWM:") - start);
    ssize_t sent = ::write(pipe_ends[1], &peak, sizeof peak);
    _exit(sent == sizeof peak ? 0 : 1);
  }
  close(pipe_ends[1]);
  Peak peak;
  bool read_all = child > 0 && read(pipe_ends[0], &peak, sizeof peak) == sizeof peak;
  close(pipe_ends[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return read_all ? peak : Peak{};
}

void report_peak(benchmark::State& state, const Peak& peak) {
  if (peak.bytes <= 0) state.SkipWithError("the writing child sent no figures");
  state.counters["peak_bytes"] = peak.bytes;
  state.counters["peak_written_bytes"] = peak.written_bytes;
  state.counters["child_seconds"] = peak.seconds;
}

// The plug-in's runtime is made before the child starts counting: what is measured is what
// the document adds.
void BM_PluginPDFPeak(benchmark::State& state) {
  Runtime runtime;
  runtime.load_standard_plugins();
  Peak peak;
  for (auto _ : state)
    peak = peak_of([&](const std::function<void()>& written) {
      write_plugin_document(runtime, page_count(state), written);
    });
  report_peak(state, peak);
}

void BM_CairoPDFPeak(benchmark::State& state) {
  Peak peak;
  for (auto _ : state)
    peak = peak_of([&](const std::function<void()>& written) {
      std::string document = cairo_document(page_count(state));
      written();
      read_back(document);
    });
  report_peak(state, peak);
}

BENCHMARK(BM_CairoPDFReadBack)->Arg(50)->Arg(kPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PluginPDFDocument)->Arg(50)->Arg(kPages)->Unit(benchmark::kMillisecond);
// One document each of 5,000 pages: its peak memory, and its time for the scaling.
BENCHMARK(BM_CairoPDFPeak)->Arg(5000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PluginPDFPeak)
    ->Arg(5000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
