// Reads the part of Google Benchmark's JSON report that the bench command needs. The report is
// a well-formed JSON object; this reads any JSON value and keeps what the runs hold.
#include "bench_results.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace qvr::tool {
namespace {

// Parses the whole report into a tree of JsonValue, then copies the individual runs out of it.
// JsonReader walks the text once by recursive descent, with at_ as the shared position that each
// helper moves forward, and throws on the first thing it cannot read. read_benchmark_runs turns
// that exception into a message for the caller, skips the aggregates, and brings times to
// nanoseconds. What it returns owns its strings, so the tree can go when it ends.
struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
  double number = 0;
  bool boolean = false;
  std::string text;
  std::vector<JsonValue> items;                            // array
  std::vector<std::pair<std::string, JsonValue>> members;  // object, in order

  // The pointer leads into this value and holds only as long as the value does. With a repeated
  // key the first one wins; null means the key is absent.
  const JsonValue* member(const std::string& key) const {
    for (const auto& [k, v] : members)
      if (k == key) return &v;
    return nullptr;
  }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : text_(text) {}

  JsonValue document() {
    JsonValue v = value();
    space();
    // Only white space may follow the value, so two reports run together are refused instead of
    // half read.
    if (at_ != text_.size()) fail("text after the report");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " at byte " + std::to_string(at_));
  }
  void space() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Skips white space first and moves on only when the character matches, so a failed try leaves
  // the next token for another test.
  bool take(char c) {
    space();
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  void expect(char c) {
    if (!take(c)) fail(std::string("expected '") + c + "'");
  }
  bool word(const char* w) {
    size_t n = std::char_traits<char>::length(w);
    // compare shortens the range at the end of the text, so a word that is cut off simply does not
    // match.
    if (text_.compare(at_, n, w) != 0) return false;
    at_ += n;
    return true;
  }

  std::string string() {
    expect('"');
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character leaves the loop with at_ at the end, so the check below
      // reports an unterminated string.
      if (at_ >= text_.size()) break;
      char e = text_[at_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u':
          // Benchmark names and messages are ASCII; anything else is kept as a mark.
          at_ = std::min(at_ + 4, text_.size());
          out += '?';
          break;
        default:
          // Covers the quote, backslash and slash, which stand for themselves.
          out += e;
      }
    }
    if (at_ >= text_.size()) fail("unterminated string");
    ++at_;
    return out;
  }

  // Picks the kind of value from its first character and calls itself for nested ones. On return
  // at_ stands just after the value.
  JsonValue value() {
    space();
    if (at_ >= text_.size()) fail("unexpected end");
    JsonValue v;
    char c = text_[at_];
    if (c == '{') {
      v.kind = JsonValue::Kind::object;
      ++at_;
      // The empty object is taken here because the loop below demands at least one key.
      if (take('}')) return v;
      do {
        space();
        std::string key = string();
        expect(':');
        v.members.emplace_back(std::move(key), value());
      } while (take(','));
      expect('}');
    } else if (c == '[') {
      v.kind = JsonValue::Kind::array;
      ++at_;
      if (take(']')) return v;
      do v.items.push_back(value());
      while (take(','));
      expect(']');
    } else if (c == '"') {
      v.kind = JsonValue::Kind::string;
      v.text = string();
    } else if (word("true") || word("false")) {
      v.kind = JsonValue::Kind::boolean;
      // word has already moved past the match, so the letters before at_ tell the two apart:
      // "true" ends in "ue", "false" in "se".
      v.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
    } else if (word("null")) {
    } else {
      const char* start = text_.c_str() + at_;
      char* end = nullptr;
      v.kind = JsonValue::Kind::number;
      v.number = std::strtod(start, &end);
      // strtod consumes nothing when no number starts here, which makes this the catch for every
      // other stray character.
      if (end == start) fail("unexpected character");
      at_ += size_t(end - start);
    }
    return v;
  }

  // A reference, not a copy: the text must outlive the reader.
  const std::string& text_;
  size_t at_ = 0;
};

// 0.5 with "us" gives 500; "ns" and any unit not listed pass through unchanged.
double to_ns(double time, const std::string& unit) {
  if (unit == "us") return time * 1e3;
  if (unit == "ms") return time * 1e6;
  if (unit == "s") return time * 1e9;
  return time;
}

// The members Google Benchmark writes for every run; any other number is a counter.
bool is_run_field(const std::string& key) {
  for (const char* k : {"iterations", "real_time", "cpu_time", "repetitions", "repetition_index",
                        "threads", "family_index", "per_family_instance_index"})
    if (key == k) return true;
  return false;
}

}  // namespace

std::optional<std::vector<BenchmarkRun>> read_benchmark_runs(const std::string& json,
                                                             std::string* problem) {
  // Must live until the loop is done, since every pointer from member leads into it.
  JsonValue report;
  try {
    report = JsonReader(json).document();
  } catch (const std::runtime_error& e) {
    if (problem) *problem = e.what();
    return std::nullopt;
  }
  const JsonValue* benchmarks = report.member("benchmarks");
  if (!benchmarks || benchmarks->kind != JsonValue::Kind::array) {
    if (problem) *problem = "no \"benchmarks\" in the report";
    return std::nullopt;
  }
  std::vector<BenchmarkRun> runs;
  for (const JsonValue& b : benchmarks->items) {
    const JsonValue* type = b.member("run_type");
    // Means, medians and the like would otherwise count as further repetitions and bend the
    // ratios.
    if (type && type->text == "aggregate") continue;
    BenchmarkRun run;
    if (const JsonValue* name = b.member("run_name")) run.name = name->text;
    if (run.name.empty())
      if (const JsonValue* name = b.member("name")) run.name = name->text;
    if (const JsonValue* index = b.member("repetition_index")) run.repetition = int(index->number);
    const JsonValue* unit = b.member("time_unit");
    // "/real_time" is ten characters. "Draw/8/real_time" is therefore read from its wall time, and
    // "Draw/8" from its processor time.
    bool wall =
        run.name.size() > 10 && run.name.compare(run.name.size() - 10, 10, "/real_time") == 0;
    if (const JsonValue* time = b.member(wall ? "real_time" : "cpu_time"))
      run.cpu_ns = to_ns(time->number, unit ? unit->text : "ns");
    // The report puts counters beside the run's standard fields in one object, so they are told
    // apart by being numbers with no listed name.
    for (const auto& [key, v] : b.members)
      if (v.kind == JsonValue::Kind::number && !is_run_field(key)) run.counters[key] = v.number;
    const JsonValue* failed = b.member("error_occurred");
    if (failed && failed->boolean) {
      const JsonValue* message = b.member("error_message");
      // An empty message becomes "failed", because the bench command recognises a failed run by a
      // non-empty error.
      run.error = message && !message->text.empty() ? message->text : "failed";
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace qvr::tool
