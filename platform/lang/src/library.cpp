// The library's functions: each entry checks its arguments and builds a LibCall whose run
// function does the work.
#include "library.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <random>

#include "array_nodes.h"
#include "host.h"
#include "machine.h"
#include "names.h"
#include "nodes.h"

namespace qvr::lang {

namespace {

using Args = std::vector<ExprPtr>;

// ---- building calls ----

ExprPtr make(const Type* t, Location at, LibCall::Run run, Args& args, int parameter = 0) {
  auto call = std::make_unique<LibCall>(t, at, run);
  call->args = std::move(args);
  call->parameter = parameter;
  return call;
}

bool want(Checker& c, Args& args, size_t i, const Type* t, const char* fn) {
  if (i >= args.size() || !args[i]) return true;
  args[i] = c.convert(std::move(args[i]), t,
                      std::string("argument ") + std::to_string(i + 1) + " of " + fn);
  return args[i]->type->kind != Kind::error;
}

// Checks the count and converts every argument to its type; false after an error.
bool sig(Checker& c, Location at, Args& args, const char* fn, std::vector<const Type*> types,
         size_t required) {
  if (!c.arity(at, fn, args, required, types.size())) return false;
  bool ok = true;
  for (size_t i = 0; i < args.size(); ++i) ok = want(c, args, i, types[i], fn) && ok;
  return ok;
}

Str text(LibCall& c, Frame& f, size_t i) {
  return c.args[i]->string(f);
}
int32_t whole(LibCall& c, Frame& f, size_t i) {
  return c.args[i]->integer(f);
}
double real(LibCall& c, Frame& f, size_t i) {
  return c.args[i]->real(f);
}
void put(Slot& out, const Str& s) {
  out.p = Str(s).detach();
}
void put(Slot& out, std::string_view bytes, uint32_t encoding = kEncodingUTF8) {
  out.p = Str(bytes, encoding).detach();
}

// ---- characters: UTF-8 strings count code points, others bytes ----

bool is_utf8(const Str& s) {
  return s.encoding() == kEncodingUTF8 || s.encoding() == kEncodingASCII;
}

size_t char_count(const Str& s) {
  if (!is_utf8(s)) return s.size();
  size_t n = 0;
  for (char c : s.view())
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The byte offset of character `index` (0-based), or the size when past the end.
size_t char_offset(const Str& s, size_t index) {
  if (!is_utf8(s)) return index < s.size() ? index : s.size();
  std::string_view v = s.view();
  size_t n = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if ((static_cast<unsigned char>(v[i]) & 0xC0) == 0x80) continue;
    if (n++ == index) return i;
  }
  return v.size();
}

size_t char_index(const Str& s, size_t byte) {
  if (!is_utf8(s)) return byte;
  size_t n = 0;
  std::string_view v = s.view();
  for (size_t i = 0; i < byte && i < v.size(); ++i)
    if ((static_cast<unsigned char>(v[i]) & 0xC0) != 0x80) ++n;
  return n;
}

std::string utf8_of(uint32_t cp) {
  std::string out;
  if (cp < 0x80)
    out += static_cast<char>(cp);
  else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Case-insensitive search, as the host's InStr and Replace do; npos when absent.
size_t find_text(std::string_view hay, std::string_view needle, size_t from) {
  if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i)
    if (compare_text(hay.substr(i, needle.size()), needle) == 0) return i;
  return std::string_view::npos;
}

Str substring(const Str& s, size_t from_char, size_t count) {
  size_t a = char_offset(s, from_char);
  size_t b = count == std::string::npos ? s.size() : char_offset(s, from_char + count);
  if (b < a) b = a;
  return Str(s.view().substr(a, b - a), s.encoding());
}

// ---- Str, Val and friends ----

double parse_number(std::string_view text) {
  std::string s(text);
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i + 1 < s.size() && s[i] == '&') {
    char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 1])));
    int base = kind == 'h' ? 16 : kind == 'b' ? 2 : kind == 'o' ? 8 : 0;
    if (base)
      return static_cast<double>(
          static_cast<int32_t>(std::strtoul(s.c_str() + i + 2, nullptr, base)));
  }
  return std::strtod(s.c_str() + i, nullptr);
}

