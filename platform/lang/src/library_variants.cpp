// The library's Variant and Dictionary. A Variant is an object of the interpreter's class
// Variant holding one value of any type; the checker boxes a value where a Variant is asked
// for and takes it out again, checked when the program runs, where a type is. A Dictionary
// maps Variants to Variants in the order their keys came; String keys compare ignoring case,
// numbers by value, objects by identity. Both keep their values beside the runtime's objects
// and give them back when the object goes.
#include <unordered_map>

#include "array.h"
#include "library_functions.h"
#include "machine.h"
#include "names.h"
#include "variant_box.h"
#include "wide_nodes.h"

namespace qvr::lang {

namespace {

// Keyed by the Variant object's address. box_held adds an entry and the class's finalizer takes it
// out, so an address used again later does not find the old value.
std::unordered_map<const void*, Held>& boxes() {
  static std::unordered_map<const void*, Held> held;
  return held;
}

// The key is a plain runtime value, while the value is a Held, so arrays and exact 64-bit values
// come back from a Dictionary as they went in.
struct Entry {
  rt::Value key;
  Held value;
};
// The entries of one Dictionary are a vector searched from the front: that keeps the order of the
// keys, at the cost of a lookup that grows with the count.
std::unordered_map<const void*, std::vector<Entry>>& dictionaries() {
  static std::unordered_map<const void*, std::vector<Entry>> held;
  return held;
}

// Numbers meet as doubles, so the Integer 1 and the Double 1.0 are one key. Other mixed kinds
// differ: the text "1" is not the number 1.
bool same_key(const rt::Value& a, const rt::Value& b) {
  if (a.kind() == rt::ValueKind::String && b.kind() == rt::ValueKind::String)
    return compare_text(a.string_bytes(), b.string_bytes()) == 0;
  if (a.is_number() && b.is_number()) return a.as_double() == b.as_double();
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case rt::ValueKind::Nil:
      return true;
    case rt::ValueKind::Boolean:
      return a.as_boolean() == b.as_boolean();
    case rt::ValueKind::Color:
      return a.as_color().rgb == b.as_color().rgb;
    case rt::ValueKind::Object:
      return a.as_object() == b.as_object();
    default:
      return false;
  }
}

// Gives the runtime value alone; an array or the exact 64 bits in the box have to be read through
// held_of. Null gives Nil.
rt::Value unboxed(void* variant) {
  return held_of(variant).value;
}

void* boxed(const rt::Value& value) {
  return box_held(Held{value});
}

// The value as the type asks, the way a Variant converts: numbers to each other and to and
// from text, Booleans and colours only as themselves, objects of the class asked for.
rt::Value coerced(const rt::Value& v, const Type* to) {
  rt::ValueKind k = v.kind();
  // Tested before the numeric rules, since here the target is text. An Integer is written straight
  // from its digits; other numbers go through format_str.
  if (to->kind == Kind::string && (v.is_number() || k == rt::ValueKind::Boolean)) {
    if (k == rt::ValueKind::Boolean) return rt::Value::text(v.as_boolean() ? "True" : "False");
    if (k == rt::ValueKind::Integer) return rt::Value::text(std::to_string(v.as_integer()));
    return rt::Value::text(format_str(v.as_double()));
  }
  if (to->is_number() && k == rt::ValueKind::String)
    return rt::Value::number(decimal_number(v.string_bytes()));
  // True is 1 as a number; a number is True when it is not 0, text when it says "True".
  if (to->is_number() && k == rt::ValueKind::Boolean)
    return rt::Value::integer(v.as_boolean() ? 1 : 0);
  // Any number but 0 is True, so 0.5 is True although it would round down to 0.
  if (to->kind == Kind::boolean && v.is_number()) return rt::Value::boolean(v.as_double() != 0);
  // Case does not matter, but the word does: "TRUE" is True, while "yes" and "1" are False.
  if (to->kind == Kind::boolean && k == rt::ValueKind::String)
    return rt::Value::boolean(same_name(v.string_bytes(), "true"));
  // Whatever no rule above changed goes back as it came, a number asked for as a number included;
  // from_value does the rest for held_into.
  return v;
}

// The caller owns what the slot holds and must adopt it, release it or pass it on.
Slot key_arg(LibCall& c, Frame& f, size_t i) {
  Slot s{};
  c.args[i]->eval_into(f, s);
  return s;
}

// The reference is to the vector in the table, and an unordered_map keeps such references valid
// when it grows. A key expression evaluated afterwards may therefore create other Dictionaries.
std::vector<Entry>& entries_of(LibCall& c, Frame& f) {
  Obj d = c.args[0]->object(f);
  if (!d) raise_nil_object("a Dictionary member was used on Nil");
  return dictionaries()[d.get()];
}

// The key (a Variant slot, owned) as a value.
rt::Value key_value(LibCall& c, Frame& f, size_t i) {
  // Adopting takes over the reference that key_arg left in the slot, so the Variant is released on
  // return, after its value has been copied out.
  Obj key = Obj::adopt(key_arg(c, f, i).p);
  return unboxed(key.get());
}

// The pointer reaches into the vector and is good only until an entry is added or removed. Callers
// evaluate their arguments first and search last.
Entry* find_entry(std::vector<Entry>& entries, const rt::Value& key) {
  for (Entry& e : entries)
    if (same_key(e.key, key)) return &e;
  return nullptr;
}

enum class Member { value, has_key, remove, count, key, clear, lookup, keys, values };

// One row for each member: the checker reads the result type and argument count from it, and the
// running call finds its case through it.
struct DictionaryMember {
  const char* name;
  Member member;
  LibType result;  // none, integer, boolean; Variant results are told by `variant`
  bool variant;
  // Wins over `variant` when dictionary_member picks the result type, so Keys and Values set both.
  bool array;  // an array of Variants
  // The exact number, the Dictionary itself not counted; no member has optional arguments.
  unsigned char arguments;
};
const DictionaryMember dictionary_members[] = {
    {"Value", Member::value, LibType::none, true, false, 1},
    {"HasKey", Member::has_key, LibType::boolean, false, false, 1},
    {"Remove", Member::remove, LibType::none, false, false, 1},
    {"Count", Member::count, LibType::integer, false, false, 0},
    {"Key", Member::key, LibType::none, true, false, 1},
    {"Clear", Member::clear, LibType::none, false, false, 0},
    {"Lookup", Member::lookup, LibType::none, true, false, 2},
    {"Keys", Member::keys, LibType::none, true, true, 0},
    {"Values", Member::values, LibType::none, true, true, 0},
};

// The result points into the static table, which lets dictionary_member work out the row's index
// by subtraction.
const DictionaryMember* find_member(const std::string& name) {
  for (const DictionaryMember& m : dictionary_members)
    if (same_name(m.name, name)) return &m;
  return nullptr;
}

// The Dictionary is evaluated before the arguments, so a Nil one raises before a key expression
// has run. Results holding a reference are handed to the caller through `out`.
void run_dictionary_member(LibCall& c, Frame& f, Slot& out) {
  std::vector<Entry>& entries = entries_of(c, f);
  switch (dictionary_members[c.parameter].member) {
    case Member::value: {
      rt::Value key = key_value(c, f, 1);
      Entry* e = find_entry(entries, key);
      if (!e) raise_error("KeyNotFoundException", "the Dictionary has no such key");
      // Boxes a copy of the stored value: replacing the entry later does not change the Variant
      // given out here.
      out.p = box_held(e->value);
      return;
    }
    case Member::lookup: {
      rt::Value key = key_value(c, f, 1);
      // Evaluated even when the key turns out to be present, so its side effects happen either
      // way.
      Slot fallback = key_arg(c, f, 2);
      Entry* e = find_entry(entries, key);
      if (!e) {
        // The fallback's reference passes to the caller, so it is not released here; when the key
        // is found it is not needed and must be.
        out = fallback;
        return;
      }
      object_release(fallback.p);
      out.p = box_held(e->value);
      return;
    }
    case Member::has_key:
      out.i = find_entry(entries, key_value(c, f, 1)) != nullptr;
      return;
    case Member::remove: {
      rt::Value key = key_value(c, f, 1);
      for (size_t i = 0; i < entries.size(); ++i)
        if (same_key(entries[i].key, key)) {
          // Later entries move down one place: with keys a, b, c, removing b makes Key(1) give c.
          entries.erase(entries.begin() + i);
          return;
        }
      raise_error("KeyNotFoundException", "the Dictionary has no such key");
    }
    case Member::count:
      out.i = static_cast<int32_t>(entries.size());
      return;
    case Member::key: {
      int32_t i = c.args[1]->integer(f);
      // The sign is tested before the cast, which would turn -1 into a huge index. Three entries
      // allow 0 to 2.
      if (i < 0 || static_cast<size_t>(i) >= entries.size())
        raise_out_of_bounds("Key(" + std::to_string(i) + ") of a Dictionary of " +
                            std::to_string(entries.size()));
      out.p = boxed(entries[i].key);
      return;
    }
    case Member::clear:
      entries.clear();
      return;
    case Member::keys:
    case Member::values: {
      // A copy: the array stays as it is while the dictionary changes.
      bool keys = dictionary_members[c.parameter].member == Member::keys;
      // Starts empty and owns its items while they are boxed; release then hands the finished
      // array to the caller. A Nil key or value becomes a null item.
      Arr items(c.type->element, 0);
      items.get()->items.reserve(entries.size());
      for (const Entry& e : entries) {
        Slot item{};
        item.p = keys ? boxed(e.key) : box_held(e.value);
        items.get()->items.push_back(item);
      }
      out.p = items.release();
      return;
    }
  }
}

// d.Value(key) = value
void store_dictionary_value(LibCall& c, Frame& f, Slot& value) {
  // Takes the value out of the caller's slot and empties it, so it has one owner and is released
  // even if evaluating the Dictionary or the key raises.
  Obj held = Obj::adopt(value.p);
  value.p = nullptr;
  std::vector<Entry>& entries = entries_of(c, f);
  rt::Value key = key_value(c, f, 1);
  Held v = held_of(held.get());
  // An existing entry keeps its place and its first spelling: storing under "NAME" after "Name"
  // changes the value, and Key still gives "Name".
  if (Entry* e = find_entry(entries, key))
    e->value = v;
  else
    entries.push_back({key, v});
}

void run_new_dictionary(LibCall&, Frame&, Slot& out) {
  rt::ObjectRef d = rt::Runtime::current().new_instance("Dictionary");
  // The subscript is there for its effect: it creates the new object's empty list of entries.
  dictionaries()[d.get()];
  put_object(out, std::move(d));
}

// Box: the argument's value in a Variant. Unbox: the Variant's value as the call's type.
void run_box(LibCall& c, Frame& f, Slot& out) {
  Slot v{};
  c.args[0]->eval_into(f, v);
  // The Held must be made before the slot is released, as the slot may have the last reference to
  // the value.
  Held held = held_from(c.args[0]->type, v);
  slot_release(c.args[0]->type, v);
  out.p = box_held(std::move(held));
}

void run_unbox(LibCall& c, Frame& f, Slot& out) {
  Obj variant = c.args[0]->object(f);
  // The call's own type is the type asked for; unbox_variant set it when it built the node.
  held_into(held_of(variant.get()), c.type, out);
}

}  // namespace

