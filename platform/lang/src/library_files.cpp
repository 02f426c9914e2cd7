// The library's files: folder items, their members, and the functions that find them
// (GetFolderItem, SpecialFolder.Temporary...).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "library_functions.h"
#include "names.h"

namespace qvr::lang {

namespace {

// What LastErrorCode tells after an operation on a folder item.
enum ItemError {
  kNoError = 0,
  kDestinationMissing = 101,  // the folder to move or copy into is not there
  kNotFound = 102,
  kAccessDenied = 103,
  kNoMemory = 104,
  kInUse = 105,  // also: something is already where the item was to go
  kInvalidName = 106,
};

// kDestinationMissing does not come from here, as no errno tells it from a missing item;
// run_item_move_or_copy sets it itself.
int error_of(int error) {
  switch (error) {
    case 0:
      return kNoError;
    case ENOENT:
    case ENOTDIR:
      return kNotFound;
    case ENOMEM:
      return kNoMemory;
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return kInUse;
    case ENAMETOOLONG:
    case EINVAL:
      return kInvalidName;
    // Whatever is not named above reads as access denied, a full disk (ENOSPC) or a move between
    // file systems (EXDEV) included.
    default:
      return kAccessDenied;
  }
}

// When object_result is set it decides the type of the call and result is ignored; run_item_date's
// members leave result at none for that reason.
struct ItemMember {
  const char* name;
  LibType result;
  LibCall::Run run;
  LibType param = LibType::none;        // the one argument, if any
  const char* object_result = nullptr;  // a result of a class LibType does not name
};
// Declared ahead of its definition because the functions below look up their own names in the
// table, while the table needs their addresses.
extern const ItemMember item_members[];

// The folder item a member is used on; the call's parameter is the member's place in the table.
rt::ObjectRef item_of(LibCall& c, Frame& f) {
  return object_arg(c, f, 0, item_members[c.parameter].name);
}

struct stat_result {
  bool ok;
  struct stat info;
};
// stat follows symbolic links, so a link to a folder counts as a folder and a link to nothing as
// missing. After a failure info is all zero and errno still holds the reason, which copy_tree
// returns.
stat_result stat_of(const std::string& path) {
  stat_result r{};
  r.ok = stat(path.c_str(), &r.info) == 0;
  return r;
}

// The names in a folder, as the Mac lists them: ignoring case, in order.
std::vector<std::string> entries_of(const rt::ObjectRef& item) {
  std::vector<std::string> names;
  DIR* dir = opendir(rt::folder_item_path_on_disk(item).c_str());
  // A file, a missing folder and one that may not be read give an empty list rather than an error,
  // so Count is 0 for them.
  if (!dir) return names;
  // The folder's own entry and its parent's are left out; other names that start with a dot are
  // kept and counted.
  while (dirent* e = readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = compare_text(a, b);
    // Names that differ only in case compare as equal, so their bytes decide. Without this their
    // places, and so what Item(i) returns, could vary between calls.
    return c != 0 ? c < 0 : a < b;
  });
  return names;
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
  rt::ObjectRef item = item_of(c, f);
  // Cleared so that a value left over from an earlier call is not taken for the reason of this
  // failure.
  errno = 0;
  bool done = rt::folder_item_delete(item);
  rt::set_folder_item_last_error(item, done ? kNoError : error_of(errno));
}
void run_item_create_as_folder(LibCall& c, Frame& f, Slot&) {
  rt::ObjectRef item = item_of(c, f);
  errno = 0;
  bool done = rt::folder_item_create_as_folder(item);
  rt::set_folder_item_last_error(item, done ? kNoError : error_of(errno));
}
void run_item_child(LibCall& c, Frame& f, Slot& out) {
  rt::ObjectRef item = item_of(c, f);
  Str n = c.args[1]->string(f);
  try {
    put_object(out, rt::folder_item_child(item, n.view()));
  } catch (const rt::HostException& e) {
    rethrow_host(e);
  }
}
// The folder is read afresh here and in Item, so a loop over Count and Item(i) rereads it at each
// step, and positions shift if files come or go meanwhile.
void run_item_count(LibCall& c, Frame& f, Slot& out) {
  out.i = static_cast<int32_t>(entries_of(item_of(c, f)).size());
}
// Item(i): 1 is the first; Nil past the last.
void run_item_item(LibCall& c, Frame& f, Slot& out) {
  rt::ObjectRef item = item_of(c, f);
  int32_t i = c.args[1]->integer(f);
  std::vector<std::string> names = entries_of(item);
  // An index of 0 or below gives Nil as well. Item(1) is names[0].
  if (i < 1 || static_cast<size_t>(i) > names.size()) return;
  put_object(out, rt::folder_item_child(item, names[i - 1]));
}
void run_item_last_error(LibCall& c, Frame& f, Slot& out) {
  out.i = rt::folder_item_last_error(item_of(c, f));
}
void run_item_permissions(LibCall& c, Frame& f, Slot& out) {
  stat_result st = stat_of(rt::folder_item_path_on_disk(item_of(c, f)));
  // The mask keeps the twelve permission bits and drops the file type that st_mode also holds. A
  // mode of 0644 is given as the number 420; a missing item gives 0.
  out.i = st.ok ? static_cast<int32_t>(st.info.st_mode & 07777) : 0;
}
// Runs when a program assigns Permissions; bits outside the mask are dropped without an error, and
// the outcome is left in LastErrorCode.
void store_item_permissions(LibCall& c, Frame& f, Slot& value) {
  rt::ObjectRef item = item_of(c, f);
  bool done = chmod(rt::folder_item_path_on_disk(item).c_str(), value.i & 07777) == 0;
  rt::set_folder_item_last_error(item, done ? kNoError : error_of(errno));
}
// parameter: the member; IsReadable and IsWriteable ask as the running user.
void run_item_access(LibCall& c, Frame& f, Slot& out) {
  // One function serves two members and the name in the table tells them apart, so renaming the
  // row there would change which access is asked about. A missing item gives false for both.
  bool read = same_name(item_members[c.parameter].name, "IsReadable");
  out.i = access(rt::folder_item_path_on_disk(item_of(c, f)).c_str(), read ? R_OK : W_OK) == 0;
}
void run_item_date(LibCall& c, Frame& f, Slot& out) {
  stat_result st = stat_of(rt::folder_item_path_on_disk(item_of(c, f)));
  if (!st.ok) return;  // Nil: nothing is there
  bool modified = same_name(item_members[c.parameter].name, "ModificationDate");
  // The file system keeps no creation time that stat gives; the status change stands in.
  put_object(out, make_date(modified ? st.info.st_mtime : st.info.st_ctime));
}

// A file's bytes and permissions copied to a path where nothing is; 0 or an errno.
int copy_file(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY);
  if (in < 0) return errno;
  struct stat info;
  fstat(in, &info);
  // O_EXCL makes the open fail with EEXIST if something has appeared at the path since the caller
  // looked, so nothing is overwritten. The permissions asked for are still reduced by the
  // process's umask.
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, info.st_mode & 07777);
  if (out < 0) {
    // Kept before close, which may set errno itself.
    int error = errno;
    close(in);
    return error;
  }
  char buffer[65536];
  int error = 0;
  for (ssize_t n; (n = read(in, buffer, sizeof buffer)) != 0;) {
    // A write that takes fewer bytes than it was given counts as a failure too; it need not set
    // errno, so EIO stands in when that is 0.
    if (n < 0 || write(out, buffer, static_cast<size_t>(n)) != n) {
      error = errno ? errno : EIO;
      break;
    }
  }
  close(in);
  // Some file systems report a failed write only at close. An error found earlier is kept, being
  // closer to the cause.
  if (close(out) != 0 && !error) error = errno;
  // An unfinished copy is removed, so a failure leaves no partial file that would block the next
  // attempt with EEXIST.
  if (error) unlink(to.c_str());
  return error;
}

