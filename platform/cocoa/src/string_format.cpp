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
void append_formatted(std::string& out, const std::string& spec, Value value) {
  int length = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (length <= 0) return;
  std::vector<char> text(static_cast<size_t>(length) + 1);
  std::snprintf(text.data(), text.size(), spec.c_str(), value);
  out.append(text.data(), static_cast<size_t>(length));
}

// A width or precision written as *: the next argument gives it, in the spec as a number.
void take_star(std::string& spec, va_list& arguments) {
  spec.pop_back();
  spec += std::to_string(va_arg(arguments, int));
}

}  // namespace

std::string format_string(std::string_view format, va_list arguments) {
  va_list args;
  va_copy(args, arguments);
  std::string out;
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    std::string spec = "%";
    while (i < format.size() && std::strchr("-+ #0'", format[i])) spec += format[i++];
    while (i < format.size() &&
           (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '*')) {
      spec += format[i++];
      if (spec.back() == '*') take_star(spec, args);
    }
    if (i < format.size() && format[i] == '.') {
      spec += format[i++];
      while (i < format.size() &&
             (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '*')) {
        spec += format[i++];
        if (spec.back() == '*') take_star(spec, args);
      }
    }
    std::string length;
    while (i < format.size() && std::strchr("hlqLzjt", format[i])) length += format[i++];
    if (i >= format.size()) {
      out += spec + length;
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
        spec += 's';
        append_formatted(out, spec, text.c_str());
        break;
      }
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        bool is_signed = conversion == 'd' || conversion == 'i';
        if (length == "ll" || length == "q" || length == "j") {
          spec += "ll";
          spec += conversion;
          if (is_signed)
            append_formatted(out, spec, va_arg(args, long long));
          else
            append_formatted(out, spec, va_arg(args, unsigned long long));
        } else {
          // int, long, size_t and ptrdiff_t are all 32 bits here; h and hh narrow as printf does.
          spec += length == "h" || length == "hh" ? length : std::string();
          spec += conversion;
          if (is_signed)
            append_formatted(out, spec, va_arg(args, int));
          else
            append_formatted(out, spec, va_arg(args, unsigned));
        }
        break;
      }
      case 'c':
        spec += 'c';
        append_formatted(out, spec, va_arg(args, int));
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        spec += 's';
        append_formatted(out, spec, text ? text : "(null)");
        break;
      }
      case 'p':
        spec += 'p';
        append_formatted(out, spec, va_arg(args, void*));
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        spec += conversion;
        if (length == "L")
          append_formatted(out, spec, va_arg(args, long double));
        else
          append_formatted(out, spec, va_arg(args, double));
        break;
      default:
        // Not a conversion Foundation knows: the text stays as written, and no argument is taken.
        out += spec + length + conversion;
        break;
    }
  }
  va_end(args);
  return out;
}

}  // namespace qvr::cocoa
