/*
 * Turns one file of #tag blocks into declarations of the program being read. read_item walks the
 * top-level blocks in file order and sends each to a handler by its kind; the handlers lex the
 * block's own lines, parse them and append the result to the shared ProjectCode. Most code members
 * are first parsed into a scratch class and moved to the real one only when nothing failed and the
 * block held what its tag promises. A window comes in two blocks, and the form must be read before
 * the code, since the form makes the class that the code fills. A fault is reported to the
 * diagnostics and costs at most the block it stands in, so reading goes on with the next one.
 * item_base_class stands apart: it looks up only the base class's name and reports nothing.
 */
#include "project_items.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "lexer.h"
#include "names.h"
#include "parser.h"

namespace qvr::lang {

namespace {

// Strips spaces and tabs only. Text made of nothing else gives an empty string; past that test the
// search for the last character cannot fail, so the length below is at least 1.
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

// Reads one file. It keeps references to the file, the output and the diagnostics, so all three
// must outlive it, and it remembers the window the file has opened so that later blocks can refer
// to it.
class ItemReader {
 public:
  ItemReader(const TagFile& file, const TokenizeOptions& code, ProjectCode& into,
             Diagnostics& diagnostics)
      : file_(file), code_(code), into_(into), diagnostics_(diagnostics) {}

  void read() {
    // Only the first stray line is reported, so a run of them gives one error, and the blocks are
    // read all the same.
    for (int number : file_.loose_lines())
      if (!blank(file_.line(number))) {
        error({number, first_column(number)}, "a line outside every #tag block");
        break;
      }
    for (const TagBlock& block : file_.blocks()) item(block);
  }

 private:
  void error(Location at, const std::string& message) { diagnostics_.error(at, message); }
  // Warnings go to the ProjectCode, not to the diagnostics, so they do not disturb the checks
  // below that compare the length of the diagnostics list before and after a parse.
  void warn(Location at, const std::string& message) { into_.warnings.push_back({at, message}); }
  // Columns count from 1: a line that starts with two tabs gives 3, and a blank line gives 1.
  int first_column(int number) const {
    std::string_view line = file_.line(number);
    size_t pos = line.find_first_not_of(" \t");
    return pos == std::string_view::npos ? 1 : static_cast<int>(pos) + 1;
  }

  // Lexes the given lines as one text. The options are copied so that first_line can be set to the
  // first line's number in the file, which makes token locations point into the file and not into
  // the extracted text. An empty list is handled first because it has no front().
  std::vector<Token> tokens_of(const std::vector<int>& lines) {
    TokenizeOptions options = code_;
    if (lines.empty()) return tokenize("", diagnostics_, options);
    options.first_line = lines.front();
    return tokenize(file_.text_of(lines), diagnostics_, options);
  }

  // ---- items ----
  void item(const TagBlock& block) {
    if (block.is("Class") || block.is("Module") || block.is("Interface")) return code_item(block);
    if (block.is("Window")) return window_form(block);
    if (block.is("WindowCode")) return window_code(block);
    if (block.is("Events")) return;  // a control's events: named with the control
    // At the top level a ViewBehavior belongs to the window read before it; the owner is an empty
    // name when there was none.
    if (block.is("ViewBehavior")) return view_behavior(block, window_name_);
    // Menus and the IDE's build steps hold no code of the program.
    if (block.is("Menu") || block.is("BuildAutomation") || block.is("Toolbar")) return;
    error(block.at, "#tag " + block.kind + " is not an item this program can read");
  }

