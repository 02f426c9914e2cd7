// The library's text functions: lengths, pieces, searches, case, splitting and joining, and the
// encodings a string carries. UTF-8 strings count characters (code points), others bytes.
#include <algorithm>
#include <vector>

#include "array_nodes.h"
#include "library_functions.h"
#include "nodes.h"

namespace qvr::lang {

namespace {

// ASCII text takes the UTF-8 path as well, since each ASCII character is already a complete
// one-byte UTF-8 sequence.
bool is_utf8(const Str& s) {
  return s.encoding() == kEncodingUTF8 || s.encoding() == kEncodingASCII;
}

// Bytes after the first in a UTF-8 sequence have the form 10xxxxxx, so masking the top two bits
// tells them from a byte that starts a character.
bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts the bytes that start a character: the two bytes C3 A9 of "é" count as 1 in UTF-8, while
// in another encoding the same bytes count as 2.
size_t char_count(const Str& s) {
  if (!is_utf8(s)) return s.size();
  size_t n = 0;
  for (char c : s.view())
    if (!is_continuation(c)) ++n;
  return n;
}

// The byte offset of character `index` (0-based), or the size when past the end.
size_t char_offset(const Str& s, size_t index) {
  if (!is_utf8(s)) return index < s.size() ? index : s.size();
  std::string_view v = s.view();
  size_t n = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (is_continuation(v[i])) continue;
    // The counter moves only on bytes that start a character. In "aéb" index 2 gives offset 3,
    // because the second byte of "é" is passed over.
    if (n++ == index) return i;
  }
  return v.size();
}

// The way back from char_offset: the number of characters that start before `byte`, which is the
// 0-based index of a character starting there.
size_t char_index(const Str& s, size_t byte) {
  if (!is_utf8(s)) return byte;
  size_t n = 0;
  std::string_view v = s.view();
  for (size_t i = 0; i < byte && i < v.size(); ++i)
    if (!is_continuation(v[i])) ++n;
  return n;
}

// Encodes one code point in one to four bytes, the high bits going into the lead byte and six bits
// into each byte after it. For 0xE9 the lead is C0 + 3 = C3 and the next is 80 + 29 = A9 (hex). No
// upper limit is checked here; run_chr does that before it calls.
std::string utf8_of(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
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

// Case-insensitive search, as the host's InStr and Replace do; the B functions (bytes) compare
// exactly. npos when absent.
size_t find_text(std::string_view hay, std::string_view needle, size_t from, bool bytes = false) {
  // An empty needle matches at once at `from`. A caller that loops by adding the needle's size
  // would then never advance, so fields_of and run_replace test for empty text before they call.
  if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
  if (bytes) return hay.find(needle, from);
  // Each window has the needle's own byte length, so a match covers exactly needle.size() bytes
  // and callers may step over it by that amount. Adding on the left, rather than subtracting from
  // hay.size(), keeps a needle longer than the text from wrapping the unsigned size.
  for (size_t i = from; i + needle.size() <= hay.size(); ++i)
    if (compare_text(hay.substr(i, needle.size()), needle) == 0) return i;
  return std::string_view::npos;
}

// The fields of `s` between separators; none for the empty string. A field's text is a view
// into `s`.
std::vector<std::string_view> fields_of(std::string_view s, std::string_view separator,
                                        bool bytes) {
  std::vector<std::string_view> fields;
  if (s.empty()) return fields;
  size_t from = 0;
  for (;;) {
    // An empty separator counts as not found, which makes the whole text one field.
    size_t at = separator.empty() ? std::string_view::npos : find_text(s, separator, from, bytes);
    if (at == std::string_view::npos) break;
    fields.push_back(s.substr(from, at - from));
    from = at + separator.size();
  }
  // What follows the last separator is a field even when it is empty: "a,b," split at "," gives
  // "a", "b" and "".
  fields.push_back(s.substr(from));
  return fields;
}

// Takes a 0-based character position and a character count, turns both ends into byte offsets and
// keeps the encoding of `s`. Ends past the text stop at its size, so callers need not clamp them.
Str substring(const Str& s, size_t from_char, size_t count) {
  size_t a = char_offset(s, from_char);
  // npos means up to the end and is handled apart, because from_char + npos would wrap round to a
  // small number.
  size_t b = count == std::string::npos ? s.size() : char_offset(s, from_char + count);
  if (b < a) b = a;
  return Str(s.view().substr(a, b - a), s.encoding());
}

// The optional argument i as a count; npos when it is left out or negative.
size_t optional_count(LibCall& l, Frame& f, size_t i) {
  if (l.args.size() <= i) return std::string::npos;
  int32_t n = whole_arg(l, f, i);
  return n < 0 ? std::string::npos : static_cast<size_t>(n);
}

}  // namespace

// ---- lengths and characters ----

void run_len(LibCall& l, Frame& f, Slot& out) {
  out.i = static_cast<int32_t>(char_count(text_arg(l, f, 0)));
}

// Counts bytes whatever the encoding, so a UTF-8 "é" gives 2 here and 1 in run_len.
void run_lenb(LibCall& l, Frame& f, Slot& out) {
  out.i = static_cast<int32_t>(text_arg(l, f, 0).size());
}

// Gives the code point of the first character in UTF-8 text, the plain first byte in other
// encodings, and 0 for empty text.
void run_asc(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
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
  // The shift drops the length marker from the lead byte: masks 1F, 0F and 07 for one, two and
  // three further bytes. For C3 A9, C3 & 1F is 3, and (3 << 6) | 29 gives E9, or 233. The loop
  // also checks the size, so a sequence cut short is not read past its end.
  uint32_t cp = b & (0x3F >> extra);
  for (int i = 1; i <= extra && i < static_cast<int>(v.size()); ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(v[i]) & 0x3F);
  out.i = static_cast<int32_t>(cp);
}

void run_ascb(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  out.i = s.empty() ? 0 : static_cast<unsigned char>(s.view()[0]);
}

void run_chr(LibCall& l, Frame& f, Slot& out) {
  int32_t cp = whole_arg(l, f, 0);
  // The range is checked while the number is still signed; after the cast a negative value would
  // look like a huge code point.
  if (cp < 0 || cp > 0x10FFFF) raise_out_of_bounds("Chr(" + std::to_string(cp) + ")");
  put_text(out, utf8_of(static_cast<uint32_t>(cp)));
}

// ---- pieces ----

void run_left(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  int32_t n = whole_arg(l, f, 1);
  // A negative count gives empty text, and a count beyond the length gives the whole text, as
  // char_offset stops at the end.
  put_text(out, substring(s, 0, n < 0 ? 0 : n));
}

void run_right(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  int32_t n = whole_arg(l, f, 1);
  size_t count = char_count(s);
  // Limiting `take` to the count keeps count - take from wrapping below zero. For "héllo" and 2
  // the piece starts at character 3 and is "lo".
  size_t take = n < 0 ? 0 : std::min(static_cast<size_t>(n), count);
  put_text(out, substring(s, count - take, take));
}

void run_mid(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  // Positions are 1-based for the program, and any start below 1 is treated as 1 without
  // shortening the count. Mid("hello", 2, 3) becomes substring(s, 1, 3), which is "ell".
  int32_t start = std::max(whole_arg(l, f, 1), 1);
  put_text(out, substring(s, start - 1, optional_count(l, f, 2)));
}

// LeftB and RightB (parameter 1) count bytes.
void run_left_right_b(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  // The count is held between 0 and the byte size, so the start s.size() - n used for RightB
  // cannot wrap.
  size_t n = std::min(static_cast<size_t>(std::max(whole_arg(l, f, 1), 0)), s.size());
  put_text(out, s.view().substr(l.parameter ? s.size() - n : 0, n), s.encoding());
}

void run_midb(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  int32_t start = whole_arg(l, f, 1);
  // A start past the end is moved to s.size(), the last position substr accepts without throwing.
  // An omitted or negative count arrives as npos and min cuts it to what is left: for "hello",
  // start 4 and count 9, that is 2 bytes, "lo".
  size_t from = start < 1 ? 0 : std::min<size_t>(start - 1, s.size());
  size_t count = std::min(optional_count(l, f, 2), s.size() - from);
  put_text(out, s.view().substr(from, count), s.encoding());
}

// ---- searching and replacing ----

// InStr(text, find) or InStr(start, text, find)
ExprPtr check_instr(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  if (!c.arity(at, call_name(fn), args, 2, 3)) return nullptr;
  if (args.size() == 3 && !want_arg(c, args, 0, c.types().integer(), call_name(fn))) return nullptr;
  // The two texts are the last two arguments in both forms, so the loop starts at 0 or 1. The
  // arity check above must come first, or args.size() - 2 could wrap.
  for (size_t i = args.size() - 2; i < args.size(); ++i)
    if (!want_arg(c, args, i, c.types().string(), call_name(fn))) return nullptr;
  return make_call(c, at, fn, args);
}

// Gives the 1-based character position of the match, or 0 when there is none or the text to find
// is empty.
void run_instr(LibCall& l, Frame& f, Slot& out) {
  size_t first = l.args.size() == 3 ? 1 : 0;
  int32_t start = first ? std::max(whole_arg(l, f, 0), 1) : 1;
  Str hay = text_arg(l, f, first), needle = text_arg(l, f, first + 1);
  if (needle.empty()) {
    out.i = 0;
    return;
  }
  // The search runs on bytes, so the start is turned from characters into bytes and the result
  // back again. Looking for "t" in "été" finds byte 2, which is character index 1, and the answer
  // is 2.
  size_t at = find_text(hay.view(), needle.view(), char_offset(hay, start - 1));
  out.i = at == std::string_view::npos ? 0 : static_cast<int32_t>(char_index(hay, at) + 1);
}

// The same argument forms as run_instr, but with start and result in bytes and an exact
// comparison: "t" in "été" is at 3 in UTF-8.
void run_instrb(LibCall& l, Frame& f, Slot& out) {
  size_t first = l.args.size() == 3 ? 1 : 0;
  int32_t start = first ? std::max(whole_arg(l, f, 0), 1) : 1;
  Str hay = text_arg(l, f, first), needle = text_arg(l, f, first + 1);
  size_t from = static_cast<size_t>(start - 1);
  size_t at = needle.empty() || from > hay.size() ? std::string_view::npos
                                                  : hay.view().find(needle.view(), from);
  out.i = at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

// Replace changes the first occurrence, ReplaceAll every one; ReplaceB and ReplaceAllB compare
// bytes exactly. The parameter's bit 0 says all, bit 1 bytes.
void run_replace(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0), find = text_arg(l, f, 1), with = text_arg(l, f, 2);
  bool all = l.parameter & 1, bytes = l.parameter & 2;
  std::string_view v = s.view();
  size_t from = 0;
  std::string result;
  do {
    // Empty text to find ends the loop at once and leaves the text unchanged; with ReplaceAll it
    // would otherwise match for ever at the same place.
    size_t at = find.empty() ? std::string_view::npos : find_text(v, find.view(), from, bytes);
    if (at == std::string_view::npos) break;
    result.append(v.substr(from, at - from));
    result.append(with.view());
    // The search goes on after the match in the original text, so inserted text is never searched
    // again. Replacing all "aa" in "aaa" by "b" gives "ba".
    from = at + find.size();
  } while (all);
  result.append(v.substr(from));
  put_text(out, result, s.encoding());
}

// ReplaceLineEndings(s, EndOfLine): every CR LF, CR and LF becomes the given ending.
void run_replace_line_endings(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0), ending = text_arg(l, f, 1);
  std::string_view v = s.view();
  std::string result;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\r' || v[i] == '\n') {
      // Steps over the LF of a CR LF pair so that the pair yields one ending, while CR LF LF
      // yields two.
      if (v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n') ++i;
      result.append(ending.view());
    } else {
      result += v[i];
    }
  }
  put_text(out, result, s.encoding());
}

