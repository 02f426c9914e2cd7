#include "project_items.h"

#include <cctype>
#include <cstdlib>

#include "lexer.h"
#include "names.h"
#include "parser.h"

namespace qvr::lang {

namespace {

std::string trimmed(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(start, end - start + 1));
}

bool blank(std::string_view line) {
  return trimmed(line).empty();
}

// The parts of a member's Flags: &h0 public, &h1 protected, &h21 private.
enum class Visibility { public_, protected_, private_ };

class ItemReader {
 public:
  ItemReader(const TagFile& file, Target target, ProjectCode& into, Diagnostics& diagnostics)
      : file_(file), target_(target), into_(into), diagnostics_(diagnostics) {}

  void read() {
    for (int number : file_.loose_lines())
      if (!blank(file_.line(number))) {
        error({number, first_column(number)}, "a line outside every #tag block");
        break;
      }
    for (const TagBlock& block : file_.blocks()) item(block);
  }

 private:
  void error(Location at, const std::string& message) { diagnostics_.error(at, message); }
  void warn(Location at, const std::string& message) { into_.warnings.push_back({at, message}); }
  int first_column(int number) const {
    std::string_view line = file_.line(number);
    size_t pos = line.find_first_not_of(" \t");
    return pos == std::string_view::npos ? 1 : static_cast<int>(pos) + 1;
  }

  std::vector<Token> tokens_of(const std::vector<int>& lines) {
    TokenizeOptions options;
    options.target = target_;
    if (lines.empty()) return tokenize("", diagnostics_, options);
    options.first_line = lines.front();
    return tokenize(file_.text_of(lines), diagnostics_, options);
  }

  // ---- items ----
  void item(const TagBlock& block) {
    if (block.is("Class") || block.is("Module")) return code_item(block);
    if (block.is("Interface"))
      return error(block.at, "interfaces (#tag Interface) are not supported yet");
    if (block.is("Window")) return window_form(block);
    if (block.is("WindowCode")) return window_code(block);
    if (block.is("Events")) return;  // a control's events: named with the control
    if (block.is("ViewBehavior")) return view_behavior(block, window_name_);
    // Menus and the IDE's build steps hold no code of the program.
    if (block.is("Menu") || block.is("BuildAutomation") || block.is("Toolbar")) return;
    error(block.at, "#tag " + block.kind + " is not an item this program can read");
  }

  // `#tag Class` or `#tag Module`: the header and End lines are the block's own lines.
  void code_item(const TagBlock& block) {
    bool module = block.is("Module");
    ast::Class c;
    std::vector<Token> tokens = tokens_of(block.own_lines);
    // A member left open took the lines after it, End Class among them; it is reported already.
    bool member_open = false;
    for (const TagBlock& b : block.children) member_open = member_open || !b.end_line;
    if (!header(tokens, module ? Tok::kw_module : Tok::kw_class, c, !member_open)) return;
    members(block, c);
    if (module)
      add_module(std::move(c));
    else
      into_.program.classes.push_back(std::move(c));
  }

  // [Protected|Private|Public] Class Name, then Inherits T and Implements lines, then End Class.
  bool header(const std::vector<Token>& tokens, Tok kind, ast::Class& c, bool needs_end) {
    const char* word = kind == Tok::kw_module ? "Module" : "Class";
    size_t i = 0;
    auto at = [&](size_t k) -> const Token& { return tokens[std::min(k, tokens.size() - 1)]; };
    auto fail = [&](const Token& t, const std::string& expected) {
      error(t.at, "expected " + expected + ", found " +
                      (t.kind == Tok::identifier || t.kind >= Tok::kw_addhandler
                           ? "'" + t.text + "'"
                           : std::string(token_name(t.kind))));
      return false;
    };
    while (at(i).kind == Tok::newline) ++i;
    while (at(i).kind == Tok::kw_protected || at(i).kind == Tok::kw_private ||
           at(i).kind == Tok::kw_public)
      ++i;
    if (at(i).kind != kind) return fail(at(i), std::string(word) + " and its name");
    c.at = at(i).at;
    ++i;
    if (at(i).kind != Tok::identifier) return fail(at(i), std::string("the ") + word + "'s name");
    c.name = at(i).text;
    c.at = at(i).at;
    ++i;
    bool ended = false;
    while (at(i).kind != Tok::end_of_file) {
      const Token& t = at(i);
      if (t.kind == Tok::newline) {
        ++i;
      } else if (ended) {
        return fail(t, "nothing after End " + std::string(word));
      } else if (t.kind == Tok::kw_inherits && kind == Tok::kw_class) {
        if (at(i + 1).kind != Tok::identifier) return fail(at(i + 1), "the base class");
        c.base.at = at(i + 1).at;
        c.base.name = at(i + 1).text;
        i += 2;
      } else if (t.kind == Tok::identifier && same_name(t.text, "implements")) {
        error(t.at, "Implements (interfaces) is not supported yet");
        while (at(i).kind != Tok::newline && at(i).kind != Tok::end_of_file) ++i;
      } else if (t.kind == Tok::kw_end && at(i + 1).kind == kind) {
        ended = true;
        i += 2;
      } else {
        return fail(t, "Inherits, a #tag block or End " + std::string(word));
      }
    }
    if (!ended && needs_end) error(c.at, std::string(word) + " " + c.name + " has no End " + word);
    return true;
  }

