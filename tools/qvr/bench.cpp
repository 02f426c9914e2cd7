// qvr bench [--json] [--filter REGEX] [--repetitions N]: runs the benchmark programs that sit
// beside this tool (an optimised build: `./qvr bench` makes one) and reports each measure beside
// its anchor from the same run: the ratio as the median over the repetitions and its spread, the
// goal, and which goals were missed; then each scaling measure at three sizes, per unit.
#include <regex.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_measures.h"
#include "bench_results.h"
#include "command.h"

namespace qvr::tool {
namespace {

// Gathers the benchmark names the chosen measures need, runs each benchmark program once as a
// child process, and turns the runs that come back into rows. bench drives it all: it reads the
// options, fills Results through run_program and read_benchmark_runs, has compare fill one Row at
// a time, and hands the rows to print_table or print_json. A failure travels as text in the row's
// problem instead of ending the command, so the other measures still report. Progress and errors
// go to stderr, which leaves stdout to the table or the JSON.
struct Options {
  bool json = false;
  // --filter: POSIX extended, without regard to case (std::regex trips the sanitizer build's
  // warnings inside the standard library).
  std::shared_ptr<regex_t> filter;
  int repetitions = 5;
  // Kept as text because it goes unparsed into the child's --benchmark_min_time argument.
  std::string min_time = "0.2";
};

// Where this program is: the benchmark programs are built beside it.
std::string own_directory() {
  char path[4096];
  // readlink does not end the string with a zero, so the length it returns is what bounds the
  // path.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, size_t(n));
  // "/opt/bin/qvr" gives "/opt/bin". A program in the root gives an empty string, which still
  // works because bench puts a slash before the program name.
  return p.substr(0, p.rfind('/'));
}

// The pattern matches anywhere in the name. bench asks this both when it picks the benchmarks to
// run and when it builds the rows, so the two always select the same measures.
bool wanted(const Options& options, const std::string& name) {
  return !options.filter || regexec(options.filter.get(), name.c_str(), 0, nullptr, 0) == 0;
}

// Lets a benchmark name stand for itself inside the filter pattern: "a.b" becomes "a\.b", which no
// longer matches "axb".
std::string regex_escaped(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// Runs one program for the named benchmarks; its JSON report comes back through a pipe, its
// own messages go to the error stream.
std::optional<std::string> run_program(const std::string& program,
                                       const std::set<std::string>& names, const Options& options) {
  // The anchors keep a name from pulling in longer ones: "Fill" and "Fill/8" give
  // "^(Fill|Fill/8)$", which leaves out "Fill/80". The opening "^(" is two characters long, so the
  // size test skips the bar before the first name only.
  std::string filter = "^(";
  for (const std::string& n : names) filter += (filter.size() > 2 ? "|" : "") + regex_escaped(n);
  filter += ")$";
  // The first entry is the program itself, as execv expects. Random interleaving mixes the
  // repetitions of subject and anchor, so a drift in the machine's speed does not fall on just one
  // of them.
  std::vector<std::string> argv = {program,
                                   "--benchmark_format=json",
                                   "--benchmark_filter=" + filter,
                                   "--benchmark_repetitions=" + std::to_string(options.repetitions),
                                   "--benchmark_enable_random_interleaving=true",
                                   "--benchmark_min_time=" + options.min_time};
  int ends[2];
  if (pipe(ends) != 0) return std::nullopt;
  pid_t child = fork();
  if (child == 0) {
    // The report leaves on the child's standard output, so that descriptor becomes the pipe;
    // stderr stays as inherited.
    dup2(ends[1], STDOUT_FILENO);
    close(ends[0]);
    close(ends[1]);
    std::vector<char*> args;
    // These pointers lead into the strings of argv, which must stay unchanged until execv has
    // taken them.
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(program.c_str(), args.data());
    std::fprintf(stderr, "qvr bench: cannot run %s\n", program.c_str());
    // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers copied
    // from the parent, which would otherwise be written twice; the non-zero status makes the
    // parent return nothing.
    _exit(127);
  }
  // The parent has to drop its own write end, or the read loop below would never see the end of
  // the stream.
  close(ends[1]);
  std::string out;
  char buffer[65536];
  // Drained to the end before waitpid: a child whose report is larger than the pipe holds would
  // block on writing while the parent waited for it to exit.
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  close(ends[0]);
  int status = 0;
  // The fork failure is tested first, since waitpid with -1 would wait for any child. A program
  // that ends with an error loses its whole report, even the part already read.
  if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return out;
}

// Each benchmark's figures, repetition by repetition, or why there are none.
struct Results {
  // Keyed by run name; each vector keeps the order of the report, which is how compare pairs
  // repetitions.
  std::map<std::string, std::vector<BenchmarkRun>> runs;
  std::map<std::string, std::string> failures;  // by program or benchmark

  // Gives one number per repetition, or an empty list with the reason in problem. On success
  // problem is left untouched, so compare can use the same string for two calls.
  std::vector<double> figures(const Figure& f, std::string* problem) const {
    auto found = runs.find(f.benchmark);
    if (found == runs.end()) {
      *problem = std::string(f.benchmark) + " did not run";
      return {};
    }
    std::vector<double> out;
    for (const BenchmarkRun& run : found->second) {
      // One failed repetition discards the whole benchmark, because a gap would shift the pairing
      // with the other side.
      if (!run.error.empty()) {
        *problem = std::string(f.benchmark) + ": " + run.error;
        return {};
      }
      if (!f.counter) {
        out.push_back(run.cpu_ns);
        continue;
      }
      auto c = run.counters.find(f.counter);
      if (c == run.counters.end()) {
        *problem = std::string(f.benchmark) + " has no counter " + f.counter;
        return {};
      }
      std::string counter = f.counter;
      // Times in seconds are brought to the nanoseconds that cpu_ns uses: 0.002 in a "_seconds"
      // counter becomes 2000000.
      bool seconds = counter.size() > 8 && counter.compare(counter.size() - 8, 8, "_seconds") == 0;
      out.push_back(seconds ? c->second * 1e9 : c->second);
    }
    return out;
  }
};

// Takes a copy, so sorting does not disturb the caller's repetition order. The list must not be
// empty: n / 2 - 1 would wrap. For 3, 1, 2, 10 the middle pair is 2 and 3, giving 2.5.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The figures start as NAN so that a row whose comparison failed prints "-" or null instead of a
// believable zero.
struct Row {
  std::string name, kind;              // kind: "goal", "shown", "scaling"
  std::string unit;                    // of the ratio: "×" or "ns"
  double subject = NAN, anchor = NAN;  // medians
  std::string figure_unit;             // "ns" (time) or the counter's
  double ratio = NAN, low = NAN, high = NAN;
  double goal = 0;
  std::string problem;
  long size = 0;    // scaling rows
  std::string per;  // scaling rows: the unit counted
  // A figure equal to the goal meets it; a row with a problem does not, so it is listed among the
  // missed.
  bool met() const { return problem.empty() && goal > 0 && ratio <= goal; }
};

// The figures of a subject and its anchor paired by repetition.
void compare(const Results& results, const Figure& subject, const Figure& anchor, Compare how,
             double calls, Row& row) {
  // row.problem doubles as the failure flag and must be empty on entry. Once the subject has
  // failed, the anchor is not looked up and the first reason stands.
  std::vector<double> s = results.figures(subject, &row.problem);
  std::vector<double> a =
      row.problem.empty() ? results.figures(anchor, &row.problem) : std::vector<double>{};
  if (!row.problem.empty()) return;
  // Only repetitions present on both sides can be paired; surplus ones on the longer side do not
  // enter the ratios.
  size_t n = std::min(s.size(), a.size());
  if (n == 0) {
    row.problem = "no repetitions";
    return;
  }
  // Each repetition gets its own ratio, and the median is taken over those. Subjects 10, 20, 30
  // against anchors 10, 5, 6 give 1, 4, 5, so the ratio is 4, while the medians shown beside it
  // are 20 and 6. For extra_per_call, 5000 against 3000 ns over 100 calls gives 20 ns.
  std::vector<double> ratios;
  for (size_t i = 0; i < n; ++i)
    ratios.push_back(how == Compare::ratio ? s[i] / a[i] : (s[i] - a[i]) / calls);
  row.subject = median(s), row.anchor = median(a);
  // The subject's counter decides the unit for both columns, so subject and anchor should be
  // figures of the same sort. No counter at all means processor time.
  row.figure_unit = subject.counter && std::strstr(subject.counter, "_bytes")      ? "bytes"
                    : subject.counter && !std::strstr(subject.counter, "_seconds") ? ""
                                                                                   : "ns";
  row.ratio = median(ratios);
  row.low = *std::min_element(ratios.begin(), ratios.end());
  row.high = *std::max_element(ratios.begin(), ratios.end());
}

// Scales for reading only: 1500 ns shows as "1.50 us" and 3145728 bytes as "3.0 MiB". Negative
// times fall through to the plain ns form.
std::string shown(double v, const std::string& unit) {
  if (std::isnan(v)) return "-";
  char text[64];
  if (unit == "ns") {
    if (v >= 1e9)
      std::snprintf(text, sizeof text, "%.2f s", v / 1e9);
    else if (v >= 1e6)
      std::snprintf(text, sizeof text, "%.2f ms", v / 1e6);
    else if (v >= 1e3)
      std::snprintf(text, sizeof text, "%.2f us", v / 1e3);
    else
      std::snprintf(text, sizeof text, "%.1f ns", v);
  } else if (unit == "bytes") {
    std::snprintf(text, sizeof text, "%.1f MiB", v / (1024 * 1024));
  } else {
    std::snprintf(text, sizeof text, "%.4g", v);
  }
  return text;
}

std::string ratio_text(const Row& r) {
  if (!r.problem.empty()) return "failed";
  char text[96];
  if (r.unit == "ns")
    std::snprintf(text, sizeof text, "%.1f ns (%.1f-%.1f)", r.ratio, r.low, r.high);
  else
    std::snprintf(text, sizeof text, "%.2fx (%.2f-%.2f)", r.ratio, r.low, r.high);
  return text;
}

std::string goal_text(const Row& r) {
  if (r.goal <= 0) return "";
  char text[32];
  // Both formats take one double, so a single call serves either unit. The text is rounded, but
  // met compares the full value.
  std::snprintf(text, sizeof text, r.unit == "ns" ? "<= %.0f ns" : "<= %.2gx", r.goal);
  return text;
}

void print_table(const std::vector<Row>& rows) {
  std::printf("%-52s %12s %12s  %-24s %-10s\n", "measure", "subject", "anchor", "ratio (spread)",
              "goal");
  std::vector<std::string> missed;
  bool scaling_header = false;
  for (const Row& r : rows) {
    // The heading is printed once, before the first scaling row, so scaling rows must come after
    // all the others, as bench appends them.
    if (r.kind == "scaling" && !scaling_header) {
      std::printf("\nscaling: cost per unit at three sizes\n");
      std::printf("%-52s %12s %12s  %-24s\n", "measure", "subject", "anchor", "ratio (spread)");
      scaling_header = true;
    }
    std::string name = r.name;
    std::string subject = shown(r.subject, r.figure_unit), anchor = shown(r.anchor, r.figure_unit);
    if (r.kind == "scaling") {
      name = r.name + " @" + std::to_string(r.size);
      // The figures were already divided by the size in bench; this only names the unit.
      subject += "/" + r.per, anchor += "/" + r.per;
    }
    std::string mark = r.goal > 0 ? (r.met() ? "  met" : "  MISSED") : "";
    std::printf("%-52s %12s %12s  %-24s %-10s%s\n", name.c_str(), subject.c_str(), anchor.c_str(),
                ratio_text(r).c_str(), goal_text(r).c_str(), mark.c_str());
    if (!r.problem.empty()) std::printf("    %s\n", r.problem.c_str());
    if (r.goal > 0 && !r.met()) missed.push_back(r.name);
  }
  std::printf("\n");
  // Without this check, a filter that leaves only measures without goals would end in "every goal
  // met".
  bool any_goal = std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.goal > 0; });
  if (!any_goal) {
    std::printf("no goal among the measures shown\n");
    return;
  }
  if (missed.empty()) {
    std::printf("every goal met\n");
    return;
  }
  std::printf("goals missed (%zu):", missed.size());
  for (size_t i = 0; i < missed.size(); ++i) std::printf("%s %s", i ? ";" : "", missed[i].c_str());
  std::printf("\n");
}

std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04x", c);
      out += e;
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string json_number(double v) {
  // JSON has no NaN or infinity, and the rows that failed hold NAN.
  if (!std::isfinite(v)) return "null";
  char text[48];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

void print_json(const std::vector<Row>& rows) {
  std::printf("[\n");
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    std::string name = r.kind == "scaling" ? r.name + " @" + std::to_string(r.size) : r.name;
    // The object stays open here so that the size and problem members can follow; goal and met are
    // null for a row without a goal.
    std::printf(
        "  {\"name\": %s, \"kind\": %s, \"ratio\": %s, \"low\": %s, \"high\": %s, "
        "\"unit\": %s, \"subject\": %s, \"anchor\": %s, \"figure_unit\": %s, "
        "\"goal\": %s, \"met\": %s",
        json_text(name).c_str(), json_text(r.kind).c_str(), json_number(r.ratio).c_str(),
        json_number(r.low).c_str(), json_number(r.high).c_str(),
        json_text(r.unit == "ns" ? "ns" : "ratio").c_str(), json_number(r.subject).c_str(),
        json_number(r.anchor).c_str(), json_text(r.figure_unit).c_str(),
        r.goal > 0 ? json_number(r.goal).c_str() : "null",
        r.goal > 0 ? (r.met() ? "true" : "false") : "null");
    if (r.kind == "scaling")
      std::printf(", \"size\": %ld, \"per\": %s", r.size, json_text(r.per).c_str());
    if (!r.problem.empty()) std::printf(", \"problem\": %s", json_text(r.problem).c_str());
    std::printf("}%s\n", i + 1 < rows.size() ? "," : "");
  }
  std::printf("]\n");
}

// Returns 2 for arguments that do not read or a filter that matches nothing, 1 when any row has a
// problem, and otherwise 0. A missed goal alone does not change the exit status.
int bench(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") {
      options.json = true;
    } else if ((a == "--filter" || a == "--repetitions" || a == "--min-time") &&
               i + 1 < args.size()) {
      const std::string& v = args[++i];
      // std::stoi throws on text that is no number or is out of range, and a pattern that does not
      // compile throws too, so both end in the same message.
      try {
        if (a == "--filter") {
          auto* compiled = new regex_t;
          if (regcomp(compiled, v.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) {
            // A failed regcomp leaves nothing for regfree to release, so only the memory goes;
            // after success the shared pointer's deleter does both.
            delete compiled;
            throw std::invalid_argument("filter");
          }
          options.filter.reset(compiled, [](regex_t* r) {
            regfree(r);
            delete r;
          });
        }
        // At least one repetition, whatever was asked: 0 or -3 becomes 1.
        if (a == "--repetitions") options.repetitions = std::max(1, std::stoi(v));
        if (a == "--min-time") options.min_time = v;
      } catch (const std::exception&) {
        std::fprintf(stderr, "qvr bench: %s '%s' does not read\n", a.c_str(), v.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr,
                   "usage: qvr bench [--json] [--filter REGEX] [--repetitions N] "
                   "[--min-time SECONDS]\n");
      return 2;
    }
  }

  // Which benchmarks each program must run.
  std::map<std::string, std::set<std::string>> needed;
  auto need = [&](const char* program, const Figure& f) { needed[program].insert(f.benchmark); };
  for (const Measure& m : bench_measures())
    if (wanted(options, m.name)) need(m.program, m.subject), need(m.program, m.anchor);
  for (const Scaling& s : bench_scalings())
    if (wanted(options, s.name))
      for (const Scaling::Point& p : s.points)
        need(s.program, p.subject), need(s.program, p.anchor);
  if (needed.empty()) {
    std::fprintf(stderr, "qvr bench: no measure matches the filter\n");
    return 2;
  }

  Results results;
  std::string directory = own_directory();
  for (const auto& [program, names] : needed) {
    std::fprintf(stderr, "qvr bench: running %s (%zu benchmarks)\n", program.c_str(), names.size());
    std::optional<std::string> report = run_program(directory + "/" + program, names, options);
    std::string problem;
    std::optional<std::vector<BenchmarkRun>> runs =
        report ? read_benchmark_runs(*report, &problem) : std::nullopt;
    // The loop goes on to the next program. The lost benchmarks are missing from results, and
    // their rows then report that they did not run.
    if (!runs) {
      std::fprintf(stderr, "qvr bench: %s failed%s%s\n", program.c_str(),
                   problem.empty() ? "" : ": ", problem.c_str());
      continue;
    }
    for (BenchmarkRun& run : *runs) results.runs[run.name].push_back(std::move(run));
  }

  std::vector<Row> rows;
  for (const Measure& m : bench_measures()) {
    if (!wanted(options, m.name)) continue;
    Row row;
    row.name = m.name;
    row.kind = m.goal > 0 ? "goal" : "shown";
    row.unit = m.compare == Compare::extra_per_call ? "ns" : "x";
    row.goal = m.goal;
    compare(results, m.subject, m.anchor, m.compare, m.calls, row);
    rows.push_back(row);
  }
  for (const Scaling& s : bench_scalings()) {
    if (!wanted(options, s.name)) continue;
    for (const Scaling::Point& p : s.points) {
      Row row;
      row.name = s.name, row.kind = "scaling", row.unit = "x";
      row.size = p.size, row.per = s.unit;
      // The 0 for calls is not used, as Compare::ratio does not divide by it.
      compare(results, p.subject, p.anchor, Compare::ratio, 0, row);
      // Done after compare, whose ratios are already set and would not change anyway with both
      // sides divided alike. 8000 ns at size 4 becomes 2000 per unit; NAN stays NAN.
      row.subject /= double(p.size), row.anchor /= double(p.size);
      rows.push_back(row);
    }
  }
  if (options.json)
    print_json(rows);
  else
    print_table(rows);
  bool failed =
      std::any_of(rows.begin(), rows.end(), [](const Row& r) { return !r.problem.empty(); });
  return failed ? 1 : 0;
}

// The variable exists for its initialiser, which registers the command before main runs.
const bool added = add_command(
    {"bench", "benchmarks beside their anchors: [--json] [--filter REGEX] [--repetitions N]",
     bench});

}  // namespace
}  // namespace qvr::tool
