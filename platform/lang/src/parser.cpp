#include "parser.h"

#include <algorithm>
#include <utility>

#include "names.h"

namespace qvr::lang {

namespace {

using namespace ast;

struct SyntaxError {};  // unwinds to the statement being read; already reported
struct TooDeep {};      // ends the reading of the whole program; already reported

// The checker, the interpreter and the tree's own destruction walk blocks and expressions
// recursively; past this depth of nesting, counting blocks, parentheses, operators and calls,
// a program is refused, so that those walks stay well inside the native stack.
constexpr int kMaxNesting = 1000;

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, Diagnostics& diagnostics)
      : tokens_(tokens), diagnostics_(diagnostics) {}

  Program program() {
    Program program;
    skip_newlines();
    try {
      while (!is(Tok::end_of_file)) {
        try {
          top_level(program);
        } catch (const SyntaxError&) {
          recover();
        }
        skip_newlines();
      }
    } catch (const TooDeep&) {
    }
    return program;
  }

 private:
  // ---- nesting ----
  [[noreturn]] void too_deep(Location at) {
    diagnostics_.error(at, "nesting too deep");
    throw TooDeep{};
  }
  // One more level of recursion in the parser for as long as it lives.
  class Nest {
   public:
    explicit Nest(Parser& parser) : parser_(parser) {
      if (++parser_.open_ > kMaxNesting) parser_.too_deep(parser_.tok().at);
    }
    ~Nest() { --parser_.open_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    Parser& parser_;
  };
  // Notes the depth of a node just built from its operands, and refuses one too deep.
  ExprPtr nested(ExprPtr e) {
    int below = 0;
    if (e->left) below = std::max(below, e->left->depth);
    if (e->right) below = std::max(below, e->right->depth);
    for (const auto& a : e->args)
      if (a) below = std::max(below, a->depth);
    e->depth = below + 1;
    if (e->depth + blocks_ > kMaxNesting) too_deep(e->at);
    return e;
  }

