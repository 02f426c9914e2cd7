/*
 * Turns geometry values, arrays and raw bytes into one-line text. Points, sizes and rectangles
 * come out in braces, transforms and lists in brackets, bytes in quotes. The list functions share
 * one template, which hands each item back to the single-value formatters. Where a pointer is
 * taken, null gives a bare NULL.
 */
#include "qvr/quartz/journal_format.h"

#include <cstdio>

namespace qvr::quartz {

using support::format_number;

std::string format(CGPoint point) {
  return "{" + format_number(point.x) + ", " + format_number(point.y) + "}";
}

std::string format(CGSize size) {
  return "{" + format_number(size.width) + ", " + format_number(size.height) + "}";
}

std::string format(CGRect rect) {
  return "{" + format_number(rect.origin.x) + ", " + format_number(rect.origin.y) + ", " +
         format_number(rect.size.width) + ", " + format_number(rect.size.height) + "}";
}

std::string format(const CGAffineTransform& t) {
  return "[" + format_number(t.a) + ", " + format_number(t.b) + ", " + format_number(t.c) + ", " +
         format_number(t.d) + ", " + format_number(t.tx) + ", " + format_number(t.ty) + "]";
}

namespace {

template <typename Item, typename Format>
std::string format_list(const Item* items, size_t count, Format format_item) {
  // Null is told apart from an empty list, which gives "[]"; count is not looked at for null.
  if (!items) return "NULL";
  std::string text = "[";
  for (size_t i = 0; i < count; ++i) {
    if (i) text += ", ";
    text += format_item(items[i]);
  }
  return text + "]";
}

}  // namespace

std::string format_floats(const CGFloat* values, size_t count) {
  return format_list(values, count, [](CGFloat v) { return format_number(v); });
}

std::string format_points(const CGPoint* points, size_t count) {
  // The lambda picks the overload: the bare name format could not be deduced as a template
  // argument.
  return format_list(points, count, [](CGPoint p) { return format(p); });
}

std::string format_rects(const CGRect* rects, size_t count) {
  return format_list(rects, count, [](CGRect r) { return format(r); });
}

std::string format_hex(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", value);
  return buffer;
}

std::string format_bytes(const char* bytes, size_t length) {
  if (!bytes) return "NULL";
  std::string text = "\"";
  for (size_t i = 0; i < length; ++i) {
    // Where char is signed, byte 0xe9 would otherwise widen to a negative int and print as
    // ffffffe9.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      text += static_cast<char>(c);
    } else {
      // An escape takes four characters and the terminator: a zero byte gives \x00 and does not
      // end the text.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      text += escape;
    }
  }
  return text + "\"";
}

std::string format_optional_transform(const CGAffineTransform* transform) {
  return transform ? format(*transform) : std::string("NULL");
}

std::string format_optional_rect(const CGRect* rect) {
  return rect ? format(*rect) : std::string("NULL");
}

}  // namespace qvr::quartz