std::string text_of(const Type* t, const Slot& s) {
  switch (t->kind) {
    case Kind::integer:
      return std::to_string(s.i);
    case Kind::single:
      return format_str(s.f);
    case Kind::double_:
      return format_str(s.d);
    case Kind::boolean:
      return s.i ? "True" : "False";
    case Kind::color: {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "&h%08X", static_cast<unsigned>(s.i));
      return buffer;
    }
    default:
      return "";
  }
}

void run_text_of(LibCall& c, Frame& f, Slot& out) {
  const Type* t = c.args[0]->type;
  if (t->kind == Kind::string) {
    c.args[0]->eval_into(f, out);
    return;
  }
  Slot v{};
  c.args[0]->eval_into(f, v);
  put(out, text_of(t, v));
}

ExprPtr make_str(Checker& c, Location at, Args& args, const char* fn, bool any) {
  if (!c.arity(at, fn, args, 1, 1)) return nullptr;
  Kind k = args[0]->type->kind;
  bool ok = args[0]->type->is_number() || k == Kind::boolean ||
            (any && (k == Kind::string || k == Kind::color));
  if (!ok) {
    c.error(args[0]->at, std::string(fn) + " needs a number, not " + type_name(args[0]->type));
    return nullptr;
  }
  return make(c.types().string(), at, run_text_of, args);
}

// ---- output ----

void run_print(LibCall& c, Frame& f, Slot&) {
  Machine& m = machine();
  std::string line = c.args.empty() ? std::string() : c.args[0]->string(f).str();
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), c.parameter ? m.err : m.out);
  std::fflush(c.parameter ? m.err : m.out);
}

// ---- maths ----

template <double (*F)(double)>
void run_math(LibCall& c, Frame& f, Slot& out) {
  out.d = F(real(c, f, 0));
}

template <double (*F)(double)>
Builtin math() {
  return {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "this function", {c.types().double_()}, 1)) return nullptr;
    return make(c.types().double_(), at, run_math<F>, args);
  }};
}

double round_half_away(double v) {
  return std::round(v);
}
double floor_(double v) {
  return std::floor(v);
}
double ceil_(double v) {
  return std::ceil(v);
}
double sqrt_(double v) {
  return std::sqrt(v);
}
double sin_(double v) {
  return std::sin(v);
}
double cos_(double v) {
  return std::cos(v);
}
double tan_(double v) {
  return std::tan(v);
}
double atan_(double v) {
  return std::atan(v);
}
double asin_(double v) {
  return std::asin(v);
}
double acos_(double v) {
  return std::acos(v);
}
double exp_(double v) {
  return std::exp(v);
}
double log_(double v) {
  return std::log(v);
}

std::mt19937& random_source() {
  static std::mt19937 source(12345);
  return source;
}

// ---- arrays ----

ArrayRec& array_of(LibCall& c, Frame& f, size_t i, Arr& hold) {
  hold = c.args[i]->array(f);
  return checked_array(hold);
}

ExprPtr array_method(Checker& c, Location at, Args& args, ArrayChange::What what, size_t count,
                     const char* fn) {
  if (!c.arity(at, fn, args, count + 1, count + 1)) return nullptr;
  const Type* element = args[0]->type->element;
  const Type* result = what == ArrayChange::What::pop ? element : c.types().none();
  auto node = std::make_unique<ArrayChange>(result, at, what, std::move(args[0]));
  if (what == ArrayChange::What::insert || what == ArrayChange::What::remove) {
    node->index =
        c.convert(std::move(args[1]), c.types().integer(), std::string("the index of ") + fn);
    if (node->index->type->kind == Kind::error) return nullptr;
  }
  if (what == ArrayChange::What::append || what == ArrayChange::What::insert) {
    node->value = c.convert(std::move(args.back()), element, std::string("the value of ") + fn);
    if (node->value->type->kind == Kind::error) return nullptr;
  }
  return node;
}

