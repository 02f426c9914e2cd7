// The library's memory blocks: the typed accessors (mb.Long(0), mb.SingleValue(4)...), Size
// and LittleEndian, and New MemoryBlock.
#include <cstring>

#include "library_functions.h"
#include "names.h"
#include "nodes.h"

namespace qvr::lang {

namespace {

enum class Width { u8, s16, u16, s32, u32, f32, f64, text };

struct Accessor {
  const char* name;
  Width width;
};
const Accessor accessors[] = {
    {"byte", Width::u8},         {"uint8", Width::u8},        {"short", Width::s16},
    {"int16", Width::s16},       {"ushort", Width::u16},      {"uint16", Width::u16},
    {"long", Width::s32},        {"int32", Width::s32},       {"uint32", Width::u32},
    {"singlevalue", Width::f32}, {"doublevalue", Width::f64}, {"stringvalue", Width::text},
};

const Accessor* find_accessor(const std::string& name) {
  for (const auto& a : accessors)
    if (same_name(a.name, name)) return &a;
  return nullptr;
}

size_t width_bytes(Width w) {
  switch (w) {
    case Width::u8:
      return 1;
    case Width::s16:
    case Width::u16:
      return 2;
    case Width::s32:
    case Width::u32:
    case Width::f32:
      return 4;
    case Width::f64:
      return 8;
    case Width::text:
      return 0;
  }
  return 0;
}

// The bytes at offset, checked against the block's size when it has one.
unsigned char* block_bytes(LibCall& c, Frame& f, size_t count, int32_t& offset, bool& swap) {
  rt::ObjectRef block = object_arg(c, f, 0, "a MemoryBlock member");
  offset = c.args[1]->integer(f);
  long size = rt::memory_block_size(block);
  if (offset < 0 ||
      (size >= 0 && static_cast<long long>(offset) + static_cast<long long>(count) > size))
    raise_out_of_bounds("offset " + std::to_string(offset) + " and " + std::to_string(count) +
                        " bytes lie outside the MemoryBlock of " + std::to_string(size) + " bytes");
  auto* data = static_cast<unsigned char*>(rt::memory_block_data(block));
  if (!data) raise_nil_object("the MemoryBlock has no memory");
  // The machine is little-endian; a block set to big-endian swaps.
  swap = !rt::memory_block_little_endian(block);
  return data + offset;
}

void copy_in(void* to, const void* from, size_t n, bool swap) {
  auto* d = static_cast<unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  for (size_t i = 0; i < n; ++i) d[i] = s[swap ? n - 1 - i : i];
}

void run_read(LibCall& c, Frame& f, Slot& out) {
  auto w = static_cast<Width>(c.parameter);
  int32_t offset;
  bool swap;
  if (w == Width::text) {
    int32_t length = c.args[2]->integer(f);
    if (length < 0) raise_out_of_bounds("StringValue of a negative length");
    unsigned char* p = block_bytes(c, f, length, offset, swap);
    out.p = Str(std::string_view(reinterpret_cast<char*>(p), length), kEncodingUnknown).release();
    return;
  }
  unsigned char* p = block_bytes(c, f, width_bytes(w), offset, swap);
  unsigned char raw[8];
  copy_in(raw, p, width_bytes(w), swap);
  switch (w) {
    case Width::u8:
      out.i = raw[0];
      break;
    case Width::s16: {
      int16_t v;
      std::memcpy(&v, raw, 2);
      out.i = v;
      break;
    }
    case Width::u16: {
      uint16_t v;
      std::memcpy(&v, raw, 2);
      out.i = v;
      break;
    }
    case Width::s32:
    case Width::u32:
      std::memcpy(&out.i, raw, 4);
      break;
    case Width::f32: {
      float v;
      std::memcpy(&v, raw, 4);
      out.d = v;
      break;
    }
    case Width::f64:
      std::memcpy(&out.d, raw, 8);
      break;
    default:
      break;
  }
}

void run_write(LibCall& c, Frame& f, Slot& value) {
  auto w = static_cast<Width>(c.parameter);
  int32_t offset;
  bool swap;
  if (w == Width::text) {
    Str s = Str::adopt(value.p);
    value.p = nullptr;
    unsigned char* p = block_bytes(c, f, s.size(), offset, swap);
    std::memcpy(p, s.view().data(), s.size());
    return;
  }
  unsigned char* p = block_bytes(c, f, width_bytes(w), offset, swap);
  unsigned char raw[8];
  switch (w) {
    case Width::u8:
      raw[0] = static_cast<unsigned char>(value.i);
      break;
    case Width::s16:
    case Width::u16: {
      uint16_t v = static_cast<uint16_t>(value.i);
      std::memcpy(raw, &v, 2);
      break;
    }
    case Width::s32:
    case Width::u32:
      std::memcpy(raw, &value.i, 4);
      break;
    case Width::f32: {
      float v = static_cast<float>(value.d);
      std::memcpy(raw, &v, 4);
      break;
    }
    case Width::f64:
      std::memcpy(raw, &value.d, 8);
      break;
    default:
      break;
  }
  copy_in(p, raw, width_bytes(w), swap);
}

ExprPtr accessor_call(Checker& checker, Location at, ExprPtr& self, const Accessor& a,
                      const std::vector<const ast::Expr*>* args) {
  size_t want = a.width == Width::text ? 2 : 1;
  if (!args || args->size() != want) {
    checker.error(at, std::string("MemoryBlock.") + a.name + " takes " +
                          (want == 2 ? "an offset and a length" : "an offset"));
    return nullptr;
  }
  const Type* result = a.width == Width::f32    ? checker.types().single()
                       : a.width == Width::f64  ? checker.types().double_()
                       : a.width == Width::text ? checker.types().string()
                                                : checker.types().integer();
  // SingleValue is read as a Double slot holding the float's value.
  if (a.width == Width::f32) result = checker.types().double_();
  auto call = std::make_unique<LibCall>(result, at, run_read);
  call->parameter = static_cast<int>(a.width);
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
  if (!size) call->store = store_block_little_endian;
  call->args.push_back(std::move(self));
  return call;
}

}  // namespace

bool block_has_member(const std::string& name) {
  return find_accessor(name) || same_name(name, "size") || same_name(name, "littleendian");
}

bool block_member_assignable(const std::string& name) {
  return find_accessor(name) || same_name(name, "littleendian");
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
