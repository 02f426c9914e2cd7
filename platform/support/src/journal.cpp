/*
 * Keeps recorded calls as lines in one process-wide Journal, beside the object tags and the
 * secrets to strike out. A JournalCall reserves an empty slot in begin, builds its text apart
 * through arg, text, raw and result, and writes the whole line into that slot in finish. Redaction
 * runs over the stored lines when a secret is declared, and over later lines as they are recorded
 * or finished.
 */
#include "qvr/support/journal.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>

namespace qvr::support {
namespace {

struct Journal {
  std::vector<std::string> lines;
  std::unordered_map<const void*, std::string> tags;
  std::unordered_map<std::string, int> next_number;  // per kind
  std::vector<std::string> secrets;                  // quoted, as they would appear in a line
};

Journal& journal() {
  static Journal* instance = new Journal;  // outlives every static destructor that may log
  return *instance;
}

// Works in the argument's own type: 0.1f gives "0.1", whereas widening it to double first would
// give the longer digits of the nearest float.
template <typename Number>
std::string shortest(Number value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return "0";  // also for -0: journal lines compare values, not signs of zero
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "?";
  return std::string(buffer, end);
}

void redact_in(std::string& line, const std::string& quoted_secret) {
  static const std::string mark = "<redacted>";
  // The search resumes after the mark just written, so a secret that occurs inside the mark itself
  // cannot make the loop run forever.
  for (size_t at = line.find(quoted_secret); at != std::string::npos;
       at = line.find(quoted_secret, at + mark.size()))
    line.replace(at, quoted_secret.size(), mark);
}

void redact(std::string& line) {
  for (const auto& secret : journal().secrets) redact_in(line, secret);
}

}  // namespace

JournalGate journal_gate;

// A call tests this switch only when it starts, so one that already holds a line still finishes it
// after switching off. Lines, tags and secrets stay until journal_clear.
void journal_enable(bool on) {
  journal_gate.enabled = on;
}
bool journal_enabled() {
  return journal_gate.enabled;
}

void journal_clear() {
  journal().lines.clear();
  journal().secrets.clear();
  journal().tags.clear();
  journal().next_number.clear();
}

void journal_record(std::string line) {
  if (!journal_gate.enabled) return;
  redact(line);
  journal().lines.push_back(std::move(line));
}

void journal_redact(std::string_view secret) {
  // The quotes are part of the form searched for: the secret ab turns F("ab") into F(<redacted>)
  // but leaves F("abc") alone.
  if (!secret.empty()) journal_redact_shown(quote(secret));
}

void journal_redact_shown(std::string_view shown) {
  // With the journal off nothing holds the secret, and nothing is kept of it here either.
  if (shown.empty() || !journal_gate.enabled) return;
  auto& j = journal();
  std::string form(shown);
  for (auto& line : j.lines) redact_in(line, form);
  // Kept for lines still to come, including that of a call in progress, whose slot is empty during
  // the loop above.
  j.secrets.push_back(std::move(form));
}

namespace {

std::set<std::string, std::less<>>& secret_keys() {
  static auto* keys = new std::set<std::string, std::less<>>;
  return *keys;
}

}  // namespace

void journal_declare_secret_key(std::string_view key) {
  secret_keys().emplace(key);
}

bool journal_is_secret_key(std::string_view key) {
  return secret_keys().count(key) != 0;
}

std::vector<std::string> journal_lines() {
  return journal().lines;
}

std::vector<std::string> journal_lines_starting(std::string_view prefix) {
  std::vector<std::string> found;
  for (const auto& line : journal().lines)
    if (std::string_view(line).substr(0, prefix.size()) == prefix) found.push_back(line);
  return found;
}

std::string tag(const void* object, const char* kind) {
  if (!object) return "NULL";
  auto& j = journal();
  auto known = j.tags.find(object);
  if (known != j.tags.end()) return known->second;
  // Each kind counts from 1, and forgetting a tag does not lower the count: if ctx1 is forgotten
  // and its address reused, the new object becomes ctx2. A known object keeps its first tag even
  // when asked for under another kind.
  std::string name = std::string(kind) + std::to_string(++j.next_number[kind]);
  j.tags.emplace(object, name);
  return name;
}

void forget_tag(const void* object) {
  // Every object forgets its tag when it goes; with no tags given out that costs no lookup.
  auto& tags = journal().tags;
  if (!tags.empty()) tags.erase(object);
}

std::string format_number(double value) {
  return shortest(value);
}
std::string format_number(float value) {
  return shortest(value);
}

std::string quote(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Quotes and backslashes are escaped, so a"b is shown as "a\"b"; journal_redact relies on the
    // same form to find a secret.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The slot is an index rather than a pointer, because lines added during the call may move the
// vector's storage.
struct JournalCall::Line {
  size_t slot = 0;
  std::string text;
  std::string result;
  bool first = true;
};

// Runs before the constructor raises the depth, and sets line_ last: if an allocation throws, the
// depth is unchanged and the unique_ptr frees the Line.
void JournalCall::begin(const char* name) {
  auto& j = journal();
  auto line = std::make_unique<Line>();
  line->text = std::string(name) + "(";
  line->slot = j.lines.size();
  j.lines.emplace_back();
  line_ = line.release();
}

void JournalCall::finish() noexcept {
  std::unique_ptr<Line> line(line_);
  line_ = nullptr;
  auto& j = journal();
  if (line->slot >= j.lines.size()) return;  // the journal was cleared during the call
  try {
    j.lines[line->slot] = line->text + ")" + line->result;
    // Needed even though journal_redact scans stored lines, since this text was not among them
    // when a secret was declared during the call.
    redact(j.lines[line->slot]);
  } catch (const std::bad_alloc&) {
    // Out of memory the line keeps what it had: a destructor cannot say more.
  }
}

void JournalCall::separate() {
  if (!line_->first) line_->text += ", ";
  line_->first = false;
}

JournalCall& JournalCall::arg(int value) {
  if (line_) separate(), line_->text += std::to_string(value);
  return *this;
}
JournalCall& JournalCall::arg(unsigned value) {
  if (line_) separate(), line_->text += std::to_string(value);
  return *this;
}
JournalCall& JournalCall::arg(bool value) {
  if (line_) separate(), line_->text += value ? "true" : "false";
  return *this;
}
JournalCall& JournalCall::arg(double value) {
  if (line_) separate(), line_->text += shortest(value);
  return *this;
}
JournalCall& JournalCall::arg(float value) {
  if (line_) separate(), line_->text += shortest(value);
  return *this;
}
JournalCall& JournalCall::arg(const void* object, const char* kind) {
  if (line_) separate(), line_->text += tag(object, kind);
  return *this;
}
JournalCall& JournalCall::text(const char* value) {
  if (line_) separate(), line_->text += value ? quote(value) : std::string("NULL");
  return *this;
}
JournalCall& JournalCall::raw(std::string_view formatted) {
  if (line_) separate(), line_->text += formatted;
  return *this;
}
JournalCall& JournalCall::redacted() {
  return raw("<redacted>");
}
JournalCall& JournalCall::result(std::string_view formatted) {
  // Replaces any earlier result, so the last one given before the call ends is shown.
  if (line_) line_->result = std::string(" -> ") + std::string(formatted);
  return *this;
}

}  // namespace qvr::support
