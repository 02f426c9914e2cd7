// Which installed font file draws a font name.
#pragma once

#include <optional>
#include <string>

namespace qvr::quartz {

struct FontFile {
  std::string path;
  int face_index = 0;
};

// The Mac's own fonts (its PostScript names, such as "LucidaGrande-Bold", or full names, such as
// "Lucida Grande Bold") give the installed font that stands in for them, in the style the name
// asks for; any other name gives the installed scalable font of that PostScript or full name.
// Nothing when no such font is installed.
std::optional<FontFile> font_file_for(const std::string& name);

}  // namespace qvr::quartz
