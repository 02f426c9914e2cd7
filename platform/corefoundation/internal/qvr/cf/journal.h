// How Core Foundation calls and their arguments read in journal lines, for every stand-in that
// records calls taking CF objects.
#pragma once

#include <CoreFoundation/CFBase.h>

#include <string>
#include <string_view>

namespace qvr::cf {

// A CF object as an argument: its tag ("str1"), the name of an immortal object
// ("kCFBooleanTrue", "CFSTR(\"Title\")"), or NULL.
std::string journal_name(CFTypeRef object);
// UTF-8 text quoted; long text is cut at a character boundary and ends in "...".
std::string journal_text(std::string_view utf8);
// An encoding or a flag word: "0x08000100".
std::string journal_hex(unsigned long value);
// The allocator argument; only the default allocator (NULL) exists here.
std::string journal_allocator(CFAllocatorRef allocator);

}  // namespace qvr::cf
