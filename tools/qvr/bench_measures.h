// What `qvr bench` reports: each measure is a benchmark beside its anchor from the same program
// and run, with the goal it is held to; the scaling rows show a measure at three sizes.
#pragma once

#include <vector>

namespace qvr::tool {

// A figure of one benchmark: its processor time per iteration, or one of its counters (a
// counter named "..._seconds" is a time; any other is shown as it is, "peak_bytes" as bytes).
struct Figure {
  const char* benchmark;
  const char* counter = nullptr;
};

enum class Compare {
  ratio,          // subject ÷ anchor
  extra_per_call  // (subject − anchor) ÷ calls, in nanoseconds
};

struct Measure {
  const char* name;
  const char* program;
  Figure subject, anchor;
  double goal;  // the figure to stay at or under; 0 for a measure shown without a goal
  Compare compare = Compare::ratio;
  double calls = 0;  // extra_per_call: the calls in one iteration of the subject
};

// A measure at three sizes: the subject's and anchor's cost per unit at each, and their ratio.
struct Scaling {
  const char* name;
  const char* unit;  // "shape", "segment", "page", "turn"
  const char* program;
  struct Point {
    long size;
    Figure subject, anchor;
  } points[3];
};

const std::vector<Measure>& bench_measures();
const std::vector<Scaling>& bench_scalings();

}  // namespace qvr::tool
