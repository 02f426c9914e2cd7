/*
 * Finds array elements where the inline path in ElementPlace does not apply, and carries out the
 * changes to a whole array. The checks raise a host exception for a Nil array or a bad index
 * before any slot is touched. A two-dimensional array is one run of slots, row after row, with
 * `columns` as the stride. Slots do not count references themselves, so ArrayChange does: a value
 * moved into or out of an array keeps its one reference, and a dropped one needs slot_release.
 */
#include "array_nodes.h"

#include "nodes.h"

namespace qvr::lang {

ArrayRec& checked_array(const Arr& a) {
  if (!a) raise_nil_object("the array is Nil");
  return *a.get();
}

Slot& checked_element(ArrayRec* rec, int32_t index) {
  if (!rec) raise_nil_object("the array is Nil");
  // The sign is tested first, since a negative index cast to size_t would turn into a huge one. An
  // empty array reports Ubound -1.
  if (index < 0 || static_cast<size_t>(index) >= rec->items.size())
    raise_out_of_bounds("index " + std::to_string(index) + " is outside the array (Ubound " +
                        std::to_string(static_cast<long>(rec->items.size()) - 1) + ")");
  return rec->items[index];
}

Slot& checked_element(ArrayRec* rec, int32_t row, int32_t column) {
  if (!rec) raise_nil_object("the array is Nil");
  int32_t columns = rec->columns;
  // A one-dimensional array has 0 columns, so it counts as 0 rows here and any pair of indexes
  // raises instead of dividing by zero.
  int32_t rows = columns ? static_cast<int32_t>(rec->items.size()) / columns : 0;
  if (row < 0 || row >= rows || column < 0 || column >= columns)
    raise_out_of_bounds("index (" + std::to_string(row) + ", " + std::to_string(column) +
                        ") is outside the array (Ubound " + std::to_string(rows - 1) + ", " +
                        std::to_string(columns - 1) + ")");
  // With 3 columns, (1, 2) is slot 1 * 3 + 2 = 5.
  return rec->items[static_cast<size_t>(row) * columns + column];
}

Slot& ElementPlace::other_element(Frame& f, Arr& hold) {
  // A local array with one index is served by local_element(), so `column` is set whenever this
  // branch is taken.
  if (array_local >= 0) {
    int32_t i = index->integer(f);
    int32_t j = column->integer(f);
    return checked_element(static_cast<ArrayRec*>(f.slots[array_local].p), i, j);
  }
  hold = array_expr->array(f);
  int32_t i = index->integer(f);
  return column ? checked_element(hold.get(), i, column->integer(f))
                : checked_element(hold.get(), i);
}

int32_t ElementPlace::other_integer(Frame& f) {
  // Keeps the array alive until the number has been copied out of its slot.
  Arr hold;
  return other_element(f, hold).i;
}

double ElementPlace::other_real(Frame& f) {
  Arr hold;
  return real_of(other_element(f, hold));
}

// A null `e` also gives -1, as dynamic_cast of a null pointer is null.
int local_index(const Expr* e) {
  auto* local = dynamic_cast<const Variable<InFrame>*>(e);
  return local ? local->where.index : -1;
}

int int_local_index(const Expr* e) {
  auto* local = dynamic_cast<const IntLocal*>(e);
  return local ? local->index : -1;
}

// Redim a(n, m): each element whose row and column are in both the old and the new shape
// keeps its place; the others are new, empty ones.
static void redim_rows(ArrayRec& rec, int32_t last_row, int32_t last_column) {
  if (last_column < -1) raise_out_of_bounds("Redim to " + std::to_string(last_column));
  // Widened before multiplying, so 100000 x 100000 is compared as 10000000000 with the limit of
  // 268435456 slots and does not wrap.
  if (static_cast<long long>(last_row + 1) * (last_column + 1) > (1 << 28))
    raise_out_of_bounds("an array of " + std::to_string(last_row + 1) + " x " +
                        std::to_string(last_column + 1));
  size_t rows = static_cast<size_t>(last_row + 1), columns = static_cast<size_t>(last_column + 1);
  size_t old_columns = static_cast<size_t>(rec.columns);
  size_t old_rows = old_columns ? rec.items.size() / old_columns : 0;  // none when empty
  std::vector<Slot> items(rows * columns, Slot{});
  for (size_t r = 0; r < old_rows; ++r)
    for (size_t c = 0; c < old_columns; ++c) {
      // The stride changes with the shape: going from 2 x 2 to 3 x 3, element (1, 1) moves from
      // slot 3 to slot 4.
      Slot& old = rec.items[r * old_columns + c];
      if (r < rows && c < columns)
        items[r * columns + c] = old;  // the reference moves
      else
        slot_release(rec.element, old);
    }
  rec.items.swap(items);
  rec.columns = static_cast<int32_t>(columns);
  rec.rows = static_cast<int32_t>(rows);
}

void ArrayChange::produce(Frame& f, Slot& out) {
  // This reference keeps the array alive while the index and value expressions run, even if they
  // assign something else to its variable.
  Arr a = array_expr->array(f);
  ArrayRec& rec = checked_array(a);
  const Type* element = rec.element;
  switch (what) {
    case What::append: {
      // Evaluated into a local slot first, so push_back sees the array as the expression left it.
      Slot v{};
      value->eval_into(f, v);
      rec.items.push_back(v);
      return;
    }
    case What::insert: {
      int32_t i = index->integer(f);
      // An index equal to the size is allowed and adds at the end.
      if (i < 0 || static_cast<size_t>(i) > rec.items.size())
        raise_out_of_bounds("Insert at " + std::to_string(i) + " is outside the array");
      Slot v{};
      value->eval_into(f, v);
      rec.items.insert(rec.items.begin() + i, v);
      return;
    }
    case What::remove: {
      int32_t i = index->integer(f);
      Slot& s = checked_element(a, i);
      slot_release(element, s);
      rec.items.erase(rec.items.begin() + i);
      return;
    }
    case What::redim: {
      int32_t last = index->integer(f);
      if (last < -1) raise_out_of_bounds("Redim to " + std::to_string(last));
      // `value` is set only for the two-dimensional form, where it is the last column.
      if (value) return redim_rows(rec, last, value->integer(f));
      size_t count = static_cast<size_t>(last + 1);
      // resize drops slots without releasing them, so the cut ones are released first. When
      // growing, the loop does not run and the new slots are empty.
      for (size_t i = count; i < rec.items.size(); ++i) slot_release(element, rec.items[i]);
      rec.items.resize(count, Slot{});
      return;
    }
    case What::pop: {
      if (rec.items.empty()) raise_out_of_bounds("Pop of an empty array");
      out = rec.items.back();  // the reference moves to the caller
      rec.items.pop_back();
      return;
    }
  }
}

}  // namespace qvr::lang
