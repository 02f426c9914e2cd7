// Item names as the File Manager gives them and as the file system stores them. In File
// Manager names ':' separates path parts and '/' is an ordinary character; in file-system names
// it is the other way round, so the two characters trade places on the way.
#pragma once

#include <MacTypes.h>

#include <optional>
#include <string>
#include <string_view>

namespace qvr::carbon::files {

// A UTF-16 name (an HFSUniStr255's) as a file-system name; nothing when it is not valid text.
std::optional<std::string> posix_name_from_unicode(std::u16string_view name);
// A file-system name as UTF-16; bytes that are not UTF-8 are read as ISO Latin 1.
std::u16string unicode_name_from_posix(std::string_view name);

// A Mac Roman name (an FSSpec's) as a file-system name.
std::string posix_name_from_mac_roman(std::string_view name);
// A file-system name in Mac Roman, its accents composed; nothing when a character has no Mac
// Roman form.
std::optional<std::string> mac_roman_name_from_posix(std::string_view name);

// The name an FSSpec gives an item whose name does not fit one (longer than 31 bytes, or
// without a Mac Roman form): the start of the name, '#', the item's id in hexadecimal and the
// extension, 31 bytes at most, as the Mac's File Manager does.
std::string mangled_name(std::string_view posix_name, UInt32 id);
// The id inside a mangled name, or nothing for a name that is not one.
std::optional<UInt32> id_in_mangled_name(std::string_view mac_roman_name);

// Pascal strings.
std::string from_pascal(const unsigned char* pascal);
void to_pascal(std::string_view text, unsigned char* pascal, size_t capacity);

}  // namespace qvr::carbon::files
