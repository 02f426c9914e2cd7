// The library's table: every built-in function of host code, by name, with its signature and
// the function that does its work. An entry with a `check` function checks its own arguments
// (optional ones, overloads by type); the others are checked against their parameters here.
#include "library.h"

#include "qvr/lang/lang.h"

#include "array_nodes.h"
#include "library_functions.h"
#include "names.h"

namespace qvr::lang {

namespace {

using T = LibType;
using Change = ArrayChange::What;

// The rows of kLibrary carry a plain int as their parameter, and a scoped enum does not convert to
// one by itself. For rows without a check function make_call() copies that number into the call
// node, which is how one run function, run_maths, serves twelve rows from Sqrt to Round.
constexpr int as_parameter(Maths m) {
  return static_cast<int>(m);
}
// The array rows that use this have no run function. Their check function is handed the whole row
// by Builtin::make() and can read the number there; .Append and .Add pass the same one and so mean
// the same change.
constexpr int as_parameter(Change c) {
  return static_cast<int>(c);
}

// A row gives the name, the run function, the result, the parameters, how many arguments are
// required, the check function and a number for the run or check function. Mid lists three
// parameters and requires two, so its third is optional. Parameters not listed must read as
// T::none, where check_signature() stops counting. A row whose run function is null needs a check
// function, since Builtin::make() would otherwise build a call with nothing to run. Rows may share
// a run function and differ by the number alone: Trim, LTrim and RTrim are 0, 1 and 2. A name
// starting with a dot is a member of arrays.
const LibraryFunction kLibrary[] = {
    // output and the command line
    {"Print", run_print, T::none, {T::string}, 0, nullptr, 0},
    {"MsgBox", run_print, T::none, {T::string}, 1, nullptr, 1},
    {"StdOut.WriteLine", run_print, T::none, {T::string}, 0, nullptr, 0},
    {"StdOut.Write", run_print, T::none, {T::string}, 1, nullptr, 2},
    {"StdErr.WriteLine", run_print, T::none, {T::string}, 0, nullptr, 1},
    {"StdErr.Write", run_print, T::none, {T::string}, 1, nullptr, 3},
    {"System.DebugLog", run_print, T::none, {T::string}, 1, nullptr, 1},
    {"Quit", run_quit, T::none, {T::integer}, 0},
    {"Args", run_args, T::strings},
    {"System.CommandLine", run_command_line, T::string},

    // the stand-ins' fault switches
    {"Faults.Arm", run_fault_arm, T::none, {T::string, T::boolean}, 1},
    {"Faults.ArmCocoaException",
     run_fault_arm_cocoa_exception,
     T::none,
     {T::string, T::string, T::string, T::boolean},
     3},
    {"Faults.Disarm", run_fault_disarm, T::none, {T::string}, 1},
    {"Faults.Clear", run_faults_clear, T::none},
    {"Faults.IsArmed", run_fault_armed, T::boolean, {T::string}, 1},

    // conversions
    {"Str", run_str, T::string, {}, 1, check_str, 0},
    {"CStr", run_str, T::string, {}, 1, check_str, 1},
    {"Val", run_val, T::double_, {T::string}, 1},
    {"CDbl", run_val, T::double_, {}, 1, check_cdbl},
    {"Format", run_format, T::string, {T::double_, T::string}, 2, check_format},
    {"Hex", run_hex, T::string, {T::integer}, 1, check_hex, 0},
    {"Oct", run_hex, T::string, {T::integer}, 1, check_hex, 1},
    {"VarType", nullptr, T::integer, {}, 1, check_variant_query, 0},
    {"IsNull", nullptr, T::boolean, {}, 1, check_variant_query, 1},

    // text
    {"Len", run_len, T::integer, {T::string}, 1},
    {"LenB", run_lenb, T::integer, {T::string}, 1},
    {"Asc", run_asc, T::integer, {T::string}, 1},
    {"AscB", run_ascb, T::integer, {T::string}, 1},
    {"Chr", run_chr, T::string, {T::integer}, 1},
    {"Left", run_left, T::string, {T::string, T::integer}, 2},
    {"Right", run_right, T::string, {T::string, T::integer}, 2},
    {"Mid", run_mid, T::string, {T::string, T::integer, T::integer}, 2},
    {"MidB", run_midb, T::string, {T::string, T::integer, T::integer}, 2},
    {"LeftB", run_left_right_b, T::string, {T::string, T::integer}, 2, nullptr, 0},
    {"RightB", run_left_right_b, T::string, {T::string, T::integer}, 2, nullptr, 1},
    {"InStr", run_instr, T::integer, {}, 2, check_instr},
    {"InStrB", run_instrb, T::integer, {}, 2, check_instr},
    {"Replace", run_replace, T::string, {T::string, T::string, T::string}, 3, nullptr, 0},
    {"ReplaceAll", run_replace, T::string, {T::string, T::string, T::string}, 3, nullptr, 1},
    {"ReplaceB", run_replace, T::string, {T::string, T::string, T::string}, 3, nullptr, 2},
    {"ReplaceAllB", run_replace, T::string, {T::string, T::string, T::string}, 3, nullptr, 3},
    {"ReplaceLineEndings", run_replace_line_endings, T::string, {T::string, T::string}, 2},
    {"StrComp", run_str_comp, T::integer, {T::string, T::string, T::integer}, 3},
    {"CountFields", run_count_fields, T::integer, {T::string, T::string}, 2, nullptr, 0},
    {"CountFieldsB", run_count_fields, T::integer, {T::string, T::string}, 2, nullptr, 1},
    {"NthField", run_nth_field, T::string, {T::string, T::string, T::integer}, 3, nullptr, 0},
    {"NthFieldB", run_nth_field, T::string, {T::string, T::string, T::integer}, 3, nullptr, 1},
    {"Trim", run_trim, T::string, {T::string}, 1, nullptr, 0},
    {"LTrim", run_trim, T::string, {T::string}, 1, nullptr, 1},
    {"RTrim", run_trim, T::string, {T::string}, 1, nullptr, 2},
    {"Uppercase", run_change_case, T::string, {T::string}, 1, nullptr, 0},
    {"Lowercase", run_change_case, T::string, {T::string}, 1, nullptr, 1},
    {"Titlecase", run_titlecase, T::string, {T::string}, 1},
    {"EndOfLine", run_end_of_line, T::string},
    {"Split", run_split, T::strings, {T::string, T::string}, 1},
    {"Join", run_join, T::string, {}, 1, check_join},

    // encodings: the host's encoding numbers
    {"Encodings.UTF8",
     nullptr,
     T::integer,
     {},
     0,
     check_encoding_constant,
     static_cast<int>(kEncodingUTF8)},
    {"Encodings.MacRoman",
     nullptr,
     T::integer,
     {},
     0,
     check_encoding_constant,
     static_cast<int>(kEncodingMacRoman)},
    {"Encodings.UTF16",
     nullptr,
     T::integer,
     {},
     0,
     check_encoding_constant,
     static_cast<int>(kEncodingUTF16)},
    {"Encodings.ASCII",
     nullptr,
     T::integer,
     {},
     0,
     check_encoding_constant,
     static_cast<int>(kEncodingASCII)},
    {"Encodings.WindowsLatin1",
     nullptr,
     T::integer,
     {},
     0,
     check_encoding_constant,
     static_cast<int>(kEncodingWindowsLatin1)},
    {"Encodings.ISOLatin1",
     nullptr,
     T::integer,
     {},
     0,
     check_encoding_constant,
     static_cast<int>(kEncodingISOLatin1)},
    {"Encodings.UTF16BE",
     nullptr,
     T::integer,
     {},
     0,
     check_encoding_constant,
     static_cast<int>(kEncodingUTF16BE)},
    {"Encodings.UTF16LE",
     nullptr,
     T::integer,
     {},
     0,
     check_encoding_constant,
     static_cast<int>(kEncodingUTF16LE)},
    {"Encodings.UTF32",
     nullptr,
     T::integer,
     {},
     0,
     check_encoding_constant,
     static_cast<int>(kEncodingUTF32)},
    {"Encodings.UTF32BE",
     nullptr,
     T::integer,
     {},
     0,
     check_encoding_constant,
     static_cast<int>(kEncodingUTF32BE)},
    {"Encodings.UTF32LE",
     nullptr,
     T::integer,
     {},
     0,
     check_encoding_constant,
     static_cast<int>(kEncodingUTF32LE)},
    {"ConvertEncoding", run_convert_encoding, T::string, {T::string, T::integer}, 2},
    {"DefineEncoding", run_define_encoding, T::string, {T::string, T::integer}, 2},
    {"Encoding", run_encoding, T::integer, {T::string}, 1},

    // colours: the parameter is the channel's byte
    {"RGB", run_rgb, T::color, {T::integer, T::integer, T::integer, T::integer}, 3},
    {"Color.Blue", run_color_channel, T::integer, {T::color}, 1, nullptr, 0},
    {"Color.Green", run_color_channel, T::integer, {T::color}, 1, nullptr, 1},
    {"Color.Red", run_color_channel, T::integer, {T::color}, 1, nullptr, 2},
    {"Color.Alpha", run_color_channel, T::integer, {T::color}, 1, nullptr, 3},
    {"HSV", run_hsv_cmy, T::color, {T::double_, T::double_, T::double_, T::integer}, 3, nullptr, 0},
    {"CMY", run_hsv_cmy, T::color, {T::double_, T::double_, T::double_, T::integer}, 3, nullptr, 1},
    {"Color.Hue", run_color_model, T::double_, {T::color}, 1, nullptr, 0},
    {"Color.Saturation", run_color_model, T::double_, {T::color}, 1, nullptr, 1},
    {"Color.Value", run_color_model, T::double_, {T::color}, 1, nullptr, 2},
    {"Color.Cyan", run_color_model, T::double_, {T::color}, 1, nullptr, 3},
    {"Color.Magenta", run_color_model, T::double_, {T::color}, 1, nullptr, 4},
    {"Color.Yellow", run_color_model, T::double_, {T::color}, 1, nullptr, 5},

    // maths
    {"Sqrt", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::sqrt)},
    {"Sin", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::sin)},
    {"Cos", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::cos)},
    {"Tan", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::tan)},
    {"ATan", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::atan)},
    {"ASin", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::asin)},
    {"ACos", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::acos)},
    {"Exp", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::exp)},
    {"Log", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::log)},
    {"Floor", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::floor)},
    {"Ceil", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::ceil)},
    {"Round", run_maths, T::double_, {T::double_}, 1, nullptr, as_parameter(Maths::round)},
    {"ATan2", run_atan2, T::double_, {T::double_, T::double_}, 2},
    {"Pow", run_pow, T::double_, {T::double_, T::double_}, 2},
    {"Abs", run_abs, T::double_, {}, 1, check_abs},
    {"Min", run_min_max, T::double_, {}, 2, check_min_max, 0},
    {"Max", run_min_max, T::double_, {}, 2, check_min_max, 1},
    {"Rnd", run_rnd, T::double_},
    {"Microseconds", run_microseconds, T::double_},
    {"Ticks", run_ticks, T::integer},

    // arrays: ".Name" is a member of every array (a.Append x)
    {"Ubound", nullptr, T::integer, {}, 1, check_ubound},
    {".Ubound", nullptr, T::integer, {}, 1, check_ubound},
    {".LastIndex", nullptr, T::integer, {}, 1, check_ubound},
    {".Count", nullptr, T::integer, {}, 1, check_count},
    {".Append", nullptr, T::none, {}, 2, check_array_change, as_parameter(Change::append)},
    {".Add", nullptr, T::none, {}, 2, check_array_change, as_parameter(Change::append)},
    {".Insert", nullptr, T::none, {}, 3, check_array_change, as_parameter(Change::insert)},
    {".Remove", nullptr, T::none, {}, 2, check_array_change, as_parameter(Change::remove)},
    {".Pop", nullptr, T::none, {}, 1, check_array_change, as_parameter(Change::pop)},
    {".IndexOf", run_index_of, T::integer, {}, 2, check_index_of},
    {".Sort", run_sort, T::none, {}, 1, check_sort},
    {"Array", nullptr, T::none, {}, 1, check_array},

    // introspection
    {"Introspection.GetType", nullptr, T::none, {}, 1, check_get_type},

    // files: GetFolderItem's path type is taken and ignored, shell paths are the only kind here
    {"GetFolderItem", run_get_folder_item, T::folder_item, {T::string, T::integer}, 1},
    {"SpecialFolder.Temporary", run_temporary_folder, T::folder_item},
    {"SpecialFolder.CurrentWorkingDirectory", run_working_folder, T::folder_item},
    {"SpecialFolder.UserHome", run_home_folder, T::folder_item, {}, 0, nullptr, 0},
    {"SpecialFolder.Desktop", run_home_folder, T::folder_item, {}, 0, nullptr, 1},
    {"SpecialFolder.Documents", run_home_folder, T::folder_item, {}, 0, nullptr, 2},
    {"SpecialFolder.ApplicationData", run_home_folder, T::folder_item, {}, 0, nullptr, 3},
    {"SpecialFolder.Preferences", run_home_folder, T::folder_item, {}, 0, nullptr, 4},

    // the window server
    {"WindowServer.Screenshot", run_screenshot, T::none, {T::folder_item}, 1},
    {"WindowServer.Run", run_window_server, T::none, {T::double_}, 1},
    {"WindowServer.ScreenWidth", run_screen_size, T::integer, {}, 0, nullptr, 0},
    {"WindowServer.ScreenHeight", run_screen_size, T::integer, {}, 0, nullptr, 1},
    {"WindowServer.Show", run_show_screen, T::none, {}, 0},
    {"WindowServer.StartRecording", run_start_recording, T::none, {T::folder_item, T::integer}, 2},
    {"WindowServer.StopRecording", run_stop_recording, T::none, {}, 0},
    // the user's input
    {"WindowServer.MouseMove", run_mouse_move, T::none, {T::double_, T::double_}, 2},
    {"WindowServer.MouseDown", run_mouse_button, T::none, {}, 0, nullptr, 1},
    {"WindowServer.MouseUp", run_mouse_button, T::none, {}, 0, nullptr, 0},
    {"WindowServer.Scroll", run_scroll, T::none, {T::integer, T::integer}, 2},
    {"WindowServer.Modifiers", run_modifiers, T::none, {T::integer}, 1},
    {"WindowServer.DragWindow",
     run_window_action,
     T::none,
     {T::window, T::integer, T::integer},
     3,
     nullptr,
     0},
    {"WindowServer.ResizeWindow",
     run_window_action,
     T::none,
     {T::window, T::integer, T::integer},
     3,
     nullptr,
     1},
    {"WindowServer.CollapseWindow",
     run_window_action,
     T::none,
     {T::window, T::boolean},
     1,
     nullptr,
     2},
};

}  // namespace

