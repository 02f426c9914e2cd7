// Messages that a stand-in logs where the real framework logs them, to standard error, one
// line each, so that a user running host code sees why a call was refused. A test captures
// them instead: while capturing, nothing is written and the lines are kept for it to read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvr::support {

// Writes `line` and a line end to standard error, or keeps it while capturing.
void console_log(std::string_view line);

// Starts (or stops) capturing; either way the lines kept so far are dropped.
void console_capture(bool on);
// The lines kept since capturing began.
const std::vector<std::string>& console_captured();

}  // namespace qvr::support
