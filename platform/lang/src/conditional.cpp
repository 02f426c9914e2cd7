/*
 * Decides which source lines take part in a compilation by evaluating conditional directives.
 * ConditionalLines::directive keeps a stack with one frame for each open #If; #If and #ElseIf hand
 * their text to condition, which runs a fresh ConditionReader over it, and #EndIf pops the frame.
 * The reader descends from Or through And and Not to comparisons and single values, computing as
 * it reads instead of building a tree, with truth held as a nonzero double. Directives must arrive
 * in source order, and finish comes after the last one to report frames still open.
 */
#include "conditional.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace qvr::lang {

namespace {

// The target host code runs on: a 32-bit Intel Mac application built for Carbon, run from
// the development environment (so DebugBuild is True).
struct TargetConstant {
  const char* name;
  double value;
};
constexpr TargetConstant kTargetConstants[] = {
    {"targetmacos", 1},        {"targetmacho", 1}, {"targetcarbon", 1}, {"targetx86", 1},
    {"targetlittleendian", 1}, {"target32bit", 1}, {"debugbuild", 1},   {"targetbigendian", 0},
    {"targetppc", 0},          {"targetwin32", 0}, {"targetlinux", 0},  {"targetcocoa", 0},
    {"target64bit", 0},        {"targetweb", 0},
};

// The constants that tell a console application from one with a user interface.
bool target_constant(Target target, double rb_version, const std::string& name, double& value) {
  bool console = target == Target::console;
  if (name == "rbversion") {
    value = rb_version;
  } else if (name == "targetconsole") {
    value = console ? 1 : 0;
  } else if (name == "targetdesktop" || name == "targethasgui") {
    value = console ? 0 : 1;
  } else {
    for (const TargetConstant& constant : kTargetConstants)
      if (name == constant.name) {
        value = constant.value;
        return true;
      }
    return false;
  }
  return true;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Reads a condition: Or of And of Not of comparisons of names, numbers, True and False.
class ConditionReader {
 public:
  ConditionReader(std::string_view text, Location at, Target target, double rb_version,
                  Diagnostics& diagnostics)
      : text_(text), at_(at), target_(target), rb_version_(rb_version), diagnostics_(diagnostics) {}

  bool read() {
    double value = disjunction();
    skip_spaces();
    if (word_is("then")) pos_ += 4;
    skip_spaces();
    if (pos_ < text_.size() && !comment_starts()) fail("unexpected text in the condition");
    return !failed_ && value != 0;
  }

 private:
  // Or and Xor share one level and group from the left: True Or False Xor True is 1 Xor 1, so 0.
  // The right side is read even when the left already decides, because reading it is what moves
  // pos_ past it.
  double disjunction() {
    double value = conjunction();
    for (;;) {
      if (take_word("or")) {
        double right = conjunction();
        value = (value != 0 || right != 0) ? 1 : 0;
      } else if (take_word("xor")) {
        double right = conjunction();
        value = ((value != 0) != (right != 0)) ? 1 : 0;
      } else {
        return value;
      }
    }
  }

  double conjunction() {
    double value = negation();
    while (take_word("and")) {
      double right = negation();
      value = (value != 0 && right != 0) ? 1 : 0;
    }
    return value;
  }

  double negation() {
    // Not takes a whole comparison, so Not RBVersion < 5 negates the result of the comparison.
    if (take_word("not")) return negation() != 0 ? 0 : 1;
    return comparison();
  }

  // At most one operator is read, so in 1 < 2 < 3 the second < stays behind and read reports it as
  // unexpected text.
  double comparison() {
    double left = primary();
    skip_spaces();
    // Two-character operators stand first: were < tried before <=, the = would be left for
    // primary, which rejects it.
    static const char* const kOperators[] = {"<>", "<=", ">=", "=", "<", ">"};
    for (const char* op : kOperators) {
      std::string_view symbol(op);
      if (text_.substr(pos_, symbol.size()) != symbol) continue;
      pos_ += symbol.size();
      double right = primary();
      if (symbol == "<>") return left != right;
      if (symbol == "<=") return left <= right;
      if (symbol == ">=") return left >= right;
      if (symbol == "=") return left == right;
      if (symbol == "<") return left < right;
      return left > right;
    }
    return left;
  }

  double primary() {
    skip_spaces();
    if (pos_ >= text_.size()) return fail("a condition is missing");
    char c = text_[pos_];
    if (c == '(') {
      ++pos_;
      double value = disjunction();
      skip_spaces();
      if (pos_ >= text_.size() || text_[pos_] != ')') return fail("expected ')'");
      ++pos_;
      return value;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      size_t start = pos_;
      while (pos_ < text_.size() &&
             (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
        ++pos_;
      // Copied into a string because strtod needs a terminating null, which a view does not
      // promise.
      return std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
    }
    if (!is_word_char(c)) return fail(std::string("unexpected '") + c + "' in the condition");
    size_t start = pos_;
    while (pos_ < text_.size() && is_word_char(text_[pos_])) ++pos_;
    std::string name = lower(text_.substr(start, pos_ - start));
    if (name == "true") return 1;
    if (name == "false") return 0;
    double value = 0;
    if (target_constant(target_, rb_version_, name, value)) return value;
    return fail("unknown compile-time constant '" + std::string(text_.substr(start, pos_ - start)) +
                "'");
  }

  void skip_spaces() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool comment_starts() const { return text_[pos_] == '\'' || text_.substr(pos_, 2) == "//"; }
  // Matches a whole word in any letter case without moving pos_, so "or" is not found in "order";
  // the word must be given in lower case.
  bool word_is(std::string_view word) const {
    if (lower(text_.substr(pos_, word.size())) != word) return false;
    return pos_ + word.size() >= text_.size() || !is_word_char(text_[pos_ + word.size()]);
  }
  bool take_word(std::string_view word) {
    skip_spaces();
    if (!word_is(word)) return false;
    pos_ += word.size();
    return true;
  }
  // Reports the first error only. Moving pos_ to the end leaves the callers still on the stack
  // nothing more to read, so they unwind, and read then gives false whatever value they compute.
  double fail(std::string message) {
    if (!failed_) diagnostics_.error(at_, "#If: " + message);
    failed_ = true;
    pos_ = text_.size();
    return 0;
  }

  std::string_view text_;
  size_t pos_ = 0;
  Location at_;
  Target target_;
  double rb_version_;
  Diagnostics& diagnostics_;
  bool failed_ = false;
};

}  // namespace

bool ConditionalLines::condition(std::string_view text, Location at) {
  return ConditionReader(text, at, target_, rb_version_, diagnostics_).read();
}

void ConditionalLines::directive(std::string_view text, Location at) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  size_t end = start;
  while (end < text.size() && is_word_char(text[end])) ++end;
  std::string word = lower(text.substr(start, end - start));
  std::string_view rest = text.substr(end);
  if (word == "end") {  // "#End If" is read as "#EndIf"
    size_t next = rest.find_first_not_of(" \t");
    if (next != std::string_view::npos && lower(rest.substr(next, 2)) == "if" &&
        (next + 2 >= rest.size() || !is_word_char(rest[next + 2]))) {
      word = "endif";
    }
  }

  if (word == "if") {
    bool enclosing = active();
    // Inside lines that take no part, the condition is not even read.
    bool taking = enclosing && condition(rest, at);
    // Under an inactive enclosing block, taken starts as true, so no later #ElseIf or #Else of
    // this block can open.
    frames_.push_back({at, enclosing, taking, taking || !enclosing, false});
  } else if (word == "elseif" || word == "else") {
    std::string shown = word == "else" ? "#Else" : "#ElseIf";
    if (frames_.empty()) return diagnostics_.error(at, shown + " without #If");
    Frame& frame = frames_.back();
    if (frame.after_else) return diagnostics_.error(at, shown + " after #Else");
    // A branch opens only if none before it did. For #If False, #ElseIf True, #Else: taken goes
    // from false to true at the second, so the third finds open false.
    bool open = frame.enclosing_active && !frame.taken;
    frame.after_else = word == "else";
    // The condition is evaluated only when open, so a mistake in a branch that cannot be taken
    // goes unreported.
    frame.taking = open && (word == "else" || condition(rest, at));
    frame.taken = frame.taken || frame.taking;
  } else if (word == "endif") {
    if (frames_.empty()) return diagnostics_.error(at, "#EndIf without #If");
    frames_.pop_back();
  }
}

void ConditionalLines::finish() {
  // Frames run from the outermost inwards, so errors come in source order, each at its own #If.
  for (const Frame& frame : frames_)
    diagnostics_.error(frame.at, "#If at " + diagnostics_.place(frame.at) + " has no #EndIf");
  frames_.clear();
}

}  // namespace qvr::lang
