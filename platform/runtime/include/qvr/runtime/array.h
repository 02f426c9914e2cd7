// Arrays: host objects of the built-in class `array`, holding values of one element type
// (objects of a class, strings, integers...). Indices start at 0; RuntimeUBound gives the last.
#pragma once

#include <vector>

#include "qvr/runtime/declaration.h"
#include "qvr/runtime/object.h"
#include "qvr/runtime/value.h"

namespace qvr::runtime {

// A new array of `count` elements, each the element type's default (0, "", Nil...), in the
// current runtime.
ObjectRef make_array(const TypeRef& element_type, long count = 0);
bool is_array(const ObjectRef& object);

// For an array object (std::invalid_argument for any other object or nil). Element access out
// of range throws a HostException of OutOfBoundsException; a value that does not fit the
// element type throws a HostException of TypeMismatchException.
const TypeRef& array_element_type(const ObjectRef& array);
long array_size(const ObjectRef& array);
long array_ubound(const ObjectRef& array);  // size - 1
Value array_element(const ObjectRef& array, long index);
void array_set_element(const ObjectRef& array, long index, Value value);
void array_append(const ObjectRef& array, Value value);
void array_insert(const ObjectRef& array, long index, Value value);  // 0 <= index <= size
void array_remove(const ObjectRef& array, long index);
void array_resize(const ObjectRef& array, long count);  // new elements get the default

}  // namespace qvr::runtime
