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

// A project keeps each member of a class, module or interface in a text of its own. These read
// one such text (the tokens `tokenize` made of it) into the declaration it belongs to; each
// reports its syntax errors and reads on after them.

// The first line: `[Protected] Class Name [Inherits B] [Implements I, J]`, `Module Name` or
// `Interface Name`. False when nothing could be read.
bool parse_class_header(const std::vector<Token>& tokens, Diagnostics& diagnostics,
                        ast::Class& into);
// Members, as they are written inside `Class … End Class` (or Module, Interface): methods
// (`Sub … End Sub`, `Function … End Function`, `Event … End Event`), properties (`Name As T`,
// `Dim`, `Property`, a computed one with its Get and Set), constants, `New Event` definitions,
// delegates, `Inherits` and `Implements` lines, and, in an interface, method signatures (with
// or without their empty `End Sub`). A method that implements an event is marked `is_event`
// by the caller when its text has the Sub/Function form.
void parse_member(const std::vector<Token>& tokens, Diagnostics& diagnostics, ast::Class& into);
// An event the class defines, from its header alone: `Event Name(…) [As T]` (or `New Event …`).
void parse_event_definition(const std::vector<Token>& tokens, Diagnostics& diagnostics,
                            ast::Class& into);
// A computed property from its declaration line (`[Shared] [Private|Protected] Name As T`) and
// the texts of its getter and setter: `Get … End Get` and `Set … End Set` (or only the
// statements inside them); the tokens of an empty text when it has none. In a Set without a
// parameter the assigned value is named `value`.
void parse_computed_property(const std::vector<Token>& declaration,
                             const std::vector<Token>& getter, const std::vector<Token>& setter,
                             Diagnostics& diagnostics, ast::Class& into);
// Reads one expression, all the tokens hold (a constant's value in a project item); null
// after a reported error.
ast::ExprPtr parse_expression(const std::vector<Token>& tokens, Diagnostics& diagnostics);

}  // namespace qvr::lang