// A folder and everything in it copied; 0 or an errno.
int copy_tree(const std::string& from, const std::string& to) {
  stat_result st = stat_of(from);
  if (!st.ok) return errno;
  if (!S_ISDIR(st.info.st_mode)) return copy_file(from, to);
  // The folder must exist before its entries can be copied into it. mkdir fails when something is
  // already there, so two trees are not merged.
  if (mkdir(to.c_str(), st.info.st_mode & 07777) != 0) return errno;
  DIR* dir = opendir(from.c_str());
  if (!dir) return errno;
  int error = 0;
  while (dirent* e = readdir(dir)) {
    // Following these two entries would copy the folder into itself without end.
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    error = copy_tree(from + "/" + e->d_name, to + "/" + e->d_name);
    // The first failure ends the whole copy, through each level of the recursion; what was copied
    // before it stays.
    if (error) break;
  }
  closedir(dir);
  return error;
}

// MoveFileTo and CopyFileTo: into the destination when it is a folder, else to its path;
// nothing already there is replaced.
void run_item_move_or_copy(LibCall& c, Frame& f, Slot&) {
  bool move = same_name(item_members[c.parameter].name, "MoveFileTo");
  rt::ObjectRef item = item_of(c, f);
  rt::ObjectRef destination = object_arg(c, f, 1, item_members[c.parameter].name);
  std::string from = rt::folder_item_path_on_disk(item);
  std::string to = rt::folder_item_path_on_disk(destination);
  // Moving /a/x.txt to the folder /b aims at /b/x.txt; if /b is not a folder, the item takes the
  // name /b itself.
  if (rt::folder_item_is_directory(destination)) to += "/" + rt::folder_item_name(item);
  // The checks come before any change on disk, and their order decides which code is reported when
  // several apply.
  int error = 0;
  if (!rt::folder_item_exists(item)) {
    error = ENOENT;
  } else if (stat_of(to).ok) {
    // Needed for moves above all, since rename would silently replace an existing file.
    error = EEXIST;
  } else if (to.compare(0, from.size() + 1, from + "/") == 0) {
    // The slash added to from makes the comparison stop at whole names: /a/b cannot go to /a/b/c,
    // but /a/bc is allowed.
    error = EINVAL;  // a folder into itself
  } else if (!rt::folder_item_parent(destination) ||
             !stat_of(to.substr(0, to.rfind('/') ? to.rfind('/') : 1)).ok) {
    // Set directly because it has no errno. The folder looked for is the target path up to its
    // last slash, or "/" itself for a path such as /x.
    rt::set_folder_item_last_error(item, kDestinationMissing);
    return;
  } else if (move) {
    if (rename(from.c_str(), to.c_str()) != 0) error = errno;
    // rename cannot cross file systems, so a file is copied and then removed. A folder is not, and
    // its EXDEV ends as kAccessDenied.
    if (error == EXDEV && !S_ISDIR(stat_of(from).info.st_mode)) {
      error = copy_file(from, to);
      // The original is deleted only after a complete copy, so a failed move leaves it in place.
      if (!error && unlink(from.c_str()) != 0) error = errno;
    }
  } else {
    error = copy_tree(from, to);
  }
  // The code is kept on the item and not on the destination; success stores 0 and so clears an
  // earlier failure.
  rt::set_folder_item_last_error(item, error_of(error));
}

