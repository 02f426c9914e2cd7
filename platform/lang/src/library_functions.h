// The named functions of the library, by the file that holds them. library.cpp lists them in
// its table; a `run_` function does the work of a call, a `check_` function checks the
// arguments of a built-in whose signature is not fixed.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "host.h"
#include "library.h"

namespace qvr::lang {

// ---- library_system.cpp ----
void run_print(LibCall& c, Frame& f, Slot& out);
// The run_ functions share one signature so that a LibCall can hold a pointer to whichever does
// its work. The result goes in the member of out that fits the declared type, such as i for
// integers and booleans, d for doubles or p for objects; a call without a result leaves out alone.
void run_quit(LibCall& c, Frame& f, Slot& out);
void run_args(LibCall& c, Frame& f, Slot& out);
void run_command_line(LibCall& c, Frame& f, Slot& out);

// ---- library_faults.cpp ----
void run_fault_arm(LibCall& c, Frame& f, Slot& out);
// Takes the call, the exception's name, its reason and, if given, a whole number that arms it for
// every time when it is not 0. An empty call or exception name raises
// UnsupportedOperationException; an empty reason is accepted.
void run_fault_arm_cocoa_exception(LibCall& c, Frame& f, Slot& out);
// Unlike the two that arm, it passes the name on without checking that it is empty, so it raises
// no error of its own for one.
void run_fault_disarm(LibCall& c, Frame& f, Slot& out);
// Takes no name. What was armed is kept by the support library and not in the LibCall or the
// Frame, so it outlasts the call that armed it.
void run_faults_clear(LibCall& c, Frame& f, Slot& out);
// Gives 1 or 0 in out.i, and like run_fault_disarm does not refuse an empty name.
void run_fault_armed(LibCall& c, Frame& f, Slot& out);

// ---- library_conversions.cpp ----
ExprPtr check_str(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
// A run_ function gets the Frame of a running program, while a check_ function gets the Checker
// and a place in the source and returns an expression, so the two work at different stages.
void run_str(LibCall& c, Frame& f, Slot& out);
void run_val(LibCall& c, Frame& f, Slot& out);
// No run_ function of the same name is declared beside it: what it returns is the expression to be
// evaluated.
ExprPtr check_cdbl(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
ExprPtr check_format(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
ExprPtr check_hex(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
void run_format(LibCall& c, Frame& f, Slot& out);
void run_hex(LibCall& c, Frame& f, Slot& out);

// ---- library_text.cpp ----
void run_len(LibCall& c, Frame& f, Slot& out);
void run_lenb(LibCall& c, Frame& f, Slot& out);
void run_asc(LibCall& c, Frame& f, Slot& out);
void run_ascb(LibCall& c, Frame& f, Slot& out);
void run_chr(LibCall& c, Frame& f, Slot& out);
void run_left(LibCall& c, Frame& f, Slot& out);
void run_right(LibCall& c, Frame& f, Slot& out);
void run_mid(LibCall& c, Frame& f, Slot& out);
void run_midb(LibCall& c, Frame& f, Slot& out);
ExprPtr check_instr(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
void run_instr(LibCall& c, Frame& f, Slot& out);
void run_instrb(LibCall& c, Frame& f, Slot& out);
void run_replace(LibCall& c, Frame& f, Slot& out);
void run_replace_line_endings(LibCall& c, Frame& f, Slot& out);
void run_str_comp(LibCall& c, Frame& f, Slot& out);
void run_count_fields(LibCall& c, Frame& f, Slot& out);
void run_nth_field(LibCall& c, Frame& f, Slot& out);
void run_left_right_b(LibCall& c, Frame& f, Slot& out);
void run_titlecase(LibCall& c, Frame& f, Slot& out);
void run_end_of_line(LibCall& c, Frame& f, Slot& out);
void run_trim(LibCall& c, Frame& f, Slot& out);
void run_change_case(LibCall& c, Frame& f, Slot& out);
void run_split(LibCall& c, Frame& f, Slot& out);
ExprPtr check_join(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
void run_join(LibCall& c, Frame& f, Slot& out);
ExprPtr check_encoding_constant(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
void run_convert_encoding(LibCall& c, Frame& f, Slot& out);
void run_define_encoding(LibCall& c, Frame& f, Slot& out);
void run_encoding(LibCall& c, Frame& f, Slot& out);

// ---- library_maths.cpp ----
enum class Maths { sqrt, sin, cos, tan, atan, asin, acos, exp, log, floor, ceil, round };
void run_maths(LibCall& c, Frame& f, Slot& out);
void run_atan2(LibCall& c, Frame& f, Slot& out);
void run_pow(LibCall& c, Frame& f, Slot& out);
ExprPtr check_abs(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
void run_abs(LibCall& c, Frame& f, Slot& out);
ExprPtr check_min_max(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
void run_min_max(LibCall& c, Frame& f, Slot& out);
void run_min_max_whole(LibCall& c, Frame& f, Slot& out);
void run_rnd(LibCall& c, Frame& f, Slot& out);
void run_microseconds(LibCall& c, Frame& f, Slot& out);
void run_ticks(LibCall& c, Frame& f, Slot& out);
void run_rgb(LibCall& c, Frame& f, Slot& out);
void run_color_channel(LibCall& c, Frame& f, Slot& out);
void run_hsv_cmy(LibCall& c, Frame& f, Slot& out);
void run_color_model(LibCall& c, Frame& f, Slot& out);

// ---- library_arrays.cpp ----
ExprPtr check_ubound(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
void run_ubound_of_dimension(LibCall& c, Frame& f, Slot& out);
ExprPtr check_count(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
ExprPtr check_array_change(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
ExprPtr check_index_of(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
void run_index_of(LibCall& c, Frame& f, Slot& out);
ExprPtr check_sort(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);
void run_sort(LibCall& c, Frame& f, Slot& out);
ExprPtr check_array(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);

// ---- library_files.cpp ----
void run_get_folder_item(LibCall& c, Frame& f, Slot& out);

// ---- the window server (library_windows.cpp) ----

void run_screenshot(LibCall& c, Frame& f, Slot& out);
void run_window_server(LibCall& c, Frame& f, Slot& out);
void run_show_screen(LibCall& c, Frame& f, Slot& out);
void run_start_recording(LibCall& c, Frame& f, Slot& out);
void run_stop_recording(LibCall& c, Frame& f, Slot& out);
void run_screen_size(LibCall& c, Frame& f, Slot& out);
void run_mouse_move(LibCall& c, Frame& f, Slot& out);
void run_mouse_button(LibCall& c, Frame& f, Slot& out);
void run_scroll(LibCall& c, Frame& f, Slot& out);
void run_modifiers(LibCall& c, Frame& f, Slot& out);
void run_window_action(LibCall& c, Frame& f, Slot& out);
// From here to new_folder_item the definitions are in library_files.cpp, not with the window
// server's.
void run_temporary_folder(LibCall& c, Frame& f, Slot& out);
void run_working_folder(LibCall& c, Frame& f, Slot& out);
// The call's parameter picks the folder: 0 is home, 1 Desktop, 2 Documents, 3 Library/Application
// Support and 4 Library/Preferences. It indexes an array without a check, so the table that lists
// the function must keep to these.
void run_home_folder(LibCall& c, Frame& f, Slot& out);
// True also for the names the stream opener answers to, which add_folder_item_member_names does
// not add by itself.
bool folder_item_has_member(const std::string& name);
// Answers by name alone and is true just for Permissions, the member that folder_item_member
// equips with a store.
bool folder_item_member_assignable(const std::string& name);
void add_folder_item_member_names(std::vector<std::string>& names);
// Returns null, with no error reported, for an unknown name, and an error node when the arguments
// are wrong. On success self has been moved into the call, so the caller must not use it
// afterwards.
ExprPtr folder_item_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                           const std::vector<const ast::Expr*>* args);
// Takes no argument or one path; without a path the item is the working folder.
ExprPtr new_folder_item(Checker& checker, Location at, const ClassInfo* cls,
                        const std::vector<const ast::Expr*>& args);

// ---- library_memory.cpp ----
bool block_has_member(const std::string& name);
void add_block_member_names(std::vector<std::string>& names);
bool block_member_assignable(const std::string& name);
ExprPtr block_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                     const std::vector<const ast::Expr*>* args);
ExprPtr new_memory_block(Checker& checker, Location at, const ClassInfo* cls,
                         const std::vector<const ast::Expr*>& args);

// ---- library_dates.cpp ----
bool date_has_member(const std::string& name);
// A new Date holding a moment of the system's clock.
rt::ObjectRef make_date(std::time_t moment);
// False for an unknown name as well as for a member that can only be read, such as DayOfWeek, so
// it cannot tell the two apart.
bool date_member_assignable(const std::string& name);
// Appends to names, each with "Date." in front, and keeps what the vector already holds.
void add_date_member_names(std::vector<std::string>& names);
// Follows the same contract as folder_item_member: null for an unknown name, an error node for a
// call with arguments, and self moved from on success.
ExprPtr date_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                    const std::vector<const ast::Expr*>* args);
// Refuses arguments. The present moment is read when the expression runs, so one New Date in a
// loop gives a later Date as time passes.
ExprPtr new_date(Checker& checker, Location at, const ClassInfo* cls,
                 const std::vector<const ast::Expr*>& args);

// ---- library_memory.cpp: Ptr ----
bool ptr_has_member(const std::string& name);
// Ptr, WeakRef and Variant have no function here that tells whether a member can be assigned,
// unlike memory blocks, Dates, dictionaries and folder items.
void add_ptr_member_names(std::vector<std::string>& names);
ExprPtr ptr_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                   const std::vector<const ast::Expr*>* args);

// ---- library_weakrefs.cpp ----
bool weak_ref_has_member(const std::string& name);
void add_weak_ref_member_names(std::vector<std::string>& names);
ExprPtr weak_ref_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                        const std::vector<const ast::Expr*>* args);
ExprPtr new_weak_ref(Checker& checker, Location at, const ClassInfo* cls,
                     const std::vector<const ast::Expr*>& args);

// ---- library_variant_values.cpp ----
bool variant_has_member(const std::string& name);
void add_variant_member_names(std::vector<std::string>& names);
ExprPtr variant_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                       const std::vector<const ast::Expr*>* args);
// VarType(v) (parameter 0) and IsNull(v) (parameter 1).
ExprPtr check_variant_query(Checker& c, Location at, LibArgs& args, const LibraryFunction& fn);

// ---- library_variants.cpp ----
bool dictionary_has_member(const std::string& name);
bool dictionary_member_assignable(const std::string& name);
void add_dictionary_member_names(std::vector<std::string>& names);
ExprPtr dictionary_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                          const std::vector<const ast::Expr*>* args);
ExprPtr new_dictionary(Checker& checker, Location at, const ClassInfo* cls,
                       const std::vector<const ast::Expr*>& args);

// ---- library_objects.cpp: the runtime's objects as arguments and results ----
namespace rt = qvr::runtime;
// Argument i as a runtime object; a Nil one raises NilObjectException naming `what`.
rt::ObjectRef object_arg(LibCall& c, Frame& f, size_t i, const char* what);
// Hands the reference held by o over to the slot, which from then on is responsible for it. The
// old value of out.p is overwritten and not released, so the slot must not already own an object.
inline void put_object(Slot& out, rt::ObjectRef o) {
  out.p = o.release();
}

}  // namespace qvr::lang
