// Whether a host value fits a declared type, and the value converted to it, as REALbasic
// converts on passing (see runtime.h).
#pragma once

#include <string>

#include "class_table.h"
#include "object_store.h"
#include "qvr/runtime/declaration.h"
#include "qvr/runtime/overloads.h"
#include "qvr/runtime/value.h"

namespace qvr::runtime {

// `problem` gets, for Fit::No, what is wrong: "is a CGPointQVR, expected CGRectQVR".
// Classes named in `type` are looked up in `classes`.
Fit fit_of(const ClassTable& classes, const Value& value, const TypeRef& type, bool byref,
           std::string* problem = nullptr);
// The value in the declared kind; the value must fit.
Value convert_to(const Value& value, const TypeRef& type);
// The default a parameter gets when left out: its default text read as the type, else 0, "",
// false or Nil.
Value default_argument(ObjectStore& store, const Parameter& parameter);
// The zero of a type: 0, 0.0, false, &c000000, the empty string, Nil.
Value zero_of(const TypeRef& type);
// A constant's value text: an integer (also &h..), a double, or a string in quotes.
Value constant_value(StringStore& strings, std::string_view text);
// Truncation toward zero, clamped to the 32-bit range; NaN gives 0.
int32_t truncate_to_integer(double value);

}  // namespace qvr::runtime