  // `#tag Class`, `#tag Module` or `#tag Interface`: the block's own lines are the first line
  // (`Protected Class Name`), the Inherits and Implements lines, and the End line.
  void code_item(const TagBlock& block) {
    // item() passes only these three kinds, so what is neither a module nor an interface is a
    // class.
    ast::ClassKind kind = block.is("Module")      ? ast::ClassKind::module
                          : block.is("Interface") ? ast::ClassKind::interface
                                                  : ast::ClassKind::class_;
    const char* word = kind == ast::ClassKind::module      ? "Module"
                       : kind == ast::ClassKind::interface ? "Interface"
                                                           : "Class";
    // Blank lines are dropped so that the first entry is the declaration line and the last one can
    // be tested for End.
    std::vector<int> lines;
    for (int number : block.own_lines)
      if (!blank(file_.line(number))) lines.push_back(number);
    if (lines.empty())
      return error(block.at, std::string("#tag ") + word + " has no " + word + " line");
    // A member left open took the lines after it, End Class among them; it is reported already.
    bool member_open = false;
    for (const TagBlock& b : block.children) member_open = member_open || !b.end_line;
    // More than one line is required so that the declaration line is never taken for the End line,
    // which would leave no header to parse.
    bool ended = lines.size() > 1 && is_end_line(file_.line(lines.back()), word);
    if (ended) lines.pop_back();
    ast::Class c;
    // The length of the list is compared as well as the result, so a header that parsed but still
    // reported something also drops the class, along with its members.
    size_t before = diagnostics_.list().size();
    if (!parse_class_header(tokens_of({lines.front()}), diagnostics_, c)) return;
    if (diagnostics_.list().size() != before) return;
    // The tag and the declaration must agree: a #tag Class whose first line declares a module is
    // refused.
    if (c.kind != kind) {
      return error({lines.front(), first_column(lines.front())},
                   std::string("#tag ") + word + " holds a " + kind_name(c.kind));
    }
    // A missing End is reported, yet the class is kept and its members are still read.
    if (!ended && !member_open)
      error(c.at, std::string(word) + " " + c.name + " has no End " + word);
    // Inherits and Implements on lines of their own.
    lines.erase(lines.begin());
    // What is left between the header and End goes to the member parser in one piece. An error
    // there does not stop the blocks below from being read.
    if (!lines.empty()) parse_member(tokens_of(lines), diagnostics_, c);
    members(block, c);
    into_.program.classes.push_back(std::move(c));
  }

  static const char* kind_name(ast::ClassKind kind) {
    return kind == ast::ClassKind::module      ? "module"
           : kind == ast::ClassKind::interface ? "interface"
                                               : "class";
  }

  // `End Class`, `End Module`, `End Interface`, with a comment after it if any.
  static bool is_end_line(std::string_view line, const char* word) {
    // At least four characters are needed, End and something after it. For the word Class, "End
    // Class ' done" leaves "Class ' done", where a space follows the word, so it is accepted; "End
    // Classes" is not, because an e follows.
    std::string text = trimmed(line);
    if (text.size() < 4 || !same_name(text.substr(0, 3), "End")) return false;
    std::string rest = trimmed(text.substr(3));
    std::string w(word);
    return rest.size() >= w.size() && same_name(rest.substr(0, w.size()), w) &&
           (rest.size() == w.size() || rest[w.size()] == ' ' || rest[w.size()] == '\t' ||
            rest[w.size()] == '\'');
  }

  // ---- members ----
  void members(const TagBlock& parent, ast::Class& c) {
    for (const TagBlock& b : parent.children) member(b, c);
  }