  // ---- tokens ----
  const Token& tok(size_t ahead = 0) const {
    size_t i = pos_ + ahead;
    return tokens_[i < tokens_.size() ? i : tokens_.size() - 1];
  }
  bool is(Tok kind) const { return tok().kind == kind; }
  bool at_end_of_statement() const { return is(Tok::newline) || is(Tok::end_of_file); }
  const Token& advance() {
    const Token& t = tok();
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  bool accept(Tok kind) {
    if (!is(kind)) return false;
    advance();
    return true;
  }
  [[noreturn]] void fail(Location at, std::string message) {
    diagnostics_.error(at, std::move(message));
    throw SyntaxError{};
  }
  [[noreturn]] void fail_here(const std::string& expected) {
    fail(tok().at, "expected " + expected + ", found " + describe(tok()));
  }
  static std::string describe(const Token& t) {
    if (t.kind == Tok::identifier) return "'" + t.text + "'";
    if (t.kind >= Tok::kw_addhandler) return "'" + t.text + "'";
    return token_name(t.kind);
  }
  const Token& expect(Tok kind, const char* what) {
    if (!is(kind)) fail_here(what);
    return advance();
  }
  // Names may also be words that are keywords elsewhere only where the host allows it.
  std::string name(const char* what = "a name") { return expect(Tok::identifier, what).text; }
  bool at_word(const char* word) const {
    return is(Tok::identifier) && same_name(tok().text, word);
  }
  void end_statement() {
    if (!at_end_of_statement()) fail_here("end of line");
    skip_newlines();
  }
  void skip_newlines() {
    while (is(Tok::newline)) advance();
  }
  void recover() {
    while (!at_end_of_statement()) advance();
    skip_newlines();
  }
  // The closing line of a block begun at `start` (`closer` is "End If", "Next"...). A missing
  // one is reported at the block's start, and the block taken as ended there, so that what
  // follows (the End of an enclosing block) still closes its own.
  bool block_closed(Tok kind, const char* what, const char* closer, Location start) {
    bool end = std::string(closer).rfind("End ", 0) == 0;
    if (end ? is(Tok::kw_end) && tok(1).kind == kind : is(kind)) {
      advance();
      if (end) advance();
      return true;
    }
    diagnostics_.error(
        start, std::string(what) + " at " + diagnostics_.place(start) + " has no " + closer);
    return false;
  }
  void expect_end(Tok kind, const char* what, Location start) {
    if (block_closed(kind, what, (std::string("End ") + what).c_str(), start)) end_statement();
  }
  // No statement starts with these words: they close a block, this one or one around it.
  bool at_block_end() const {
    switch (tok().kind) {
      case Tok::kw_end:
      case Tok::kw_next:
      case Tok::kw_wend:
      case Tok::kw_loop:
      case Tok::kw_else:
      case Tok::kw_elseif:
      case Tok::kw_case:
      case Tok::kw_catch:
      case Tok::kw_finally:
        return true;
      default:
        return false;
    }
  }

  // ---- declarations ----
  struct Modifiers {
    bool shared = false;
    Access access = Access::public_;
  };
  // What may start a declaration after its modifiers.
  bool at_declaration(size_t ahead) const {
    switch (tok(ahead).kind) {
      case Tok::kw_sub:
      case Tok::kw_function:
      case Tok::kw_event:
      case Tok::kw_const:
      case Tok::kw_dim:
      case Tok::kw_var:
      case Tok::kw_property:
      case Tok::kw_class:
      case Tok::kw_module:
      case Tok::kw_shared:
      case Tok::kw_private:
      case Tok::kw_public:
      case Tok::kw_protected:
      case Tok::identifier:
        return true;
      default:
        return false;
    }
  }
  // Private, Public (or Global), Protected and Shared before a declaration.
  Modifiers modifiers() {
    Modifiers m;
    for (;;) {
      if (is(Tok::kw_private)) {
        m.access = Access::private_;
      } else if (is(Tok::kw_protected)) {
        m.access = Access::protected_;
      } else if (is(Tok::kw_public) || (at_word("global") && at_declaration(1))) {
        m.access = Access::public_;
      } else if (is(Tok::kw_shared) && tok(1).kind != Tok::newline) {
        m.shared = true;
      } else {
        return m;
      }
      advance();
    }
  }
  bool word_at(size_t ahead, const char* word) const {
    return tok(ahead).kind == Tok::identifier && same_name(tok(ahead).text, word);
  }
  bool at_sub_or_function(size_t ahead) const {
    return tok(ahead).kind == Tok::kw_sub || tok(ahead).kind == Tok::kw_function;
  }
  bool at_delegate() const { return at_word("delegate") && at_sub_or_function(1); }
  bool at_interface() const { return at_word("interface") && tok(1).kind == Tok::identifier; }

  void top_level(Program& program) {
    size_t mark = pos_;
    Modifiers mods = modifiers();
    if (is(Tok::kw_sub) || is(Tok::kw_function)) {
      program.methods.push_back(method(mods));
      return;
    }
    if (at_delegate()) {
      program.delegates.push_back(delegate_decl(mods));
      return;
    }
    if (at_enum()) {
      program.enums.push_back(enum_decl(""));
      return;
    }
    if (is(Tok::kw_class) || is(Tok::kw_module) || at_interface()) {
      class_decl(program);
      return;
    }
    pos_ = mark;
    statement_into(program.main);
  }

  // The closing `End Sub` (`End Function`, `End Event`) of a method.
  bool at_method_end(Tok closer) const { return is(Tok::kw_end) && tok(1).kind == closer; }
  // `Exception`, `Exception err` or `Exception err As T` at the top level of a method body:
  // the handlers of the method's exceptions, up to its end.
  bool at_exception_clause() const {
    if (!at_word("exception")) return false;
    Tok next = tok(1).kind;
    if (next == Tok::newline || next == Tok::end_of_file) return true;
    return next == Tok::identifier && (tok(2).kind == Tok::kw_as || tok(2).kind == Tok::newline ||
                                       tok(2).kind == Tok::end_of_file);
  }

  Method method(const Modifiers& mods) {
    Location start = tok().at;
    Method m;
    m.is_shared = mods.shared;
    m.access = mods.access;
    m.at = tok().at;
    bool is_event = accept(Tok::kw_event);
    m.is_event = is_event;
    if (!is_event) {
      m.is_function = is(Tok::kw_function);
      if (!accept(Tok::kw_sub) && !accept(Tok::kw_function)) fail_here("Sub or Function");
    }
    m.at = tok().at;
    m.name = name("a method name");
    // A fault in the rest of the first line is reported once; the body is still read as the
    // method's, up to its End, so that its lines are not taken for declarations.
    try {
      method_header(m, is_event);
    } catch (const SyntaxError&) {
      recover();
    }
    Tok closer = is_event ? Tok::kw_event : m.is_function ? Tok::kw_function : Tok::kw_sub;
    m.body = method_body([&] { return at_method_end(closer); }, start);
    expect_end(closer, is_event ? "Event" : m.is_function ? "Function" : "Sub", start);
    return m;
  }

  // The statements of a method, then its Exception handlers and Finally, if any: those take
  // what the whole body raises, as a Try around it would.
  // `at_end` tells the method's closing line (End Sub, End Get…).
  template <typename AtEnd>
  Block method_body(AtEnd at_end, Location start) {
    Block body = block_until([&] { return at_end() || at_exception_clause(); });
    if (!at_exception_clause() && !is(Tok::kw_finally)) return body;
    auto guard = make(StmtKind::try_, start);
    guard->body = std::move(body);
    handlers(
        *guard, [&] { return at_exception_clause(); },
        [&] { return at_end() || at_exception_clause(); });
    Block wrapped;
    wrapped.push_back(std::move(guard));
    return wrapped;
  }

  // The parameters and result type of a method, up to the end of its first line.
  void method_header(Method& m, bool result_allowed) {
    if (accept(Tok::lparen)) {
      if (!is(Tok::rparen)) {
        do m.params.push_back(param());
        while (accept(Tok::comma));
      }
      expect(Tok::rparen, "')'");
    }
    if (accept(Tok::kw_as)) {
      m.result = type_ref();
      if (!m.is_function && !result_allowed) fail(m.result.at, "a Sub has no result type");
      m.is_function = true;
    } else if (m.is_function) {
      fail(tok().at, "expected As and the result type of Function " + m.name);
    }
    end_statement();
  }

  // `Sub Name(…)` or `Function Name(…) As T` alone: a method of an interface or a delegate.
  // The `End Sub` / `End Function` a project's interface writes after it may follow.
  Method signature(const Modifiers& mods) {
    Method m;
    m.access = mods.access;
    m.is_signature = true;
    m.is_function = is(Tok::kw_function);
    if (!accept(Tok::kw_sub) && !accept(Tok::kw_function)) fail_here("Sub or Function");
    m.at = tok().at;
    m.name = name("a method name");
    method_header(m, false);
    Tok closer = m.is_function ? Tok::kw_function : Tok::kw_sub;
    if (at_method_end(closer)) {
      advance();
      advance();
      end_statement();
    }
    return m;
  }

  Method delegate_decl(const Modifiers& mods) {
    advance();  // Delegate
    return signature(mods);
  }

  // `Event Name(…) [As T]`: an event the class defines, raised with RaiseEvent and
  // implemented by its subclasses. Plain source writes it `New Event …`, which no
  // implementation (`Event Name(…) … End Event`) can be taken for.
  Method event_definition(const Modifiers& mods) {
    Method m;
    m.access = mods.access;
    m.is_signature = true;
    expect(Tok::kw_event, "Event");
    m.at = tok().at;
    m.name = name("an event name");
    method_header(m, true);
    return m;
  }

  Param param() {
    Param p;
    p.at = tok().at;
    for (;;) {
      if (accept(Tok::kw_byref))
        p.by_ref = true;
      else if (accept(Tok::kw_byval))
        p.by_ref = false;
      else if (accept(Tok::kw_optional))
        p.optional = true;
      else if (tok(1).kind != Tok::identifier && tok(1).kind != Tok::kw_byref &&
               tok(1).kind != Tok::kw_byval && tok(1).kind != Tok::kw_optional)
        break;  // a parameter named Extends, Assigns or ParamArray
      else if (at_word("extends"))
        p.extends = (advance(), true);
      else if (at_word("assigns"))
        p.assigns = (advance(), true);
      else if (at_word("paramarray"))
        p.param_array = (advance(), true);
      else
        break;
    }
    p.at = tok().at;
    p.name = name("a parameter name");
    bool array = p.param_array;
    int dims = 1;
    if (accept(Tok::lparen)) {
      while (accept(Tok::comma)) ++dims;
      expect(Tok::rparen, "')'");
      array = true;
    }
    expect(Tok::kw_as, "As and the parameter's type");
    p.type = type_ref();
    if (array) {
      p.type.array = true;
      p.type.dims = dims;
    }
    if (accept(Tok::equal)) {
      p.default_value = expression();
      p.optional = true;
    }
    return p;
  }

  // A name, or Module.Name for what is declared inside a module or a class.
  std::string dotted_name(const char* what) {
    std::string text = name(what);
    while (is(Tok::dot) && tok(1).kind == Tok::identifier) {
      advance();
      text += "." + advance().text;
    }
    return text;
  }

  TypeRef type_ref() {
    TypeRef t;
    t.at = tok().at;
    // Module.Kind, Shape.Kind: a type declared inside a module or a class.
    t.name = dotted_name("a type name");
    // T() and T(,): an array of one or two dimensions.
    size_t commas = 0;
    while (tok(1 + commas).kind == Tok::comma) ++commas;
    if (is(Tok::lparen) && tok(1 + commas).kind == Tok::rparen) {
      for (size_t i = 0; i < 2 + commas; ++i) advance();
      t.array = true;
      t.dims = static_cast<int>(commas) + 1;
    }
    return t;
  }

 public:
  // One expression and nothing after it; null after an error.
  ExprPtr lone_expression() {
    try {
      ExprPtr e = expression();
      skip_newlines();
      if (!is(Tok::end_of_file)) fail_here("the end of the value");
      return e;
    } catch (const SyntaxError&) {
    } catch (const TooDeep&) {
    }
    return nullptr;
  }

 private:
  // `Inherits B` and `Implements I, J`, on the first line of a class or on lines of their own;
  // an interface takes in others with `Implements` alone.
  bool base_clause(Class& c) {
    if (c.kind == ClassKind::class_ && accept(Tok::kw_inherits)) {
      c.base = type_ref();
      return true;
    }
    if (c.kind != ClassKind::module && at_word("implements")) {
      advance();
      do c.interfaces.push_back(type_ref());
      while (accept(Tok::comma));
      return true;
    }
    return false;
  }

  static const char* kind_word(ClassKind kind) {
    return kind == ClassKind::module      ? "Module"
           : kind == ClassKind::interface ? "Interface"
                                          : "Class";
  }
  bool at_class_end(ClassKind kind) const {
    if (!is(Tok::kw_end)) return false;
    if (kind == ClassKind::interface) return word_at(1, "interface");
    return tok(1).kind == (kind == ClassKind::module ? Tok::kw_module : Tok::kw_class);
  }

 public:
  // `Class Name [Inherits B] [Implements I, J]`, `Module Name` or `Interface Name`, with the
  // modifiers before it, to the end of its line.
  Location class_header(Class& c) {
    c.access = modifiers().access;
    Location start = tok().at;
    if (accept(Tok::kw_class))
      c.kind = ClassKind::class_;
    else if (accept(Tok::kw_module))
      c.kind = ClassKind::module;
    else if (at_interface()) {
      c.kind = ClassKind::interface;
      advance();
    } else
      fail_here("Class, Module or Interface");
    c.at = tok().at;
    c.name = name((std::string("a name for the ") + kind_word(c.kind)).c_str());
    while (base_clause(c)) {
    }
    end_statement();
    return start;
  }

  // One member of a class, module or interface; a class or interface declared inside a
  // module goes into `outer`.
  void class_member(Class& c, Program* outer) {
    size_t mark = pos_;
    Modifiers mods = modifiers();
    if (base_clause(c)) {
      end_statement();
      return;
    }
    if (at_delegate()) {
      c.delegates.push_back(delegate_decl(mods));
      return;
    }
    if (c.kind == ClassKind::interface) {
      if (!at_sub_or_function(0)) fail_here("a method of Interface " + c.name);
      c.methods.push_back(signature(mods));
      return;
    }
    if (is(Tok::kw_new) && tok(1).kind == Tok::kw_event) {
      advance();
      c.event_definitions.push_back(event_definition(mods));
      return;
    }
    if (is(Tok::kw_sub) || is(Tok::kw_function) || is(Tok::kw_event)) {
      c.methods.push_back(method(mods));
      return;
    }
    if (outer && (is(Tok::kw_class) || is(Tok::kw_module) || at_interface())) {
      pos_ = mark;
      class_decl(*outer, c.name);
      return;
    }
    if (accept(Tok::kw_const)) {
      c.constants.push_back(const_decl());
      c.constants.back().access = mods.access;
      end_statement();
      return;
    }
    if (at_enum()) {
      c.enums.push_back(enum_decl(c.kind == ClassKind::module ? c.name : ""));
      c.enums.back().access = mods.access;
      return;
    }
    // Dim Name As Type, Property Name As Type, or the bare Name As Type of the IDE's export;
    // Property (or the bare form) followed by Get / Set is a computed property.
    bool bare = is(Tok::identifier) && (tok(1).kind == Tok::kw_as || tok(1).kind == Tok::lparen);
    bool computable = bare || is(Tok::kw_property);
    if (bare || accept(Tok::kw_dim) || accept(Tok::kw_property) || accept(Tok::kw_var)) {
      Location start = tok().at;
      size_t first = c.properties.size();
      do {
        // The names before an As share it: Dim X, Y As Double declares both Doubles.
        size_t group = c.properties.size();
        c.properties.push_back(property_name());
        while (!is(Tok::kw_as) && accept(Tok::comma)) c.properties.push_back(property_name());
        size_t clause = pos_;
        for (size_t i = group; i < c.properties.size(); ++i) {
          pos_ = clause;  // each reads the clause again: an initial value or New of its own
          property_type(c.properties[i]);
          c.properties[i].is_shared = mods.shared || c.kind == ClassKind::module;
          c.properties[i].access = mods.access;
        }
      } while (accept(Tok::comma));
      end_statement();
      if (computable && c.properties.size() > first + 1 && at_accessor()) {
        // Its accessors are still read, as the first name's, so that they say nothing more.
        diagnostics_.error(c.properties[first + 1].at, "a computed property has one name");
        c.properties.resize(first + 1);
      }
      if (computable && c.properties.size() == first + 1 && at_accessor()) {
        Property p = std::move(c.properties.back());
        c.properties.pop_back();
        ComputedProperty cp = computed_from(p);
        accessors(cp);
        expect_end(Tok::kw_property, "Property", start);
        c.computed.push_back(std::move(cp));
      }
      return;
    }
    fail_here(std::string("a property, method, constant or event in ") + kind_word(c.kind) + " " +
              c.name);
  }

  // A computed property from its declaration line; its accessors follow.
  ComputedProperty computed_from(const Property& p) {
    ComputedProperty cp;
    cp.at = p.at;
    cp.name = p.name;
    cp.type = p.type;
    cp.is_shared = p.is_shared;
    cp.access = p.access;
    if (p.array || p.as_new || p.value)
      fail(p.at, "a computed property has no initial value; its Get gives its value");
    return cp;
  }
  bool at_accessor() const {
    return (at_word("get") || at_word("set")) &&
           (tok(1).kind == Tok::newline || tok(1).kind == Tok::lparen ||
            tok(1).kind == Tok::end_of_file);
  }
  // Get … End Get and Set[(name As T)] … End Set, in either order, each at most once.
  void accessors(ComputedProperty& cp) {
    for (;;) {
      skip_newlines();
      if (!at_accessor()) return;
      bool getter = at_word("get");
      Location at = advance().at;
      if ((getter && cp.has_getter) || (!getter && cp.has_setter))
        fail(at, std::string("property ") + cp.name + " has two " + (getter ? "Get" : "Set") +
                     " blocks");
      Method& m = accessor(cp, getter, at);
      if (!getter && accept(Tok::lparen)) {
        m.params[0].at = tok().at;
        m.params[0].name = name("the name of the assigned value");
        if (accept(Tok::kw_as)) m.params[0].type = type_ref();
        expect(Tok::rparen, "')'");
      }
      end_statement();
      const char* word = getter ? "get" : "set";
      m.body = method_body([&] { return is(Tok::kw_end) && word_at(1, word); }, at);
      if (is(Tok::kw_end) && word_at(1, word)) {
        advance();
        advance();
        end_statement();
      } else {
        diagnostics_.error(at, std::string(getter ? "Get" : "Set") + " at " +
                                   diagnostics_.place(at) + " has no End " +
                                   (getter ? "Get" : "Set"));
      }
    }
  }

  // The getter (a Function of no parameters giving the property's type) or the setter (a Sub
  // taking the assigned value) of a computed property, without its body yet.
  static Method& accessor(ComputedProperty& cp, bool getter, Location at) {
    Method& m = getter ? cp.getter : cp.setter;
    (getter ? cp.has_getter : cp.has_setter) = true;
    m.at = at;
    m.name = cp.name;
    m.is_shared = cp.is_shared;
    m.access = cp.access;
    if (getter) {
      m.is_function = true;
      m.result = cp.type;
    } else {
      Param value;
      value.at = at;
      value.name = "value";
      value.type = cp.type;
      m.params.push_back(std::move(value));
    }
    return m;
  }

  // The statements of an accessor given alone: `Get … End Get` (`Set …`), or only its lines.
  void accessor_text(ComputedProperty& cp, bool getter) {
    skip_newlines();
    if (is(Tok::end_of_file)) return;
    if (at_accessor()) {
      accessors(cp);
    } else {
      Method& m = accessor(cp, getter, tok().at);
      m.body = method_body([] { return false; }, m.at);
    }
    skip_newlines();
    if (!is(Tok::end_of_file)) fail_here("end of the accessor");
  }

  // The declaration line of a computed property kept apart from its accessors.
  ComputedProperty computed_declaration() {
    Modifiers mods = modifiers();
    accept(Tok::kw_property);
    Property p = property();
    p.is_shared = mods.shared;
    p.access = mods.access;
    end_statement();
    return computed_from(p);
  }

  // An event definition as a project's hook holds it: `[New] Event Name(…) [As T]`.
  Method event_definition_text() {
    Modifiers mods = modifiers();
    accept(Tok::kw_new);
    Method m = event_definition(mods);
    skip_newlines();
    if (!is(Tok::end_of_file)) fail_here("end of the event definition");
    return m;
  }

  bool at_file_end() {
    skip_newlines();
    return is(Tok::end_of_file);
  }
  void skip_line() { recover(); }
  [[noreturn]] void refuse_rest(const std::string& expected) { fail_here(expected); }

 private:
  // A class or interface written inside a module is the module's; a module inside one is
  // global, as every module is.
  void class_decl(Program& program, const std::string& module = {}) {
    Nest nest(*this);
    Class c;
    Location start = class_header(c);
    if (!module.empty() && c.kind != ClassKind::module) c.place_in(module);
    for (;;) {
      skip_newlines();
      if (at_class_end(c.kind) || is(Tok::end_of_file)) break;
      try {
        class_member(c, c.kind == ClassKind::module ? &program : nullptr);
      } catch (const SyntaxError&) {
        recover();
      }
    }
    std::string word = kind_word(c.kind);
    if (at_class_end(c.kind)) {
      advance();
      advance();
      end_statement();
    } else {
      diagnostics_.error(start, word + " at " + diagnostics_.place(start) + " has no End " + word);
    }
    program.classes.push_back(std::move(c));
  }

  Property property() {
    Property p = property_name();
    property_type(p);
    return p;
  }
  // A property's name, and its bound when it is an array.
  Property property_name() {
    Property p;
    p.at = tok().at;
    p.name = name("a property name");
    if (accept(Tok::lparen)) {
      p.array = true;
      if (!is(Tok::rparen)) p.bounds.push_back(expression());
      expect(Tok::rparen, "')'");
    }
    return p;
  }
  // As Type [= value] or As New Type[(arguments)].
  void property_type(Property& p) {
    expect(Tok::kw_as, "As and the property's type");
    if (accept(Tok::kw_new)) {
      p.as_new = true;
      p.type = type_ref();
      p.type.array = false;
      if (accept(Tok::lparen)) p.new_args = arguments(Tok::rparen);
    } else {
      p.type = type_ref();
      if (accept(Tok::equal)) p.value = expression();
    }
  }

  // `Enum Name` starts an enumeration; Enum is not a reserved word, so only there.
  bool at_enum() const {
    return at_word("enum") && tok(1).kind == Tok::identifier &&
           (tok(2).kind == Tok::newline || tok(2).kind == Tok::kw_as);
  }
  bool at_end_enum() const {
    return is(Tok::kw_end) && tok(1).kind == Tok::identifier && same_name(tok(1).text, "enum");
  }

  Enum enum_decl(const std::string& module) {
    Location start = advance().at;
    Enum e;
    e.at = tok().at;
    e.name = name("an enumeration name");
    e.module = module;
    if (accept(Tok::kw_as)) e.type = type_ref();
    end_statement();
    // A line that cannot be a member ends an enumeration whose End Enum is missing.
    enum_members(e, [&] { return at_end_enum() || !is(Tok::identifier); });
    if (at_end_enum()) {
      advance();
      advance();
      end_statement();
    } else {
      diagnostics_.error(start, "Enum at " + diagnostics_.place(start) + " has no End Enum");
    }
    return e;
  }

 public:
  // The member lines of an enumeration, up to `stop` or the end of the tokens.
  template <typename Stop>
  void enum_members(Enum& e, Stop stop) {
    for (;;) {
      skip_newlines();
      if (is(Tok::end_of_file) || stop()) return;
      try {
        EnumMember m;
        m.at = tok().at;
        m.name = name("an enumeration member");
        if (accept(Tok::equal)) m.value = expression();
        e.members.push_back(std::move(m));
        end_statement();
      } catch (const SyntaxError&) {
        recover();
      } catch (const TooDeep&) {
        return;
      }
    }
  }

 private:
  ConstDecl const_decl() {
    ConstDecl k;
    k.at = tok().at;
    k.name = name("a constant name");
    if (accept(Tok::kw_as)) k.type = type_ref();
    expect(Tok::equal, "'=' and the constant's value");
    k.value = expression();
    return k;
  }

  // ---- statements ----
  template <typename Stop>
  Block block_until(Stop stop) {
    Nest nest(*this);
    ++blocks_;
    struct Leave {
      int& blocks;
      ~Leave() { --blocks; }
    } leave{blocks_};
    Block block;
    for (;;) {
      skip_newlines();
      if (is(Tok::end_of_file) || stop() || at_block_end()) break;
      try {
        statement_into(block);
      } catch (const SyntaxError&) {
        recover();
      }
    }
    return block;
  }

  StmtPtr make(StmtKind kind, Location at) {
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->at = at;
    return s;
  }

  void statement_into(Block& block) {
    Location at = tok().at;
    switch (tok().kind) {
      case Tok::kw_static: {
        advance();
        size_t first = block.size();
        dim(block, at);
        for (size_t i = first; i < block.size(); ++i) block[i]->is_static = true;
        end_statement();
        return;
      }
      case Tok::kw_dim:
      case Tok::kw_var:
        advance();
        dim(block, at);
        end_statement();
        return;
      case Tok::kw_const: {
        advance();
        auto s = make(StmtKind::constant, at);
        ConstDecl k = const_decl();
        s->variable = k.name;
        s->at = k.at;
        s->type = k.type;
        s->value = std::move(k.value);
        block.push_back(std::move(s));
        end_statement();
        return;
      }
      case Tok::kw_if:
        block.push_back(if_statement());
        return;
      case Tok::kw_select:
        block.push_back(select_statement());
        return;
      case Tok::kw_for:
        block.push_back(for_statement());
        return;
      case Tok::kw_while:
        block.push_back(while_statement());
        return;
      case Tok::kw_do:
        block.push_back(do_statement());
        return;
      case Tok::kw_try:
        block.push_back(try_statement());
        return;
      case Tok::kw_sub:
      case Tok::kw_function:
      case Tok::kw_class:
        fail(at, std::string(token_name(tok().kind)) + " may not be declared inside a block");
      default:
        break;
    }
    if (at_word("declare") ||
        (at_word("soft") && tok(1).kind == Tok::identifier && same_name(tok(1).text, "declare")))
      declare_statement();
    block.push_back(simple_statement());
    end_statement();
  }

  // [Soft] Declare Sub|Function Name Lib library [Alias "name"] (…) [As T]: refused, as no
  // native library is called here; only the lines that take part are read, so one inside an
  // #If for another target does not stop the program.
  [[noreturn]] void declare_statement() {
    Location at = tok().at;
    if (at_word("soft")) advance();
    advance();
    if (!is(Tok::kw_sub) && !is(Tok::kw_function)) fail_here("Sub or Function after Declare");
    std::string kind = advance().text;
    std::string function = name("the declared function's name");
    if (!at_word("lib")) fail_here("Lib and the library of Declare " + function);
    advance();
    std::string library = is(Tok::string) ? "\"" + tok().text + "\"" : describe(tok());
    fail(at, "Declare " + kind + " " + function + " Lib " + library +
                 " is not supported: no native library is called here");
  }

  // Statements that fit on one line: what a one-line If may hold.
  StmtPtr simple_statement() {
    Location at = tok().at;
    switch (tok().kind) {
      case Tok::kw_exit:
      case Tok::kw_continue: {
        bool is_exit = advance().kind == Tok::kw_exit;
        auto s = make(is_exit ? StmtKind::exit : StmtKind::continue_, at);
        if (accept(Tok::kw_for))
          s->exit_kind = LoopKind::for_;
        else if (accept(Tok::kw_while))
          s->exit_kind = LoopKind::while_;
        else if (accept(Tok::kw_do))
          s->exit_kind = LoopKind::do_;
        else if (is_exit && accept(Tok::kw_sub))
          s->exit_kind = LoopKind::sub;
        else if (is_exit && accept(Tok::kw_function))
          s->exit_kind = LoopKind::function;
        return s;
      }
      case Tok::kw_return: {
        advance();
        auto s = make(StmtKind::return_, at);
        if (!at_end_of_statement() && !is(Tok::kw_else)) s->value = expression();
        return s;
      }
      case Tok::kw_raise: {
        advance();
        auto s = make(StmtKind::raise, at);
        s->value = expression();
        return s;
      }
      case Tok::kw_addhandler:
      case Tok::kw_removehandler: {
        bool add = advance().kind == Tok::kw_addhandler;
        auto s = make(add ? StmtKind::add_handler : StmtKind::remove_handler, at);
        s->target = postfix();
        expect(Tok::comma, "',' and AddressOf the handler");
        s->value = expression();
        return s;
      }
      case Tok::kw_redim: {
        advance();
        auto s = make(StmtKind::redim, at);
        s->target = postfix();
        if (s->target->kind != ExprKind::call || s->target->args.empty() ||
            s->target->args.size() > 2)
          fail(at, "Redim needs an array and its new upper bounds: Redim a(n) or Redim a(n, m)");
        return s;
      }
      case Tok::kw_call: {
        advance();
        auto s = make(StmtKind::call, at);
        s->value = postfix();
        return s;
      }
      default:
        break;
    }
    return expression_statement();
  }

  StmtPtr expression_statement() {
    Location at = tok().at;
    size_t last_paren = 0;
    ExprPtr callee = postfix(&last_paren);
    if (accept(Tok::equal)) {
      auto s = make(StmtKind::assign, at);
      s->target = std::move(callee);
      s->value = expression();
      return s;
    }
    auto s = make(StmtKind::call, at);
    if (at_end_of_statement() || is(Tok::kw_else)) {
      s->value = std::move(callee);
      return s;
    }
    // `Print (a + b) * 2`, `obj.Move x, y`: the rest of the line holds the arguments.
    if (last_paren != 0) {
      pos_ = last_paren;
      callee = std::move(pending_callee_);
    }
    if (callee->kind != ExprKind::name && callee->kind != ExprKind::member)
      fail(tok().at, "expected end of line, found " + describe(tok()));
    auto call = std::make_unique<Expr>();
    call->kind = ExprKind::call;
    call->at = callee->at;
    call->left = std::move(callee);
    call->args = arguments(Tok::newline);
    s->value = nested(std::move(call));
    return s;
  }

  void dim(Block& block, Location at) {
    for (;;) {
      auto s = make(StmtKind::dim, at);
      do {
        DimName n;
        n.at = tok().at;
        n.name = name("a variable name");
        if (accept(Tok::lparen)) {
          n.array = true;
          if (!is(Tok::rparen)) {
            do n.bounds.push_back(expression());
            while (accept(Tok::comma));
          }
          expect(Tok::rparen, "')'");
        }
        s->names.push_back(std::move(n));
      } while (accept(Tok::comma));
      if (!accept(Tok::kw_as)) fail_here("As and the variable's type");
      if (accept(Tok::kw_new)) {
        s->as_new = true;
        s->type = type_ref();
        s->type.array = false;  // Dim p As New T(): no arguments, not an array
        if (accept(Tok::lparen)) s->new_args = arguments(Tok::rparen);
      } else {
        s->type = type_ref();
        if (accept(Tok::equal)) s->value = expression();
      }
      block.push_back(std::move(s));
      if (!accept(Tok::comma)) return;
      at = tok().at;
    }
  }

  StmtPtr if_statement() {
    auto s = make(StmtKind::if_, tok().at);
    expect(Tok::kw_if, "If");
    IfArm arm;
    arm.at = tok().at;
    arm.condition = expression();
    expect(Tok::kw_then, "Then");
    if (!at_end_of_statement()) {  // one-line If
      arm.body.push_back(simple_statement());
      s->arms.push_back(std::move(arm));
      if (accept(Tok::kw_else)) {
        IfArm otherwise;
        otherwise.at = tok().at;
        otherwise.body.push_back(simple_statement());
        s->arms.push_back(std::move(otherwise));
      }
      end_statement();
      return s;
    }
    end_statement();
    auto arm_end = [&] {
      return is(Tok::kw_elseif) || is(Tok::kw_else) ||
             (is(Tok::kw_end) && tok(1).kind == Tok::kw_if);
    };
    arm.body = block_until(arm_end);
    s->arms.push_back(std::move(arm));
    for (;;) {
      if (is(Tok::kw_elseif) || (is(Tok::kw_else) && tok(1).kind == Tok::kw_if)) {
        if (advance().kind == Tok::kw_else) advance();
        IfArm next;
        next.at = tok().at;
        next.condition = expression();
        expect(Tok::kw_then, "Then");
        end_statement();
        next.body = block_until(arm_end);
        s->arms.push_back(std::move(next));
      } else if (accept(Tok::kw_else)) {
        IfArm otherwise;
        otherwise.at = tok().at;
        end_statement();
        otherwise.body = block_until(arm_end);
        s->arms.push_back(std::move(otherwise));
      } else {
        break;
      }
    }
    expect_end(Tok::kw_if, "If", s->at);
    return s;
  }

  StmtPtr select_statement() {
    auto s = make(StmtKind::select, tok().at);
    expect(Tok::kw_select, "Select");
    expect(Tok::kw_case, "Case");
    s->value = expression();
    end_statement();
    auto clause_end = [&] {
      return is(Tok::kw_case) || (is(Tok::kw_end) && tok(1).kind == Tok::kw_select);
    };
    skip_newlines();
    while (accept(Tok::kw_case)) {
      CaseClause clause;
      clause.at = tok().at;
      if (!accept(Tok::kw_else)) {
        do {
          CaseClause::Test test;
          if (accept(Tok::kw_is)) {
            Tok op = advance().kind;
            test.is_op = op == Tok::equal           ? Op::equal
                         : op == Tok::not_equal     ? Op::not_equal
                         : op == Tok::less          ? Op::less
                         : op == Tok::less_equal    ? Op::less_equal
                         : op == Tok::greater       ? Op::greater
                         : op == Tok::greater_equal ? Op::greater_equal
                                                    : Op::none;
            if (test.is_op == Op::none) fail(clause.at, "expected a comparison after Case Is");
            test.value = concatenation();
          } else {
            test.value = concatenation();
            if (accept(Tok::kw_to)) test.range_end = concatenation();
          }
          clause.tests.push_back(std::move(test));
        } while (accept(Tok::comma));
      }
      end_statement();
      clause.body = block_until(clause_end);
      s->cases.push_back(std::move(clause));
    }
    expect_end(Tok::kw_select, "Select", s->at);
    return s;
  }

  void loop_variable(Stmt& s) {
    s.variable = name("the loop variable");
    if (accept(Tok::kw_as)) s.variable_type = type_ref();
  }

  StmtPtr for_statement() {
    Location at = tok().at;
    expect(Tok::kw_for, "For");
    if (accept(Tok::kw_each)) {
      auto s = make(StmtKind::for_each, at);
      loop_variable(*s);
      expect(Tok::kw_in, "In");
      s->value = expression();
      end_statement();
      s->body = block_until([&] { return is(Tok::kw_next); });
      next_clause(at);
      return s;
    }
    auto s = make(StmtKind::for_to, at);
    loop_variable(*s);
    expect(Tok::equal, "'='");
    s->start = expression();
    if (accept(Tok::kw_downto))
      s->down = true;
    else
      expect(Tok::kw_to, "To or DownTo");
    s->finish = expression();
    if (accept(Tok::kw_step)) s->step = expression();
    end_statement();
    s->body = block_until([&] { return is(Tok::kw_next); });
    next_clause(at);
    return s;
  }

  void next_clause(Location start) {
    if (!block_closed(Tok::kw_next, "For", "Next", start)) return;
    if (is(Tok::identifier)) advance();
    end_statement();
  }

  StmtPtr while_statement() {
    auto s = make(StmtKind::while_, tok().at);
    expect(Tok::kw_while, "While");
    s->value = expression();
    end_statement();
    s->body = block_until([&] { return is(Tok::kw_wend); });
    if (block_closed(Tok::kw_wend, "While", "Wend", s->at)) end_statement();
    return s;
  }

  StmtPtr do_statement() {
    auto s = make(StmtKind::do_loop, tok().at);
    expect(Tok::kw_do, "Do");
    if (is(Tok::kw_until) || is(Tok::kw_while)) {
      s->until = advance().kind == Tok::kw_until;
      s->value = expression();
    }
    end_statement();
    s->body = block_until([&] { return is(Tok::kw_loop); });
    if (!block_closed(Tok::kw_loop, "Do", "Loop", s->at)) return s;
    if (is(Tok::kw_until) || is(Tok::kw_while)) {
      if (s->value) fail(tok().at, "a Do loop has its condition at the top or at the bottom");
      s->until = advance().kind == Tok::kw_until;
      s->test_at_end = true;
      s->value = expression();
    }
    end_statement();
    return s;
  }

  // The Catch clauses (or a method's Exception blocks) after a guarded body, then its Finally,
  // each up to `part_end`.
  template <typename AtClause, typename PartEnd>
  void handlers(Stmt& s, AtClause at_clause, PartEnd part_end) {
    while (at_clause()) {
      Stmt::Catch c;
      c.at = advance().at;
      if (is(Tok::identifier)) {
        c.at = tok().at;
        c.name = advance().text;
        if (accept(Tok::kw_as)) c.type = type_ref();
      }
      end_statement();
      c.body = block_until(part_end);
      s.catches.push_back(std::move(c));
    }
    if (accept(Tok::kw_finally)) {
      s.has_finally = true;
      end_statement();
      s.finally_body = block_until(part_end);
    }
  }

  StmtPtr try_statement() {
    auto s = make(StmtKind::try_, tok().at);
    expect(Tok::kw_try, "Try");
    end_statement();
    auto part_end = [&] {
      return is(Tok::kw_catch) || is(Tok::kw_finally) ||
             (is(Tok::kw_end) && tok(1).kind == Tok::kw_try);
    };
    s->body = block_until(part_end);
    handlers(
        *s, [&] { return is(Tok::kw_catch); }, part_end);
    expect_end(Tok::kw_try, "Try", s->at);
    return s;
  }

  // ---- expressions, loosest first ----
  ExprPtr binary(Op op, Location at, ExprPtr left, ExprPtr right) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::binary;
    e->at = at;
    e->op = op;
    e->left = std::move(left);
    e->right = std::move(right);
    return nested(std::move(e));
  }