void run_new_folder_item(LibCall& c, Frame& f, Slot& out) {
  std::string path = c.args.empty() ? "." : c.args[0]->string(f).str();
  put_object(out, rt::make_folder_item(path));
}

// A call's parameter is its row here. Rows that share a run function are told apart by name inside
// it: "IsReadable", "ModificationDate" and "MoveFileTo" must match the strings compared there.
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
    {"Child", LibType::folder_item, run_item_child, LibType::string},
    {"Count", LibType::integer, run_item_count},
    {"Item", LibType::folder_item, run_item_item, LibType::integer},
    {"LastErrorCode", LibType::integer, run_item_last_error},
    {"Permissions", LibType::integer, run_item_permissions},
    {"IsReadable", LibType::boolean, run_item_access},
    {"IsWriteable", LibType::boolean, run_item_access},
    {"ModificationDate", LibType::none, run_item_date, LibType::none, "Date"},
    {"CreationDate", LibType::none, run_item_date, LibType::none, "Date"},
    {"MoveFileTo", LibType::none, run_item_move_or_copy, LibType::folder_item},
    {"CopyFileTo", LibType::none, run_item_move_or_copy, LibType::folder_item},
};

}  // namespace

// ---- finding folder items ----

void run_get_folder_item(LibCall& l, Frame& f, Slot& out) {
  std::string path = l.args[0]->string(f).str();
  // An empty path means the working folder, as New FolderItem without a path does.
  put_object(out, rt::make_folder_item(path.empty() ? "." : path));
}

