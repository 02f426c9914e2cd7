// The one rule by which arguments fit a declaration and an overload wins. The runtime applies
// it to the values of a call; the host language applies it to the static types of a call when
// it checks the program, so that what it accepts and what it picks are what the runtime does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "qvr/runtime/declaration.h"

namespace qvr::runtime {

// How one argument fits its parameter, best first.
enum class Fit {
  Exact,      // of the declared type (an object of the class or a subclass, Nil for a reference)
  Converted,  // a number made another kind of number without loss (Integer to Double...)
  Narrowed,   // a number that may lose precision or range (Double to Integer or Single)
  No,
};

// The kinds of value the rule tells apart.
enum class ArgumentKind { Integer, Double, Single, Boolean, Color, String, Object, Nil };

// How an argument of `argument` kind fits a parameter of scalar `type` (Integer, Double,
// Single, Boolean, Color, String); `byref` when the callee writes the variable back, which
// must then be of the declared type. Objects and arrays fit by their class, which the caller
// decides (Nil fits either).
Fit scalar_fit(ArgumentKind argument, TypeKind type, bool byref);

// The score of a declaration for the fits of its arguments: the number converted, a narrowing
// counting 100 so that any lossless overload comes first; -1 when one does not fit.
int overload_score(const std::vector<Fit>& fits);
int overload_score(const Fit* fits, size_t count);

// Of the candidates' scores, the winner: the lowest that is not -1, the first among equals;
// npos when none fits.
size_t best_overload(const std::vector<int>& scores);
size_t best_overload(const int* scores, size_t count);

// Whether `count` arguments may be given to the declaration, and the problem when not:
// "Scale(by as double): 2 arguments given, expected 1".
bool takes_count(const Declaration& declaration, size_t count);
std::string count_problem(const Declaration& declaration, size_t count);

}  // namespace qvr::runtime