// Hands out the two ends of the static table, not a copy, so the rows stay valid as long as the
// program runs. They come in table order, with the array members still under their dotted names.
LibraryTable library_functions() {
  return {std::begin(kLibrary), std::end(kLibrary)};
}

// Builds a new list on each call, for showing or comparing names and not for lookup: it also holds
// names that have no row in kLibrary, and library() does not find those. The order is the table,
// the helpers' names, then the ones written out below; nothing is sorted and duplicates are not
// removed.
std::vector<std::string> library_names() {
  std::vector<std::string> names;
  // The member row ".Append" is listed as "Array.Append", while "Len" stays as it is. Only the
  // listing changes; library() keeps the dotted name as its key.
  for (const LibraryFunction& fn : kLibrary)
    names.push_back(fn.name[0] == '.' ? std::string("Array") + fn.name : fn.name);
  // Each helper appends to the same list, so the order of these calls is the order of the names in
  // the result.
  add_block_member_names(names);
  add_folder_item_member_names(names);
  add_date_member_names(names);
  add_dictionary_member_names(names);
  add_variant_member_names(names);
  add_weak_ref_member_names(names);
  add_ptr_member_names(names);
  add_introspection_member_names(names);
  add_stream_member_names(names);
  add_thread_member_names(names);
  // From here on the names are literals that nothing ties to the code behind them. A member or
  // class that is added, renamed or dropped elsewhere has to be changed here by hand.
  names.push_back("Date.TotalSeconds");
  names.push_back("RuntimeException.Message");
  // The runtime's Timer, whose members host code reaches as it reaches any runtime class's.
  for (const char* member : {"Timer.Mode", "Timer.Enabled", "Timer.Period", "Timer.Reset"})
    names.push_back(member);
  // Listed the way a program writes them, with New in front. An entry here makes no class
  // available; it only adds the words to the list.
  for (const char* made :
       {"New MemoryBlock", "New FolderItem", "New Picture", "New Date", "New Dictionary",
        "New Timer", "New WeakRef", "New Thread", "New BinaryStream"})
    names.push_back(made);
  return names;
}

