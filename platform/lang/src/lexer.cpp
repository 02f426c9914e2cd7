/*
 * Reads host code one character at a time and turns it into a list of tokens, each with its line
 * and column. run() calls step() until the text is used up; step() looks at the next character and
 * either handles it itself or hands over to the routine for that sort of token, which moves the
 * shared position and appends to the shared list. Lines that start with # go to the
 * conditional-lines object, and while that reports an inactive block the other lines are dropped.
 * Bad input is reported to the diagnostics and reading goes on after it. One Lexer serves one run,
 * since run() moves its tokens out.
 */
#include "lexer.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "conditional.h"
#include "names.h"

namespace qvr::lang {

namespace {

// Keys must be spelled as fold() returns them, because name() looks words up in folded form.
// token_name() hands out pointers into these keys, so the table must stay unchanged once built.
const std::unordered_map<std::string, Tok>& keywords() {
  static const std::unordered_map<std::string, Tok> table = {
      {"addhandler", Tok::kw_addhandler},
      {"addressof", Tok::kw_addressof},
      {"and", Tok::kw_and},
      {"as", Tok::kw_as},
      {"byref", Tok::kw_byref},
      {"byval", Tok::kw_byval},
      {"call", Tok::kw_call},
      {"case", Tok::kw_case},
      {"catch", Tok::kw_catch},
      {"class", Tok::kw_class},
      {"const", Tok::kw_const},
      {"continue", Tok::kw_continue},
      {"dim", Tok::kw_dim},
      {"do", Tok::kw_do},
      {"downto", Tok::kw_downto},
      {"each", Tok::kw_each},
      {"else", Tok::kw_else},
      {"elseif", Tok::kw_elseif},
      {"end", Tok::kw_end},
      {"event", Tok::kw_event},
      {"exit", Tok::kw_exit},
      {"false", Tok::kw_false},
      {"finally", Tok::kw_finally},
      {"for", Tok::kw_for},
      {"function", Tok::kw_function},
      {"if", Tok::kw_if},
      {"in", Tok::kw_in},
      {"inherits", Tok::kw_inherits},
      {"is", Tok::kw_is},
      {"isa", Tok::kw_isa},
      {"loop", Tok::kw_loop},
      {"me", Tok::kw_me},
      {"mod", Tok::kw_mod},
      {"module", Tok::kw_module},
      {"new", Tok::kw_new},
      {"next", Tok::kw_next},
      {"nil", Tok::kw_nil},
      {"not", Tok::kw_not},
      {"optional", Tok::kw_optional},
      {"or", Tok::kw_or},
      {"private", Tok::kw_private},
      {"property", Tok::kw_property},
      {"protected", Tok::kw_protected},
      {"public", Tok::kw_public},
      {"raise", Tok::kw_raise},
      {"redim", Tok::kw_redim},
      {"removehandler", Tok::kw_removehandler},
      {"return", Tok::kw_return},
      {"select", Tok::kw_select},
      {"self", Tok::kw_self},
      {"shared", Tok::kw_shared},
      {"static", Tok::kw_static},
      {"step", Tok::kw_step},
      {"sub", Tok::kw_sub},
      {"super", Tok::kw_super},
      {"then", Tok::kw_then},
      {"to", Tok::kw_to},
      {"true", Tok::kw_true},
      {"try", Tok::kw_try},
      {"until", Tok::kw_until},
      {"var", Tok::kw_var},
      {"wend", Tok::kw_wend},
      {"while", Tok::kw_while},
      {"xor", Tok::kw_xor},
  };
  return table;
}

// The cast matters here and below: a byte above 127 may be a negative char, which the <cctype>
// functions do not accept.
bool is_name_start(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class Lexer {
 public:
  Lexer(std::string_view source, Diagnostics& diagnostics, const TokenizeOptions& options)
      : src_(source),
        diagnostics_(diagnostics),
        conditions_(diagnostics, options.target, options.rb_version),
        line_(options.first_line) {}

  std::vector<Token> run() {
    while (pos_ < src_.size()) step();
    conditions_.finish();
    // Ends the last statement when the source has no final line break; it adds nothing when a
    // newline token is already there.
    newline();
    Token eof;
    eof.kind = Tok::end_of_file;
    eof.at = here();
    tokens_.push_back(eof);
    return std::move(tokens_);
  }

 private:
  // Columns count bytes from 1: with the line starting at offset 10, offset 12 is column 3.
  Location here() const { return {line_, static_cast<int>(pos_ - line_start_) + 1}; }
  // Past the end this gives '\0', which matches no token character, so callers can look ahead
  // without checking the length.
  char peek(size_t ahead = 0) const {
    return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0';
  }

  void push(Tok kind, Location at, std::string text = {}) {
    Token t;
    t.kind = kind;
    t.at = at;
    t.text = std::move(text);
    tokens_.push_back(std::move(t));
  }

  // One newline token ends a statement; blank lines add none.
  void newline() {
    if (!tokens_.empty() && tokens_.back().kind != Tok::newline) push(Tok::newline, here());
  }

  // #If and its kin decide which lines follow; #pragma and other directives are ignored.
  void directive() {
    Location at = here();
    // The text handed on starts after the '#' and stops before the line break, which is left for
    // step() to count.
    size_t start = ++pos_;
    skip_to_line_end();
    conditions_.directive(src_.substr(start, pos_ - start), at);
  }

  void skip_to_line_end() {
    while (pos_ < src_.size() && src_[pos_] != '\n' && src_[pos_] != '\r') ++pos_;
  }

  void line_break() {
    // CR LF counts as one line break, and so does a lone CR or a lone LF.
    if (src_[pos_] == '\r' && peek(1) == '\n') ++pos_;
    ++pos_;
    ++line_;
    line_start_ = pos_;
    at_line_start_ = true;
  }

  // Each path moves pos_ on by at least one character; run() loops until the end of the source and
  // depends on that.
  void step() {
    char c = src_[pos_];
    if (c == '\n' || c == '\r') {
      // The token is added before line_break() moves on, so that its position lies on the line it
      // ends.
      newline();
      line_break();
      return;
    }
    if (c == ' ' || c == '\t' || c == '\f') {
      ++pos_;
      return;
    }
    // Blanks return before this point, so an indented '#' still counts as the start of its line.
    bool line_start = at_line_start_;
    at_line_start_ = false;
    if (c == '#' && line_start) return directive();
    // Tested after directives, so that the one which ends an inactive block is still seen, and
    // before all else, so that nothing in such a block can raise an error.
    if (!conditions_.active()) return skip_to_line_end();
    if (c == '\'' || (c == '/' && peek(1) == '/')) {
      skip_to_line_end();
      return;
    }
    // An underscore followed by a name character begins a name, such as _x; one that joins no
    // lines falls through and becomes a name by itself.
    if (c == '_' && !is_name_char(peek(1)) && continuation()) return;
    Location at = here();
    if (is_name_start(c)) return name(at);
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))))
      return number(at);
    if (c == '"') return string(at);
    if (c == '&') return ampersand(at);
    ++pos_;
    switch (c) {
      case '(':
        return push(Tok::lparen, at);
      case ')':
        return push(Tok::rparen, at);
      case ',':
        return push(Tok::comma, at);
      case '.':
        return push(Tok::dot, at);
      case '+':
        return push(Tok::plus, at);
      case '-':
        return push(Tok::minus, at);
      case '*':
        return push(Tok::star, at);
      case '/':
        return push(Tok::slash, at);
      case '\\':
        return push(Tok::backslash, at);
      case '^':
        return push(Tok::caret, at);
      case '=':
        return push(Tok::equal, at);
      case ':':
        return newline();  // statements may share a line
      case '<':
        // pos_ is already past the '<', so peek() sees the second character; the two-character
        // operators are tried first.
        if (peek() == '>') return ++pos_, push(Tok::not_equal, at);
        if (peek() == '=') return ++pos_, push(Tok::less_equal, at);
        return push(Tok::less, at);
      case '>':
        if (peek() == '=') return ++pos_, push(Tok::greater_equal, at);
        return push(Tok::greater, at);
      default:
        diagnostics_.error(at, std::string("unexpected character '") + c + "'");
    }
  }

  // "_" at the end of a line (before an optional comment) joins the next line to this one.
  bool continuation() {
    // Looks ahead with a position of its own, so that returning false leaves the underscore
    // unread.
    size_t p = pos_ + 1;
    while (p < src_.size() && (src_[p] == ' ' || src_[p] == '\t')) ++p;
    bool comment =
        p < src_.size() &&
        (src_[p] == '\'' || (src_[p] == '/' && p + 1 < src_.size() && src_[p + 1] == '/'));
    if (p < src_.size() && src_[p] != '\n' && src_[p] != '\r' && !comment) return false;
    pos_ = p;
    skip_to_line_end();
    if (pos_ < src_.size()) {
      line_break();
      // The joined line continues a statement, so a '#' at its start is not taken for a directive.
      at_line_start_ = false;
    }
    return true;
  }

  void name(Location at) {
    size_t start = pos_;
    while (pos_ < src_.size() && is_name_char(src_[pos_])) ++pos_;
    std::string text(src_.substr(start, pos_ - start));
    std::string key = fold(text);
    // Only the whole word starts a comment: "remark" is an ordinary name. The token below keeps
    // the spelling of the source; only the lookup uses the folded key.
    if (key == "rem") {
      skip_to_line_end();
      return;
    }
    auto found = keywords().find(key);
    push(found == keywords().end() ? Tok::identifier : found->second, at, std::move(text));
  }

  void number(Location at) {
    size_t start = pos_;
    bool is_real = false;
    while (std::isdigit(static_cast<unsigned char>(peek()))) ++pos_;
    // A dot belongs to the number when a digit follows it, as in 1.5 or .5, or when no name does,
    // as in "1."; in 5.Name it is left to become a dot token.
    if (peek() == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
      is_real = true;
      ++pos_;
      while (std::isdigit(static_cast<unsigned char>(peek()))) ++pos_;
    } else if (peek() == '.' && !is_name_start(peek(1))) {
      is_real = true;
      ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      // An 'e' without digits after it is no exponent: "2e" goes back to the mark and gives the
      // integer 2, then the name e.
      size_t mark = pos_;
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (std::isdigit(static_cast<unsigned char>(peek()))) {
        is_real = true;
        while (std::isdigit(static_cast<unsigned char>(peek()))) ++pos_;
      } else {
        pos_ = mark;
      }
    }
    std::string text(src_.substr(start, pos_ - start));
    Token t;
    t.at = at;
    t.text = text;
    if (is_real) {
      t.kind = Tok::real;
      t.real = std::strtod(text.c_str(), nullptr);
    } else {
      t.kind = Tok::integer;
      // strtoull sets errno on overflow but does not reset it on success. The second test catches
      // what fits only unsigned: 9223372036854775807 stays an integer, 9223372036854775808 becomes
      // a real.
      errno = 0;
      unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
      if (errno != 0 || v > static_cast<unsigned long long>(INT64_MAX)) {
        // Too large for an integer: the host reads it as a double.
        t.kind = Tok::real;
        t.real = std::strtod(text.c_str(), nullptr);
      } else {
        t.integer = static_cast<int64_t>(v);
      }
    }
    tokens_.push_back(std::move(t));
  }

  void string(Location at) {
    ++pos_;
    std::string text;
    for (;;) {
      // An unclosed string is reported at its opening quote and still yields a token with the text
      // so far; the line break stays unread, so the statement ends as usual.
      if (pos_ >= src_.size() || src_[pos_] == '\n' || src_[pos_] == '\r') {
        diagnostics_.error(at, "string literal is not closed");
        break;
      }
      char c = src_[pos_++];
      if (c == '"') {
        // A quote ends the literal unless another follows at once: "a""b" gives a"b.
        if (peek() != '"') break;
        ++pos_;  // "" stands for one quote
      }
      text += c;
    }
    push(Tok::string, at, std::move(text));
  }

  // &h hex, &b binary, &o octal, &c colour, or the & operator.
  void ampersand(Location at) {
    char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(peek(1))));
    int base = kind == 'h' ? 16 : kind == 'b' ? 2 : kind == 'o' ? 8 : kind == 'c' ? 16 : 0;
    auto digit = [&](char d) {
      // A character that is no hex digit counts as 99, above every base, and so ends the literal,
      // as does a digit too big for the base, such as 8 in octal.
      int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
              : std::isxdigit(static_cast<unsigned char>(d))
                  ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                  : 99;
      return v < base ? v : -1;
    };
    // Without a valid digit after the letter this is the operator: &b1 is the literal 1, but &b2
    // is '&' followed by the name b2.
    if (base == 0 || digit(peek(2)) < 0) {
      ++pos_;
      push(Tok::ampersand, at);
      return;
    }
    pos_ += 2;
    uint64_t value = 0;
    int count = 0;
    bool overflow = false;
    while (digit(peek()) >= 0) {
      // Tested before multiplying, since the product would wrap unnoticed: in hex a value of 2^60
      // already exceeds the limit, so a 17th significant digit overflows. The remaining digits are
      // still read, so they do not turn into tokens.
      overflow = overflow || value > (UINT64_MAX - digit(peek())) / base;
      value = value * base + digit(peek());
      ++pos_;
      ++count;
    }
    Token t;
    t.at = at;
    t.kind = kind == 'c' ? Tok::color : Tok::integer;
    if ((kind == 'c' && count != 6 && count != 8) || overflow)
      diagnostics_.error(at, kind == 'c' ? "a colour literal has six hex digits (&cRRGGBB)"
                                         : "literal does not fit in 64 bits");
    // Hex and binary literals of up to 32 bits give the 32-bit pattern: &hFFFFFFFF is -1;
    // longer ones are Int64, &hFFFFFFFFFFFFFFFF -1 again.
    // &cRRGGBBAA keeps its alpha in the top byte, where the host packs it.
    if (kind == 'c' && count == 8) value = ((value & 0xFF) << 24) | (value >> 8);
    if (value > 0xFFFFFFFFull && kind != 'c')
      t.integer = static_cast<int64_t>(value);
    else
      t.integer = static_cast<int32_t>(static_cast<uint32_t>(value));
    tokens_.push_back(std::move(t));
  }

  // A view: the source must stay alive while the lexer runs. The tokens hold copies of their text.
  std::string_view src_;
  Diagnostics& diagnostics_;
  ConditionalLines conditions_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  size_t line_start_ = 0;
  int line_;
  bool at_line_start_ = true;
};

}  // namespace

