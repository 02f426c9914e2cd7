// The members host code uses on the runtime's built-in objects: memory blocks, folder items
// and exceptions, and the functions that make them.
#include <cstdlib>
#include <cstring>

#include "host.h"
#include "host_nodes.h"
#include "library.h"
#include "machine.h"
#include "names.h"
#include "nodes.h"

namespace qvr::lang {

namespace {

using Args = std::vector<ExprPtr>;

rt::ObjectRef object_arg(LibCall& c, Frame& f, size_t i, const char* what) {
  Obj o = c.args[i]->object(f);
  if (!o) raise_nil_object(std::string(what) + " was used on Nil");
  return rt::ObjectRef::retain(static_cast<rt::Object*>(o.get()));
}

void put_object(Slot& out, rt::ObjectRef o) {
  out.p = o.release();
}
void put_text(Slot& out, const std::string& s) {
  out.p = Str(s).detach();
}

bool is_class(const ClassInfo* cls, const char* name) {
  const ClassInfo* owner = cls ? cls->runtime_ancestor() : nullptr;
  const rt::Class* rc = owner ? static_cast<const rt::Class*>(owner->runtime_class) : nullptr;
  if (!rc) return false;
  for (const rt::Class* c = rc; c; c = c->super())
    if (same_name(c->name(), name)) return true;
  return false;
}

bool is_exception_class(const ClassInfo* cls) {
  const ClassInfo* owner = cls ? cls->runtime_ancestor() : nullptr;
  const rt::Class* rc = owner ? static_cast<const rt::Class*>(owner->runtime_class) : nullptr;
  return rc && rc->is_exception();
}

// ---- memory blocks ----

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
    out.p = Str(std::string_view(reinterpret_cast<char*>(p), length), kEncodingUnknown).detach();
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

ExprPtr block_property(Checker& checker, Location at, ExprPtr& self, const std::string& name) {
  if (same_name(name, "size")) {
    auto call = std::make_unique<LibCall>(
        checker.types().integer(), at, [](LibCall& c, Frame& f, Slot& out) {
          out.i = rt::memory_block_size(object_arg(c, f, 0, "Size"));
        });
    call->args.push_back(std::move(self));
    return call;
  }
  if (same_name(name, "littleendian")) {
    auto call = std::make_unique<LibCall>(
        checker.types().boolean(), at, [](LibCall& c, Frame& f, Slot& out) {
          out.i = rt::memory_block_little_endian(object_arg(c, f, 0, "LittleEndian"));
        });
    call->store = [](LibCall& c, Frame& f, Slot& value) {
      rt::set_memory_block_little_endian(object_arg(c, f, 0, "LittleEndian"), value.i != 0);
    };
    call->args.push_back(std::move(self));
    return call;
  }
  return nullptr;
}

// ---- folder items ----

struct ItemMember {
  const char* name;
  Kind result;
  LibCall::Run run;
};

const ItemMember item_members[] = {
    {"name", Kind::string,
     [](LibCall& c, Frame& f, Slot& out) {
       put_text(out, rt::folder_item_name(object_arg(c, f, 0, "Name")));
     }},
    {"exists", Kind::boolean,
     [](LibCall& c, Frame& f, Slot& out) {
       out.i = rt::folder_item_exists(object_arg(c, f, 0, "Exists"));
     }},
    {"directory", Kind::boolean,
     [](LibCall& c, Frame& f, Slot& out) {
       out.i = rt::folder_item_is_directory(object_arg(c, f, 0, "Directory"));
     }},
    {"length", Kind::integer,
     [](LibCall& c, Frame& f, Slot& out) {
       out.i = static_cast<int32_t>(rt::folder_item_length(object_arg(c, f, 0, "Length")));
     }},
    {"shellpath", Kind::string,
     [](LibCall& c, Frame& f, Slot& out) {
       put_text(out, rt::folder_item_path(object_arg(c, f, 0, "ShellPath")));
     }},
    {"nativepath", Kind::string,
     [](LibCall& c, Frame& f, Slot& out) {
       put_text(out, rt::folder_item_path(object_arg(c, f, 0, "NativePath")));
     }},
    {"absolutepath", Kind::string,
     [](LibCall& c, Frame& f, Slot& out) {
       put_text(out, rt::folder_item_path(object_arg(c, f, 0, "AbsolutePath")));
     }},
    {"parent", Kind::object,
     [](LibCall& c, Frame& f, Slot& out) {
       put_object(out, rt::folder_item_parent(object_arg(c, f, 0, "Parent")));
     }},
    {"delete", Kind::none,
     [](LibCall& c, Frame& f, Slot&) { rt::folder_item_delete(object_arg(c, f, 0, "Delete")); }},
    {"createasfolder", Kind::none,
     [](LibCall& c, Frame& f, Slot&) {
       rt::folder_item_create_as_folder(object_arg(c, f, 0, "CreateAsFolder"));
     }},
};

const Type* kind_type(Checker& checker, Kind k) {
  switch (k) {
    case Kind::string:
      return checker.types().string();
    case Kind::boolean:
      return checker.types().boolean();
    case Kind::integer:
      return checker.types().integer();
    case Kind::object:
      return checker.object_type("FolderItem");
    default:
      return checker.types().none();
  }
}

ExprPtr item_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                    const std::vector<const ast::Expr*>* args) {
  if (same_name(name, "child")) {
    if (!args || args->size() != 1 || !(*args)[0]) {
      checker.error(at, "FolderItem.Child takes the name of the child");
      return checker.error_node(at);
    }
    ExprPtr child = checker.expr_as(*(*args)[0], checker.types().string(), "the child's name");
    if (child->type->kind == Kind::error) return child;
    auto call = std::make_unique<LibCall>(
        checker.object_type("FolderItem"), at, [](LibCall& c, Frame& f, Slot& out) {
          rt::ObjectRef item = object_arg(c, f, 0, "Child");
          Str n = c.args[1]->string(f);
          try {
            put_object(out, rt::folder_item_child(item, n.view()));
          } catch (const rt::HostException& e) {
            rethrow_host(e);
          }
        });
    call->args.push_back(std::move(self));
    call->args.push_back(std::move(child));
    return call;
  }
  for (const auto& m : item_members) {
    if (!same_name(m.name, name)) continue;
    if (args && !args->empty()) {
      checker.error(at, std::string("FolderItem.") + name + " takes no arguments");
      return checker.error_node(at);
    }
    auto call = std::make_unique<LibCall>(kind_type(checker, m.result), at, m.run);
    call->args.push_back(std::move(self));
    return call;
  }
  return nullptr;
}

}  // namespace

