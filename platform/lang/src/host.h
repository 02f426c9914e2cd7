// The interpreter's side of the host runtime: the runtime's classes seen as types, their
// members bound to nodes at check time, host-defined classes made into runtime classes, and the
// conversions between slots and the runtime's values.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "qvr/runtime/overloads.h"
#include "qvr/runtime/runtime.h"

#include "ast.h"
#include "host_record.h"
#include "exec.h"
#include "program.h"

namespace qvr::lang {

class Checker;
struct CompiledProgram;

namespace rt = qvr::runtime;

// How a value of static type `from` fits a parameter of type `to`, by the runtime's rule of
// overloads. `maybe` is set when it does not fit as far as the types tell, but a value of that
// type could at run time (an object of a base class where a subclass is declared).
rt::Fit argument_fit(const Type* from, const Type* to, bool byref, bool* maybe = nullptr);

// Variants (library_variants.cpp): the classes the interpreter defines for them and for
// Dictionary, whether a type is Variant, and the conversions into and out of one.
void define_variant_classes(rt::Runtime& runtime);
// WeakRef (library_weakrefs.cpp): its class, and the notice that an object of host code has
// died, after which the WeakRefs to it give Nil.
void define_weak_ref_class(rt::Runtime& runtime);
// Ptr (library_memory.cpp): its class, and MemoryBlock to Ptr and back; null for other types.
void define_ptr_class(rt::Runtime& runtime);
ExprPtr ptr_conversion(Checker& checker, ExprPtr& value, const Type* to);
ExprPtr ptr_arithmetic(Checker& checker, ast::Op op, Location at, ExprPtr& l, ExprPtr& r);
void forget_weak_target(const void* object);
bool is_variant(const Type* t);
ExprPtr box_variant(Checker& checker, ExprPtr value);
ExprPtr unbox_variant(ExprPtr variant, const Type* to);
// Variant.TypeInteger…: null for another name.
ExprPtr variant_type_constant(Checker& checker, Location at, const std::string& name);
// An operator with a Variant on either side, done on the values they hold as the program
// runs: a Variant for arithmetic, a Boolean for a comparison.
ExprPtr variant_operation(Checker& checker, ast::Op op, Location at, ExprPtr l, ExprPtr r);
// What a Variant object (or null) holds; a new Variant holding a value (null for Nil); a value
// converted as a Variant converts to a type.
rt::Value variant_value(void* variant);
void* variant_of(const rt::Value& value);
rt::Value variant_as(const rt::Value& value, const Type* to);

// Introspection (library_introspection.cpp): its classes, defined beside Variant's.
void define_introspection_classes(rt::Runtime& runtime);
bool is_introspection_class(const std::string& name);
// Threads (library_threads.cpp): the class Thread with its Run event.
void define_thread_class(rt::Runtime& runtime);
// File streams (library_streams.cpp): BinaryStream, TextInputStream, TextOutputStream.
void define_stream_classes(rt::Runtime& runtime);
bool is_stream_class(const std::string& name);

class Host {
 public:
  explicit Host(rt::Runtime& runtime);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  rt::Runtime& runtime() { return runtime_; }

  // Every class the runtime knows becomes a ClassInfo the checker can name.
  void declare_classes(Checker& checker, CompiledProgram& program,
                       std::map<std::string, ClassInfo*>& classes);
  // Makes a class of host code known to the runtime, with its events and methods.
  void register_class(Checker& checker, ClassInfo& cls);
  const rt::Class* runtime_class(const ClassInfo* cls) const {
    return static_cast<const rt::Class*>(cls->runtime_class);
  }
  ClassInfo* class_info(const rt::Class* cls) const;

  // Members of runtime classes; null when the class has no member of that name (nothing is
  // reported then). `args` is null for a member named without an argument list.
  ExprPtr member(Checker& checker, Location at, ExprPtr self, const ClassInfo* cls,
                 const std::string& name, const std::vector<const ast::Expr*>* args);
  PlacePtr member_place(Checker& checker, Location at, ExprPtr self, const ClassInfo* cls,
                        const std::string& name, const std::vector<const ast::Expr*>* args);
  bool has_member(const ClassInfo* cls, const std::string& name) const;
  ExprPtr global_call(Checker& checker, Location at, const std::string& name,
                      const std::vector<const ast::Expr*>* args);
  ExprPtr class_constant(Checker& checker, Location at, const ClassInfo* cls,
                         const std::string& name);
  // New of a class the runtime made (not of host code): its Constructor, if any, runs.
  ExprPtr construct(Checker& checker, Location at, const ClassInfo* cls,
                    const std::vector<const ast::Expr*>& args);
  StmtPtr handler_stmt(Checker& checker, const ast::Stmt& s);
  // For a name host code used alone: "; did you mean CGContextQVR.kCGLineCapRound?" when a
  // plug-in class has a constant, property or method of that name; "" otherwise.
  std::string did_you_mean(const std::string& name) const;

  // The static type host code sees for a type of a declaration.
  const Type* type_of(Checker& checker, const rt::TypeRef& t);

 private:
  // The rule's score of a declaration for the arguments (-1: they do not fit); `maybe` set
  // when only the run can tell.
  int score(Checker& checker, const rt::Declaration& declaration,
            const std::vector<ExprPtr>& values, bool* maybe);
  // Reports why no declaration takes the arguments, as the checker does for host Subs.
  void refuse(Checker& checker, Location at, const std::string& name,
              const std::vector<const rt::Method*>& methods, const std::vector<ExprPtr>& values);
  // The method candidates of a call: plug-in, built-in, extension.
  ExprPtr call(Checker& checker, Location at, ExprPtr self, const ClassInfo* cls,
               const std::string& name, std::vector<const rt::Method*> methods,
               const std::vector<const ast::Expr*>& args);

  rt::Runtime& runtime_;
  const Host* previous_;  // the host of the run this one is inside of, if any
  std::unordered_map<const rt::Class*, ClassInfo*> infos_;
};

// ---- conversions between slots and runtime values ----
rt::Value to_value(const Type* t, const Slot& s);               // borrows the slot's reference
void from_value(const Type* t, const rt::Value& v, Slot& out);  // an owned reference
rt::TypeRef runtime_type(const Type* t);
// A runtime HostException turned into the interpreter's HostError, and back.
[[noreturn]] void rethrow_host(const rt::HostException& e);

ExprPtr host_isa(const Type* boolean, Location at, ExprPtr value, const ClassInfo* cls);
const Type* types_object(Checker& checker, const ClassInfo* cls);

// Runs a method of host code with the runtime's values: an event, a handler (given `sender`,
// the object whose event it is, for its first parameter, before `args`), or a method a
// plug-in calls. ByRef parameters write back into `args`.
rt::Value run_for_runtime(Function* fn, void* me, std::vector<rt::Value>& args,
                          const rt::Value* sender = nullptr);
// Hands an exception of host code to the runtime, which carries it back to the host code that
// called (the calls it has left go with it by the machine).
[[noreturn]] void carry_through_runtime(HostError& e);

// Instances of host classes: their class is remembered when it is made known to the runtime;
// the runtime finalizes each instance; when a program ends its classes are forgotten and what
// surviving instances hold is released.
void remember_host_class(const rt::Class* cls, ClassInfo* info);
// The room an instance of a class keeps for its record (the runtime class's language size).
uint32_t host_record_size(const ClassInfo* cls);
void finalize_host_object(rt::Object* object);
void forget_host_objects();

// The class the running program knows for a runtime class (of host code or not); null when
// none is running or it does not know the class.
ClassInfo* host_class_info(const rt::Class* cls);

}  // namespace qvr::lang