std::vector<Token> tokenize(std::string_view source, Diagnostics& diagnostics,
                            const TokenizeOptions& options) {
  return Lexer(source, diagnostics, options).run();
}

const char* token_name(Tok kind) {
  switch (kind) {
    case Tok::end_of_file:
      return "end of file";
    case Tok::newline:
      return "end of line";
    case Tok::identifier:
      return "name";
    case Tok::integer:
      return "integer";
    case Tok::real:
      return "number";
    case Tok::string:
      return "string";
    case Tok::color:
      return "colour";
    case Tok::lparen:
      return "'('";
    case Tok::rparen:
      return "')'";
    case Tok::comma:
      return "','";
    case Tok::dot:
      return "'.'";
    case Tok::plus:
      return "'+'";
    case Tok::minus:
      return "'-'";
    case Tok::star:
      return "'*'";
    case Tok::slash:
      return "'/'";
    case Tok::backslash:
      return "'\\'";
    case Tok::caret:
      return "'^'";
    case Tok::ampersand:
      return "'&'";
    case Tok::equal:
      return "'='";
    case Tok::not_equal:
      return "'<>'";
    case Tok::less:
      return "'<'";
    case Tok::less_equal:
      return "'<='";
    case Tok::greater:
      return "'>'";
    case Tok::greater_equal:
      return "'>='";
    default:
      break;
  }
  // Keywords are found by a search through the whole table.
  for (const auto& [text, tok] : keywords())
    if (tok == kind) return text.c_str();
  return "token";
}

}  // namespace qvr::lang
