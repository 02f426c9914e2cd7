// The library's files: folder items, their members, and the functions that find them
// (GetFolderItem, SpecialFolder.Temporary...).
#include <cstdlib>

#include "library_functions.h"
#include "names.h"

namespace qvr::lang {

namespace {

struct ItemMember {
  const char* name;
  LibType result;
  LibCall::Run run;
};
extern const ItemMember item_members[];

// The folder item a member is used on; the call's parameter is the member's place in the table.
rt::ObjectRef item_of(LibCall& c, Frame& f) {
  return object_arg(c, f, 0, item_members[c.parameter].name);
}

void run_item_name(LibCall& c, Frame& f, Slot& out) {
  put_text(out, rt::folder_item_name(item_of(c, f)));
}
void run_item_exists(LibCall& c, Frame& f, Slot& out) {
  out.i = rt::folder_item_exists(item_of(c, f));
}
void run_item_directory(LibCall& c, Frame& f, Slot& out) {
  out.i = rt::folder_item_is_directory(item_of(c, f));
}
void run_item_length(LibCall& c, Frame& f, Slot& out) {
  out.i = static_cast<int32_t>(rt::folder_item_length(item_of(c, f)));
}
// ShellPath, NativePath and AbsolutePath are the same path here.
void run_item_path(LibCall& c, Frame& f, Slot& out) {
  put_text(out, rt::folder_item_path(item_of(c, f)));
}
void run_item_parent(LibCall& c, Frame& f, Slot& out) {
  put_object(out, rt::folder_item_parent(item_of(c, f)));
}
void run_item_delete(LibCall& c, Frame& f, Slot&) {
  rt::folder_item_delete(item_of(c, f));
}
void run_item_create_as_folder(LibCall& c, Frame& f, Slot&) {
  rt::folder_item_create_as_folder(item_of(c, f));
}
void run_item_child(LibCall& c, Frame& f, Slot& out) {
  rt::ObjectRef item = object_arg(c, f, 0, "Child");
  Str n = c.args[1]->string(f);
  try {
    put_object(out, rt::folder_item_child(item, n.view()));
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
}

void run_new_folder_item(LibCall& c, Frame& f, Slot& out) {
  std::string path = c.args.empty() ? "." : c.args[0]->string(f).str();
  put_object(out, rt::make_folder_item(path));
}

const ItemMember item_members[] = {
    {"Name", LibType::string, run_item_name},
    {"Exists", LibType::boolean, run_item_exists},
    {"Directory", LibType::boolean, run_item_directory},
    {"Length", LibType::integer, run_item_length},
    {"ShellPath", LibType::string, run_item_path},
    {"NativePath", LibType::string, run_item_path},
    {"AbsolutePath", LibType::string, run_item_path},
    {"Parent", LibType::folder_item, run_item_parent},
    {"Delete", LibType::none, run_item_delete},
    {"CreateAsFolder", LibType::none, run_item_create_as_folder},
};

}  // namespace

// ---- finding folder items ----

void run_get_folder_item(LibCall& l, Frame& f, Slot& out) {
  std::string path = l.args[0]->string(f).str();
  put_object(out, rt::make_folder_item(path.empty() ? "." : path));
}

void run_temporary_folder(LibCall&, Frame&, Slot& out) {
  const char* dir = std::getenv("TMPDIR");
  put_object(out, rt::make_folder_item(dir && *dir ? dir : "/tmp"));
}

void run_working_folder(LibCall&, Frame&, Slot& out) {
  put_object(out, rt::make_folder_item("."));
}

// ---- the members of a folder item ----

bool folder_item_has_member(const std::string& name) {
  if (same_name(name, "child") || stream_opener_has_member(name)) return true;
  for (const auto& m : item_members)
    if (same_name(m.name, name)) return true;
  return false;
}

void add_folder_item_member_names(std::vector<std::string>& names) {
  names.push_back("FolderItem.Child");
  for (const auto& m : item_members) names.push_back(std::string("FolderItem.") + m.name);
}

ExprPtr folder_item_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                           const std::vector<const ast::Expr*>* args) {
  if (stream_opener_has_member(name)) return stream_opener(checker, at, self, name, args);
  if (same_name(name, "child")) {
    if (!args || args->size() != 1 || !(*args)[0]) {
      checker.error(at, "FolderItem.Child takes the name of the child");
      return checker.error_node(at);
    }
    ExprPtr child = checker.expr_as(*(*args)[0], checker.types().string(), "the child's name");
    if (child->type->kind == Kind::error) return child;
    auto call = std::make_unique<LibCall>(checker.object_type("FolderItem"), at, run_item_child);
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
    auto call = std::make_unique<LibCall>(lib_type(checker, m.result), at, m.run);
    call->parameter = static_cast<int>(&m - item_members);
    call->args.push_back(std::move(self));
    return call;
  }
  return nullptr;
}

ExprPtr new_folder_item(Checker& checker, Location at, const ClassInfo* cls,
                        const std::vector<const ast::Expr*>& args) {
  if (args.size() > 1) {
    checker.error(at, "New FolderItem takes a path");
    return checker.error_node(at);
  }
  auto call = std::make_unique<LibCall>(checker.types().object(cls), at, run_new_folder_item);
  if (args.size() == 1 && args[0]) {
    call->args.push_back(checker.expr_as(*args[0], checker.types().string(), "the path"));
    if (call->args.back()->type->kind == Kind::error) return checker.error_node(at);
  }
  return call;
}

}  // namespace qvr::lang
