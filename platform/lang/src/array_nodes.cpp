#include "array_nodes.h"

namespace qvr::lang {

ArrayRec& checked_array(const Arr& a) {
  if (!a) raise_nil_object("the array is Nil");
  return *a.get();
}

Slot& checked_element(const Arr& a, int32_t index) {
  ArrayRec& rec = checked_array(a);
  if (index < 0 || static_cast<size_t>(index) >= rec.items.size())
    raise_out_of_bounds("index " + std::to_string(index) + " is outside the array (Ubound " +
                        std::to_string(static_cast<long>(rec.items.size()) - 1) + ")");
  return rec.items[index];
}

Slot& checked_element(const Arr& a, int32_t row, int32_t column) {
  ArrayRec& rec = checked_array(a);
  int32_t columns = rec.columns;
  int32_t rows = columns ? static_cast<int32_t>(rec.items.size()) / columns : 0;
  if (row < 0 || row >= rows || column < 0 || column >= columns)
    raise_out_of_bounds("index (" + std::to_string(row) + ", " + std::to_string(column) +
                        ") is outside the array (Ubound " + std::to_string(rows - 1) + ", " +
                        std::to_string(columns - 1) + ")");
  return rec.items[static_cast<size_t>(row) * columns + column];
}

void ArrayChange::produce(Frame& f, Slot& out) {
  Arr a = array_expr->array(f);
  ArrayRec& rec = checked_array(a);
  const Type* element = rec.element;
  switch (what) {
    case What::append: {
      Slot v{};
      value->eval_into(f, v);
      rec.items.push_back(v);
      return;
    }
    case What::insert: {
      int32_t i = index->integer(f);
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
      size_t count = static_cast<size_t>(last + 1);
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
