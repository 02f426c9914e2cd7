// The built-in library of host code: text, numbers, arrays, output, memory blocks, folder items.
#pragma once

#include <string>
#include <vector>

#include "checker.h"
#include "exec.h"

namespace qvr::lang {

// A call of a library function: `run` reads the arguments it needs and writes the result.
class LibCall : public SlotExpr<LibCall, Place> {
 public:
  using Run = void (*)(LibCall& call, Frame& f, Slot& out);
  using Store = void (*)(LibCall& call, Frame& f, Slot& value);
  LibCall(const Type* t, Location at, Run run) : SlotExpr(t, at), run(run) {}
  void produce(Frame& f, Slot& out) { run(*this, f, out); }
  void assign(Frame& f, Slot& value) override;

  Run run;
  Store store = nullptr;  // set for assignable members (mb.Long(0) = 5)
  std::vector<ExprPtr> args;
  int parameter = 0;  // what a shared run function needs to tell its uses apart
};

bool library_has_member(const ClassInfo* cls, const std::string& name);
ExprPtr library_member(Checker& checker, Location at, ExprPtr& self, const ClassInfo* cls,
                       const std::string& name, const std::vector<const ast::Expr*>* args);
PlacePtr library_place(Checker& checker, Location at, ExprPtr& self, const ClassInfo* cls,
                       const std::string& name, const std::vector<const ast::Expr*>* args);
ExprPtr library_new(Checker& checker, Location at, const ClassInfo* cls,
                    const std::vector<const ast::Expr*>& args);
ExprPtr make_text_of(Checker& checker, ExprPtr value);
// Adds the functions that make objects of the runtime (GetFolderItem, SpecialFolder...).
void add_object_library(std::map<std::string, Builtin>& table);

// Text as Str writes numbers: integers in full, doubles with seven significant digits.
std::string format_str(double value);
// Format(value, "#,##0.00") and the other patterns of the host.
std::string format_number(double value, const std::string& pattern);

}  // namespace qvr::lang