// Returns a copy, so the caller can go on using it when the table changes. Null and an object
// without an entry both give an empty Held, which reads as Nil.
Held held_of(void* variant) {
  auto found = variant ? boxes().find(variant) : boxes().end();
  return found == boxes().end() ? Held{} : found->second;
}

// Nil gets no object at all: a null pointer is the Nil Variant. The caller owns the reference
// returned.
void* box_held(Held held) {
  if (held.is_nil()) return nullptr;
  const rt::Value& value = held.value;
  rt::ObjectRef o = value.kind() == rt::ValueKind::Object ? value.as_object() : rt::ObjectRef();
  // A Variant is not put inside another: the same object is passed on, so one unboxing is enough
  // to reach the value.
  if (o && rt::same_name(o.object_class().name(), "Variant")) return o.release();
  rt::ObjectRef variant = rt::Runtime::current().new_instance("Variant");
  boxes()[variant.get()] = std::move(held);
  return variant.release();
}

// An array is kept by reference beside the runtime value, which is left unset. A wide type keeps
// its 64 bits and how to read them as well as the ordinary value.
Held held_from(const Type* t, const Slot& s) {
  if (t->kind == Kind::array) {
    Held held;
    held.array = Arr::retain(s.p);
    return held;
  }
  Held held{to_value(t, s)};
  if (t->is_wide()) {
    held.kind = t->kind;
    held.bits = t->bits;
    held.is_unsigned = t->is_unsigned;
    held.wide = s.l;
  }
  return held;
}

