// CFString's object, and the accessors other stand-ins use to read and make strings without
// going through (and journaling) the C calls.
#pragma once

#include <CoreFoundation/CFString.h>

#include <string>
#include <string_view>

#include "qvr/cf/object.h"

namespace qvr::cf {

class String final : public Object {
 public:
  static const TypeInfo& info();

  String(std::u16string units, bool is_mutable, CFIndex max_length = 0);

  const std::u16string& units() const { return units_; }
  bool is_mutable() const { return mutable_; }
  // Replaces the text of a mutable string. False, and nothing changes, for an immutable string
  // or text beyond the string's length limit.
  bool set_units(std::u16string units);
  // The zero-terminated ASCII text of an immutable string that holds only ASCII, else null.
  const char* ascii() const { return ascii_.empty() && !units_.empty() ? nullptr : ascii_.c_str(); }

  bool equals(const Object& other) const override;
  CFHashCode hash() const override;
  std::string describe() const override;  // the text itself, in UTF-8

 private:
  std::u16string units_;
  bool mutable_;
  CFIndex max_length_;  // 0: no limit
  std::string ascii_;
};

// The string's text in UTF-8 ("" for NULL or an object that is not a string); lone surrogates
// become U+FFFD.
std::string utf8_of(CFStringRef string);
// The string's UTF-16 units ("" for NULL or an object that is not a string).
std::u16string utf16_of(CFStringRef string);
// New immutable strings holding one reference for the caller. NULL for bytes that are not
// valid UTF-8.
CFStringRef make_string(std::string_view utf8);
CFStringRef make_string(std::u16string units);
// Text that is not valid UTF-8 is read as ISO Latin 1: for descriptions and other shown text.
CFStringRef make_string_lossy(std::string_view text);

}  // namespace qvr::cf
