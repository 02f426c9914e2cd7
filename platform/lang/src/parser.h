// Reads the tokens of a host program into its syntax tree, reporting every syntax error.
#pragma once

#include <vector>

#include "ast.h"
#include "token.h"

namespace qvr::lang {

ast::Program parse(const std::vector<Token>& tokens, Diagnostics& diagnostics);

// Reads the members of one enumeration, `Member` or `Member = value` on each line, from the
// tokens to their end, into `header` (which gives the name, type and module): the body of an
// enumeration kept apart from its declaration, as a project item keeps it.
ast::Enum parse_enum_body(ast::Enum header, const std::vector<Token>& tokens,
                          Diagnostics& diagnostics);

}  // namespace qvr::lang