  ExprPtr expression() {
    Nest nest(*this);
    return disjunction();
  }

  ExprPtr disjunction() {
    ExprPtr left = conjunction();
    for (;;) {
      Location at = tok().at;
      if (accept(Tok::kw_or))
        left = binary(Op::logical_or, at, std::move(left), conjunction());
      else if (accept(Tok::kw_xor))
        left = binary(Op::logical_xor, at, std::move(left), conjunction());
      else
        return left;
    }
  }

  ExprPtr conjunction() {
    ExprPtr left = negation();
    while (is(Tok::kw_and)) {
      Location at = advance().at;
      left = binary(Op::logical_and, at, std::move(left), negation());
    }
    return left;
  }

  ExprPtr negation() {
    if (!is(Tok::kw_not)) return comparison();
    Nest nest(*this);
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::unary;
    e->at = advance().at;
    e->op = Op::logical_not;
    e->left = negation();
    return nested(std::move(e));
  }

  ExprPtr comparison() {
    ExprPtr left = concatenation();
    for (;;) {
      Location at = tok().at;
      Op op = Op::none;
      switch (tok().kind) {
        case Tok::equal:
          op = Op::equal;
          break;
        case Tok::not_equal:
          op = Op::not_equal;
          break;
        case Tok::less:
          op = Op::less;
          break;
        case Tok::less_equal:
          op = Op::less_equal;
          break;
        case Tok::greater:
          op = Op::greater;
          break;
        case Tok::greater_equal:
          op = Op::greater_equal;
          break;
        case Tok::kw_is:
          op = Op::is;
          break;
        case Tok::kw_isa: {
          advance();
          auto e = std::make_unique<Expr>();
          e->kind = ExprKind::isa;
          e->at = at;
          e->left = std::move(left);
          e->text = dotted_name("a class name after IsA");
          left = nested(std::move(e));
          continue;
        }
        default:
          return left;
      }
      advance();
      left = binary(op, at, std::move(left), concatenation());
    }
  }