// StrComp(a, b, mode): -1, 0 or 1; mode 0 compares bytes, any other mode ignores case.
void run_str_comp(LibCall& l, Frame& f, Slot& out) {
  Str a = text_arg(l, f, 0), b = text_arg(l, f, 1);
  int c = whole_arg(l, f, 2) == 0 ? a.view().compare(b.view()) : compare_text(a.view(), b.view());
  // compare promises only the sign of its result, so it is reduced here to exactly -1, 0 or 1.
  out.i = c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ---- fields ----

// CountFields and NthField ignore case in the separator; the B kinds (parameter 1) compare bytes.
void run_count_fields(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0), separator = text_arg(l, f, 1);
  out.i = static_cast<int32_t>(fields_of(s.view(), separator.view(), l.parameter).size());
}

// Fields are numbered from 1. When n lies outside 1 to the number of fields, nothing is written to
// `out`. The fields are views into `s`, which therefore has to stay alive until put_text is done.
void run_nth_field(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0), separator = text_arg(l, f, 1);
  int32_t n = whole_arg(l, f, 2);
  auto fields = fields_of(s.view(), separator.view(), l.parameter);
  if (n >= 1 && static_cast<size_t>(n) <= fields.size()) put_text(out, fields[n - 1], s.encoding());
}

// ---- spaces and case ----