// Three paths: arrays must match exactly, ordinary values go through coerced, and wide values are
// converted from their exact bits.
void held_into(const Held& held, const Type* to, Slot& out) {
  if (held.array || to->kind == Kind::array) {
    out = Slot{};
    if (held.is_nil()) return;  // a Nil Variant is a Nil array
    const ArrayRec* a = held.array.get();
    // A row count of 0 or more marks a two-dimensional array; a negative one means a single
    // dimension.
    int dims = a && a->rows >= 0 ? 2 : 1;
    // Elements are not converted: an Integer array asked for as a Double array raises, as does an
    // array asked for as a plain value or the reverse.
    if (!a || to->kind != Kind::array || a->element != to->element || dims != to->dims)
      raise_error(
          "TypeMismatchException",
          "expected " + type_name(to) + " but the Variant holds " +
              (a ? type_name(a->element) + (dims == 2 ? "(,)" : "()") : held.value.type_name()));
    // The result is the same array with one more reference, not a copy of it.
    out.p = Arr::retain(held.array.get()).release();
    return;
  }
  if (!held.is_wide()) {
    from_value(to, coerced(held.value, to), out);
    return;
  }
  // The exact 64 bits, which the runtime's value of a large one does not keep.
  bool currency = held.kind == Kind::currency;
  // Currency counts ten-thousandths, so 12.3456 is held as 123456 and gives 12. The division drops
  // the fraction towards zero: -1.5 gives -1.
  int64_t whole = currency ? held.wide / 10000 : held.wide;
  out = Slot{};
  switch (to->kind) {
    case Kind::sized:
      out.l = fit_width(static_cast<uint64_t>(whole), to->bits, to->is_unsigned);
      return;
    case Kind::currency:
      // The multiplication is unsigned because overflow there wraps, where signed overflow is
      // undefined. A whole 7 becomes 70000.
      out.l = currency ? held.wide : static_cast<int64_t>(static_cast<uint64_t>(whole) * 10000u);
      return;
    case Kind::integer:
      // Keeps the low 32 bits: 4294967301, which is 2^32 + 5, becomes 5.
      out.i = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
      return;
    case Kind::string:
      // An unsigned value is printed as such: with all 64 bits set it reads 18446744073709551615,
      // not -1.
      out.p = Str(currency           ? currency_text(held.wide)
                  : held.is_unsigned ? std::to_string(static_cast<uint64_t>(held.wide))
                                     : std::to_string(held.wide))
                  .release();
      return;
    default:
      from_value(to, coerced(held.value, to), out);
  }
}