  ExprPtr concatenation() {
    ExprPtr left = additive();
    while (is(Tok::ampersand)) {
      Location at = advance().at;
      left = binary(Op::concat, at, std::move(left), additive());
    }
    return left;
  }

  ExprPtr additive() {
    ExprPtr left = multiplicative();
    for (;;) {
      Location at = tok().at;
      if (accept(Tok::plus))
        left = binary(Op::add, at, std::move(left), multiplicative());
      else if (accept(Tok::minus))
        left = binary(Op::subtract, at, std::move(left), multiplicative());
      else
        return left;
    }
  }

  ExprPtr multiplicative() {
    ExprPtr left = unary();
    for (;;) {
      Location at = tok().at;
      Op op = at_word("mod") ? Op::modulo : Op::none;
      switch (tok().kind) {
        case Tok::star:
          op = Op::multiply;
          break;
        case Tok::slash:
          op = Op::divide;
          break;
        case Tok::backslash:
          op = Op::int_divide;
          break;
        case Tok::kw_mod:
          op = Op::modulo;
          break;
        default:
          break;
      }
      if (op == Op::none) return left;
      advance();
      left = binary(op, at, std::move(left), unary());
    }
  }

  ExprPtr unary() {
    if (is(Tok::minus) || is(Tok::plus)) {
      Nest nest(*this);
      bool negate = tok().kind == Tok::minus;
      Location at = advance().at;
      ExprPtr operand = unary();
      if (!negate) return operand;
      auto e = std::make_unique<Expr>();
      e->kind = ExprKind::unary;
      e->at = at;
      e->op = Op::negate;
      e->left = std::move(operand);
      return nested(std::move(e));
    }
    return power();
  }