// c.Red and the other channels of a Color, the byte at that place.
template <int Byte>
ExprPtr color_channel(Checker& c, Location at, Args& args) {
  return make(
      c.types().integer(), at,
      [](LibCall& l, Frame& f, Slot& out) {
        out.i = static_cast<int32_t>((static_cast<uint32_t>(whole(l, f, 0)) >> (8 * Byte)) & 0xFF);
      },
      args);
}

// ---- the table ----

// Uppercase and Lowercase map ASCII letters and keep the encoding; parameter 1 lowers.
void change_case(LibCall& l, Frame& f, Slot& out) {
  Str s = text(l, f, 0);
  std::string v = s.str();
  char from = l.parameter ? 'A' : 'a', to = l.parameter ? 'a' : 'A';
  for (char& ch : v)
    if (ch >= from && ch <= from + 25) ch = static_cast<char>(ch - from + to);
  put(out, v, s.encoding());
}

std::map<std::string, Builtin> make_library() {
  std::map<std::string, Builtin> t;

  t["print"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Print", {c.types().string()}, 0)) return nullptr;
    return make(c.types().none(), at, run_print, args, 0);
  }};
  t["msgbox"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "MsgBox", {c.types().string()}, 1)) return nullptr;
    return make(c.types().none(), at, run_print, args, 1);
  }};

  // conversions
  t["str"] = {
      [](Checker& c, Location at, Args& args) { return make_str(c, at, args, "Str", false); }};
  t["cstr"] = {
      [](Checker& c, Location at, Args& args) { return make_str(c, at, args, "CStr", true); }};
  t["val"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Val", {c.types().string()}, 1)) return nullptr;
    return make(
        c.types().double_(), at,
        [](LibCall& l, Frame& f, Slot& out) { out.d = parse_number(text(l, f, 0).view()); }, args);
  }};
  t["cdbl"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "CDbl", args, 1, 1)) return nullptr;
    if (args[0]->type->is_number()) return c.convert(std::move(args[0]), c.types().double_(), "");
    if (!want(c, args, 0, c.types().string(), "CDbl")) return nullptr;
    return make(
        c.types().double_(), at,
        [](LibCall& l, Frame& f, Slot& out) { out.d = parse_number(text(l, f, 0).view()); }, args);
  }};
  t["format"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Format", {c.types().double_(), c.types().string()}, 2)) return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          put(out, format_number(real(l, f, 0), text(l, f, 1).str()));
        },
        args);
  }};
  t["hex"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Hex", {c.types().integer()}, 1)) return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned>(whole(l, f, 0)));
          put(out, buffer);
        },
        args);
  }};
  t["chr"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Chr", {c.types().integer()}, 1)) return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          int32_t cp = whole(l, f, 0);
          if (cp < 0 || cp > 0x10FFFF) raise_out_of_bounds("Chr(" + std::to_string(cp) + ")");
          put(out, utf8_of(static_cast<uint32_t>(cp)));
        },
        args);
  }};
  t["asc"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Asc", {c.types().string()}, 1)) return nullptr;
    return make(
        c.types().integer(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Str s = text(l, f, 0);
          std::string_view v = s.view();
          if (v.empty()) {
            out.i = 0;
            return;
          }
          unsigned char b = static_cast<unsigned char>(v[0]);
          if (!is_utf8(s) || b < 0x80) {
            out.i = b;
            return;
          }
          int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
          uint32_t cp = b & (0x3F >> extra);
          for (int i = 1; i <= extra && i < static_cast<int>(v.size()); ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(v[i]) & 0x3F);
          out.i = static_cast<int32_t>(cp);
        },
        args);
  }};

  // text
  t["len"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Len", {c.types().string()}, 1)) return nullptr;
    return make(
        c.types().integer(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          out.i = static_cast<int32_t>(char_count(text(l, f, 0)));
        },
        args);
  }};
  t["lenb"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "LenB", {c.types().string()}, 1)) return nullptr;
    return make(
        c.types().integer(), at,
        [](LibCall& l, Frame& f, Slot& out) { out.i = static_cast<int32_t>(text(l, f, 0).size()); },
        args);
  }};
  t["ascb"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "AscB", {c.types().string()}, 1)) return nullptr;
    return make(
        c.types().integer(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Str s = text(l, f, 0);
          out.i = s.empty() ? 0 : static_cast<unsigned char>(s.view()[0]);
        },
        args);
  }};
  t["midb"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "MidB", {c.types().string(), c.types().integer(), c.types().integer()},
             2))
      return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Str s = text(l, f, 0);
          int32_t start = whole(l, f, 1);
          int32_t n = l.args.size() > 2 ? whole(l, f, 2) : -1;
          size_t from = start < 1 ? 0 : std::min<size_t>(start - 1, s.size());
          size_t count = n < 0 ? s.size() - from : std::min<size_t>(n, s.size() - from);
          put(out, s.view().substr(from, count), s.encoding());
        },
        args);
  }};
  t["left"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Left", {c.types().string(), c.types().integer()}, 2)) return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Str s = text(l, f, 0);
          int32_t n = whole(l, f, 1);
          put(out, substring(s, 0, n < 0 ? 0 : n));
        },
        args);
  }};
  t["right"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Right", {c.types().string(), c.types().integer()}, 2)) return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Str s = text(l, f, 0);
          int32_t n = whole(l, f, 1);
          size_t count = char_count(s);
          size_t take = n < 0 ? 0 : static_cast<size_t>(n) > count ? count : n;
          put(out, substring(s, count - take, take));
        },
        args);
  }};
  t["mid"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Mid", {c.types().string(), c.types().integer(), c.types().integer()}, 2))
      return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Str s = text(l, f, 0);
          int32_t start = whole(l, f, 1);
          int32_t n = l.args.size() > 2 ? whole(l, f, 2) : -1;
          if (start < 1) start = 1;
          put(out, substring(s, start - 1, n < 0 ? std::string::npos : n));
        },
        args);
  }};
  t["instr"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "InStr", args, 2, 3)) return nullptr;
    // InStr(start, text, find) or InStr(text, find)
    if (args.size() == 3 && !want(c, args, 0, c.types().integer(), "InStr")) return nullptr;
    for (size_t i = args.size() - 2; i < args.size(); ++i)
      if (!want(c, args, i, c.types().string(), "InStr")) return nullptr;
    return make(
        c.types().integer(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          size_t first = l.args.size() == 3 ? 1 : 0;
          int32_t start = first ? whole(l, f, 0) : 1;
          Str hay = text(l, f, first), needle = text(l, f, first + 1);
          if (start < 1) start = 1;
          size_t from = char_offset(hay, start - 1);
          if (needle.empty()) {
            out.i = 0;
            return;
          }
          size_t at = find_text(hay.view(), needle.view(), from);
          out.i = at == std::string_view::npos ? 0 : static_cast<int32_t>(char_index(hay, at) + 1);
        },
        args);
  }};
  t["replace"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Replace", {c.types().string(), c.types().string(), c.types().string()},
             3))
      return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Str s = text(l, f, 0), find = text(l, f, 1), with = text(l, f, 2);
          std::string_view v = s.view();
          size_t from = 0;
          std::string result;
          do {
            size_t at = find.empty() ? std::string_view::npos : find_text(v, find.view(), from);
            if (at == std::string_view::npos) break;
            result.append(v.substr(from, at - from));
            result.append(with.view());
            from = at + find.size();
          } while (l.parameter);
          result.append(v.substr(from));
          put(out, result, s.encoding());
        },
        args, 0);
  }};
  t["replaceall"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    ExprPtr call = library().at("replace").make(c, at, args);
    if (call) static_cast<LibCall*>(call.get())->parameter = 1;
    return call;
  }};
  {
    t["trim"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
      if (!sig(c, at, args, "Trim", {c.types().string()}, 1)) return nullptr;
      return make(
          c.types().string(), at,
          [](LibCall& l, Frame& f, Slot& out) {
            Str s = text(l, f, 0);
            std::string_view v = s.view();
            auto space = [](char ch) {
              return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
            };
            if (l.parameter != 2)
              while (!v.empty() && space(v.front())) v.remove_prefix(1);
            if (l.parameter != 1)
              while (!v.empty() && space(v.back())) v.remove_suffix(1);
            put(out, v, s.encoding());
          },
          args);
    }};
  }
  t["ltrim"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    ExprPtr call = library().at("trim").make(c, at, args);
    if (call) static_cast<LibCall*>(call.get())->parameter = 1;
    return call;
  }};
  t["rtrim"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    ExprPtr call = library().at("trim").make(c, at, args);
    if (call) static_cast<LibCall*>(call.get())->parameter = 2;
    return call;
  }};
  t["uppercase"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Uppercase", {c.types().string()}, 1)) return nullptr;
    return make(c.types().string(), at, change_case, args);
  }};
  t["lowercase"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Lowercase", {c.types().string()}, 1)) return nullptr;
    return make(c.types().string(), at, change_case, args, 1);
  }};
  t["split"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Split", {c.types().string(), c.types().string()}, 1)) return nullptr;
    return make(
        c.types().array_of(c.types().string()), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Str s = text(l, f, 0);
          Str delimiter = l.args.size() > 1 ? text(l, f, 1) : Str(" ");
          Arr parts(l.type->element, 0);
          std::string_view v = s.view();
          auto push = [&](std::string_view piece) {
            Slot item{};
            item.p = Str(piece, s.encoding()).detach();
            parts.get()->items.push_back(item);
          };
          if (delimiter.empty()) {
            for (size_t i = 0; i < char_count(s); ++i) push(substring(s, i, 1).view());
          } else if (!v.empty()) {
            size_t from = 0;
            for (;;) {
              size_t at = v.find(delimiter.view(), from);
              if (at == std::string_view::npos) break;
              push(v.substr(from, at - from));
              from = at + delimiter.size();
            }
            push(v.substr(from));
          }
          out.p = parts.detach();
        },
        args);
  }};
  t["join"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "Join", args, 1, 2)) return nullptr;
    if (args[0]->type != c.types().array_of(c.types().string())) {
      c.error(args[0]->at, "Join needs a String array, not " + type_name(args[0]->type));
      return nullptr;
    }
    if (!want(c, args, 1, c.types().string(), "Join")) return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Arr hold;
          ArrayRec& a = array_of(l, f, 0, hold);
          Str delimiter = l.args.size() > 1 ? text(l, f, 1) : Str(" ");
          std::string joined;
          uint32_t encoding = kEncodingUTF8;
          for (size_t i = 0; i < a.items.size(); ++i) {
            if (i) joined.append(delimiter.view());
            Str item = Str::borrow(a.items[i].p);
            if (i == 0 && !item.empty()) encoding = item.encoding();
            joined.append(item.view());
          }
          put(out, joined, encoding);
        },
        args);
  }};

  // encodings: the host's encoding numbers
  t["encodings.utf8"] = {[](Checker& c, Location at, Args&) -> ExprPtr {
    return std::make_unique<IntConst>(c.types().integer(), at, static_cast<int32_t>(kEncodingUTF8));
  }};
  t["encodings.macroman"] = {[](Checker& c, Location at, Args&) -> ExprPtr {
    return std::make_unique<IntConst>(c.types().integer(), at,
                                      static_cast<int32_t>(kEncodingMacRoman));
  }};
  t["encodings.utf16"] = {[](Checker& c, Location at, Args&) -> ExprPtr {
    return std::make_unique<IntConst>(c.types().integer(), at,
                                      static_cast<int32_t>(kEncodingUTF16));
  }};
  t["encodings.ascii"] = {[](Checker& c, Location at, Args&) -> ExprPtr {
    return std::make_unique<IntConst>(c.types().integer(), at,
                                      static_cast<int32_t>(kEncodingASCII));
  }};
  t["convertencoding"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "ConvertEncoding", {c.types().string(), c.types().integer()}, 2))
      return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Str s = text(l, f, 0);
          uint32_t to = static_cast<uint32_t>(whole(l, f, 1));
          put(out, convert_encoding(s.view(), s.encoding(), to), to);
        },
        args);
  }};
  t["defineencoding"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "DefineEncoding", {c.types().string(), c.types().integer()}, 2))
      return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Str s = text(l, f, 0);
          put(out, s.view(), static_cast<uint32_t>(whole(l, f, 1)));
        },
        args);
  }};
  t["encoding"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Encoding", {c.types().string()}, 1)) return nullptr;
    return make(
        c.types().integer(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          out.i = static_cast<int32_t>(text(l, f, 0).encoding());
        },
        args);
  }};

  // colours: &cRRGGBB in the low 24 bits, alpha (0 opaque) in the top byte
  t["rgb"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    const Type* i = c.types().integer();
    if (!sig(c, at, args, "RGB", {i, i, i, i}, 3)) return nullptr;
    return make(
        c.types().color(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          auto part = [&](size_t k) {
            return k < l.args.size() ? static_cast<uint32_t>(whole(l, f, k)) & 0xFF : 0u;
          };
          out.i = static_cast<int32_t>(part(3) << 24 | part(0) << 16 | part(1) << 8 | part(2));
        },
        args);
  }};
  t["color.blue"] = {color_channel<0>};
  t["color.green"] = {color_channel<1>};
  t["color.red"] = {color_channel<2>};
  t["color.alpha"] = {color_channel<3>};

  // maths
  t["sqrt"] = math<sqrt_>();
  t["sin"] = math<sin_>();
  t["cos"] = math<cos_>();
  t["tan"] = math<tan_>();
  t["atan"] = math<atan_>();
  t["asin"] = math<asin_>();
  t["acos"] = math<acos_>();
  t["exp"] = math<exp_>();
  t["log"] = math<log_>();
  t["floor"] = math<floor_>();
  t["ceil"] = math<ceil_>();
  t["round"] = math<round_half_away>();
  t["atan2"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "ATan2", {c.types().double_(), c.types().double_()}, 2)) return nullptr;
    return make(
        c.types().double_(), at,
        [](LibCall& l, Frame& f, Slot& out) { out.d = std::atan2(real(l, f, 0), real(l, f, 1)); },
        args);
  }};
  t["pow"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!sig(c, at, args, "Pow", {c.types().double_(), c.types().double_()}, 2)) return nullptr;
    return make(
        c.types().double_(), at,
        [](LibCall& l, Frame& f, Slot& out) { out.d = std::pow(real(l, f, 0), real(l, f, 1)); },
        args);
  }};
  t["abs"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "Abs", args, 1, 1)) return nullptr;
    if (args[0]->type->kind == Kind::integer)
      return make(
          c.types().integer(), at,
          [](LibCall& l, Frame& f, Slot& out) {
            int32_t v = whole(l, f, 0);
            out.i = v < 0 ? wrap(0u - static_cast<uint32_t>(v)) : v;
          },
          args);
    if (!want(c, args, 0, c.types().double_(), "Abs")) return nullptr;
    return make(
        c.types().double_(), at,
        [](LibCall& l, Frame& f, Slot& out) { out.d = std::fabs(real(l, f, 0)); }, args);
  }};
  t["min"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    bool ints = true;
    for (auto& a : args) ints = ints && a && a->type->kind == Kind::integer;
    if (!c.arity(at, "Min", args, 2, 64)) return nullptr;
    for (size_t i = 0; i < args.size(); ++i)
      if (!want(c, args, i, ints ? c.types().integer() : c.types().double_(), "Min"))
        return nullptr;
    if (ints)
      return make(
          c.types().integer(), at,
          [](LibCall& l, Frame& f, Slot& out) {
            int32_t best = whole(l, f, 0);
            for (size_t i = 1; i < l.args.size(); ++i) {
              int32_t v = whole(l, f, i);
              if (l.parameter ? v > best : v < best) best = v;
            }
            out.i = best;
          },
          args, 0);
    return make(
        c.types().double_(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          double best = real(l, f, 0);
          for (size_t i = 1; i < l.args.size(); ++i) {
            double v = real(l, f, i);
            if (l.parameter ? v > best : v < best) best = v;
          }
          out.d = best;
        },
        args, 0);
  }};
  t["max"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    ExprPtr call = library().at("min").make(c, at, args);
    if (call) static_cast<LibCall*>(call.get())->parameter = 1;
    return call;
  }};
  t["rnd"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "Rnd", args, 0, 0)) return nullptr;
    return make(
        c.types().double_(), at,
        [](LibCall&, Frame&, Slot& out) {
          out.d = std::uniform_real_distribution<double>(0.0, 1.0)(random_source());
        },
        args);
  }};
  t["microseconds"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "Microseconds", args, 0, 0)) return nullptr;
    return make(
        c.types().double_(), at,
        [](LibCall&, Frame&, Slot& out) {
          auto now = std::chrono::steady_clock::now().time_since_epoch();
          out.d = static_cast<double>(
              std::chrono::duration_cast<std::chrono::microseconds>(now).count());
        },
        args);
  }};
  t["ticks"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "Ticks", args, 0, 0)) return nullptr;
    return make(
        c.types().integer(), at,
        [](LibCall&, Frame&, Slot& out) {
          auto now = std::chrono::steady_clock::now().time_since_epoch();
          auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
          out.i = static_cast<int32_t>(ms * 60 / 1000);
        },
        args);
  }};

  // arrays
  t["ubound"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "Ubound", args, 1, 1)) return nullptr;
    if (args[0]->type->kind != Kind::array) {
      c.error(args[0]->at, "Ubound needs an array, not " + type_name(args[0]->type));
      return nullptr;
    }
    return std::make_unique<ArrayUbound>(c.types().integer(), at, std::move(args[0]));
  }};
  t[".ubound"] = t["ubound"];
  t[".lastindex"] = t["ubound"];
  t[".count"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "Count", args, 1, 1)) return nullptr;
    ExprPtr last = std::make_unique<ArrayUbound>(c.types().integer(), at, std::move(args[0]));
    return std::make_unique<IntAdd>(c.types().integer(), at, std::move(last),
                                    std::make_unique<IntConst>(c.types().integer(), at, 1));
  }};
  t[".append"] = {[](Checker& c, Location at, Args& args) {
    return array_method(c, at, args, ArrayChange::What::append, 1, "Append");
  }};
  t[".add"] = t[".append"];
  t[".insert"] = {[](Checker& c, Location at, Args& args) {
    return array_method(c, at, args, ArrayChange::What::insert, 2, "Insert");
  }};
  t[".remove"] = {[](Checker& c, Location at, Args& args) {
    return array_method(c, at, args, ArrayChange::What::remove, 1, "Remove");
  }};
  t[".pop"] = {[](Checker& c, Location at, Args& args) {
    return array_method(c, at, args, ArrayChange::What::pop, 0, "Pop");
  }};
  t[".indexof"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "IndexOf", args, 2, 2)) return nullptr;
    const Type* element = args[0]->type->element;
    if (!want(c, args, 1, element, "IndexOf")) return nullptr;
    return make(
        c.types().integer(), at,
        [](LibCall& l, Frame& f, Slot& out) {
          Arr hold;
          ArrayRec& a = array_of(l, f, 0, hold);
          Slot v{};
          l.args[1]->eval_into(f, v);
          const Type* e = a.element;
          out.i = -1;
          for (size_t i = 0; i < a.items.size() && out.i < 0; ++i) {
            const Slot& s = a.items[i];
            bool same = e->kind == Kind::string
                            ? compare_text(Str::borrow(s.p).view(), Str::borrow(v.p).view()) == 0
                        : e->kind == Kind::double_ ? s.d == v.d
                        : e->kind == Kind::single  ? s.f == v.f
                        : e->is_reference()        ? s.p == v.p
                                                   : s.i == v.i;
            if (same) out.i = static_cast<int32_t>(i);
          }
          slot_release(l.args[1]->type, v);
        },
        args);
  }};
  t["array"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (args.empty()) {
      c.error(at, "Array needs at least one value");
      return nullptr;
    }
    // The element type is that of the first value; numbers widen to Double when mixed.
    const Type* element = args[0] ? args[0]->type : c.types().error();
    for (auto& a : args) {
      if (!a) {
        c.error(at, "Array's values may not be left out");
        return nullptr;
      }
      if (a->type->is_number() && element->is_number() && a->type != element)
        element = c.types().double_();
      // Objects of different classes make an array of their nearest common class.
      if (a->type->kind == Kind::object && element->kind == Kind::object &&
          !c.fits(a->type, element)) {
        const ClassInfo* common = element->cls;
        while (common && !c.fits(a->type, c.types().object(common))) common = common->base;
        element = c.types().object(common);
      }
    }
    if (element->kind == Kind::nil) {
      c.error(at, "the type of Array's elements cannot be told from Nil");
      return nullptr;
    }
    auto node = std::make_unique<ArrayLiteral>(c.types().array_of(element), at);
    for (size_t i = 0; i < args.size(); ++i) {
      node->items.push_back(
          c.convert(std::move(args[i]), element, "value " + std::to_string(i + 1) + " of Array"));
      if (node->items.back()->type->kind == Kind::error) return nullptr;
    }
    return node;
  }};

  // the command line
  t["args"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "Args", args, 0, 0)) return nullptr;
    return make(
        c.types().array_of(c.types().string()), at,
        [](LibCall& l, Frame&, Slot& out) {
          Arr a(l.type->element, 0);
          for (const std::string& s : machine().args) {
            Slot item{};
            item.p = Str(s).detach();
            a.get()->items.push_back(item);
          }
          out.p = a.detach();
        },
        args);
  }};
  t["system.commandline"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "System.CommandLine", args, 0, 0)) return nullptr;
    return make(
        c.types().string(), at,
        [](LibCall&, Frame&, Slot& out) {
          std::string line = machine().file;
          for (const std::string& s : machine().args) line += " " + s;
          put(out, line);
        },
        args);
  }};
  return t;
}

}  // namespace

const std::map<std::string, Builtin>& library() {
  static const std::map<std::string, Builtin> table = [] {
    auto t = make_library();
    add_object_library(t);
    return t;
  }();
  return table;
}

ExprPtr make_text_of(Checker& checker, ExprPtr value) {
  Kind k = value->type->kind;
  if (!value->type->is_number() && k != Kind::boolean) return checker.error_node(value->at);
  Args args;
  Location at = value->at;
  args.push_back(std::move(value));
  return make(checker.types().string(), at, run_text_of, args);
}

void LibCall::assign(Frame& f, Slot& value) {
  if (!store) raise_error("UnsupportedOperationException", "this cannot be assigned to");
  store(*this, f, value);
}

}  // namespace qvr::lang