void run_temporary_folder(LibCall&, Frame&, Slot& out) {
  const char* dir = std::getenv("TMPDIR");
  // TMPDIR set to nothing is treated as if it were not set.
  put_object(out, rt::make_folder_item(dir && *dir ? dir : "/tmp"));
}

void run_working_folder(LibCall&, Frame&, Slot& out) {
  put_object(out, rt::make_folder_item("."));
}

// The user's folders, where a Mac has them under the home folder ($HOME); the parameter is
// the place in kHomeFolders.
void run_home_folder(LibCall& c, Frame&, Slot& out) {
  // The first place is empty and stands for the home folder itself, to which nothing is appended.
  static const char* const kHomeFolders[] = {"", "Desktop", "Documents",
                                             "Library/Application Support", "Library/Preferences"};
  const char* home = std::getenv("HOME");
  std::string path = home && *home ? home : "/";
  const char* inside = kHomeFolders[c.parameter];
  if (*inside) path += std::string("/") + inside;
  put_object(out, rt::make_folder_item(path));
}

// ---- the members of a folder item ----

bool folder_item_has_member(const std::string& name) {
  if (stream_opener_has_member(name)) return true;
  for (const auto& m : item_members)
    if (same_name(m.name, name)) return true;
  return false;
}

// Must agree with folder_item_member, which gives a store to this same member and no other in the
// table.
bool folder_item_member_assignable(const std::string& name) {
  return same_name(name, "Permissions");
}

void add_folder_item_member_names(std::vector<std::string>& names) {
  for (const auto& m : item_members) names.push_back(std::string("FolderItem.") + m.name);
}

ExprPtr folder_item_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                           const std::vector<const ast::Expr*>* args) {
  // The stream opener's names are tried first here and in folder_item_has_member, so they would
  // win over a row of the same name.
  if (stream_opener_has_member(name)) return stream_opener(checker, at, self, name, args);
  for (const auto& m : item_members) {
    if (!same_name(m.name, name)) continue;
    // The table allows for one argument at most, so a member's param alone tells how many to
    // expect.
    size_t wanted = m.param == LibType::none ? 0 : 1;
    size_t given = args ? args->size() : 0;
    // An argument list may hold a null entry, which counts as a missing argument and is caught
    // before it is dereferenced below.
    if (given != wanted || (wanted && !(*args)[0])) {
      checker.error(at, std::string("FolderItem.") + m.name +
                            (wanted ? " takes one argument" : " takes no arguments"));
      return checker.error_node(at);
    }
    const Type* result =
        m.object_result ? checker.object_type(m.object_result) : lib_type(checker, m.result);
    auto call = std::make_unique<LibCall>(result, at, m.run);
    call->parameter = static_cast<int>(&m - item_members);
    if (same_name(m.name, "Permissions")) call->store = store_item_permissions;
    // The item goes in as argument 0 and the member's own argument as 1, the places the run
    // functions read.
    call->args.push_back(std::move(self));
    if (wanted) {
      ExprPtr arg = checker.expr_as(*(*args)[0], lib_type(checker, m.param),
                                    std::string("the argument of FolderItem.") + m.name);
      // The error node goes back as it is, so the mistake already found in the argument is not
      // reported a second time here.
      if (arg->type->kind == Kind::error) return arg;
      call->args.push_back(std::move(arg));
    }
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
  // A null argument is passed over, leaving the call without arguments, and run_new_folder_item
  // then uses the working folder.
  if (args.size() == 1 && args[0]) {
    call->args.push_back(checker.expr_as(*args[0], checker.types().string(), "the path"));
    if (call->args.back()->type->kind == Kind::error) return checker.error_node(at);
  }
  return call;
}

}  // namespace qvr::lang