  ExprPtr power() {
    ExprPtr left = postfix();
    while (is(Tok::caret)) {
      Location at = advance().at;
      // The exponent may carry its own sign: 2 ^ -1.
      ExprPtr right;
      if (is(Tok::minus)) {
        Location neg = advance().at;
        right = std::make_unique<Expr>();
        right->kind = ExprKind::unary;
        right->at = neg;
        right->op = Op::negate;
        right->left = postfix();
        right = nested(std::move(right));
      } else {
        right = postfix();
      }
      left = binary(Op::power, at, std::move(left), std::move(right));
    }
    return left;
  }

  std::vector<ExprPtr> arguments(Tok closer) {
    std::vector<ExprPtr> args;
    auto done = [&] {
      return closer == Tok::newline ? at_end_of_statement() || is(Tok::kw_else) : is(closer);
    };
    if (!done()) {
      for (;;) {
        if (is(Tok::comma) || done())
          args.push_back(nullptr);  // an omitted argument
        else
          args.push_back(expression());
        if (!accept(Tok::comma)) break;
      }
    }
    if (closer != Tok::newline) expect(closer, "')'");
    return args;
  }

  // Member access and calls; `last_paren` receives the place of the last argument list so a
  // statement can read `Print (x)` as a call without parentheses.
  ExprPtr postfix(size_t* last_paren = nullptr) {
    ExprPtr e = primary();
    for (;;) {
      if (is(Tok::dot)) {
        advance();
        if (last_paren) *last_paren = 0;
        auto m = std::make_unique<Expr>();
        m->kind = ExprKind::member;
        m->at = tok().at;
        // Members may be named like keywords (Encodings.UTF8, obj.Next is not allowed).
        if (is(Tok::identifier) || tok().kind >= Tok::kw_addhandler)
          m->text = advance().text;
        else
          fail_here("a member name after '.'");
        m->left = std::move(e);
        e = nested(std::move(m));
      } else if (is(Tok::lparen)) {
        if (last_paren) {
          *last_paren = pos_;
          pending_callee_ = clone_callee(*e);
        }
        advance();
        auto c = std::make_unique<Expr>();
        c->kind = ExprKind::call;
        c->at = e->at;
        c->left = std::move(e);
        c->args = arguments(Tok::rparen);
        e = nested(std::move(c));
      } else {
        return e;
      }
    }
  }