// May be called again on the same runtime: a class already there is left alone. The finalizers are
// what empties the two tables.
void define_variant_classes(rt::Runtime& runtime) {
  if (!runtime.find_class("Variant"))
    runtime.define_class("Variant").set_finalizer([](rt::Object* o) { boxes().erase(o); });
  if (!runtime.find_class("Dictionary"))
    runtime.define_class("Dictionary").set_finalizer([](rt::Object* o) {
      // The entries go after the object has left the table: their values may hold objects
      // whose teardown reaches the table again.
      auto found = dictionaries().find(o);
      if (found == dictionaries().end()) return;
      std::vector<Entry> entries = std::move(found->second);
      dictionaries().erase(found);
    });
}

rt::Value variant_value(void* variant) {
  return unboxed(variant);
}

// The caller owns the reference returned, which is null for Nil.
void* variant_of(const rt::Value& value) {
  return boxed(value);
}

rt::Value variant_as(const rt::Value& value, const Type* to) {
  return coerced(value, to);
}

// Releasing an array can run finalizers that erase from these tables, which would break the loops.
// The arrays are moved into `going` and released when it goes out of scope, after both walks.
void forget_variant_arrays() {
  std::vector<Arr> going;  // released once no table is being walked
  for (auto& [variant, held] : boxes())
    if (held.array) going.push_back(std::move(held.array));
  for (auto& [dictionary, entries] : dictionaries())
    for (Entry& e : entries)
      if (e.value.array) going.push_back(std::move(e.value.array));
}