// Keys are folded names, so a caller must fold a name before looking it up: "Left" is found under
// "left". The map is built on the first call and shared by later ones, and its entries point into
// kLibrary instead of copying the rows.
const std::map<std::string, Builtin>& library() {
  static const std::map<std::string, Builtin> table = [] {
    std::map<std::string, Builtin> t;
    // Assigning through the key means that of two rows whose names fold to the same text the later
    // one silently wins, so names in the table must differ by more than case.
    for (const LibraryFunction& fn : kLibrary) t[fold(fn.name)] = Builtin{&fn};
    return t;
  }();
  return table;
}

// Turns a call in the source into an expression node, or returns null when the arguments do not
// fit the signature. On the plain path the arguments are first converted in place and then moved
// into the node, so a caller must not use `args` after a success.
ExprPtr Builtin::make(Checker& checker, Location at, std::vector<ExprPtr>& args) const {
  // This has to come first: rows with a check function often list no parameters, and the general
  // check would then allow no arguments at all. Str has an empty list yet requires one argument.
  // The row goes along, so that one check function can serve several names, as check_str does for
  // Str and CStr.
  if (function->check) return function->check(checker, at, args, *function);
  if (!check_signature(checker, at, args, *function)) return nullptr;
  return make_call(checker, at, *function, args);
}

