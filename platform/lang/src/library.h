// The built-in library of host code: text, numbers, arrays, output, memory blocks, folder items.
//
// Every built-in function is one entry of the table in library.cpp: its name as host code
// writes it, its signature, and the named function that does its work. The functions live in
// one file per theme (library_text.cpp, library_maths.cpp...).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "checker.h"
#include "exec.h"
#include "host.h"

namespace qvr::lang {

// A call of a library function: `run` reads the arguments it needs and writes the result.
class LibCall : public SlotExpr<LibCall, Place> {
 public:
  using Run = void (*)(LibCall& call, Frame& f, Slot& out);
  using Store = void (*)(LibCall& call, Frame& f, Slot& value);
  LibCall(const Type* t, Location at, Run run) : SlotExpr(t, at), run(run) {}
  void produce(Frame& f, Slot& out) {
    // What the runtime raises under a built-in (host code that the window server's events
    // ran, say) reaches host code at this call.
    try {
      run(*this, f, out);
    } catch (const rt::HostException& e) {
      rethrow_host(e);
    }
  }
  void assign(Frame& f, Slot& value) override;

  Run run;
  Store store = nullptr;  // set for assignable members (mb.Long(0) = 5)
  std::vector<ExprPtr> args;
  int parameter = 0;  // what a shared run function needs to tell its uses apart
};

// The types a library signature names.
enum class LibType : unsigned char {
  none,
  integer,
  double_,
  boolean,
  string,
  color,
  strings,  // String()
  folder_item,
  window,
};

struct LibraryFunction {
  // Checks the arguments and builds the call, for the built-ins whose signature is not fixed.
  using Check = ExprPtr (*)(Checker& checker, Location at, std::vector<ExprPtr>& args,
                            const LibraryFunction& function);
  const char* name;  // as host code writes it: "InStr", "Encodings.UTF8", ".Append" for a member
  LibCall::Run run;  // the work of a call
  LibType result = LibType::none;
  LibType params[4] = {};  // up to the first LibType::none
  unsigned char required = 0;
  Check check = nullptr;  // null: the arguments are checked against `params`
  int parameter = 0;      // given to the call (what a shared run function tells apart)
};

// The name for messages: an array's member without its leading '.'.
inline const char* call_name(const LibraryFunction& function) {
  return function.name[0] == '.' ? function.name + 1 : function.name;
}

// The whole table, in the order the reference lists it.
struct LibraryTable {
  const LibraryFunction* begin;
  const LibraryFunction* end;
};
LibraryTable library_functions();

// ---- for the files of the library ----

using LibArgs = std::vector<ExprPtr>;

const Type* lib_type(Checker& checker, LibType t);
// A call of `run` with the arguments, of type `result`.
ExprPtr make_call(const Type* result, Location at, LibCall::Run run, LibArgs& args,
                  int parameter = 0);
// The call an entry describes, once its arguments are checked.
ExprPtr make_call(Checker& checker, Location at, const LibraryFunction& function, LibArgs& args);
// Converts argument i (when given) to `t`; false after reporting that it does not fit.
bool want_arg(Checker& checker, LibArgs& args, size_t i, const Type* t, const char* function);
// Checks the count and converts every argument to its type in `function.params`.
bool check_signature(Checker& checker, Location at, LibArgs& args, const LibraryFunction& function);

inline Str text_arg(LibCall& c, Frame& f, size_t i) {
  return c.args[i]->string(f);
}
inline int32_t whole_arg(LibCall& c, Frame& f, size_t i) {
  return c.args[i]->integer(f);
}
inline double real_arg(LibCall& c, Frame& f, size_t i) {
  return c.args[i]->real(f);
}
inline void put_text(Slot& out, std::string_view bytes, uint32_t encoding = kEncodingUTF8) {
  out.p = Str(bytes, encoding).release();
}
inline void put_text(Slot& out, const Str& s) {
  out.p = Str(s).release();
}

// ---- library_streams.cpp ----
bool stream_has_member(const std::string& owner, const std::string& name);
bool stream_member_assignable(const std::string& owner, const std::string& name);
void add_stream_member_names(std::vector<std::string>& names);
ExprPtr stream_member(Checker& checker, Location at, ExprPtr& self, const std::string& owner,
                      const std::string& name, const std::vector<const ast::Expr*>* args);
ExprPtr new_binary_stream(Checker& checker, Location at, const ClassInfo* cls,
                          const std::vector<const ast::Expr*>& args);
// The FolderItem members that open streams (OpenAsTextFile...).
bool stream_opener_has_member(const std::string& name);
ExprPtr stream_opener(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                      const std::vector<const ast::Expr*>* args);

// ---- library_threads.cpp ----
bool thread_has_member(const std::string& name);
bool thread_member_assignable(const std::string& name);
void add_thread_member_names(std::vector<std::string>& names);
ExprPtr thread_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                      const std::vector<const ast::Expr*>* args);

// ---- library_introspection.cpp ----
ExprPtr check_get_type(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
bool introspection_has_member(const std::string& owner, const std::string& name);
bool introspection_member_assignable(const std::string& owner, const std::string& name);
void add_introspection_member_names(std::vector<std::string>& names);
ExprPtr introspection_member(Checker& checker, Location at, ExprPtr& self, const std::string& owner,
                             const std::string& name, const std::vector<const ast::Expr*>* args);

// ---- the members of the runtime's built-in objects (library_objects.cpp) ----

bool library_has_member(const ClassInfo* cls, const std::string& name);
ExprPtr library_member(Checker& checker, Location at, ExprPtr& self, const ClassInfo* cls,
                       const std::string& name, const std::vector<const ast::Expr*>* args);
PlacePtr library_place(Checker& checker, Location at, ExprPtr& self, const ClassInfo* cls,
                       const std::string& name, const std::vector<const ast::Expr*>* args);
ExprPtr library_new(Checker& checker, Location at, const ClassInfo* cls,
                    const std::vector<const ast::Expr*>& args);
ExprPtr make_text_of(Checker& checker, ExprPtr value);

// Text as Str writes numbers: integers in full, doubles with seven significant digits; `single`
// when the value is a Single's, whose own shortest decimal is then the one rounded.
std::string format_str(double value, bool single = false);
// The decimal number at the start of the text, after spaces and tabs, as Val reads it: a sign,
// digits with or without a point, an exponent; 0 when there is none ("0x10" is 0, "inf" 0).
// `length` gets how much of the text the number took, 0 when there is none.
double decimal_number(std::string_view text, size_t* length = nullptr);
// Format(value, "#,##0.00") and the other patterns of the host; `single` when the value is a
// Single's, whose own shortest decimal is then the one rounded.
std::string format_number(double value, const std::string& pattern, bool single = false);

}  // namespace qvr::lang
