// The tokens of host code. Keywords are recognised without regard to case.
#pragma once

#include <cstdint>
#include <string>

#include "source.h"

namespace qvr::lang {

enum class Tok {
  end_of_file,
  newline,  // ends a statement
  identifier,
  integer,
  real,
  string,
  color,
  // punctuation and operators
  lparen,
  rparen,
  comma,
  dot,
  plus,
  minus,
  star,
  slash,
  backslash,
  caret,
  ampersand,
  equal,
  not_equal,
  less,
  less_equal,
  greater,
  greater_equal,
  // keywords
  kw_addhandler,
  kw_addressof,
  kw_and,
  kw_as,
  kw_byref,
  kw_byval,
  kw_call,
  kw_case,
  kw_catch,
  kw_class,
  kw_const,
  kw_continue,
  kw_dim,
  kw_do,
  kw_downto,
  kw_each,
  kw_else,
  kw_elseif,
  kw_end,
  kw_event,
  kw_exit,
  kw_false,
  kw_finally,
  kw_for,
  kw_function,
  kw_if,
  kw_in,
  kw_inherits,
  kw_is,
  kw_isa,
  kw_loop,
  kw_me,
  kw_mod,
  kw_module,
  kw_new,
  kw_next,
  kw_nil,
  kw_not,
  kw_optional,
  kw_or,
  kw_private,
  kw_property,
  kw_protected,
  kw_public,
  kw_raise,
  kw_redim,
  kw_removehandler,
  kw_return,
  kw_select,
  kw_self,
  kw_shared,
  kw_static,
  kw_step,
  kw_sub,
  kw_super,
  kw_then,
  kw_to,
  kw_true,
  kw_try,
  kw_until,
  kw_var,
  kw_wend,
  kw_while,
  kw_xor,
};

const char* token_name(Tok kind);

struct Token {
  Tok kind = Tok::end_of_file;
  Location at;
  std::string text;     // identifier as written; string literal contents (quotes undone)
  int64_t integer = 0;  // integer and colour literals
  double real = 0;
};

}  // namespace qvr::lang
