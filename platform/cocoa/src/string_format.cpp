/*
 * Expands a format by walking it once, copying plain text and rebuilding each directive as a small
 * printf format of its own. Each directive is then given to snprintf with the one argument it
 * takes, and %@ becomes %s on the object's description. A va_list carries no types, so every
 * conversion must read exactly the type the caller passed, in order; a wrong size would shift all
 * later arguments.
 */
#include "string_format.h"

#include <objc/objc.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "qvr/cocoa/object.h"

namespace qvr::cocoa {
namespace {

template <typename Value>
void append_formatted(std::string& out, const std::string& directive, Value value) {
  // The first pass only measures, the second writes into a buffer with one more byte for the
  // terminator, which is not appended. An empty result or an error adds nothing.
  int length = std::snprintf(nullptr, 0, directive.c_str(), value);
  if (length <= 0) return;
  std::vector<char> text(static_cast<size_t>(length) + 1);
  std::snprintf(text.data(), text.size(), directive.c_str(), value);
  out.append(text.data(), static_cast<size_t>(length));
}

// A width or precision written as *: the next argument gives it, in the directive as a number.
void take_star(std::string& directive, va_list& arguments) {
  // With the arguments 5 and 42, "%*d" goes from "%*" to "%5" here and ends as "%5d", giving "
  // 42". The list is taken by reference so that the caller goes on after the width.
  directive.pop_back();
  directive += std::to_string(va_arg(arguments, int));
}

}  // namespace

std::string format_string(std::string_view format, va_list arguments) {
  va_list args;
  // Reading from a copy leaves the caller's list where it was; the caller still ends its own with
  // va_end.
  va_copy(args, arguments);
  std::string out;
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    std::string directive = "%";
    while (i < format.size() && std::strchr("-+ #0'", format[i])) directive += format[i++];
    while (i < format.size() &&
           (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '*')) {
      directive += format[i++];
      if (directive.back() == '*') take_star(directive, args);
    }
    if (i < format.size() && format[i] == '.') {
      directive += format[i++];
      while (i < format.size() &&
             (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '*')) {
        directive += format[i++];
        if (directive.back() == '*') take_star(directive, args);
      }
    }
    // Kept apart from the directive because it is not always passed on as written: "%qd" reaches
    // snprintf as "%lld".
    std::string length;
    while (i < format.size() && std::strchr("hlqLzjt", format[i])) length += format[i++];
    // The format ended inside a directive, so what was gathered is put out as text: "50%" stays
    // "50%".
    if (i >= format.size()) {
      out += directive + length;
      break;
    }
    char conversion = format[i++];
    switch (conversion) {
      case '%':
        out += '%';
        break;
      case '@': {
        id object = va_arg(args, id);
        std::string text = description_of(object);
        // Flags, width and precision carry over, so "%10@" is formatted as "%10s". They count
        // bytes of the UTF-8 text. A nil object prints as "(null)".
        directive += 's';
        append_formatted(out, directive, text.c_str());
        break;
      }
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        bool is_signed = conversion == 'd' || conversion == 'i';
        // These lengths mean a 64-bit argument, which takes twice the room of an int in a 32-bit
        // argument list, so it must be read as long long.
        if (length == "ll" || length == "q" || length == "j") {
          directive += "ll";
          directive += conversion;
          if (is_signed)
            append_formatted(out, directive, va_arg(args, long long));
          else
            append_formatted(out, directive, va_arg(args, unsigned long long));
        } else {
          // int, long, size_t and ptrdiff_t are all 32 bits here; h and hh narrow as printf does.
          directive += length == "h" || length == "hh" ? length : std::string();
          directive += conversion;
          if (is_signed)
            append_formatted(out, directive, va_arg(args, int));
          else
            append_formatted(out, directive, va_arg(args, unsigned));
        }
        break;
      }
      case 'c':
        directive += 'c';
        // A char passed through variadic arguments arrives as an int and must be read as one.
        append_formatted(out, directive, va_arg(args, int));
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        directive += 's';
        // Null is replaced here because printf leaves %s with a null pointer undefined.
        append_formatted(out, directive, text ? text : "(null)");
        break;
      }
      case 'p':
        directive += 'p';
        append_formatted(out, directive, va_arg(args, void*));
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        directive += conversion;
        if (length == "L")
          append_formatted(out, directive, va_arg(args, long double));
        else
          append_formatted(out, directive, va_arg(args, double));
        break;
      default:
        // Not a conversion Foundation knows: the text stays as written, and no argument is taken.
        out += directive + length + conversion;
        break;
    }
  }
  va_end(args);
  return out;
}

}  // namespace qvr::cocoa