// Trim takes spaces from both ends, LTrim (parameter 1) from the start, RTrim (2) from the end.
void run_trim(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  std::string_view v = s.view();
  // Tabs, CR and LF count as spaces too. Text made up only of these becomes empty in the first
  // loop that runs, and the empty test stops both loops from reading past it.
  auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
  if (l.parameter != 2)
    while (!v.empty() && space(v.front())) v.remove_prefix(1);
  if (l.parameter != 1)
    while (!v.empty() && space(v.back())) v.remove_suffix(1);
  put_text(out, v, s.encoding());
}

// Uppercase and Lowercase (parameter 1) map ASCII letters and keep the encoding.
void run_change_case(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  std::string v = s.str();
  char from = l.parameter ? 'A' : 'a', to = l.parameter ? 'a' : 'A';
  // The 26 letters starting at `from` are moved to the same place in the other case. Bytes of
  // multi-byte UTF-8 characters lie outside the ASCII range, so they pass through unchanged.
  for (char& ch : v)
    if (ch >= from && ch <= from + 25) ch = static_cast<char>(ch - from + to);
  put_text(out, v, s.encoding());
}

// ---- splitting and joining ----

void run_split(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  Str delimiter = l.args.size() > 1 ? text_arg(l, f, 1) : Str(" ");
  Arr parts(l.type->element, 0);
  std::string_view v = s.view();
  auto push = [&](std::string_view piece) {
    Slot item{};
    // release hands the string's reference over to the array's slot, so the local Str no longer
    // gives it up when it goes out of scope.
    item.p = Str(piece, s.encoding()).release();
    parts.get()->items.push_back(item);
  };
  // An empty delimiter splits the text into its characters, one element each. It needs its own
  // branch because find would match it at `from` every time and the loop below would not end.
  if (delimiter.empty()) {
    for (size_t i = 0; i < char_count(s); ++i) push(substring(s, i, 1).view());
  } else if (!v.empty()) {
    size_t from = 0;
    for (;;) {
      // The delimiter is matched byte for byte, case included, unlike the separator of NthField.
      // Neighbouring delimiters give an empty element: "a,,b" gives "a", "" and "b". Empty text
      // never gets here and yields an array with no elements.
      size_t at = v.find(delimiter.view(), from);
      if (at == std::string_view::npos) break;
      push(v.substr(from, at - from));
      from = at + delimiter.size();
    }
    push(v.substr(from));
  }
  out.p = parts.release();
}

