// Turns host code into tokens: comments ('  //  Rem), line continuation (_), #If and #pragma lines.
#pragma once

#include <string_view>
#include <vector>

#include "conditional.h"
#include "token.h"

namespace qvr::lang {

struct TokenizeOptions {
  int first_line = 1;  // the number of the source's first line (a block of a project item)
  Target target = Target::program;
  double rb_version = kProgramRBVersion;
};

// Always ends with an end_of_file token; bad characters are reported and skipped.
std::vector<Token> tokenize(std::string_view source, Diagnostics& diagnostics,
                            const TokenizeOptions& options = {});

}  // namespace qvr::lang
