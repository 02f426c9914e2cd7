// Paths as the Mac's file system finds them: a name matches an entry of its folder when the two
// are canonically equivalent (`café` composed finds `cafe` + U+0301 and the other way round).
#pragma once

#include <string>

namespace qvr::runtime {

// `path` with each component that exists spelled as the folder spells it; from the first
// component that matches nothing on, the rest is kept as given, so that a new item is named
// as it was asked for.
std::string path_on_disk(const std::string& path);

}  // namespace qvr::runtime