  // Only names, members and calls precede an argument list at the start of a statement.
  ExprPtr clone_callee(const Expr& e) {
    auto c = std::make_unique<Expr>();
    c->kind = e.kind;
    c->at = e.at;
    c->text = e.text;
    c->integer = e.integer;
    c->real = e.real;
    c->op = e.op;
    c->parenthesised = e.parenthesised;
    if (e.left) c->left = clone_callee(*e.left);
    if (e.right) c->right = clone_callee(*e.right);
    for (const auto& a : e.args) c->args.push_back(a ? clone_callee(*a) : nullptr);
    return c;
  }

  ExprPtr primary() {
    auto e = std::make_unique<Expr>();
    const Token& t = tok();
    e->at = t.at;
    switch (t.kind) {
      case Tok::integer:
        e->kind = ExprKind::integer;
        e->integer = advance().integer;
        return e;
      case Tok::real:
        e->kind = ExprKind::real;
        e->real = advance().real;
        return e;
      case Tok::string:
        e->kind = ExprKind::string;
        e->text = advance().text;
        return e;
      case Tok::color:
        e->kind = ExprKind::color;
        e->integer = advance().integer;
        return e;
      case Tok::kw_true:
      case Tok::kw_false:
        e->kind = ExprKind::boolean;
        e->integer = advance().kind == Tok::kw_true;
        return e;
      case Tok::kw_nil:
        advance();
        e->kind = ExprKind::nil;
        return e;
      case Tok::kw_me:
      case Tok::kw_self:
        advance();
        e->kind = ExprKind::me;
        return e;
      case Tok::kw_super:
        advance();
        e->kind = ExprKind::super;
        if (!is(Tok::dot)) fail(e->at, "Super is used as Super.Method");
        return e;
      case Tok::identifier:
        if (at_word("raiseevent") && tok(1).kind == Tok::identifier) {
          // RaiseEvent Name(args): a statement, or an expression giving the event's result.
          advance();
          e->kind = ExprKind::raise_event;
          e->at = tok().at;
          e->text = advance().text;
          if (accept(Tok::lparen)) e->args = arguments(Tok::rparen);
          return nested(std::move(e));
        }
        e->kind = ExprKind::name;
        e->text = advance().text;
        return e;
      case Tok::lparen: {
        advance();
        ExprPtr inner = expression();
        expect(Tok::rparen, "')'");
        inner->parenthesised = true;
        return inner;
      }
      case Tok::kw_new: {
        advance();
        e->kind = ExprKind::new_object;
        e->at = tok().at;
        e->text = dotted_name("a class name after New");
        if (accept(Tok::lparen)) e->args = arguments(Tok::rparen);
        return nested(std::move(e));
      }
      case Tok::kw_addressof: {
        advance();
        e->kind = ExprKind::address_of;
        e->at = tok().at;
        if (!is(Tok::identifier) && !is(Tok::kw_me) && !is(Tok::kw_self))
          fail_here("a method name after AddressOf");
        // AddressOf Method, or AddressOf x.Method for a method of what x gives.
        ExprPtr target = postfix();
        if (target->kind == ExprKind::member) {
          e->left = std::move(target->left);
          e->text = target->text;
        } else if (target->kind == ExprKind::name) {
          e->text = target->text;
        } else {
          fail(target->at, "AddressOf takes a method's name: Method or object.Method");
        }
        return nested(std::move(e));
      }
      default:
        fail_here("an expression");
    }
  }