  void member(const TagBlock& b, ast::Class& c) {
    if (!b.end_line) return;  // a block left open is reported as such
    // Stays empty unless the Flags name a narrower access, in which case it overrides what the
    // declaration line says.
    std::optional<ast::Access> access;
    // The flags are read before the kind is looked at, so a malformed Flags value drops a block of
    // any kind.
    if (!flags(b, access)) return;
    if (b.is("Method")) return code_member(b, c, Expect::method, access);
    if (b.is("Event")) return code_member(b, c, Expect::event, access);
    if (b.is("Property")) return code_member(b, c, Expect::property, access);
    if (b.is("Hook")) return code_member(b, c, Expect::event_definition, access);
    if (b.is("DelegateDeclaration")) return code_member(b, c, Expect::delegate, access);
    if (b.is("ComputedProperty")) return computed_property(b, c, access);
    if (b.is("Enum")) return enumeration(b, c, access);
    // A constant takes its access from its own Scope attribute, so the access from Flags is not
    // passed on.
    if (b.is("Constant")) return constant(b, c);
    if (b.is("Note")) return note(b, c.name);
    if (b.is("ViewBehavior")) return view_behavior(b, c.name);
    if (b.is("ExternalMethod"))
      return error(b.at,
                   "external methods (#tag ExternalMethod) are not supported: no native "
                   "library is called here");
    if (b.is("MenuHandler")) {
      // Function FileQuit() As Boolean Handles FileQuit.Action
      std::string handler;
      // The name is wanted only for the warning. "Function FileQuit() As Boolean" loses its first
      // word, and the rest is cut at the parenthesis, giving FileQuit; with no such line the name
      // stays empty.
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

  // Flags = &h0 (public), &h1 (protected) or &h21 (private): who may name the member, when the
  // flags say more than its declaration line does. False after an error.
  bool flags(const TagBlock& b, std::optional<ast::Access>& access) {
    const TagAttribute* flags = b.attribute("Flags");
    if (!flags) return true;
    std::string v = flags->value;
    // More than two characters are required, so a bare "&h" is read as decimal, stops at the
    // ampersand and is reported as not a number.
    bool hex = v.size() > 2 && v[0] == '&' && (v[1] == 'h' || v[1] == 'H');
    char* end = nullptr;
    unsigned long bits = std::strtoul(hex ? v.c_str() + 2 : v.c_str(), &end, hex ? 16 : 10);
    // strtoul leaves end at the first character it could not use, so trailing text is caught here.
    // An empty value needs its own test, because there end already points at the terminator.
    if (v.empty() || *end != '\0') {
      error(flags->at, "Flags = " + v + " is not a number");
      return false;
    }
    // The private bit must be tested first: &h21 is 0x20 + 0x1, so it has the protected bit set
    // too and would come out as protected in the other order. &h0 sets neither and leaves the
    // declaration line's access standing.
    if (bits & 0x20)
      access = ast::Access::private_;
    else if (bits & 0x1)
      access = ast::Access::protected_;
    return true;
  }

  // What a block's tag promises. A method and an event implementation are parsed alike and differ
  // only in the is_event mark set afterwards.
  enum class Expect { method, event, property, event_definition, delegate };

  // Counts all that a parse may have put into a class, the base and the interfaces included.
  // code_member compares this total with the one list it expects, which shows that nothing else
  // was declared in the block.
  static size_t declarations(const ast::Class& c) {
    return c.properties.size() + c.computed.size() + c.constants.size() + c.methods.size() +
           c.event_definitions.size() + c.delegates.size() + c.enums.size() + c.interfaces.size() +
           (c.base.name.empty() ? 0 : 1);
  }

  // A block whose own lines are one declaration: a method or event implementation with its
  // body, properties, an event the class defines, a delegate. Notes inside it are kept.
  void code_member(const TagBlock& b, ast::Class& c, Expect expect,
                   std::optional<ast::Access> access) {
    for (const TagBlock& child : b.children) {
      if (child.is("Note"))
        note(child, c.name);
      else
        error(child.at, "#tag " + child.kind + " does not belong in #tag " + b.kind);
    }
    // The scratch class carries the owner's name and kind so the parser works in the same context,
    // while the owner stays untouched until the checks have passed.
    ast::Class read;
    read.name = c.name;
    read.kind = c.kind;
    size_t before = diagnostics_.list().size();
    if (expect == Expect::event_definition)
      parse_event_definition(tokens_of(b.own_lines), diagnostics_, read);
    else
      parse_member(tokens_of(b.own_lines), diagnostics_, read);
    // The parser has already reported the fault; going on would add a second message about the
    // block's shape.
    if (diagnostics_.list().size() != before) return;
    size_t n = declarations(read);
    bool fits = false;
    const char* what = "";
    switch (expect) {
      case Expect::method:
      case Expect::event:
        // A method the parser itself has marked as an event is refused here, since the mark is to
        // come from the tag.
        fits = n == 1 && read.methods.size() == 1 && !read.methods.front().is_event;
        what = expect == Expect::event ? "one event implementation" : "one method";
        break;
      case Expect::property:
        // Several properties may stand in one block, as long as there is nothing else: two
        // properties give 2 and 2 and fit, a property and a constant give 2 and 1 and do not.
        fits = n >= 1 && n == read.properties.size();
        what = "a property declaration";
        break;
      case Expect::event_definition:
        fits = n == 1 && read.event_definitions.size() == 1;
        what = "one event definition";
        break;
      case Expect::delegate:
        fits = n == 1 && read.delegates.size() == 1;
        what = "one Delegate declaration";
        break;
    }
    if (!fits) return error(b.at, "#tag " + b.kind + " holds " + what);
    // The check above leaves only one of these four lists filled, so the loops need not look at
    // what was expected.
    for (ast::Property& p : read.properties) {
      if (access) p.access = *access;
      c.properties.push_back(std::move(p));
    }
    for (ast::Method& m : read.methods) {
      if (access) m.access = *access;
      m.is_event = expect == Expect::event;
      c.methods.push_back(std::move(m));
    }
    // Event definitions are moved as parsed; the access from Flags is not applied to them.
    for (ast::Method& m : read.event_definitions) c.event_definitions.push_back(std::move(m));
    for (ast::Method& m : read.delegates) {
      if (access) m.access = *access;
      c.delegates.push_back(std::move(m));
    }
  }

  // #tag ComputedProperty: the declaration line is its own, `#tag Getter` holds Get … End Get
  // and `#tag Setter` Set … End Set.
  void computed_property(const TagBlock& b, ast::Class& c, std::optional<ast::Access> access) {
    // Either list stays empty when its block is absent, and then yields the tokens of an empty
    // text. If a block is repeated, the last one counts.
    std::vector<int> getter, setter;
    for (const TagBlock& child : b.children) {
      if (child.is("Getter"))
        getter = child.own_lines;
      else if (child.is("Setter"))
        setter = child.own_lines;
      else if (child.is("Note"))
        note(child, c.name);
      else
        error(child.at, "#tag " + child.kind + " does not belong in #tag ComputedProperty");
    }
    ast::Class read;
    read.name = c.name;
    read.kind = c.kind;
    // Taken before the three texts are lexed, so a lexing fault in the declaration, the getter or
    // the setter drops the property just as a parsing fault does.
    size_t before = diagnostics_.list().size();
    parse_computed_property(tokens_of(b.own_lines), tokens_of(getter), tokens_of(setter),
                            diagnostics_, read);
    if (diagnostics_.list().size() != before) return;
    if (read.computed.size() != 1)
      return error(b.at, "#tag ComputedProperty holds one property declaration");
    if (access) read.computed.front().access = *access;
    c.computed.push_back(std::move(read.computed.front()));
  }

  // #tag Enum, Name = Fruit, Type = Integer: a member on each line, `Name` or `Name = value`.
  void enumeration(const TagBlock& b, ast::Class& c, std::optional<ast::Access> access) {
    // The enum's name and type come from the tag's attributes; the block's lines hold only the
    // members.
    const TagAttribute* name = b.attribute("Name");
    if (!name || name->value.empty()) return error(b.at, "#tag Enum has no Name");
    ast::Enum header;
    header.at = name->at;
    header.name = name->value;
    if (const TagAttribute* type = b.attribute("Type")) {
      header.type.at = type->at;
      header.type.name = type->value;
    }
    // A module's enum goes to the program's own list and carries the module's name to tell where
    // it belongs; that of a class or window stays within the class.
    bool module = c.kind == ast::ClassKind::module;
    if (module) header.module = c.name;
    if (access) header.access = *access;
    ast::Enum e = parse_enum_body(std::move(header), tokens_of(b.own_lines), diagnostics_);
    (module ? into_.program.enums : c.enums).push_back(std::move(e));
  }

  // #tag Constant, Name = k, Type = String|Number|Boolean|Color, Default = \"value", with the
  // value of #tag Instance for any platform and the default language when it is Dynamic.
  void constant(const TagBlock& b, ast::Class& c) {
    const TagAttribute* name = b.attribute("Name");
    const TagAttribute* type = b.attribute("Type");
    const TagAttribute* value = b.attribute("Default");
    if (!name || name->value.empty()) return error(b.at, "#tag Constant has no Name");
    // Default is required even when an Instance block would replace it.
    if (!value) return error(b.at, "#tag Constant " + name->value + " has no Default");
    for (const TagBlock& child : b.children) {
      if (!child.is("Instance")) {
        error(child.at, "#tag " + child.kind + " does not belong in #tag Constant");
        continue;
      }
      const TagAttribute* platform = child.attribute("Platform");
      const TagAttribute* language = child.attribute("Language");
      const TagAttribute* definition = child.attribute("Definition");
      // A missing Platform or Language counts as a match. Each matching Instance with a Definition
      // replaces the value, so the last one in the file wins, and with no match the Default
      // stands.
      bool here = !platform || same_name(platform->value, "Any") ||
                  same_name(platform->value, "Mac OS") || same_name(platform->value, "Mac Carbon");
      bool default_language = !language || same_name(language->value, "Default");
      if (here && default_language && definition) value = definition;
    }
    ast::ConstDecl k;
    k.at = name->at;
    k.name = name->value;
    // Without a Scope the declaration's default access is kept; a Scope that is none of the four
    // words drops the constant.
    if (const TagAttribute* scope = b.attribute("Scope")) {
      if (same_name(scope->value, "Private"))
        k.access = ast::Access::private_;
      else if (same_name(scope->value, "Protected"))
        k.access = ast::Access::protected_;
      else if (!same_name(scope->value, "Public") && !same_name(scope->value, "Global"))
        return error(scope->at, "a constant's Scope is Global, Public, Protected or Private, not " +
                                    scope->value);
    }
    std::string kind = type ? type->value : "String";
    if (same_name(kind, "String")) {
      k.type.at = type ? type->at : b.at;
      k.type.name = "String";
      // The string node is built directly, not lexed, so quotes or other marks in the text need no
      // escaping.
      k.value = std::make_unique<ast::Expr>();
      k.value->kind = ast::ExprKind::string;
      k.value->at = value->at;
      k.value->text = value->value;
    } else {
      if (same_name(kind, "Boolean") || same_name(kind, "Color") || same_name(kind, "Integer") ||
          same_name(kind, "Double")) {
        // The type attribute is present on this branch: without one the kind is String, which was
        // handled above. A Number passes the checks too but leaves the constant's type unset.
        k.type.at = type->at;
        k.type.name = kind;
      } else if (!same_name(kind, "Number")) {
        return error(type->at,
                     "a constant's Type is String, Number, Boolean or Color, not " + kind);
      }
      // The value is read where the Default attribute stands.
      TokenizeOptions options = code_;
      options.first_line = value->at.line;
      // Spaces pad the text so that the value is lexed at its real column: at column 12 it gets 11
      // of them. The column must be at least 1, or the unsigned length would become huge.
      std::string text(static_cast<size_t>(value->at.column - 1), ' ');
      text += value->value;
      k.value = parse_expression(tokenize(text, diagnostics_, options), diagnostics_);
      // An expression that could not be parsed leaves nothing to store, so the constant is
      // dropped.
      if (!k.value) return;
    }
    c.constants.push_back(std::move(k));
  }

  // Keeps the text line by line without its indentation, each line ending in a newline, so blank
  // lines survive. A note without a Name is kept under an empty one.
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
    // Each child block gives one entry, even if none of its lines holds a value.
    for (const TagBlock& p : b.children) {
      ProjectCode::ViewProperty view{owner, {}};
      for (int number : p.own_lines) {
        std::string line = trimmed(file_.line(number));
        // The first equals sign divides the line, so the value may contain others. Name="Left"
        // gives Name and Left; a line without the sign is passed over silently.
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
    // Counts the open Begin lines: 0 outside the window, 1 among the window's own properties, 2 or
    // more inside a control.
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
          // Returning here makes no class, so WindowCode that follows has nothing to fill and is
          // reported as well, unless an earlier window was read.
          if (!same_name(type, "Window"))
            return error(at, "a " + type + " is not a window this program can open");
          form.class_name = name;
          start = at;
        } else if (depth == 1) {
          // Only controls standing directly in the window are warned about; those nested in
          // another control are covered by the warning for the outer one.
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
      // Lines inside a control are skipped, so its Left or Width cannot overwrite the window's.
      if (depth != 1) continue;
      size_t eq = line.find('=');
      if (eq == std::string::npos) {
        error(at, "expected Property = value in the window's form");
        continue;
      }
      std::string key = trimmed(line.substr(0, eq));
      std::string value = trimmed(line.substr(eq + 1));
      // Stores the number only if the whole value is one; otherwise it reports the fault and the
      // target keeps what it had. The column is that just after the equals sign: in "Width = 300"
      // the sign is at index 6, and adding 2 gives column 8.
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
      } else if (same_name(key, "ImplicitInstance")) {
        form.implicit_instance = same_name(value, "True");
      }
      // The other properties of the form (colours, frame, limits) change nothing here.
    }
    // Also reached when the Begin Window line gave no name, since a class cannot be made without
    // one.
    if (form.class_name.empty()) return error(b.at, "#tag Window has no Begin Window");
    if (depth != 0) error(start, "Begin Window " + form.class_name + " has no End");
    // The form keeps only whether the placement was one of these three; without a Placement line
    // it is 0 and the window is not centred.
    form.centred = placement == 1 || placement == 2 || placement == 3;
    // The form itself becomes a class derived from Window, so that the members in WindowCode have
    // an ordinary class to go into.
    ast::Class c;
    c.at = start;
    c.name = form.class_name;
    c.base.at = start;
    c.base.name = "Window";
    c.implicit_instance = form.implicit_instance;
    into_.program.classes.push_back(std::move(c));
    // The size after the push is the new class's index plus one: the third class gives 3, and
    // window_code takes entry 2. An index stays right when the list grows, as a pointer to the
    // element might not.
    window_index_ = into_.program.classes.size();
    window_name_ = form.class_name;
    into_.windows.push_back(form);
  }

  // Removes the outer quotes and turns each doubled quote inside into one: "Say ""Hi""" becomes
  // Say "Hi". A value without quotes at both ends is returned as it is.
  static std::string unquoted(const std::string& value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
      out += value[i];
      // The loop stops before the closing quote, so looking one character ahead stays within the
      // text.
      if (value[i] == '"' && value[i + 1] == '"') ++i;
    }
    return out;
  }

