// Numbers as text: Str and Format.
#include <cmath>
#include <cstdio>
#include <string>

#include "library.h"

namespace qvr::lang {

std::string format_str(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char buffer[64];
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    if (std::string(buffer) == "-0") return "0";
    return buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%.7g", value);
  return buffer;
}

namespace {

struct Pattern {
  std::string prefix, suffix;  // literal text around the number
  int int_zeros = 0;           // digits always shown before the point
  int frac_zeros = 0;          // digits always shown after the point
  int frac_max = 0;            // digits shown at most after the point
  bool point = false;
  bool grouping = false;
  bool percent = false;
  bool sign_placeholder = false;  // the pattern says where a sign goes
  bool plus = false;              // '+': a sign for positive numbers too
  size_t sign_in_prefix = std::string::npos;
};

Pattern read_pattern(const std::string& text) {
  Pattern p;
  bool in_number = false, after_number = false, in_fraction = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool placeholder =
        c == '#' || c == '0' || (c == ',' && in_number) || (c == '.' && !after_number);
    if (c == '\\' && i + 1 < text.size()) {
      (after_number || in_number ? p.suffix : p.prefix) += text[++i];
      if (in_number) {
        in_number = false;
        after_number = true;
      }
      continue;
    }
    if (placeholder && !after_number) {
      in_number = true;
      if (c == '.') {
        p.point = true;
        in_fraction = true;
      } else if (c == ',') {
        p.grouping = true;
      } else if (in_fraction) {
        ++p.frac_max;
        if (c == '0') p.frac_zeros = p.frac_max;
      } else if (c == '0') {
        ++p.int_zeros;
      } else if (p.int_zeros > 0) {
        ++p.int_zeros;  // '#' after a '0' still shows a digit
      }
      continue;
    }
    if (in_number) {
      in_number = false;
      after_number = true;
    }
    if (c == '%') p.percent = true;
    if (c == '-' || c == '+') {
      p.sign_placeholder = true;
      p.plus = p.plus || c == '+';
      if (!after_number) {
        p.sign_in_prefix = p.prefix.size();
        continue;
      }
      p.suffix += '\x01';  // where the sign goes
      continue;
    }
    (after_number ? p.suffix : p.prefix) += c;
  }
  return p;
}

std::string group(const std::string& digits) {
  std::string out;
  int count = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    out.insert(out.begin(), digits[i]);
    if (++count % 3 == 0 && i > 0) out.insert(out.begin(), ',');
  }
  return out;
}

}  // namespace

std::string format_number(double value, const std::string& pattern_text) {
  // Up to three sections: positive; negative; zero.
  std::vector<std::string> sections;
  size_t start = 0;
  for (size_t i = 0; i <= pattern_text.size(); ++i) {
    if (i < pattern_text.size() && pattern_text[i] == '\\') {
      ++i;
      continue;
    }
    if (i == pattern_text.size() || pattern_text[i] == ';') {
      sections.push_back(pattern_text.substr(start, i - start));
      start = i + 1;
    }
  }
  std::string section = sections[0];
  bool negative = value < 0;
  bool own_negative_section = false;
  if (value == 0 && sections.size() >= 3)
    section = sections[2];
  else if (negative && sections.size() >= 2) {
    section = sections[1];
    own_negative_section = true;
  }
  Pattern p = read_pattern(section);
  double magnitude = std::fabs(value);
  if (p.percent) magnitude *= 100;
  if (std::isnan(value) || std::isinf(value)) return format_str(value);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", p.frac_max, magnitude);
  std::string digits = buffer;
  std::string int_part = digits, frac_part;
  size_t dot = digits.find('.');
  if (dot != std::string::npos) {
    int_part = digits.substr(0, dot);
    frac_part = digits.substr(dot + 1);
  }
  while (static_cast<int>(frac_part.size()) > p.frac_zeros && !frac_part.empty() &&
         frac_part.back() == '0')
    frac_part.pop_back();
  if (int_part == "0" && p.int_zeros == 0) int_part.clear();
  while (static_cast<int>(int_part.size()) < p.int_zeros) int_part.insert(int_part.begin(), '0');
  if (p.grouping) int_part = group(int_part);
  bool shows_nonzero = false;
  for (char c : int_part + frac_part)
    if (c >= '1' && c <= '9') shows_nonzero = true;
  if (!shows_nonzero) negative = false;  // -0.001 shown as "0.00" has no sign
  std::string number = int_part;
  if (p.point && (!frac_part.empty() || p.frac_zeros > 0)) number += "." + frac_part;
  // A negative number in a section of its own shows a minus only where that section puts a
  // sign ("+0;-0"); in the positive section it always has one.
  std::string sign =
      negative ? (own_negative_section && !p.sign_placeholder ? "" : "-") : (p.plus ? "+" : "");
  std::string prefix = p.prefix, suffix = p.suffix;
  if (p.sign_placeholder) {
    if (p.sign_in_prefix != std::string::npos) prefix.insert(p.sign_in_prefix, sign);
    size_t mark = suffix.find('\x01');
    while (mark != std::string::npos) {
      suffix.replace(mark, 1, p.sign_in_prefix == std::string::npos ? sign : "");
      mark = suffix.find('\x01');
    }
    return prefix + number + suffix;
  }
  return sign + prefix + number + suffix;
}

}  // namespace qvr::lang