  const std::vector<Token>& tokens_;
  Diagnostics& diagnostics_;
  size_t pos_ = 0;
  ExprPtr pending_callee_;
  int open_ = 0;    // levels of recursion in the parser
  int blocks_ = 0;  // blocks around the statement being read
};

}  // namespace

ast::Program parse(const std::vector<Token>& tokens, Diagnostics& diagnostics) {
  return Parser(tokens, diagnostics).program();
}

ast::Enum parse_enum_body(ast::Enum header, const std::vector<Token>& tokens,
                          Diagnostics& diagnostics) {
  Parser(tokens, diagnostics).enum_members(header, [] { return false; });
  return header;
}

// Each entry point reads its tokens to the end: a syntax error is reported and what follows it
// on its line skipped, as in a whole program.
template <typename Read>
static void read_all(const std::vector<Token>& tokens, Diagnostics& diagnostics, Read read) {
  Parser parser(tokens, diagnostics);
  try {
    while (!parser.at_file_end()) {
      try {
        read(parser);
      } catch (const SyntaxError&) {
        parser.skip_line();
      }
    }
  } catch (const TooDeep&) {
  }
}

bool parse_class_header(const std::vector<Token>& tokens, Diagnostics& diagnostics,
                        ast::Class& into) {
  bool read = false;
  read_all(tokens, diagnostics, [&](Parser& p) {
    if (read) p.refuse_rest("end of the declaration");
    p.class_header(into);
    read = true;
  });
  return read;
}

