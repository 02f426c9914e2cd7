// Turns host code into tokens: comments ('  //  Rem), line continuation (_), #If and #pragma lines.
#pragma once

#include <string_view>
#include <vector>

#include "token.h"

namespace qvr::lang {

// Always ends with an end_of_file token; bad characters are reported and skipped.
std::vector<Token> tokenize(std::string_view source, Diagnostics& diagnostics);

}  // namespace qvr::lang