bool library_has_member(const ClassInfo* cls, const std::string& name) {
  if (is_class(cls, "memoryblock"))
    return find_accessor(name) || same_name(name, "size") || same_name(name, "littleendian");
  if (is_class(cls, "folderitem")) {
    if (same_name(name, "child")) return true;
    for (const auto& m : item_members)
      if (same_name(m.name, name)) return true;
  }
  if (is_exception_class(cls) && same_name(name, "message")) return true;
  return false;
}

ExprPtr library_member(Checker& checker, Location at, ExprPtr& self, const ClassInfo* cls,
                       const std::string& name, const std::vector<const ast::Expr*>* args) {
  if (is_class(cls, "memoryblock")) {
    if (const Accessor* a = find_accessor(name)) {
      ExprPtr call = accessor_call(checker, at, self, *a, args);
      return call ? std::move(call) : checker.error_node(at);
    }
    if (ExprPtr p = block_property(checker, at, self, name)) return p;
  }
  if (is_class(cls, "folderitem"))
    if (ExprPtr m = item_member(checker, at, self, name, args)) return m;
  if (is_exception_class(cls) && same_name(name, "message") && (!args || args->empty()))
    return std::make_unique<RuntimeProperty>(checker.types().string(), at, std::move(self),
                                             "Message");
  return nullptr;
}

PlacePtr library_place(Checker& checker, Location at, ExprPtr& self, const ClassInfo* cls,
                       const std::string& name, const std::vector<const ast::Expr*>* args) {
  bool block_member =
      is_class(cls, "memoryblock") && (find_accessor(name) || same_name(name, "littleendian"));
  bool message = is_exception_class(cls) && same_name(name, "message") && !args;
  if (!block_member && !message) {
    if (library_has_member(cls, name)) {
      checker.error(at, "'" + name + "' of " + cls->name + " cannot be assigned to");
      self = checker.error_node(at);
    }
    return nullptr;
  }
  ExprPtr e = library_member(checker, at, self, cls, name, args);
  if (e->type->kind == Kind::error) {
    self = checker.error_node(at);
    return nullptr;
  }
  return PlacePtr(static_cast<Place*>(e.release()));
}

