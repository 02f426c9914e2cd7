/*
 * Compares host names without regard to case, describes types, and turns the text of a method
 * declaration into a Declaration. The parser is a recursive descent over one string: each scanner
 * method skips leading spaces, consumes what it recognises by moving a shared position forward,
 * and throws DeclarationError when a required piece is absent. Name comparison, ordering and
 * lowering share one folding function, so they agree on which names are equal.
 */
#include "qvr/runtime/declaration.h"

#include <algorithm>

namespace qvr::runtime {

namespace {

// Host names are ASCII; folding them without the C library's locale keeps every lookup cheap.
inline unsigned char folded(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Only A to Z change; bytes above 127, such as those of UTF-8 text, pass through and compare by
  // their unsigned value.
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (folded(a[i]) != folded(b[i])) return false;
  return true;
}

// Orders names by their folded bytes, with a prefix before the longer name: "Foo" comes before
// "foobar". Two names are equivalent here exactly when same_name holds, which a map keyed with
// this needs.
bool NameLess::operator()(std::string_view a, std::string_view b) const {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = folded(a[i]), y = folded(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::string lower_name(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(folded(c));
  return lower;
}

bool TypeRef::is_any_object() const {
  return kind == TypeKind::Object && same_name(class_name, "object");
}

std::string TypeRef::name() const {
  static const char* const scalar_names[] = {"Integer", "Double", "Single", "Boolean",
                                             "Color",   "String", ""};
  // The table is indexed by the enum's number, so its order must follow TypeKind. Object types
  // skip it and use their class name.
  std::string text = kind == TypeKind::Object ? class_name : scalar_names[static_cast<int>(kind)];
  return is_array ? text + "()" : text;
}

// "int32" is a second spelling of Integer, so a type read from it is named "Integer" by name().
// Anything not listed gives nullopt.
std::optional<TypeKind> TypeRef::scalar_named(std::string_view name) {
  static const std::pair<const char*, TypeKind> names[] = {
      {"integer", TypeKind::Integer}, {"int32", TypeKind::Integer},   {"double", TypeKind::Double},
      {"single", TypeKind::Single},   {"boolean", TypeKind::Boolean}, {"color", TypeKind::Color},
      {"string", TypeKind::String}};
  for (const auto& [text, kind] : names)
    if (same_name(name, text)) return kind;
  return std::nullopt;
}

bool operator==(const TypeRef& a, const TypeRef& b) {
  // Class names count only for object types; for scalars that field is ignored.
  return a.kind == b.kind && a.is_array == b.is_array &&
         (a.kind != TypeKind::Object || same_name(a.class_name, b.class_name));
}

// Counts up to the last parameter that is not optional, since arguments are given by position: for
// (a, optional b, c) the result is 3, not 2.
size_t Declaration::required_count() const {
  size_t required = 0;
  for (size_t i = 0; i < parameters.size(); ++i)
    if (!parameters[i].optional) required = i + 1;
  return required;
}

namespace {

// A small scanner over one declaration; every failure names the whole text.
class DeclarationScanner {
 public:
  explicit DeclarationScanner(std::string_view text) : text_(text) {}

  Declaration parse() {
    Declaration declaration;
    declaration.text = std::string(text_);
    declaration.name = identifier("a method name");
    if (accept('(')) {
      // "()" is taken here as no parameters. After a comma a parameter must follow, so "(a as
      // Integer,)" fails for want of a name.
      if (!accept(')')) {
        do declaration.parameters.push_back(parameter());
        while (accept(','));
        expect(')');
      }
    }
    if (accept_word("as")) declaration.result = type();
    skip_spaces();
    // The whole text must be used up; otherwise a trailing typing slip would be silently dropped.
    if (at_ < text_.size()) fail("unexpected text after the declaration");
    return declaration;
  }

 private:
  Parameter parameter() {
    Parameter p;
    // Modifiers may come in any order and be repeated; of byref and byval, the last one wins.
    for (;;) {
      if (accept_word("byref"))
        p.byref = true;
      else if (accept_word("byval"))
        p.byref = false;
      else if (accept_word("optional"))
        p.optional = true;
      else
        break;
    }
    p.name = identifier("a parameter name");
    bool array = false;
    if (accept('(')) expect(')'), array = true;
    if (!accept_word("as")) fail("parameter " + p.name + " has no type");
    p.type = type();
    // Both "a() as Integer" and "a as Integer()" declare an array, so either mark is enough.
    p.type.is_array = p.type.is_array || array;
    if (accept('=')) {
      p.default_text = default_text();
      // An explicit empty string is not an empty default: its text still holds the two quote
      // characters.
      if (p.default_text.empty()) fail("parameter " + p.name + " has an empty default");
      p.optional = true;
    }
    return p;
  }

  TypeRef type() {
    std::string name = identifier("a type name");
    TypeRef t;
    if (auto scalar = TypeRef::scalar_named(name))
      t = TypeRef::scalar(*scalar);
    else
      t = TypeRef::object(name);
    if (accept('(')) expect(')'), t.is_array = true;
    return t;
  }

  std::string default_text() {
    skip_spaces();
    size_t start = at_;
    bool quoted = false;
    for (; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      // A doubled quote inside a string flips the flag twice and so leaves it set. For = "x, y" )
      // the comma is inside quotes, the scan stops at the parenthesis, and trimming leaves "x, y"
      // with its quotes.
      if (c == '"')
        quoted = !quoted;
      else if (!quoted && (c == ',' || c == ')'))
        break;
    }
    if (quoted) fail("unterminated string in a default value");
    size_t end = at_;
    while (end > start && std::isspace(static_cast<unsigned char>(text_[end - 1]))) --end;
    return std::string(text_.substr(start, end - start));
  }

  std::string identifier(const char* what) {
    skip_spaces();
    size_t start = at_;
    auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // A leading digit stops the scan before it starts, so at_ stays at start and the failure below
    // reports it.
    if (at_ < text_.size() && !std::isdigit(static_cast<unsigned char>(text_[at_])))
      while (at_ < text_.size() && word_char(text_[at_])) ++at_;
    if (at_ == start) fail(std::string("expected ") + what);
    return std::string(text_.substr(start, at_ - start));
  }

  bool accept_word(std::string_view word) {
    skip_spaces();
    size_t end = at_ + word.size();
    if (end > text_.size() || !same_name(text_.substr(at_, word.size()), word)) return false;
    // The match must end at a word boundary: in "asset" the first two letters match "as", but the
    // next one is a letter, so the word is refused and left for identifier to read.
    if (end < text_.size() &&
        (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_'))
      return false;
    at_ = end;
    return true;
  }

  bool accept(char c) {
    skip_spaces();
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }

  void expect(char c) {
    if (!accept(c)) fail(std::string("expected '") + c + "'");
  }

  void skip_spaces() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }

  [[noreturn]] void fail(const std::string& why) const {
    throw DeclarationError("cannot read the declaration \"" + std::string(text_) + "\": " + why);
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

Declaration parse_declaration(std::string_view text) {
  return DeclarationScanner(text).parse();
}

}  // namespace qvr::runtime