ExprPtr check_join(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  if (!c.arity(at, call_name(fn), args, 1, 2)) return nullptr;
  // Refusing other element types at check time is what lets run_join treat the pointer in each
  // slot as a string.
  if (args[0]->type != c.types().array_of(c.types().string())) {
    c.error(args[0]->at, "Join needs a String array, not " + type_name(args[0]->type));
    return nullptr;
  }
  if (!want_arg(c, args, 1, c.types().string(), call_name(fn))) return nullptr;
  return make_call(c, at, fn, args);
}

void run_join(LibCall& l, Frame& f, Slot& out) {
  // `hold` keeps the array alive while `a` refers into it, including while the delimiter argument
  // is evaluated.
  Arr hold = l.args[0]->array(f);
  ArrayRec& a = checked_array(hold);
  Str delimiter = l.args.size() > 1 ? text_arg(l, f, 1) : Str(" ");
  std::string joined;
  uint32_t encoding = kEncodingUTF8;
  for (size_t i = 0; i < a.items.size(); ++i) {
    if (i) joined.append(delimiter.view());
    // The array goes on owning its item, so the Str takes a reference of its own instead of
    // adopting the array's.
    Str item = Str::retain(a.items[i].p);
    // The first item sets the encoding of the result; with no items, or an empty first one, it
    // stays UTF-8.
    if (i == 0 && !item.empty()) encoding = item.encoding();
    joined.append(item.view());
  }
  put_text(out, joined, encoding);
}

