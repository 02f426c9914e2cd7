// Foundation's string formats: printf's conversions, and %@ for an object's description.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace qvr::cocoa {

// The text of `format` (UTF-8) with its conversions filled from `arguments`.
std::string format_string(std::string_view format, va_list arguments);

}  // namespace qvr::cocoa