// A class of the same name that the host program defines itself does not count.
bool is_variant(const Type* t) {
  return t->kind == Kind::object && t->cls && same_name(t->cls->name, "Variant") &&
         !t->cls->host_defined;
}

ExprPtr box_variant(Checker& checker, ExprPtr value) {
  // Copied first, because `value` is moved into the call below.
  Location at = value->at;
  auto call = std::make_unique<LibCall>(checker.object_type("Variant"), at, run_box);
  call->args.push_back(std::move(value));
  return call;
}

ExprPtr unbox_variant(ExprPtr variant, const Type* to) {
  Location at = variant->at;
  auto call = std::make_unique<LibCall>(to, at, run_unbox);
  call->args.push_back(std::move(variant));
  return call;
}

bool dictionary_has_member(const std::string& name) {
  return find_member(name) != nullptr;
}

// Must agree with dictionary_member, which gives a store function to Value and to no other member.
bool dictionary_member_assignable(const std::string& name) {
  return same_name(name, "value");
}

void add_dictionary_member_names(std::vector<std::string>& names) {
  for (const DictionaryMember& m : dictionary_members)
    names.push_back(std::string("Dictionary.") + m.name);
}

// Null means there is no such member, and `self` is then untouched. Once the argument count is
// right, `self` is moved into the call, even if a later argument fails.
ExprPtr dictionary_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                          const std::vector<const ast::Expr*>* args) {
  const DictionaryMember* m = find_member(name);
  if (!m) return nullptr;
  size_t given = args ? args->size() : 0;
  if (given != m->arguments) {
    checker.error(at, std::string("Dictionary.") + m->name + " takes " +
                          std::to_string(m->arguments) +
                          (m->arguments == 1 ? " argument" : " arguments"));
    return checker.error_node(at);
  }
  const Type* variant = checker.object_type("Variant");
  const Type* result = m->variant ? variant : lib_type(checker, m->result);
  if (m->array) result = checker.types().array_of(variant);
  auto call = std::make_unique<LibCall>(result, at, run_dictionary_member);
  // run_dictionary_member uses this index to find the row again, so rows may be reordered freely.
  call->parameter = static_cast<int>(m - dictionary_members);
  if (m->member == Member::value) call->store = store_dictionary_value;
  // The Dictionary is argument 0, so the written arguments start at 1 when the call runs.
  call->args.push_back(std::move(self));
  for (size_t i = 0; i < given; ++i) {
    const ast::Expr* a = (*args)[i];
    if (!a) {
      checker.error(at, "a Dictionary member's arguments may not be left out");
      return checker.error_node(at);
    }
    // Key takes a position, so its argument is an Integer; the other members' arguments are boxed
    // as Variants.
    const Type* t = m->member == Member::key ? checker.types().integer() : variant;
    call->args.push_back(checker.expr_as(*a, t, i == 0 ? "the key" : "the default"));
    if (call->args.back()->type->kind == Kind::error) return checker.error_node(at);
  }
  return call;
}

ExprPtr new_dictionary(Checker& checker, Location at, const ClassInfo* cls,
                       const std::vector<const ast::Expr*>& args) {
  if (!args.empty()) {
    checker.error(at, "New Dictionary takes no arguments");
    return checker.error_node(at);
  }
  return std::make_unique<LibCall>(checker.types().object(cls), at, run_new_dictionary);
}

}  // namespace qvr::lang