ExprPtr library_new(Checker& checker, Location at, const ClassInfo* cls,
                    const std::vector<const ast::Expr*>& args) {
  if (same_name(cls->name, "memoryblock")) {
    if (args.size() != 1 || !args[0]) {
      checker.error(at, "New MemoryBlock takes its size in bytes");
      return checker.error_node(at);
    }
    ExprPtr size = checker.expr_as(*args[0], checker.types().integer(), "the size");
    if (size->type->kind == Kind::error) return size;
    auto call = std::make_unique<LibCall>(
        checker.types().object(cls), at, [](LibCall& c, Frame& f, Slot& out) {
          int32_t n = c.args[0]->integer(f);
          if (n < 0) raise_out_of_bounds("a MemoryBlock of " + std::to_string(n) + " bytes");
          put_object(out, rt::make_memory_block(n));
        });
    call->args.push_back(std::move(size));
    return call;
  }
  if (same_name(cls->name, "picture")) {
    if (args.size() < 2 || args.size() > 3) {
      checker.error(at, "New Picture takes a width, a height and optionally a depth");
      return checker.error_node(at);
    }
    auto call = std::make_unique<LibCall>(
        checker.types().object(cls), at, [](LibCall& c, Frame& f, Slot& out) {
          int32_t w = c.args[0]->integer(f);
          int32_t h = c.args[1]->integer(f);
          if (w <= 0 || h <= 0)
            raise_out_of_bounds("a Picture of " + std::to_string(w) + " x " + std::to_string(h));
          put_object(out, rt::Runtime::current().make_picture(w, h));
        });
    for (const ast::Expr* a : args) {
      if (!a) {
        checker.error(at, "New Picture's arguments may not be left out");
        return checker.error_node(at);
      }
      call->args.push_back(checker.expr_as(*a, checker.types().integer(), "a Picture size"));
      if (call->args.back()->type->kind == Kind::error) return checker.error_node(at);
    }
    return call;
  }
  if (same_name(cls->name, "folderitem")) {
    if (args.size() > 1) {
      checker.error(at, "New FolderItem takes a path");
      return checker.error_node(at);
    }
    auto call = std::make_unique<LibCall>(checker.types().object(cls), at,
                                          [](LibCall& c, Frame& f, Slot& out) {
                                            std::string path = ".";
                                            if (!c.args.empty()) path = c.args[0]->string(f).str();
                                            put_object(out, rt::make_folder_item(path));
                                          });
    if (args.size() == 1 && args[0]) {
      call->args.push_back(checker.expr_as(*args[0], checker.types().string(), "the path"));
      if (call->args.back()->type->kind == Kind::error) return checker.error_node(at);
    }
    return call;
  }
  return nullptr;
}

void add_object_library(std::map<std::string, Builtin>& t) {
  t["getfolderitem"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "GetFolderItem", args, 1, 2)) return nullptr;
    args[0] = c.convert(std::move(args[0]), c.types().string(), "the path");
    if (args[0]->type->kind == Kind::error) return nullptr;
    if (args.size() > 1) args.pop_back();  // the path type: shell paths are the only kind here
    auto call = std::make_unique<LibCall>(
        c.object_type("FolderItem"), at, [](LibCall& l, Frame& f, Slot& out) {
          std::string path = l.args[0]->string(f).str();
          put_object(out, rt::make_folder_item(path.empty() ? "." : path));
        });
    call->args = std::move(args);
    return call;
  }};
  t["specialfolder.temporary"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "SpecialFolder.Temporary", args, 0, 0)) return nullptr;
    return std::make_unique<LibCall>(
        c.object_type("FolderItem"), at, [](LibCall&, Frame&, Slot& out) {
          const char* dir = std::getenv("TMPDIR");
          put_object(out, rt::make_folder_item(dir && *dir ? dir : "/tmp"));
        });
  }};
  t["specialfolder.currentworkingdirectory"] = {[](Checker& c, Location at, Args& args) -> ExprPtr {
    if (!c.arity(at, "SpecialFolder.CurrentWorkingDirectory", args, 0, 0)) return nullptr;
    return std::make_unique<LibCall>(
        c.object_type("FolderItem"), at,
        [](LibCall&, Frame&, Slot& out) { put_object(out, rt::make_folder_item(".")); });
  }};
}

}  // namespace qvr::lang