// Titlecase: the first letter of every word in capitals, the others as they are.
void run_titlecase(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  std::string v = s.str();
  bool word_start = true;
  for (char& ch : v) {
    bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (word_start && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    // Digits and apostrophes continue a word, so "don't 3rd" becomes "Don't 3rd", with neither the
    // t nor the r raised.
    word_start = !letter && !(ch >= '0' && ch <= '9') && ch != '\'';
  }
  put_text(out, v, s.encoding());
}

// The line ending of the machine the program runs on.
void run_end_of_line(LibCall&, Frame&, Slot& out) {
  put_text(out, "\n");
}

// ---- encodings: the host's encoding numbers ----

// Encodings.UTF8 and its kin are constants: the entry's parameter is the number.
ExprPtr check_encoding_constant(Checker& c, Location at, LibArgs&, const LibraryFunction& fn) {
  // The call is replaced by an integer constant while the program is being checked, so nothing is
  // left to look up when it runs.
  return std::make_unique<IntConst>(c.types().integer(), at, fn.parameter);
}

void run_convert_encoding(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  auto to = static_cast<uint32_t>(whole_arg(l, f, 1));
  // The bytes are converted from the string's present encoding, and the result is marked with the
  // new one. Both steps need the same `to`, or the mark would not match the bytes.
  put_text(out, convert_encoding(s.view(), s.encoding(), to), to);
}

void run_define_encoding(LibCall& l, Frame& f, Slot& out) {
  Str s = text_arg(l, f, 0);
  // Only the mark changes and the bytes stay as they are, which can alter what the character
  // functions see: C3 A9 has length 1 when marked UTF-8 and 2 under an encoding that is_utf8
  // rejects.
  put_text(out, s.view(), static_cast<uint32_t>(whole_arg(l, f, 1)));
}

void run_encoding(LibCall& l, Frame& f, Slot& out) {
  out.i = static_cast<int32_t>(text_arg(l, f, 0).encoding());
}

}  // namespace qvr::lang