  // Until modules keep members of their own, a module's methods are global and its properties
  // and constants the program's globals, given their values before the program starts.
  void add_module(ast::Class module) {
    ast::Program& p = into_.program;
    for (ast::Method& m : module.methods) p.methods.push_back(std::move(m));
    for (ast::ConstDecl& k : module.constants) {
      auto s = std::make_unique<ast::Stmt>();
      s->kind = ast::StmtKind::constant;
      s->at = k.at;
      s->variable = k.name;
      s->type = k.type;
      s->value = std::move(k.value);
      p.main.push_back(std::move(s));
    }
    for (ast::Property& prop : module.properties) {
      auto s = std::make_unique<ast::Stmt>();
      s->kind = ast::StmtKind::dim;
      s->at = prop.at;
      ast::DimName n;
      n.at = prop.at;
      n.name = prop.name;
      n.bounds = std::move(prop.bounds);
      n.array = prop.array;
      s->names.push_back(std::move(n));
      s->type = prop.type;
      s->value = std::move(prop.value);
      s->as_new = prop.as_new;
      s->new_args = std::move(prop.new_args);
      p.main.push_back(std::move(s));
    }
  }

  // ---- members ----
  void members(const TagBlock& parent, ast::Class& c) {
    for (const TagBlock& b : parent.children) member(b, c);
  }

  void member(const TagBlock& b, ast::Class& c) {
    if (!b.end_line || !flags_ok(b)) return;  // a block left open is reported as such
    if (b.is("Method")) return code_member(b, c, Expect::method);
    if (b.is("Event")) return code_member(b, c, Expect::event);
    if (b.is("Property")) return code_member(b, c, Expect::property);
    if (b.is("Constant")) return constant(b, c);
    if (b.is("Note")) return note(b, c.name);
    if (b.is("ViewBehavior")) return view_behavior(b, c.name);
    if (b.is("ComputedProperty"))
      return error(b.at, "computed properties (#tag ComputedProperty) are not supported yet");
    if (b.is("Hook"))
      return error(b.at, "events a class defines (#tag Hook) are not supported yet");
    if (b.is("DelegateDeclaration"))
      return error(b.at, "delegates (#tag DelegateDeclaration) are not supported yet");
    if (b.is("Enum")) return error(b.at, "enumerations (#tag Enum) are not supported yet");
    if (b.is("ExternalMethod"))
      return error(b.at,
                   "external methods (#tag ExternalMethod) are not supported: no native "
                   "library is called here");
    if (b.is("MenuHandler")) {
      // Function FileQuit() As Boolean Handles FileQuit.Action
      std::string handler;
      if (!b.own_lines.empty()) {
        std::string line = trimmed(file_.line(b.own_lines.front()));
        size_t start = line.find_first_of(" \t");
        if (start != std::string::npos) {
          line = trimmed(line.substr(start));
          handler = line.substr(0, line.find_first_of(" \t("));
        }
      }
      warn(b.at,
           "menu handler " + handler + " of " + c.name + " is not run: there are no menus here");
      return;
    }
    error(b.at, "#tag " + b.kind + " is not a member this program can read");
  }

  // Flags = &h… must be a number; its meaning (public, protected, private) is the member's.
  bool flags_ok(const TagBlock& b) {
    const TagAttribute* flags = b.attribute("Flags");
    if (!flags) return true;
    std::string v = flags->value;
    bool hex = v.size() > 2 && v[0] == '&' && (v[1] == 'h' || v[1] == 'H');
    char* end = nullptr;
    std::strtoul(hex ? v.c_str() + 2 : v.c_str(), &end, hex ? 16 : 10);
    if (v.empty() || *end != '\0') {
      error(flags->at, "Flags = " + v + " is not a number");
      return false;
    }
    return true;
  }

