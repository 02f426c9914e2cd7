// The library's conversions between numbers and text: Str, CStr, Val, CDbl, Format and Hex.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "library_functions.h"
#include "variant_box.h"

namespace qvr::lang {

namespace {

// Val reads a decimal number, or &h, &b and &o for hexadecimal, binary and octal; 0 for text
// that is not a number.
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
  return decimal_number(text.substr(i));
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string text_of(const Type* t, const Slot& s) {
  switch (t->kind) {
    case Kind::integer:
      return std::to_string(s.i);
    case Kind::sized:
      return t->is_unsigned ? std::to_string(static_cast<uint64_t>(s.l)) : std::to_string(s.l);
    case Kind::currency:
      return currency_text(s.l);
    case Kind::single:
      return format_str(s.f, true);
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

}  // namespace

double decimal_number(std::string_view text, size_t* length) {
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  for (; i < n && is_digit(text[i]); ++i) ++digits;
  if (i < n && text[i] == '.')
    for (++i; i < n && is_digit(text[i]); ++i) ++digits;
  if (digits == 0) {
    if (length) *length = 0;
    return 0;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < n && is_digit(text[j])) {
      while (j < n && is_digit(text[j])) ++j;
      i = j;
    }
  }
  if (length) *length = i;
  return std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
}

// An amount with up to four decimals, as many as it needs: 1.5, -0.0001, 12.
std::string currency_text(int64_t amount) {
  uint64_t magnitude = amount < 0 ? 0 - static_cast<uint64_t>(amount) : amount;
  std::string text = std::to_string(magnitude / 10000);
  std::string decimals = std::to_string(magnitude % 10000 + 10000).substr(1);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  if (!decimals.empty()) text += "." + decimals;
  return amount < 0 ? "-" + text : text;
}

// Str takes a number or a Boolean; CStr (parameter 1) also a String or a Color. Str with a
// format is Format: a number and the pattern.
ExprPtr check_str(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  if (!c.arity(at, call_name(fn), args, 1, fn.parameter ? 1 : 2)) return nullptr;
  Kind k = args[0]->type->kind;
  if (args.size() == 2) {
    if (!args[0]->type->is_number()) {
      c.error(args[0]->at, "Str with a format needs a number, not " + type_name(args[0]->type));
      return nullptr;
    }
    bool single = k == Kind::single;
    if (!want_arg(c, args, 0, c.types().double_(), call_name(fn)) ||
        !want_arg(c, args, 1, c.types().string(), call_name(fn)))
      return nullptr;
    return make_call(c.types().string(), at, run_format, args, single);
  }
  bool ok = args[0]->type->is_number() || k == Kind::boolean ||
            (fn.parameter && (k == Kind::string || k == Kind::color));
  if (!ok) {
    c.error(args[0]->at,
            std::string(call_name(fn)) + " needs a number, not " + type_name(args[0]->type));
    return nullptr;
  }
  return make_call(c, at, fn, args);
}

void run_str(LibCall& c, Frame& f, Slot& out) {
  const Type* t = c.args[0]->type;
  if (t->kind == Kind::string) {
    c.args[0]->eval_into(f, out);
    return;
  }
  Slot v{};
  c.args[0]->eval_into(f, v);
  put_text(out, text_of(t, v));
}

ExprPtr make_text_of(Checker& checker, ExprPtr value) {
  if (is_variant(value->type)) return unbox_variant(std::move(value), checker.types().string());
  Kind k = value->type->kind;
  if (!value->type->is_number() && k != Kind::boolean) return checker.error_node(value->at);
  LibArgs args;
  Location at = value->at;
  args.push_back(std::move(value));
  return make_call(checker.types().string(), at, run_str, args);
}

void run_val(LibCall& l, Frame& f, Slot& out) {
  out.d = parse_number(text_arg(l, f, 0).view());
}

// CDbl of a number is that number as a Double; of a String, Val.
ExprPtr check_cdbl(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  if (!c.arity(at, call_name(fn), args, 1, 1)) return nullptr;
  if (args[0]->type->is_number()) return c.convert(std::move(args[0]), c.types().double_(), "");
  if (!want_arg(c, args, 0, c.types().string(), call_name(fn))) return nullptr;
  return make_call(c, at, fn, args);
}

// Format of a Single (parameter 1) rounds the Single's own digits: a Single 0.35 widens to the
// Double 0.3499999940395355, which "0.0" would show as 0.3.
ExprPtr check_format(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  bool single = !args.empty() && args[0] && args[0]->type->kind == Kind::single;
  if (!check_signature(c, at, args, fn)) return nullptr;
  return make_call(c.types().string(), at, run_format, args, single);
}

void run_format(LibCall& l, Frame& f, Slot& out) {
  put_text(out, format_number(real_arg(l, f, 0), text_arg(l, f, 1).str(), l.parameter != 0));
}

// parameter 0: Hex, 1: Oct.
// Hex (parameter 0) and Oct (1) write the bits of the value's own width: Hex(-1) is FFFFFFFF,
// Hex(CType(-1, Int8)) FF, Hex of an Int64 up to 16 digits.
void run_hex(LibCall& l, Frame& f, Slot& out) {
  const Type* t = l.args[0]->type;
  unsigned long long bits = t->kind == Kind::sized
                                ? static_cast<unsigned long long>(l.args[0]->wide(f)) &
                                      (t->bits >= 64 ? ~0ull : (1ull << t->bits) - 1)
                                : static_cast<unsigned>(whole_arg(l, f, 0));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, l.parameter ? "%llo" : "%llX", bits);
  put_text(out, buffer);
}

ExprPtr check_hex(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  if (!c.arity(at, call_name(fn), args, 1, 1)) return nullptr;
  if (args[0]->type->kind != Kind::sized &&
      !want_arg(c, args, 0, c.types().integer(), call_name(fn)))
    return nullptr;
  return make_call(c, at, fn, args);
}

}  // namespace qvr::lang
