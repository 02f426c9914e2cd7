// Numbers as text: Str and Format.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "library.h"

namespace qvr::lang {

namespace {

// A number's digits as a decimal: 0.DIGITS times ten to the power `point`, so that `point`
// digits come before the decimal point. Str and Format round these digits, not the Double's
// binary value, so that 0.35 rounds as the 0.35 written in the program, not as the
// 0.34999999999999997 the Double holds.
struct Decimal {
  std::string digits;  // no leading or trailing zeros; none for zero
  int point = 0;
};

// The shortest decimal that reads back as the same Double, or Single (the magnitude is finite).
Decimal decimal_of(double magnitude, bool single = false) {
  char buffer[64];
  char* end = buffer + sizeof buffer;
  auto written = single ? std::to_chars(buffer, end, std::fabs(static_cast<float>(magnitude)),
                                        std::chars_format::scientific)
                        : std::to_chars(buffer, end, std::fabs(magnitude),
                                        std::chars_format::scientific);  // d.ddde+XX
  std::string text(buffer, written.ptr);
  size_t e = text.find('e');
  Decimal d;
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.digits += text[i];
  d.point = std::stoi(text.substr(e + 1)) + 1;
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps the first `kept` digits, rounding the rest off with halves away from zero, as the
// host's Format and Str round. A digit kept may become 10 and carry into the one before.
void round_to(Decimal& d, int kept) {
  if (kept >= static_cast<int>(d.digits.size())) return;
  bool up = kept >= 0 && d.digits[kept] >= '5';
  d.digits.resize(kept < 0 ? 0 : kept);
  if (up) {
    int i = kept - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    } else {
      ++d.digits[i];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.point = 0;
}

// The digit `index` places after the first (0 past the last).
char digit_at(const Decimal& d, int index) {
  return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

// The Double nearest the decimal.
double double_of(const Decimal& d) {
  std::string text =
      "0." + (d.digits.empty() ? std::string("0") : d.digits) + "e" + std::to_string(d.point);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

std::string format_str(double value, bool single) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char buffer[64];
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    if (std::string(buffer) == "-0") return "0";
    return buffer;
  }
  // Seven significant digits. Once rounded, the Double nearest them is no tie for printf,
  // which lays them out (1.5, 0.3333333, 1e+20).
  Decimal d = decimal_of(value, single);
  round_to(d, 7);
  std::snprintf(buffer, sizeof buffer, "%.7g", std::copysign(double_of(d), value));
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
  // "0.00e+00": the number as a mantissa times ten to an exponent.
  bool scientific = false;
  char exponent_letter = 'e';  // as the pattern writes it, e or E
  bool exponent_plus = true;   // "e+" and a bare "e" sign every exponent, "e-" only negative ones
  int exponent_digits = 2;     // digits the exponent shows at least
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
    // An e right behind the digits starts the exponent: its sign, then its digits. An e
    // anywhere else is text ("Length 0.0").
    if ((c == 'e' || c == 'E') && in_number) {
      p.scientific = true;
      p.exponent_letter = c;
      if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-'))
        p.exponent_plus = text[++i] == '+';
      int places = 0, zeros = 0;
      for (; i + 1 < text.size() && (text[i + 1] == '0' || text[i + 1] == '#'); ++i, ++places)
        if (text[i + 1] == '0') ++zeros;
      if (places > 0) p.exponent_digits = std::max(zeros, 1);
      in_number = false;
      after_number = true;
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

// The digits of a finite number as the pattern shows them, rounded, in scientific notation
// when it asks; `shows_nonzero` tells whether any digit shown is not 0.
std::string digits_of(double value, const Pattern& p, bool single, bool& shows_nonzero) {
  Decimal d = decimal_of(value, single);
  if (p.percent && !d.digits.empty()) d.point += 2;  // times 100 without a binary error
  // In scientific notation the mantissa has as many digits before its point as the pattern
  // has 0s there, one at least; the exponent is what is left of the decimal's point once
  // rounding has carried (9.996 as "0.00e" is 1.00e+01).
  int exponent = 0;
  if (p.scientific) {
    int lead = std::max(p.int_zeros, 1);
    round_to(d, lead + p.frac_max);
    if (!d.digits.empty()) exponent = d.point - lead;
    d.point = lead;
  } else {
    round_to(d, d.point + p.frac_max);
  }
  std::string int_part, frac_part;
  for (int i = 0; i < d.point; ++i) int_part += digit_at(d, i);
  if (int_part.empty()) int_part = "0";
  for (int i = 0; i < p.frac_max; ++i) frac_part += digit_at(d, d.point + i);
  while (static_cast<int>(frac_part.size()) > p.frac_zeros && !frac_part.empty() &&
         frac_part.back() == '0')
    frac_part.pop_back();
  if (int_part == "0" && p.int_zeros == 0 && !p.scientific) int_part.clear();
  while (static_cast<int>(int_part.size()) < p.int_zeros) int_part.insert(int_part.begin(), '0');
  if (p.grouping && !p.scientific) int_part = group(int_part);
  shows_nonzero = false;
  for (char c : int_part + frac_part)
    if (c >= '1' && c <= '9') shows_nonzero = true;
  // The point shows wherever the pattern has one, digits after it or not: 5 as "#.##" is "5.".
  std::string number = int_part;
  if (p.point) number += "." + frac_part;
  if (p.scientific) {
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < p.exponent_digits)
      digits.insert(0, p.exponent_digits - digits.size(), '0');
    number += p.exponent_letter;
    number += exponent < 0 ? "-" : p.exponent_plus ? "+" : "";
    number += digits;
  }
  return number;
}

// Up to three sections: positive; negative; zero. A ';' after a backslash is text.
std::vector<std::string> sections_of(const std::string& pattern) {
  std::vector<std::string> sections;
  size_t start = 0;
  for (size_t i = 0; i <= pattern.size(); ++i) {
    if (i + 1 < pattern.size() && pattern[i] == '\\') {
      ++i;
      continue;
    }
    if (i == pattern.size() || pattern[i] == ';') {
      sections.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  return sections;
}

}  // namespace

std::string format_number(double value, const std::string& pattern_text, bool single) {
  std::vector<std::string> sections = sections_of(pattern_text);
  // The value picks its section (NaN the first); an empty one stands for the first, so that
  // "0;;" still shows -3 as -3.
  std::string section = sections[0];
  bool negative = value < 0;
  bool own_negative_section = false;
  if (value == 0 && sections.size() >= 3 && !sections[2].empty()) {
    section = sections[2];
  } else if (negative && sections.size() >= 2 && !sections[1].empty()) {
    section = sections[1];
    own_negative_section = true;
  }
  Pattern p = read_pattern(section);
  // NaN and the infinities take the place of the digits, inside the section's own text.
  std::string number;
  if (std::isnan(value)) {
    number = "NaN";
  } else if (std::isinf(value)) {
    number = "INF";
  } else {
    bool shows_nonzero = false;
    number = digits_of(value, p, single, shows_nonzero);
    if (!shows_nonzero) negative = false;  // -0.001 shown as "0.00" has no sign
  }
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
