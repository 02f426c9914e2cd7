// The members host code uses on the runtime's built-in objects: each class's members are found
// in the file of their theme (memory blocks, folder items); exceptions and pictures are here.
#include "host_nodes.h"
#include "library_functions.h"
#include "names.h"
#include "nodes.h"

namespace qvr::lang {

// Resolves members, assignments and New on the runtime's built-in classes while a program is
// checked, and builds the nodes that later run them. library_has_member answers whether a name
// exists, library_member builds the node that reads or calls it, library_place builds one that can
// be assigned to, and library_new builds a constructor call. The first three find the class
// through is_class and its relatives, which look at the runtime class behind a ClassInfo, and pass
// the work to the functions of that class. Building a node takes `self` over. At run time
// object_arg fetches an object argument, raising on Nil.
rt::ObjectRef object_arg(LibCall& c, Frame& f, size_t i, const char* what) {
  Obj o = c.args[i]->object(f);
  if (!o) raise_nil_object(std::string(what) + " was used on Nil");
  // retain gives the caller a reference of its own, so the object stays alive after the local `o`
  // has gone.
  return rt::ObjectRef::retain(static_cast<rt::Object*>(o.get()));
}

namespace {

// Null both for a null class and for one with no runtime ancestor. The tests below rely on that
// null to answer no.
const rt::Class* runtime_class_of(const ClassInfo* cls) {
  const ClassInfo* owner = cls ? cls->runtime_ancestor() : nullptr;
  return owner ? static_cast<const rt::Class*>(owner->runtime_class) : nullptr;
}

bool is_class(const ClassInfo* cls, const char* name) {
  // Climbs the superclasses, so a class derived from a built-in one has its members too.
  for (const rt::Class* c = runtime_class_of(cls); c; c = c->super())
    if (same_name(c->name(), name)) return true;
  return false;
}

bool is_exception_class(const ClassInfo* cls) {
  const rt::Class* rc = runtime_class_of(cls);
  return rc && rc->is_exception();
}

// The introspection class an object of `cls` is, or null.
const char* introspection_class(const ClassInfo* cls) {
  const rt::Class* rc = runtime_class_of(cls);
  return rc && is_introspection_class(rc->name()) ? rc->name().c_str() : nullptr;
}

// The stream class an object of `cls` is, or null.
const char* stream_class(const ClassInfo* cls) {
  // Only the class found is asked, not its superclasses as in is_class.
  const rt::Class* rc = runtime_class_of(cls);
  return rc && is_stream_class(rc->name()) ? rc->name().c_str() : nullptr;
}

bool is_message(const ClassInfo* cls, const std::string& name) {
  return is_exception_class(cls) && same_name(name, "message");
}

// Every check comes before the picture is made, so a refused size or depth allocates nothing.
// Width and height must each be 1 to 32767: 32767 x 1 passes, 32768 x 1 and 0 x 10 raise. Without
// a third argument the depth is 32.
void run_new_picture(LibCall& c, Frame& f, Slot& out) {
  int32_t w = c.args[0]->integer(f);
  int32_t h = c.args[1]->integer(f);
  int32_t depth = c.args.size() > 2 ? c.args[2]->integer(f) : 32;
  if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
    raise_out_of_bounds("a Picture of " + std::to_string(w) + " x " + std::to_string(h));
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16 && depth != 24 &&
      depth != 32)
    raise_out_of_bounds("a Picture of depth " + std::to_string(depth) +
                        " (1, 2, 4, 8, 16, 24 or 32)");
  rt::ObjectRef picture = rt::Runtime::current().make_picture(w, h, depth);
  // A failed allocation raises here, so New Picture does not quietly give Nil.
  if (!picture)
    raise_error("RuntimeException",
                "no memory for a Picture of " + std::to_string(w) + " x " + std::to_string(h));
  put_object(out, std::move(picture));
}

ExprPtr new_picture(Checker& checker, Location at, const ClassInfo* cls,
                    const std::vector<const ast::Expr*>& args) {
  if (args.size() < 2 || args.size() > 3) {
    checker.error(at, "New Picture takes a width, a height and optionally a depth");
    return checker.error_node(at);
  }
  auto call = std::make_unique<LibCall>(checker.types().object(cls), at, run_new_picture);
  for (const ast::Expr* a : args) {
    // A null entry is an argument left empty between commas; it has to be caught before *a is read
    // below.
    if (!a) {
      checker.error(at, "New Picture's arguments may not be left out");
      return checker.error_node(at);
    }
    // Converted to Integer here, which is what lets run_new_picture read each argument with
    // integer(f).
    call->args.push_back(checker.expr_as(*a, checker.types().integer(), "a Picture size"));
    if (call->args.back()->type->kind == Kind::error) return checker.error_node(at);
  }
  return call;
}

}  // namespace