  enum class Expect { method, event, property };

  // A block whose own lines are one declaration: a method or event with its body, or a
  // property. Notes inside it are kept.
  void code_member(const TagBlock& b, ast::Class& c, Expect expect) {
    for (const TagBlock& child : b.children) {
      if (child.is("Note"))
        note(child, c.name);
      else
        error(child.at, "#tag " + child.kind + " does not belong in #tag " + b.kind);
    }
    ast::Class read;
    read.name = c.name;
    size_t before = diagnostics_.list().size();
    parse_member(tokens_of(b.own_lines), diagnostics_, read);
    if (diagnostics_.list().size() != before) return;
    bool one_method = read.methods.size() == 1 && read.properties.empty() &&
                      read.constants.empty() && !read.methods.front().is_event;
    bool properties = read.methods.empty() && read.constants.empty() && !read.properties.empty();
    if (expect == Expect::property ? !properties : !one_method) {
      const char* what = expect == Expect::property ? "a property declaration"
                         : expect == Expect::event  ? "one event implementation"
                                                    : "one method";
      error(b.at, "#tag " + b.kind + " holds " + what);
      return;
    }
    if (expect == Expect::property) {
      for (ast::Property& p : read.properties) c.properties.push_back(std::move(p));
      return;
    }
    ast::Method m = std::move(read.methods.front());
    m.is_event = expect == Expect::event;
    c.methods.push_back(std::move(m));
  }

  // #tag Constant, Name = k, Type = String|Number|Boolean|Color, Default = \"value", with the
  // value of #tag Instance for any platform and the default language when it is Dynamic.
  void constant(const TagBlock& b, ast::Class& c) {
    const TagAttribute* name = b.attribute("Name");
    const TagAttribute* type = b.attribute("Type");
    const TagAttribute* value = b.attribute("Default");
    if (!name || name->value.empty()) return error(b.at, "#tag Constant has no Name");
    if (!value) return error(b.at, "#tag Constant " + name->value + " has no Default");
    for (const TagBlock& child : b.children) {
      if (!child.is("Instance")) {
        error(child.at, "#tag " + child.kind + " does not belong in #tag Constant");
        continue;
      }
      const TagAttribute* platform = child.attribute("Platform");
      const TagAttribute* language = child.attribute("Language");
      const TagAttribute* definition = child.attribute("Definition");
      bool here = !platform || same_name(platform->value, "Any") ||
                  same_name(platform->value, "Mac OS") || same_name(platform->value, "Mac Carbon");
      bool default_language = !language || same_name(language->value, "Default");
      if (here && default_language && definition) value = definition;
    }
    ast::ConstDecl k;
    k.at = name->at;
    k.name = name->value;
    std::string kind = type ? type->value : "String";
    if (same_name(kind, "String")) {
      k.type.at = type ? type->at : b.at;
      k.type.name = "String";
      k.value = std::make_unique<ast::Expr>();
      k.value->kind = ast::ExprKind::string;
      k.value->at = value->at;
      k.value->text = value->value;
    } else {
      if (same_name(kind, "Boolean") || same_name(kind, "Color") || same_name(kind, "Integer") ||
          same_name(kind, "Double")) {
        k.type.at = type->at;
        k.type.name = kind;
      } else if (!same_name(kind, "Number")) {
        return error(type->at,
                     "a constant's Type is String, Number, Boolean or Color, not " + kind);
      }
      // The value is read where the Default attribute stands.
      TokenizeOptions options;
      options.first_line = value->at.line;
      options.target = target_;
      std::string text(static_cast<size_t>(value->at.column - 1), ' ');
      text += value->value;
      k.value = parse_expression(tokenize(text, diagnostics_, options), diagnostics_);
      if (!k.value) return;
    }
    c.constants.push_back(std::move(k));
  }

  void note(const TagBlock& b, const std::string& owner) {
    const TagAttribute* name = b.attribute("Name");
    std::string text;
    for (int number : b.own_lines) {
      text += trimmed(file_.line(number));
      text += '\n';
    }
    into_.notes.push_back({owner, name ? name->value : std::string(), std::move(text)});
  }