// Rows hold a LibType because the real types belong to a checker and do not exist when the table
// is made; this finds the matching one at the time of use. The two object types are looked up by
// class name. A new LibType needs a case here.
const Type* lib_type(Checker& checker, LibType t) {
  switch (t) {
    // As a result this means that the call gives no value. Among parameters it marks the end of
    // the list, so no parameter can have this type.
    case LibType::none:
      return checker.types().none();
    case LibType::integer:
      return checker.types().integer();
    case LibType::double_:
      return checker.types().double_();
    case LibType::boolean:
      return checker.types().boolean();
    case LibType::string:
      return checker.types().string();
    case LibType::color:
      return checker.types().color();
    case LibType::strings:
      return checker.types().array_of(checker.types().string());
    case LibType::folder_item:
      return checker.object_type("FolderItem");
    case LibType::window:
      return checker.object_type("Window");
  }
  // Reached only by a value without a case above. There is no default label, so that a compiler
  // can warn when an enumerator is left out.
  return checker.types().error();
}

// Takes the arguments away from the caller: `args` is a reference, and its content is moved into
// the node. `store` is not set here, and LibCall::assign() refuses the assignment while it is
// null; a call that can be assigned to needs it set on the node afterwards.
ExprPtr make_call(const Type* result, Location at, LibCall::Run run, LibArgs& args, int parameter) {
  auto call = std::make_unique<LibCall>(result, at, run);
  call->args = std::move(args);
  call->parameter = parameter;
  return call;
}

