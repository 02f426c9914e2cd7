/*
 * Works on a host array through an ObjectRef, with the elements kept in an ArrayState beside the
 * object. Every access to that state goes through array_state; functions taking an index check it
 * next, and a value to be stored passes through fitted, so it is kept in the array's element type.
 * C++ misuse, such as a negative count or an object that is no array, throws
 * std::invalid_argument, while a bad index or an unfitting value raises a host exception.
 */
#include "qvr/runtime/array.h"

#include <stdexcept>

#include "arguments.h"
#include "built_in_objects.h"
#include "exceptions.h"

namespace qvr::runtime {
namespace {

ArrayState& array_state(const ObjectRef& array) {
  auto* state = built_in_state<ArrayState>(array.get());
  if (!state) throw std::invalid_argument("not an array");
  return *state;
}

// `limit` is the highest index allowed, inclusive. For an empty array, reading passes -1, so even
// index 0 is refused.
void check_index(const ObjectRef& object, const ArrayState& array, long index, long limit) {
  if (index < 0 || index > limit)
    throw_exception(store_of(object.get()), "OutOfBoundsException",
                    "index " + std::to_string(index) + " is outside 0 to " +
                        std::to_string(static_cast<long>(array.elements.size()) - 1));
}

// Callers run this before they change the vector, so a value that does not fit leaves the array as
// it was.
Value fitted(const ObjectRef& object, const ArrayState& array, const Value& value) {
  ObjectStore& store = store_of(object.get());
  std::string problem;
  if (fit_of(store.classes(), value, array.element_type, false, &problem) == Fit::No)
    throw_exception(store, "TypeMismatchException",
                    "an array of " + array.element_type.name() + ": the value " + problem);
  return convert_to(value, array.element_type);
}

}  // namespace

ObjectRef make_array(ObjectStore& store, const TypeRef& element_type, long count) {
  if (element_type.is_array) throw std::invalid_argument("arrays of arrays are not host values");
  if (count < 0) throw std::invalid_argument("an array's size cannot be negative");
  ObjectRef array = ObjectRef::adopt(store.allocate(*store.classes().built_ins().array));
  auto elements = std::make_unique<ArrayState>();
  elements->element_type = element_type;
  // A count of 3 with an Integer element type gives three zeros; a count of 0 gives an empty
  // array.
  elements->elements.assign(static_cast<size_t>(count), zero_of(element_type));
  array.get()->side->built_in = std::move(elements);
  return array;
}

bool is_array(const ObjectRef& object) {
  return built_in_state<ArrayState>(object.get()) != nullptr;
}

const TypeRef& array_element_type(const ObjectRef& array) {
  return array_state(array).element_type;
}
long array_size(const ObjectRef& array) {
  return static_cast<long>(array_state(array).elements.size());
}
// The last valid index: 2 for three elements, -1 for an empty array.
long array_ubound(const ObjectRef& array) {
  return array_size(array) - 1;
}

Value array_element(const ObjectRef& array, long index) {
  ArrayState& state = array_state(array);
  check_index(array, state, index, static_cast<long>(state.elements.size()) - 1);
  return state.elements[static_cast<size_t>(index)];
}

void array_set_element(const ObjectRef& array, long index, Value value) {
  ArrayState& state = array_state(array);
  check_index(array, state, index, static_cast<long>(state.elements.size()) - 1);
  state.elements[static_cast<size_t>(index)] = fitted(array, state, value);
}

void array_append(const ObjectRef& array, Value value) {
  ArrayState& state = array_state(array);
  state.elements.push_back(fitted(array, state, value));
}

void array_insert(const ObjectRef& array, long index, Value value) {
  ArrayState& state = array_state(array);
  // The limit is the size itself, not the last index, so inserting at the end is allowed: three
  // elements accept 0 to 3, and an empty array accepts 0.
  check_index(array, state, index, static_cast<long>(state.elements.size()));
  state.elements.insert(state.elements.begin() + index, fitted(array, state, value));
}

void array_remove(const ObjectRef& array, long index) {
  ArrayState& state = array_state(array);
  check_index(array, state, index, static_cast<long>(state.elements.size()) - 1);
  // The value is moved out and destroyed only when the function returns, so whatever its release
  // sets off finds the array already shortened.
  Value removed = std::move(state.elements[static_cast<size_t>(index)]);
  state.elements.erase(state.elements.begin() + index);
}

void array_resize(const ObjectRef& array, long count) {
  if (count < 0) throw std::invalid_argument("an array's size cannot be negative");
  ArrayState& state = array_state(array);
  // `count` is a number of elements, not an upper bound. Shrinking drops elements from the end;
  // growing from 2 to 4 keeps the first two and adds two zeros of the element type.
  state.elements.resize(static_cast<size_t>(count), zero_of(state.element_type));
}

}  // namespace qvr::runtime