  // #tag WindowCode: the window's members, as a class's.
  void window_code(const TagBlock& b) {
    if (!b.end_line) return;
    if (!window_index_) return error(b.at, "#tag WindowCode before the window's #tag Window");
    // The reference holds while the members are read because none of the member handlers adds to
    // the program's list of classes. One that did could move the class away from under it.
    ast::Class& c = into_.program.classes[window_index_ - 1];
    members(b, c);
  }

  const TagFile& file_;
  // A copy of the caller's options; the places that need another first line change a copy of their
  // own.
  TokenizeOptions code_;
  ProjectCode& into_;
  Diagnostics& diagnostics_;
  // The class this file's form made, counted from 1 in the program's classes; 0 for none.
  size_t window_index_ = 0;
  std::string window_name_;
};

}  // namespace

// A new reader for each file, so a window remembered from one item cannot receive code from the
// next.
void read_item(const TagFile& file, const TokenizeOptions& code, ProjectCode& into,
               Diagnostics& diagnostics) {
  ItemReader(file, code, into, diagnostics).read();
}

// A window answers Window at once. Otherwise the first Inherits line among the class blocks
// decides, and modules and interfaces are passed over; the result is empty when no base is named.
std::string item_base_class(const TagFile& file) {
  for (const TagBlock& block : file.blocks()) {
    if (block.is("Window")) return "Window";
    if (!block.is("Class")) continue;
    for (int number : block.own_lines) {
      std::string line = trimmed(file.line(number));
      // "Inherits " is nine characters with its space, so a longer line has a name after it.
      // "Inherits Application ' main" leaves "Application ' main", which is cut at the first
      // space, tab or apostrophe to Application.
      if (line.size() > 9 && same_name(line.substr(0, 9), "Inherits ")) {
        std::string base = trimmed(line.substr(9));
        return base.substr(0, base.find_first_of(" \t'"));
      }
    }
  }
  return {};
}

}  // namespace qvr::lang
