// How File Manager arguments read in journal lines: paths and names quoted, an FSRef by the
// path of its item, and an FSSpec by its three fields.
#pragma once

#include <Carbon/Files.h>

#include <string>

namespace qvr::carbon::files {

std::string journal_path(const UInt8* path);
std::string journal_ref(const FSRef* ref);
std::string journal_spec(const FSSpec* itemSpec);
std::string journal_pascal(ConstStr255Param name);
std::string journal_unicode(const UniChar* name, UniCharCount length);

}  // namespace qvr::carbon::files