  // #tag ViewBehavior with a #tag ViewProperty of Name="…" lines for each property the IDE
  // shows: kept for the class, not code.
  void view_behavior(const TagBlock& b, const std::string& owner) {
    for (const TagBlock& p : b.children) {
      ProjectCode::ViewProperty view{owner, {}};
      for (int number : p.own_lines) {
        std::string line = trimmed(file_.line(number));
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = trimmed(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
          value = value.substr(1, value.size() - 2);
        view.values.emplace_back(trimmed(line.substr(0, eq)), value);
      }
      into_.view_properties.push_back(std::move(view));
    }
  }

  // ---- windows ----
  // `Begin Window Name` with `Key = value` lines, each control a `Begin Type Name` … `End`
  // inside it, then `End`.
  void window_form(const TagBlock& b) {
    WindowForm form;
    int depth = 0;
    Location start = b.at;
    int placement = 0;
    for (int number : b.own_lines) {
      std::string line = trimmed(file_.line(number));
      if (line.empty()) continue;
      Location at{number, first_column(number)};
      std::string first = line.substr(0, line.find_first_of(" \t"));
      if (same_name(first, "Begin")) {
        std::string rest = trimmed(line.substr(first.size()));
        std::string type = rest.substr(0, rest.find_first_of(" \t"));
        std::string name = trimmed(rest.substr(type.size()));
        if (depth == 0) {
          if (!same_name(type, "Window"))
            return error(at, "a " + type + " is not a window this program can open");
          form.class_name = name;
          start = at;
        } else if (depth == 1) {
          warn(at, "control " + name + " (" + type + ") of " + form.class_name +
                       " does not exist here: the window opens without it and its events");
        }
        ++depth;
        continue;
      }
      if (same_name(line, "End")) {
        --depth;
        continue;
      }
      if (depth != 1) continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) {
        error(at, "expected Property = value in the window's form");
        continue;
      }
      std::string key = trimmed(line.substr(0, eq));
      std::string value = trimmed(line.substr(eq + 1));
      auto number_value = [&](int& out) {
        char* end = nullptr;
        long v = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0')
          error({number, static_cast<int>(file_.line(number).find('=')) + 2},
                key + " = " + value + " is not a number");
        else
          out = static_cast<int>(v);
      };
      if (same_name(key, "Width")) {
        number_value(form.width);
      } else if (same_name(key, "Height")) {
        number_value(form.height);
      } else if (same_name(key, "Left")) {
        number_value(form.left);
      } else if (same_name(key, "Top")) {
        number_value(form.top);
      } else if (same_name(key, "Placement")) {
        number_value(placement);
      } else if (same_name(key, "Title")) {
        form.title = unquoted(value);
      } else if (same_name(key, "Visible")) {
        form.visible = same_name(value, "True");
      }
      // The other properties of the form (colours, frame, limits) change nothing here.
    }
    if (form.class_name.empty()) return error(b.at, "#tag Window has no Begin Window");
    if (depth != 0) error(start, "Begin Window " + form.class_name + " has no End");
    form.centred = placement == 1 || placement == 2 || placement == 3;
    ast::Class c;
    c.at = start;
    c.name = form.class_name;
    c.base.at = start;
    c.base.name = "Window";
    into_.program.classes.push_back(std::move(c));
    window_index_ = into_.program.classes.size();
    window_name_ = form.class_name;
    into_.windows.push_back(form);
  }

  static std::string unquoted(const std::string& value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
      out += value[i];
      if (value[i] == '"' && value[i + 1] == '"') ++i;
    }
    return out;
  }

  // #tag WindowCode: the window's members, as a class's.
  void window_code(const TagBlock& b) {
    if (!b.end_line) return;
    if (!window_index_) return error(b.at, "#tag WindowCode before the window's #tag Window");
    ast::Class& c = into_.program.classes[window_index_ - 1];
    members(b, c);
  }

  const TagFile& file_;
  Target target_;
  ProjectCode& into_;
  Diagnostics& diagnostics_;
  // The class this file's form made, counted from 1 in the program's classes; 0 for none.
  size_t window_index_ = 0;
  std::string window_name_;
};

}  // namespace

void read_item(const TagFile& file, Target target, ProjectCode& into, Diagnostics& diagnostics) {
  ItemReader(file, target, into, diagnostics).read();
}

std::string item_base_class(const TagFile& file) {
  for (const TagBlock& block : file.blocks()) {
    if (block.is("Window")) return "Window";
    if (!block.is("Class")) continue;
    for (int number : block.own_lines) {
      std::string line = trimmed(file.line(number));
      if (line.size() > 9 && same_name(line.substr(0, 9), "Inherits ")) {
        std::string base = trimmed(line.substr(9));
        return base.substr(0, base.find_first_of(" \t'"));
      }
    }
  }
  return {};
}

}  // namespace qvr::lang