// Takes result, run function and number from the row. CountFields and CountFieldsB thus give nodes
// that run the same function and differ only in the number, 0 or 1. The arguments must have been
// checked before, as nothing here looks at them.
ExprPtr make_call(Checker& checker, Location at, const LibraryFunction& function, LibArgs& args) {
  return make_call(lib_type(checker, function.result), at, function.run, args, function.parameter);
}

// Converts one argument to the wanted type and puts the result back in its place, so later steps
// see the converted expression. False means that the conversion gave an expression of the error
// type, which then stays in the list. Positions count from 0 here and from 1 in the message: i = 1
// for Mid reads "argument 2 of Mid".
bool want_arg(Checker& checker, LibArgs& args, size_t i, const Type* t, const char* function) {
  // An argument that was left out, either past the end of the list or a null entry, is no error at
  // this point; whether it may be missing is for the arity check to decide.
  if (i >= args.size() || !args[i]) return true;
  args[i] = checker.convert(std::move(args[i]), t,
                            "argument " + std::to_string(i + 1) + " of " + function);
  return args[i]->type->kind != Kind::error;
}

// The general check for rows without a check function of their own: first the number of arguments,
// then the type of each. For Mid it finds a count of 3 with 2 required, so two or three arguments
// pass. On success the arguments have been converted in place and are ready for make_call().
bool check_signature(Checker& checker, Location at, LibArgs& args,
                     const LibraryFunction& function) {
  // Counts the parameters up to the first T::none. The bound on the array size is needed for a row
  // that fills every place and so has no end mark.
  size_t count = 0;
  while (count < std::size(function.params) && function.params[count] != LibType::none) ++count;
  const char* name = call_name(function);
  // Must come before the loop, which reads params[i] for each argument and relies on there being
  // no more arguments than parameters.
  if (!checker.arity(at, name, args, function.required, count)) return false;
  bool ok = true;
  // want_arg() stands before `&& ok`, so it runs for every argument even after one has failed, and
  // a call with two wrong arguments gets both looked at. The other way round would stop at the
  // first.
  for (size_t i = 0; i < args.size(); ++i)
    ok = want_arg(checker, args, i, lib_type(checker, function.params[i]), name) && ok;
  return ok;
}

// Whether a library call can be assigned to is decided per node by `store`, and only when the
// assignment runs. The function receives the node itself, so it can reach the call's arguments and
// number as well as the new value.
void LibCall::assign(Frame& f, Slot& value) {
  if (!store) raise_error("UnsupportedOperationException", "this cannot be assigned to");
  store(*this, f, value);
}

}  // namespace qvr::lang
