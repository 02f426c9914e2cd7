// `Shapes.Circle` written in an expression, where Circle is a class or interface declared in the
// module Shapes: one name, as a type written so is, so that `Shapes.Circle.Count` and
// `Shapes.Circle.Make()` reach the class's Shared members as `Circle.Count` does.
#pragma once

#include "ast.h"

namespace qvr::lang {

// Joins each `Module.Class` of the program's expressions into one name.
void join_class_paths(ast::Program& program);

}  // namespace qvr::lang