void parse_member(const std::vector<Token>& tokens, Diagnostics& diagnostics, ast::Class& into) {
  read_all(tokens, diagnostics, [&](Parser& p) { p.class_member(into, nullptr); });
}

void parse_event_definition(const std::vector<Token>& tokens, Diagnostics& diagnostics,
                            ast::Class& into) {
  read_all(tokens, diagnostics,
           [&](Parser& p) { into.event_definitions.push_back(p.event_definition_text()); });
}

void parse_computed_property(const std::vector<Token>& declaration,
                             const std::vector<Token>& getter, const std::vector<Token>& setter,
                             Diagnostics& diagnostics, ast::Class& into) {
  ComputedProperty cp;
  bool declared = false;
  read_all(declaration, diagnostics, [&](Parser& p) {
    if (declared) p.refuse_rest("end of the declaration");
    cp = p.computed_declaration();
    declared = true;
  });
  if (!declared) return;
  read_all(getter, diagnostics, [&](Parser& p) { p.accessor_text(cp, true); });
  read_all(setter, diagnostics, [&](Parser& p) { p.accessor_text(cp, false); });
  into.computed.push_back(std::move(cp));
}

ast::ExprPtr parse_expression(const std::vector<Token>& tokens, Diagnostics& diagnostics) {
  return Parser(tokens, diagnostics).lone_expression();
}

}  // namespace qvr::lang
