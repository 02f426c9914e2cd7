// Reads the tokens of a host program into its syntax tree, reporting every syntax error.
#pragma once

#include <vector>

#include "ast.h"
#include "token.h"

namespace qvr::lang {

ast::Program parse(const std::vector<Token>& tokens, Diagnostics& diagnostics);

}  // namespace qvr::lang
