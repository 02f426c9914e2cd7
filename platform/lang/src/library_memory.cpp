// The library's memory blocks: the typed accessors (mb.Long(0), mb.SingleValue(4)...), Size
// and LittleEndian, and New MemoryBlock; and Ptr, an address inside a block (Dim p As Ptr =
// mb), read and written with the same accessors and bounded by the block it came from.
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "library_functions.h"
#include "names.h"
#include "nodes.h"
#include "wide_nodes.h"

namespace qvr::lang {

namespace {

// How an accessor reads and writes its bytes.
enum class Form { whole, unsigned_whole, real, boolean, text, cstring, pstring };

struct Accessor {
  const char* name;
  Form form;
  unsigned char bytes;  // of a number; 0 for text, whose length is in the data or the call
  bool sized;           // a number of the integer type of its width (UInt32Value: UInt32)
};
// The host's names, and the shorter ones (UInt8, Int16...) that earlier versions took. Byte,
// Short, UShort and Long give Integers, the names of the sized types their types.
const Accessor accessors[] = {
    {"Byte", Form::unsigned_whole, 1, false},
    {"UInt8", Form::unsigned_whole, 1, true},
    {"UInt8Value", Form::unsigned_whole, 1, true},
    {"Int8", Form::whole, 1, true},
    {"Int8Value", Form::whole, 1, true},
    {"Short", Form::whole, 2, false},
    {"Int16", Form::whole, 2, true},
    {"Int16Value", Form::whole, 2, true},
    {"UShort", Form::unsigned_whole, 2, false},
    {"UInt16", Form::unsigned_whole, 2, true},
    {"UInt16Value", Form::unsigned_whole, 2, true},
    {"Long", Form::whole, 4, false},
    {"Int32", Form::whole, 4, false},
    {"Int32Value", Form::whole, 4, false},
    {"UInt32", Form::unsigned_whole, 4, true},
    {"UInt32Value", Form::unsigned_whole, 4, true},
    {"Int64", Form::whole, 8, true},
    {"Int64Value", Form::whole, 8, true},
    {"UInt64", Form::unsigned_whole, 8, true},
    {"UInt64Value", Form::unsigned_whole, 8, true},
    {"SingleValue", Form::real, 4, false},
    {"DoubleValue", Form::real, 8, false},
    {"BooleanValue", Form::boolean, 1, false},
    {"StringValue", Form::text, 0, false},
    {"CString", Form::cstring, 0, false},
    {"PString", Form::pstring, 0, false},
};

const Accessor* find_accessor(const std::string& name) {
  for (const auto& a : accessors)
    if (same_name(a.name, name)) return &a;
  return nullptr;
}

// A Ptr also names three accessors as the host's Ptr does: p.Single(0) is SingleValue.
const Accessor* find_ptr_accessor(const std::string& name) {
  static const struct {
    const char* name;
    const char* accessor;
  } aliases[] = {{"Single", "SingleValue"}, {"Double", "DoubleValue"}, {"Boolean", "BooleanValue"}};
  for (const auto& a : aliases)
    if (same_name(a.name, name)) return find_accessor(a.accessor);
  return find_accessor(name);
}

// What each Ptr points at: its block (kept alive by it) and the offset inside it.
struct PtrTarget {
  rt::ObjectRef block;
  int32_t base = 0;
};
std::unordered_map<const void*, PtrTarget>& ptr_targets() {
  static std::unordered_map<const void*, PtrTarget> held;
  return held;
}

const Accessor& accessor_of(const LibCall& c) {
  return accessors[c.parameter];
}

// The bytes of a call's block from its offset on, checked to hold `count` of them.
struct Bytes {
  unsigned char* data;
  long available;  // from the offset to the block's end; -1 when the block's size is unknown
  bool swap;       // the machine is little-endian; a block set to big-endian swaps
};

Bytes block_bytes(LibCall& c, Frame& f, size_t count) {
  rt::ObjectRef block = object_arg(c, f, 0, accessor_of(c).name);
  int32_t offset = c.args[1]->integer(f);
  auto target = ptr_targets().find(block.get());
  if (target != ptr_targets().end()) {
    // A Ptr reads its block from where it points, within the block's bounds. Its offset is
    // read first: giving up the Ptr may end it, and its entry with it.
    offset = static_cast<int32_t>(static_cast<uint32_t>(offset) +
                                  static_cast<uint32_t>(target->second.base));
    block = target->second.block;
  }
  long size = rt::memory_block_size(block);
  if (offset < 0 ||
      (size >= 0 && static_cast<long long>(offset) + static_cast<long long>(count) > size))
    raise_out_of_bounds("offset " + std::to_string(offset) + " and " + std::to_string(count) +
                        " bytes lie outside the MemoryBlock of " + std::to_string(size) + " bytes");
  auto* data = static_cast<unsigned char*>(rt::memory_block_data(block));
  if (!data) raise_nil_object("the MemoryBlock has no memory");
  return {data + offset, size < 0 ? -1 : size - offset, !rt::memory_block_little_endian(block)};
}

// Copies n bytes of a number between the block and the machine's order.
void copy_in(void* to, const void* from, size_t n, bool swap) {
  auto* d = static_cast<unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  for (size_t i = 0; i < n; ++i) d[i] = s[swap ? n - 1 - i : i];
}

void read_text(LibCall& c, Frame& f, Slot& out, Form form) {
  std::string_view text;
  if (form == Form::text) {
    int32_t length = c.args[2]->integer(f);
    if (length < 0) raise_out_of_bounds("StringValue of a negative length");
    Bytes b = block_bytes(c, f, length);
    text = std::string_view(reinterpret_cast<char*>(b.data), length);
  } else if (form == Form::pstring) {
    Bytes b = block_bytes(c, f, 1);
    text = std::string_view(reinterpret_cast<char*>(block_bytes(c, f, 1 + b.data[0]).data) + 1,
                            b.data[0]);
  } else {  // up to the zero byte, which must lie inside a block of known size
    Bytes b = block_bytes(c, f, 0);
    // A block over a plug-in's memory has no size to bound the search: the text ends at its
    // zero byte, as C reads it.
    const void* end = b.available < 0 ? b.data + std::strlen(reinterpret_cast<char*>(b.data))
                                      : std::memchr(b.data, 0, b.available);
    if (!end) raise_out_of_bounds("the CString has no zero byte inside the MemoryBlock");
    text = std::string_view(reinterpret_cast<char*>(b.data),
                            static_cast<const unsigned char*>(end) - b.data);
  }
  out.p = Str(text, kEncodingUnknown).release();
}

void run_read(LibCall& c, Frame& f, Slot& out) {
  const Accessor& a = accessor_of(c);
  if (a.bytes == 0) return read_text(c, f, out, a.form);
  Bytes b = block_bytes(c, f, a.bytes);
  uint64_t raw = 0;
  copy_in(&raw, b.data, a.bytes, b.swap);
  if (c.type->kind == Kind::sized) {
    out.l = fit_width(raw, 8 * a.bytes, a.form == Form::unsigned_whole);
    return;
  }
  switch (a.form) {
    case Form::whole: {  // sign-extended from its width
      unsigned shift = 64 - 8 * a.bytes;
      out.i = static_cast<int32_t>(static_cast<int64_t>(raw << shift) >> shift);
      break;
    }
    case Form::unsigned_whole:
      out.i = static_cast<int32_t>(static_cast<uint32_t>(raw));
      break;
    case Form::boolean:
      out.i = raw != 0;
      break;
    case Form::real:
      if (a.bytes == 4) {
        float v;
        std::memcpy(&v, &raw, 4);
        out.d = v;
      } else {
        std::memcpy(&out.d, &raw, 8);
      }
      break;
    default:
      break;
  }
}

void write_text(LibCall& c, Frame& f, Slot& value, Form form) {
  Str s = Str::adopt(value.p);
  value.p = nullptr;
  std::string bytes = s.str();
  if (form == Form::cstring) bytes += '\0';
  if (form == Form::pstring) {
    if (bytes.size() > 255) raise_out_of_bounds("a PString holds at most 255 bytes");
    bytes.insert(bytes.begin(), static_cast<char>(bytes.size()));
  }
  Bytes b = block_bytes(c, f, bytes.size());
  std::memcpy(b.data, bytes.data(), bytes.size());
}

void run_write(LibCall& c, Frame& f, Slot& value) {
  const Accessor& a = accessor_of(c);
  if (a.bytes == 0) return write_text(c, f, value, a.form);
  Bytes b = block_bytes(c, f, a.bytes);
  uint64_t raw = c.type->kind == Kind::sized
                     ? static_cast<uint64_t>(value.l)
                     : static_cast<uint32_t>(a.form == Form::boolean ? value.i != 0 : value.i);
  if (a.form == Form::real && a.bytes == 4) {
    float v = static_cast<float>(value.d);
    std::memcpy(&raw, &v, 4);
  } else if (a.form == Form::real) {
    std::memcpy(&raw, &value.d, 8);
  }
  copy_in(b.data, &raw, a.bytes, b.swap);
}

ExprPtr accessor_call(Checker& checker, Location at, ExprPtr& self, const Accessor& a,
                      const std::vector<const ast::Expr*>* args) {
  size_t want = a.form == Form::text ? 2 : 1;
  if (!args || args->size() != want) {
    checker.error(at, std::string("MemoryBlock.") + a.name + " takes " +
                          (want == 2 ? "an offset and a length" : "an offset"));
    return nullptr;
  }
  // SingleValue is read as a Double slot holding the float's value.
  const Type* result = a.form == Form::real      ? checker.types().double_()
                       : a.form == Form::boolean ? checker.types().boolean()
                       : a.bytes == 0            ? checker.types().string()
                       : a.sized
                           ? checker.types().sized(8 * a.bytes, a.form == Form::unsigned_whole)
                           : checker.types().integer();
  auto call = std::make_unique<LibCall>(result, at, run_read);
  call->parameter = static_cast<int>(&a - accessors);
  call->store = run_write;
  call->args.push_back(std::move(self));
  for (const ast::Expr* e : *args) {
    if (!e) {
      checker.error(at, "a MemoryBlock offset may not be left out");
      return nullptr;
    }
    call->args.push_back(checker.expr_as(*e, checker.types().integer(), "the offset"));
    if (call->args.back()->type->kind == Kind::error) return nullptr;
  }
  return call;
}

void run_block_size(LibCall& c, Frame& f, Slot& out) {
  out.i = rt::memory_block_size(object_arg(c, f, 0, "Size"));
}

// m.Size = n: smaller in place, larger with zero bytes after the old ones, unless a plug-in
// has the block's address (a context drawing into it) and may still use it.
void store_block_size(LibCall& c, Frame& f, Slot& value) {
  rt::ObjectRef block = object_arg(c, f, 0, "Size");
  if (value.i < 0) raise_out_of_bounds("a MemoryBlock of " + std::to_string(value.i) + " bytes");
  if (rt::memory_block_size(block) < 0)
    raise_error("UnsupportedOperationException",
                "a MemoryBlock over memory it does not own keeps its size");
  if (!rt::resize_memory_block(block, value.i))
    raise_error(
        "UnsupportedOperationException",
        "the MemoryBlock cannot grow: a plug-in has its address and may be drawing into it");
}

void run_block_little_endian(LibCall& c, Frame& f, Slot& out) {
  out.i = rt::memory_block_little_endian(object_arg(c, f, 0, "LittleEndian"));
}

void store_block_little_endian(LibCall& c, Frame& f, Slot& value) {
  rt::set_memory_block_little_endian(object_arg(c, f, 0, "LittleEndian"), value.i != 0);
}

void run_new_memory_block(LibCall& c, Frame& f, Slot& out) {
  int32_t n = c.args[0]->integer(f);
  if (n < 0) raise_out_of_bounds("a MemoryBlock of " + std::to_string(n) + " bytes");
  put_object(out, rt::make_memory_block(n));
}

ExprPtr block_property(Checker& checker, Location at, ExprPtr& self, const std::string& name) {
  bool size = same_name(name, "size");
  if (!size && !same_name(name, "littleendian")) return nullptr;
  auto call =
      size ? std::make_unique<LibCall>(checker.types().integer(), at, run_block_size)
           : std::make_unique<LibCall>(checker.types().boolean(), at, run_block_little_endian);
  call->store = size ? store_block_size : store_block_little_endian;
  call->args.push_back(std::move(self));
  return call;
}

void run_ptr_of_block(LibCall& c, Frame& f, Slot& out) {
  Obj block = c.args[0]->object(f);
  if (!block) return;  // a Nil MemoryBlock is a Nil Ptr
  rt::ObjectRef p = rt::Runtime::current().new_instance("Ptr");
  ptr_targets()[p.get()] = {rt::ObjectRef::retain(static_cast<rt::Object*>(block.get())), 0};
  put_object(out, std::move(p));
}

// The block a Ptr points into, when it points at its start; otherwise a MemoryBlock cannot
// be made of it (a block of unknown size over another's bytes would escape its bounds).
void run_block_of_ptr(LibCall& c, Frame& f, Slot& out) {
  Obj p = c.args[0]->object(f);
  if (!p) return;
  auto found = ptr_targets().find(p.get());
  if (found == ptr_targets().end()) return;
  if (found->second.base != 0)
    raise_error("UnsupportedOperationException",
                "a Ptr into the middle of a MemoryBlock does not make a MemoryBlock");
  put_object(out, found->second.block);
}

// p + n, p - n: a Ptr n bytes further into the same block (or back).
void run_ptr_offset(LibCall& c, Frame& f, Slot& out) {
  rt::ObjectRef p = object_arg(c, f, 0, "a Ptr's arithmetic");
  int32_t n = c.args[1]->integer(f);
  PtrTarget target = ptr_targets()[p.get()];
  uint32_t moved = c.parameter ? static_cast<uint32_t>(target.base) - static_cast<uint32_t>(n)
                               : static_cast<uint32_t>(target.base) + static_cast<uint32_t>(n);
  target.base = static_cast<int32_t>(moved);
  rt::ObjectRef further = rt::Runtime::current().new_instance("Ptr");
  ptr_targets()[further.get()] = std::move(target);
  put_object(out, std::move(further));
}

}  // namespace

ExprPtr ptr_arithmetic(Checker& checker, ast::Op op, Location at, ExprPtr& l, ExprPtr& r) {
  bool is_ptr =
      l->type->kind == Kind::object && l->type->cls && same_name(l->type->cls->name, "Ptr");
  if (!is_ptr || (op != ast::Op::add && op != ast::Op::subtract) || !r->type->is_whole())
    return nullptr;
  auto call = std::make_unique<LibCall>(l->type, at, run_ptr_offset);
  call->parameter = op == ast::Op::subtract;
  call->args.push_back(std::move(l));
  call->args.push_back(checker.convert(std::move(r), checker.types().integer(), "the offset"));
  return call;
}

void define_ptr_class(rt::Runtime& runtime) {
  if (!runtime.find_class("Ptr"))
    runtime.define_class("Ptr").set_finalizer([](rt::Object* o) {
      // The block goes after the entry has left the table.
      auto found = ptr_targets().find(o);
      if (found == ptr_targets().end()) return;
      PtrTarget target = std::move(found->second);
      ptr_targets().erase(found);
    });
}

bool ptr_has_member(const std::string& name) {
  return find_ptr_accessor(name) != nullptr;
}

void add_ptr_member_names(std::vector<std::string>& names) {
  // The block's accessors are listed with MemoryBlock.
  for (const char* alias : {"Ptr.Single", "Ptr.Double", "Ptr.Boolean"}) names.push_back(alias);
}

ExprPtr ptr_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                   const std::vector<const ast::Expr*>* args) {
  const Accessor* a = find_ptr_accessor(name);
  if (!a) return nullptr;
  ExprPtr call = accessor_call(checker, at, self, *a, args);
  return call ? std::move(call) : checker.error_node(at);
}

