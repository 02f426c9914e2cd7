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
    diagnostics_.error(start, std::string(what) + " at " + std::to_string(start.line) + ":" +
                                  std::to_string(start.column) + " has no " + closer);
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
  // Private, Public, Protected and Static have no effect here; true when Shared was among them.
  bool skip_modifiers() {
    bool shared = false;
    while (is(Tok::kw_private) || is(Tok::kw_public) || is(Tok::kw_protected) ||
           is(Tok::kw_static) || (is(Tok::kw_shared) && tok(1).kind != Tok::newline))
      shared = advance().kind == Tok::kw_shared || shared;
    return shared;
  }

  void top_level(Program& program) {
    size_t mark = pos_;
    skip_modifiers();
    if (is(Tok::kw_sub) || is(Tok::kw_function)) {
      program.methods.push_back(method());
      return;
    }
    if (is(Tok::kw_class)) {
      program.classes.push_back(class_decl());
      return;
    }
    if (at_enum()) {
      program.enums.push_back(enum_decl(module_));
      return;
    }
    if (is(Tok::kw_module)) {
      // Module Name … End Module groups methods and constants; they stay global here.
      Nest nest(*this);
      Location start = advance().at;
      std::string outer = module_;
      module_ = name("a module name");
      struct Restore {
        std::string& module;
        std::string outer;
        ~Restore() { module = outer; }
      } restore{module_, outer};
      end_statement();
      for (;;) {
        skip_newlines();
        if (is(Tok::kw_end) && tok(1).kind == Tok::kw_module) break;
        if (is(Tok::end_of_file)) break;
        try {
          top_level(program);
        } catch (const SyntaxError&) {
          recover();
        }
      }
      expect_end(Tok::kw_module, "Module", start);
      return;
    }
    pos_ = mark;
    statement_into(program.main);
  }

  Method method() {
    bool shared = skip_modifiers();
    Location start = tok().at;
    Method m;
    m.is_shared = shared;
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
      method_header(m);
    } catch (const SyntaxError&) {
      recover();
    }
    Tok closer = is_event ? Tok::kw_event : m.is_function ? Tok::kw_function : Tok::kw_sub;
    m.body = block_until([&] { return is(Tok::kw_end) && tok(1).kind == closer; });
    expect_end(closer, is_event ? "Event" : m.is_function ? "Function" : "Sub", start);
    return m;
  }

  // The parameters and result type of a method, up to the end of its first line.
  void method_header(Method& m) {
    if (accept(Tok::lparen)) {
      if (!is(Tok::rparen)) {
        do m.params.push_back(param());
        while (accept(Tok::comma));
      }
      expect(Tok::rparen, "')'");
    }
    if (accept(Tok::kw_as)) {
      m.result = type_ref();
      if (!m.is_function && !m.is_event) fail(m.result.at, "a Sub has no result type");
      m.is_function = true;
    } else if (m.is_function) {
      fail(tok().at, "expected As and the result type of Function " + m.name);
    }
    end_statement();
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
      else
        break;
    }
    p.at = tok().at;
    p.name = name("a parameter name");
    bool array = false;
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

  TypeRef type_ref() {
    TypeRef t;
    t.at = tok().at;
    t.name = name("a type name");
    // Module.Kind, Shape.Kind: a type declared inside a module or a class.
    while (is(Tok::dot) && tok(1).kind == Tok::identifier) {
      advance();
      t.name += "." + advance().text;
    }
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

  Class class_decl() {
    Class c;
    Location start = expect(Tok::kw_class, "Class").at;
    c.at = tok().at;
    c.name = name("a class name");
    if (accept(Tok::kw_inherits)) c.base = type_ref();
    end_statement();
    for (;;) {
      skip_newlines();
      if (is(Tok::kw_end) && tok(1).kind == Tok::kw_class) break;
      if (is(Tok::end_of_file)) break;
      try {
        class_member(c);
      } catch (const SyntaxError&) {
        recover();
      }
    }
    expect_end(Tok::kw_class, "Class", start);
    return c;
  }

  void class_member(Class& c) {
    size_t mark = pos_;
    bool shared = skip_modifiers();
    if (accept(Tok::kw_inherits)) {
      c.base = type_ref();
      end_statement();
      return;
    }
    if (is(Tok::kw_sub) || is(Tok::kw_function) || is(Tok::kw_event)) {
      pos_ = mark;
      c.methods.push_back(method());
      return;
    }
    if (accept(Tok::kw_const)) {
      c.constants.push_back(const_decl());
      end_statement();
      return;
    }
    if (at_enum()) {
      c.enums.push_back(enum_decl(""));
      return;
    }
    // Dim Name As Type, Property Name As Type, or the bare Name As Type of the IDE's export.
    bool bare = is(Tok::identifier) && (tok(1).kind == Tok::kw_as || tok(1).kind == Tok::lparen);
    if (bare || accept(Tok::kw_dim) || accept(Tok::kw_property) || accept(Tok::kw_var)) {
      do {
        c.properties.push_back(property());
        c.properties.back().is_shared = shared;
      } while (accept(Tok::comma));
      end_statement();
      return;
    }
    fail_here("a property, method, constant or event in Class " + c.name);
  }

  Property property() {
    Property p;
    p.at = tok().at;
    p.name = name("a property name");
    if (accept(Tok::lparen)) {
      p.array = true;
      if (!is(Tok::rparen)) p.bounds.push_back(expression());
      expect(Tok::rparen, "')'");
    }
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
    return p;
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
      diagnostics_.error(start, "Enum at " + std::to_string(start.line) + ":" +
                                    std::to_string(start.column) + " has no End Enum");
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
      case Tok::kw_static:
        fail(at, "Static variables are not supported; keep the value in a global or a property");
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
    block.push_back(simple_statement());
    end_statement();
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

  StmtPtr try_statement() {
    auto s = make(StmtKind::try_, tok().at);
    expect(Tok::kw_try, "Try");
    end_statement();
    auto part_end = [&] {
      return is(Tok::kw_catch) || is(Tok::kw_finally) ||
             (is(Tok::kw_end) && tok(1).kind == Tok::kw_try);
    };
    s->body = block_until(part_end);
    while (is(Tok::kw_catch)) {
      Stmt::Catch c;
      c.at = advance().at;
      if (is(Tok::identifier)) {
        c.at = tok().at;
        c.name = advance().text;
        if (accept(Tok::kw_as)) c.type = type_ref();
      }
      end_statement();
      c.body = block_until(part_end);
      s->catches.push_back(std::move(c));
    }
    if (accept(Tok::kw_finally)) {
      s->has_finally = true;
      end_statement();
      s->finally_body = block_until(part_end);
    }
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
          e->text = name("a class name after IsA");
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
        e->text = name("a class name after New");
        if (accept(Tok::lparen)) e->args = arguments(Tok::rparen);
        return nested(std::move(e));
      }
      case Tok::kw_addressof: {
        advance();
        e->kind = ExprKind::address_of;
        e->at = tok().at;
        e->text = name("a method name after AddressOf");
        // AddressOf obj.Method names a method of an object.
        if (accept(Tok::dot)) {
          e->left = std::make_unique<Expr>();
          e->left->kind = ExprKind::name;
          e->left->at = e->at;
          e->left->text = e->text;
          e->text = name("a method name");
        }
        return e;
      }
      default:
        fail_here("an expression");
    }
  }

  const std::vector<Token>& tokens_;
  Diagnostics& diagnostics_;
  size_t pos_ = 0;
  ExprPtr pending_callee_;
  int open_ = 0;        // levels of recursion in the parser
  int blocks_ = 0;      // blocks around the statement being read
  std::string module_;  // the module being read, for its enumerations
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

}  // namespace qvr::lang
