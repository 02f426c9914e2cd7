// The call journal: when a test switches it on, every stand-in call and every host entry point
// the plug-in reaches is recorded as one line, e.g. "CGContextFillRect(ctx1, {0, 0, 0, 0})".
// Objects appear as stable tags (a kind and a number in order of first mention), so lines
// compare equal across runs. Secrets never reach a line: they are written as <redacted>.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qvr/support/abi.h"

namespace qvr::support {

// Whether the journal records, and how many journaled calls are in progress: read by every
// entry point, so it is a plain object that the calls test inline.
struct JournalGate {
  bool enabled = false;
  int depth = 0;
};
extern JournalGate journal_gate;

void journal_enable(bool on);
bool journal_enabled();
void journal_clear();  // also forgets every tag
void journal_record(std::string line);
std::vector<std::string> journal_lines();
// The lines that start with `prefix` (e.g. a call name followed by "(").
std::vector<std::string> journal_lines_starting(std::string_view prefix);

// The tag of an object: null is "NULL"; otherwise `kind` followed by a number that stays the
// same until the object is forgotten (its memory may then be reused by another object).
std::string tag(const void* object, const char* kind);
void forget_tag(const void* object);

// Formats a number the way journal lines show them: the shortest text that reads back exactly.
std::string format_number(double value);
std::string format_number(float value);
std::string quote(std::string_view text);

// Declares a text secret (a password): every quoted occurrence of it, in the lines already
// recorded and in every line recorded from now on, shows as <redacted>. A stand-in that learns
// only late that a text is a secret (a string made first, put under a password key later) calls
// this before it returns, so the secret never outlives the call in the journal. With the
// journal off it does nothing.
void journal_redact(std::string_view secret);
// The same for a secret as a line shows it, when that is not simply its text quoted (text cut
// short, say): every occurrence of `shown` becomes <redacted>.
void journal_redact_shown(std::string_view shown);

// Keys whose values are secrets, wherever they are stored (the PDF passwords): a stand-in that
// stores a value under such a key redacts the value then, so that no later path of the caller
// decides whether the secret stays in the journal. Declared once by the framework that defines
// the keys; journal_clear keeps them.
void journal_declare_secret_key(std::string_view key);
bool journal_is_secret_key(std::string_view key);

// Builds one journal line. The line takes its place in the journal when the call starts and
// gets its text when the call ends, so calls made from callbacks follow it. Only the outermost
// call is recorded: what a stand-in calls inside its own work (another stand-in, Core
// Foundation) is not something the plug-in called. With the journal off it costs a counter and
// a test: the text being built lives apart, made only for a recorded line, so that the many
// entry points that run with the journal off carry no strings of their own.
class JournalCall {
 public:
  explicit JournalCall(const char* name) {
    if (journal_gate.enabled && journal_gate.depth == 0) begin(name);
    ++journal_gate.depth;
  }
  ~JournalCall() {
    --journal_gate.depth;
    if (line_) finish();
  }
  JournalCall(const JournalCall&) = delete;
  JournalCall& operator=(const JournalCall&) = delete;

  bool active() const { return line_ != nullptr; }
  JournalCall& arg(int value);
  JournalCall& arg(unsigned value);
  JournalCall& arg(long value) { return arg(static_cast<int>(value)); }
  JournalCall& arg(unsigned long value) { return arg(static_cast<unsigned>(value)); }
  JournalCall& arg(bool value);
  JournalCall& arg(double value);
  JournalCall& arg(float value);
  JournalCall& arg(const void* object, const char* kind);
  JournalCall& text(const char* value);  // quoted, or NULL
  JournalCall& raw(std::string_view formatted);
  JournalCall& redacted();
  // Appended after the closing parenthesis, e.g. " -> ctx1".
  JournalCall& result(std::string_view formatted);

 private:
  struct Line;  // the line's text as it is built, and its place in the journal
  [[gnu::cold]] void begin(const char* name);
  [[gnu::cold]] void finish() noexcept;
  void separate();
  Line* line_ = nullptr;  // only while this call is recorded
};

// Marks a call out of a stand-in into its client's code (a callback, a host event): the calls
// that code makes are recorded again, as calls of their own.
class JournalCallout {
 public:
  JournalCallout() : saved_depth_(journal_gate.depth) { journal_gate.depth = 0; }
  ~JournalCallout() { journal_gate.depth = saved_depth_; }
  JournalCallout(const JournalCallout&) = delete;
  JournalCallout& operator=(const JournalCallout&) = delete;

 private:
  int saved_depth_;
};

}  // namespace qvr::support