ExprPtr ptr_conversion(Checker&, ExprPtr& value, const Type* to) {
  const Type* from = value->type;
  auto named = [](const Type* t, const char* name) {
    return t->kind == Kind::object && t->cls && same_name(t->cls->name, name);
  };
  LibCall::Run run = named(from, "MemoryBlock") && named(to, "Ptr")   ? run_ptr_of_block
                     : named(from, "Ptr") && named(to, "MemoryBlock") ? run_block_of_ptr
                                                                      : nullptr;
  if (!run) return nullptr;
  auto call = std::make_unique<LibCall>(to, value->at, run);
  call->args.push_back(std::move(value));
  return call;
}

bool block_has_member(const std::string& name) {
  return find_accessor(name) || same_name(name, "size") || same_name(name, "littleendian");
}

void add_block_member_names(std::vector<std::string>& names) {
  for (const auto& a : accessors) names.push_back(std::string("MemoryBlock.") + a.name);
  names.push_back("MemoryBlock.Size");
  names.push_back("MemoryBlock.LittleEndian");
}

bool block_member_assignable(const std::string& name) {
  return find_accessor(name) || same_name(name, "littleendian") || same_name(name, "size");
}

ExprPtr block_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                     const std::vector<const ast::Expr*>* args) {
  if (const Accessor* a = find_accessor(name)) {
    ExprPtr call = accessor_call(checker, at, self, *a, args);
    return call ? std::move(call) : checker.error_node(at);
  }
  return block_property(checker, at, self, name);
}

ExprPtr new_memory_block(Checker& checker, Location at, const ClassInfo* cls,
                         const std::vector<const ast::Expr*>& args) {
  if (args.size() != 1 || !args[0]) {
    checker.error(at, "New MemoryBlock takes its size in bytes");
    return checker.error_node(at);
  }
  ExprPtr size = checker.expr_as(*args[0], checker.types().integer(), "the size");
  if (size->type->kind == Kind::error) return size;
  auto call = std::make_unique<LibCall>(checker.types().object(cls), at, run_new_memory_block);
  call->args.push_back(std::move(size));
  return call;
}

}  // namespace qvr::lang