// The first class that matches gives the final answer, so Message is looked for only when none of
// the classes above matched.
bool library_has_member(const ClassInfo* cls, const std::string& name) {
  if (is_class(cls, "memoryblock")) return block_has_member(name);
  if (is_class(cls, "folderitem")) return folder_item_has_member(name);
  if (is_class(cls, "date")) return date_has_member(name);
  if (is_class(cls, "dictionary")) return dictionary_has_member(name);
  if (is_class(cls, "variant")) return variant_has_member(name);
  if (is_class(cls, "weakref")) return weak_ref_has_member(name);
  if (is_class(cls, "ptr")) return ptr_has_member(name);
  if (is_class(cls, "thread")) return thread_has_member(name);
  if (const char* info = introspection_class(cls)) return introspection_has_member(info, name);
  if (const char* stream = stream_class(cls)) return stream_has_member(stream, name);
  return is_message(cls, name);
}

// A null from one class's function lets the search go on, so such a function must leave `self` in
// place when it returns null. A reported mistake comes back as an error node, which is not null
// and ends the search.
ExprPtr library_member(Checker& checker, Location at, ExprPtr& self, const ClassInfo* cls,
                       const std::string& name, const std::vector<const ast::Expr*>* args) {
  if (is_class(cls, "memoryblock"))
    if (ExprPtr m = block_member(checker, at, self, name, args)) return m;
  if (is_class(cls, "folderitem"))
    if (ExprPtr m = folder_item_member(checker, at, self, name, args)) return m;
  if (is_class(cls, "date"))
    if (ExprPtr m = date_member(checker, at, self, name, args)) return m;
  if (is_class(cls, "dictionary"))
    if (ExprPtr m = dictionary_member(checker, at, self, name, args)) return m;
  if (is_class(cls, "variant"))
    if (ExprPtr m = variant_member(checker, at, self, name, args)) return m;
  if (is_class(cls, "weakref"))
    if (ExprPtr m = weak_ref_member(checker, at, self, name, args)) return m;
  if (is_class(cls, "ptr"))
    if (ExprPtr m = ptr_member(checker, at, self, name, args)) return m;
  if (is_class(cls, "thread"))
    if (ExprPtr m = thread_member(checker, at, self, name, args)) return m;
  if (const char* info = introspection_class(cls))
    if (ExprPtr m = introspection_member(checker, at, self, info, name, args)) return m;
  if (const char* stream = stream_class(cls))
    if (ExprPtr m = stream_member(checker, at, self, stream, name, args)) return m;
  if (is_message(cls, name) && (!args || args->empty()))
    return std::make_unique<RuntimeProperty>(checker.types().string(), at, std::move(self),
                                             "Message");
  return nullptr;
}

// Has three outcomes. A place is returned when the member can be assigned to; null with `self`
// turned into an error node means a mistake was reported; null with `self` untouched means the
// library has no such member, and the caller may look elsewhere.
PlacePtr library_place(Checker& checker, Location at, ExprPtr& self, const ClassInfo* cls,
                       const std::string& name, const std::vector<const ast::Expr*>* args) {
  bool block_member = (is_class(cls, "memoryblock") && block_member_assignable(name)) ||
                      (is_class(cls, "ptr") && ptr_has_member(name)) ||
                      (is_class(cls, "date") && date_member_assignable(name)) ||
                      (is_class(cls, "folderitem") && folder_item_member_assignable(name)) ||
                      (is_class(cls, "thread") && thread_member_assignable(name)) ||
                      (is_class(cls, "dictionary") && dictionary_member_assignable(name)) ||
                      (introspection_class(cls) &&
                       introspection_member_assignable(introspection_class(cls), name)) ||
                      (stream_class(cls) && stream_member_assignable(stream_class(cls), name));
  // Assigning to Message takes no parentheses at all, while reading it also accepts empty ones.
  // With them, the assignment gets the error below.
  bool message = is_message(cls, name) && !args;
  if (!block_member && !message) {
    if (library_has_member(cls, name)) {
      checker.error(at, "'" + name + "' of " + cls->name + " cannot be assigned to");
      self = checker.error_node(at);
    }
    return nullptr;
  }
  ExprPtr e = library_member(checker, at, self, cls, name, args);
  // The mistake is already reported. `self` may have been moved into the failed call, so it is
  // given a fresh error node.
  if (e->type->kind == Kind::error) {
    self = checker.error_node(at);
    return nullptr;
  }
  // The cast is unchecked: each name an assignable test accepts must be built by library_member as
  // a node that is a Place, as LibCall and RuntimeProperty are used here. A new assignable member
  // has to keep to this.
  return PlacePtr(static_cast<Place*>(e.release()));
}

// Compares the class's own name, not its ancestors, so a derived class gets null here, as does a
// class without a constructor in this list.
ExprPtr library_new(Checker& checker, Location at, const ClassInfo* cls,
                    const std::vector<const ast::Expr*>& args) {
  if (same_name(cls->name, "memoryblock")) return new_memory_block(checker, at, cls, args);
  if (same_name(cls->name, "picture")) return new_picture(checker, at, cls, args);
  if (same_name(cls->name, "folderitem")) return new_folder_item(checker, at, cls, args);
  if (same_name(cls->name, "date")) return new_date(checker, at, cls, args);
  if (same_name(cls->name, "dictionary")) return new_dictionary(checker, at, cls, args);
  if (same_name(cls->name, "binarystream")) return new_binary_stream(checker, at, cls, args);
  if (same_name(cls->name, "weakref")) return new_weak_ref(checker, at, cls, args);
  return nullptr;
}

}  // namespace qvr::lang
