// The library's arrays: Ubound and the members of an array (a.Append, a.IndexOf...), and Array
// to make one from values.
#include <algorithm>

#include "array_nodes.h"
#include "library_functions.h"
#include "nodes.h"
#include "wide_nodes.h"

namespace qvr::lang {

namespace {

// The members that change or search an array take arrays of one dimension.
bool one_dimension(Checker& c, const ExprPtr& array, const char* name) {
  if (array->type->kind != Kind::array || array->type->dims == 1) return true;
  c.error(array->at,
          std::string(name) + " needs an array of one dimension, not " + type_name(array->type));
  return false;
}

}  // namespace

// Ubound(a) and a.Ubound: the last index; Ubound(a, 2) that of a's second dimension.
ExprPtr check_ubound(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  // Both spellings arrive with the array as args[0], so a.Ubound has one argument here and
  // Ubound(a, 2) has two; the member form takes no dimension.
  bool member = fn.name[0] == '.';
  if (!c.arity(at, call_name(fn), args, 1, member ? 1 : 2)) return nullptr;
  if (args[0]->type->kind != Kind::array) {
    c.error(args[0]->at, "Ubound needs an array, not " + type_name(args[0]->type));
    return nullptr;
  }
  // The plain case has its own node. An array with more dimensions, or a call that names a
  // dimension, goes through run_ubound_of_dimension.
  if (args.size() == 1 && args[0]->type->dims == 1)
    return std::make_unique<ArrayUbound>(c.types().integer(), at, std::move(args[0]));
  // want_arg skips an argument that was not given, so Ubound(a) on an array of two dimensions
  // passes here and the run function falls back to dimension 1.
  if (!want_arg(c, args, 1, c.types().integer(), call_name(fn))) return nullptr;
  return make_call(c.types().integer(), at, run_ubound_of_dimension, args);
}

void run_ubound_of_dimension(LibCall& l, Frame& f, Slot& out) {
  // `a` below refers into the array, so `hold` has to stay in scope while the dimension is
  // evaluated and the sizes are read.
  Arr hold = l.args[0]->array(f);
  ArrayRec& a = checked_array(hold);
  int32_t dimension = l.args.size() > 1 ? l.args[1]->integer(f) : 1;
  int32_t size = static_cast<int32_t>(a.items.size());
  // A negative `rows` marks an array of one dimension, whose length is its item count; otherwise
  // `rows` and `columns` give the sizes.
  int32_t dims = a.rows >= 0 ? 2 : 1;
  if (dimension < 1 || dimension > dims)
    raise_out_of_bounds("the array has no dimension " + std::to_string(dimension));
  // An empty array answers -1, the same rule as for any size: last index is size less one.
  if (dims == 1) {
    out.i = size - 1;
    return;
  }
  out.i = (dimension == 1 ? a.rows : a.columns) - 1;
}

ExprPtr check_count(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  if (!c.arity(at, call_name(fn), args, 1, 1)) return nullptr;
  if (!one_dimension(c, args[0], call_name(fn))) return nullptr;
  // The count is built as the last index plus one, so no run function is involved: a last index of
  // 4 gives 5, and -1 gives 0.
  ExprPtr last = std::make_unique<ArrayUbound>(c.types().integer(), at, std::move(args[0]));
  return std::make_unique<IntAdd>(c.types().integer(), at, std::move(last),
                                  std::make_unique<IntConst>(c.types().integer(), at, 1));
}

// Append, Insert, Remove and Pop: the entry's parameter is the change; the array comes first.
ExprPtr check_array_change(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  auto what = static_cast<ArrayChange::What>(fn.parameter);
  // `count` leaves out the array itself, hence the + 1 in the arity check: Insert has an index and
  // a value, Append a value, Remove an index.
  size_t count = what == ArrayChange::What::insert ? 2 : what == ArrayChange::What::pop ? 0 : 1;
  const char* name = call_name(fn);
  if (!c.arity(at, name, args, count + 1, count + 1)) return nullptr;
  if (!one_dimension(c, args[0], name)) return nullptr;
  const Type* element = args[0]->type->element;
  const Type* result = what == ArrayChange::What::pop ? element : c.types().none();
  // The array moves out of args here, so its element type must be read before this line.
  auto node = std::make_unique<ArrayChange>(result, at, what, std::move(args[0]));
  if (what == ArrayChange::What::insert || what == ArrayChange::What::remove) {
    node->index =
        c.convert(std::move(args[1]), c.types().integer(), std::string("the index of ") + name);
    // A failed conversion comes back as a node of the error type, not as null, and is turned into
    // null for the caller.
    if (node->index->type->kind == Kind::error) return nullptr;
  }
  if (what == ArrayChange::What::append || what == ArrayChange::What::insert) {
    // The value is the last argument in both forms: args[1] for Append, args[2] for Insert.
    node->value = c.convert(std::move(args.back()), element, std::string("the value of ") + name);
    if (node->value->type->kind == Kind::error) return nullptr;
  }
  return node;
}

ExprPtr check_index_of(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  const char* name = call_name(fn);
  if (!c.arity(at, name, args, 2, 2)) return nullptr;
  if (!one_dimension(c, args[0], name)) return nullptr;
  // Converting the sought value to the element type lets run_index_of compare the same slot field
  // on both sides.
  if (!want_arg(c, args, 1, args[0]->type->element, name)) return nullptr;
  return make_call(c, at, fn, args);
}

void run_index_of(LibCall& l, Frame& f, Slot& out) {
  Arr hold = l.args[0]->array(f);
  ArrayRec& a = checked_array(hold);
  Slot v{};
  l.args[1]->eval_into(f, v);
  const Type* e = a.element;
  // out.i is both the result and the loop's stop sign: it stays -1 until the first match, so later
  // duplicates are not looked at.
  out.i = -1;
  for (size_t i = 0; i < a.items.size() && out.i < 0; ++i) {
    const Slot& s = a.items[i];
    // Strings are tested first because they count as references too, and would otherwise match by
    // pointer instead of by text. Other references match only the very same object.
    bool same = e->kind == Kind::string
                    ? compare_text(Str::retain(s.p).view(), Str::retain(v.p).view()) == 0
                : e->kind == Kind::double_ ? s.d == v.d
                : e->kind == Kind::single  ? s.f == v.f
                : e->is_reference()        ? s.p == v.p
                : e->is_wide()             ? s.l == v.l
                                           : s.i == v.i;
    if (same) out.i = static_cast<int32_t>(i);
  }
  // The loop ends by its condition, not by a return, so the evaluated value is released whether or
  // not it was found.
  slot_release(l.args[1]->type, v);
}

// a.Sort: numbers and Booleans in ascending order, strings ignoring case, as the host sorts.
ExprPtr check_sort(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn) {
  if (!c.arity(at, call_name(fn), args, 1, 1)) return nullptr;
  if (!one_dimension(c, args[0], call_name(fn))) return nullptr;
  const Type* element = args[0]->type->element;
  // Strings are references with an order of their own; other references have none to sort by.
  if (element->is_reference() && element->kind != Kind::string) {
    c.error(at,
            "Sort needs an array of numbers, Booleans or Strings, not of " + type_name(element));
    return nullptr;
  }
  return make_call(c, at, fn, args);
}

void run_sort(LibCall& l, Frame& f, Slot&) {
  Arr hold = l.args[0]->array(f);
  ArrayRec& a = checked_array(hold);
  Kind kind = a.element->kind;
  bool is_unsigned = a.element->is_unsigned;
  // The sort is stable, so strings that compare_text finds equal keep their order from before.
  std::stable_sort(a.items.begin(), a.items.end(),
                   [kind, is_unsigned](const Slot& x, const Slot& y) {
                     switch (kind) {
                       case Kind::string:
                         return compare_text(Str::retain(x.p).view(), Str::retain(y.p).view()) < 0;
                       case Kind::single:
                         return x.f < y.f;
                       case Kind::double_:
                         return x.d < y.d;
                       case Kind::sized:
                       case Kind::currency:
                         // Currency is held as a whole number of ten-thousandths, 1.5 as 15000, so
                         // comparing the integers orders the amounts. The flag keeps large
                         // unsigned values from being read as negative.
                         return compare_wide(x.l, is_unsigned, y.l, is_unsigned) < 0;
                       default:
                         return x.i < y.i;
                     }
                   });
}

ExprPtr check_array(Checker& c, Location at, LibArgs& args, const LibraryFunction&) {
  if (args.empty()) {
    c.error(at, "Array needs at least one value");
    return nullptr;
  }
  // The element type is that of the first value; numbers widen to Double when mixed.
  const Type* element = args[0] ? args[0]->type : c.types().error();
  // This pass only settles the element type; nothing is converted until it ends, since a later
  // value can still widen it. With an Integer, a Double and an Integer, the second value makes it
  // Double and the third leaves it so.
  for (auto& a : args) {
    if (!a) {
      c.error(at, "Array's values may not be left out");
      return nullptr;
    }
    if (a->type->is_whole() && element->is_whole() && a->type != element)
      element = c.promoted(a->type, element);
    else if (a->type->is_number() && element->is_number() && a->type != element)
      element = c.types().double_();
    // Objects of different classes make an array of their nearest common class.
    if (a->type->kind == Kind::object && element->kind == Kind::object &&
        !c.fits(a->type, element)) {
      // Climbs from the current class towards its bases until the new value fits. Earlier values
      // still fit, as the result is a base of their class.
      const ClassInfo* common = element->cls;
      while (common && !c.fits(a->type, c.types().object(common))) common = common->base;
      element = c.types().object(common);
    }
  }
  // Nothing in the loop replaces a Nil element type, so a first value of Nil ends here even when
  // objects follow it.
  if (element->kind == Kind::nil) {
    c.error(at, "the type of Array's elements cannot be told from Nil");
    return nullptr;
  }
  auto node = std::make_unique<ArrayLiteral>(c.types().array_of(element), at);
  for (size_t i = 0; i < args.size(); ++i) {
    // Values the loop could not reconcile with the element type are left to convert, whose message
    // counts them from 1.
    node->items.push_back(
        c.convert(std::move(args[i]), element, "value " + std::to_string(i + 1) + " of Array"));
    if (node->items.back()->type->kind == Kind::error) return nullptr;
  }
  return node;
}

}  // namespace qvr::lang
