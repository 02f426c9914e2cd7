/*
 * Grades how well the arguments of a call fit declared parameters and picks the overload that
 * costs least. scalar_fit grades one argument, overload_score adds the grades of one declaration
 * into a number, and best_overload returns the index of the smallest such number. The argument
 * count is a separate question: takes_count answers it, and count_problem words the message for a
 * count that does not fit.
 */
#include "qvr/runtime/overloads.h"

namespace qvr::runtime {

Fit scalar_fit(ArgumentKind argument, TypeKind type, bool byref) {
  switch (type) {
    case TypeKind::String:
      return argument == ArgumentKind::String || argument == ArgumentKind::Nil ? Fit::Exact
                                                                               : Fit::No;
    case TypeKind::Boolean:
      return argument == ArgumentKind::Boolean ? Fit::Exact : Fit::No;
    case TypeKind::Color:
      return argument == ArgumentKind::Color ? Fit::Exact : Fit::No;
    case TypeKind::Integer:
    case TypeKind::Double:
    case TypeKind::Single: {
      bool number = argument == ArgumentKind::Integer || argument == ArgumentKind::Double ||
                    argument == ArgumentKind::Single;
      if (!number) return Fit::No;
      ArgumentKind wanted = type == TypeKind::Integer  ? ArgumentKind::Integer
                            : type == TypeKind::Double ? ArgumentKind::Double
                                                       : ArgumentKind::Single;
      if (argument == wanted) return Fit::Exact;
      // A byref variable must be of the declared type: the callee writes that type back.
      if (byref) return Fit::No;
      // Integer to Double or Single, and Single to Double, are Converted; Double to Single, and
      // Double or Single to Integer, are Narrowed.
      bool narrowing = type == TypeKind::Integer ||
                       (type == TypeKind::Single && argument == ArgumentKind::Double);
      return narrowing ? Fit::Narrowed : Fit::Converted;
    }
    case TypeKind::Object:
      // Only Nil can be settled by kind alone; an object's class is not known here, so any other
      // argument gives No.
      return argument == ArgumentKind::Nil ? Fit::Exact : Fit::No;
  }
  return Fit::No;
}

int overload_score(const std::vector<Fit>& fits) {
  return overload_score(fits.data(), fits.size());
}

int overload_score(const Fit* fits, size_t count) {
  int score = 0;
  for (size_t i = 0; i < count; ++i) {
    Fit fit = fits[i];
    if (fit == Fit::No) return -1;
    if (fit == Fit::Converted) score += 1;
    // One narrowing outweighs up to 99 conversions: Exact, Converted, Narrowed adds up to 101,
    // while three Converted make 3.
    if (fit == Fit::Narrowed) score += 100;
  }
  return score;
}

size_t best_overload(const std::vector<int>& scores) {
  return best_overload(scores.data(), scores.size());
}

size_t best_overload(const int* scores, size_t count) {
  size_t best = static_cast<size_t>(-1);
  // Negative scores are passed over and the strict comparison keeps the first of equals: -1, 101,
  // 1, 1 gives index 2. With no usable score the result stays size_t(-1), which callers must test
  // before indexing.
  for (size_t i = 0; i < count; ++i)
    if (scores[i] >= 0 && (best == static_cast<size_t>(-1) || scores[i] < scores[best])) best = i;
  return best;
}

bool takes_count(const Declaration& declaration, size_t count) {
  return count >= declaration.required_count() && count <= declaration.parameters.size();
}

std::string count_problem(const Declaration& declaration, size_t count) {
  size_t required = declaration.required_count(), most = declaration.parameters.size();
  std::string expected = required == most
                             ? std::to_string(most)
                             : std::to_string(required) + " to " + std::to_string(most);
  return declaration.text + ": " + std::to_string(count) +
         (count == 1 ? " argument" : " arguments") + " given, expected " + expected;
}

}  // namespace qvr::runtime
