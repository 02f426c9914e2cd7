// How Quartz calls show their arguments in the call journal, the same for every call:
//   numbers    the shortest text that reads back exactly: 0.5, 10, -3
//   CGPoint    {x, y}            CGSize {width, height}
//   CGRect     {x, y, width, height}
//   transform  [a, b, c, d, tx, ty]
//   arrays     [1, 2, 3] (floats), [{0, 0}, {1, 1}] (points), [{0, 0, 1, 1}] (rectangles)
//   objects    by tag: ctx1, path1, cs1, color1, img1, prov1; NULL for none
//   memory     the caller's data pointers by tag: data1; callbacks and info pointers likewise
//   bitmap info and other bit sets in hex: 0x2002; booleans true/false; enums as integers
//   text       the bytes quoted, with \" \\ and \xNN for bytes outside printable ASCII
// A call that makes an object ends with " -> " and the new object's tag (or NULL).
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <string>

#include "qvr/support/journal.h"

namespace qvr::quartz {

std::string format(CGPoint point);
std::string format(CGSize size);
std::string format(CGRect rect);
std::string format(const CGAffineTransform& transform);
std::string format_floats(const CGFloat* values, size_t count);
std::string format_points(const CGPoint* points, size_t count);
std::string format_rects(const CGRect* rects, size_t count);
std::string format_hex(unsigned value);
std::string format_bytes(const char* bytes, size_t length);
std::string format_optional_transform(const CGAffineTransform* transform);  // NULL or [..]
std::string format_optional_rect(const CGRect* rect);                       // NULL or {..}

// The journal tag kinds of the Quartz types and of the caller's memory.
inline constexpr const char kContextTag[] = "ctx";
inline constexpr const char kPathTag[] = "path";
inline constexpr const char kColorSpaceTag[] = "cs";
inline constexpr const char kColorTag[] = "color";
inline constexpr const char kImageTag[] = "img";
inline constexpr const char kDataProviderTag[] = "prov";
inline constexpr const char kDataTag[] = "data";

}  // namespace qvr::quartz
