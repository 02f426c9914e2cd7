// The runs a Google Benchmark program reports with --benchmark_format=json: one per repetition
// of each benchmark (aggregates left out), each with its processor time and its counters.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvr::tool {

struct BenchmarkRun {
  std::string name;
  int repetition = 0;
  double cpu_ns = 0;  // per iteration: processor time, or wall time for a benchmark that
                      // asks for it (its name ends in /real_time)
  std::map<std::string, double> counters;
  std::string error;  // set when the benchmark failed or skipped
};

// The runs in a program's JSON report, or nothing (with `problem` set) when it does not read.
std::optional<std::vector<BenchmarkRun>> read_benchmark_runs(const std::string& json,
                                                             std::string* problem);

}  // namespace qvr::tool
