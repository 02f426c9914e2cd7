// The library's ties to the world outside the program: output, message boxes and the command
// line.
#include "library_functions.h"
#include "machine.h"

namespace qvr::lang {

// Print, StdOut.WriteLine and StdOut.Write write to the program's output; MsgBox,
// System.DebugLog and StdErr to its error stream. The parameter's bit 0 says the error stream,
// bit 1 no line ending.
void run_print(LibCall& c, Frame& f, Slot&) {
  Machine& m = machine();
  std::string line = c.args.empty() ? std::string() : c.args[0]->string(f).str();
  if (!(c.parameter & 2)) line += '\n';
  FILE* to = c.parameter & 1 ? m.err : m.out;
  std::fwrite(line.data(), 1, line.size(), to);
  std::fflush(to);
}

// Quit ends the program with the status given (0 when none): an exception that no Catch takes
// unwinds every frame, Finally blocks included.
void run_quit(LibCall& c, Frame& f, Slot&) {
  Machine& m = machine();
  m.quit_status = c.args.empty() ? 0 : c.args[0]->integer(f);
  m.quitting = true;
  raise_error("RuntimeException", "Quit");
}

void run_args(LibCall& l, Frame&, Slot& out) {
  Arr a(l.type->element, 0);
  for (const std::string& s : machine().args) {
    Slot item{};
    item.p = Str(s).release();
    a.get()->items.push_back(item);
  }
  out.p = a.release();
}

void run_command_line(LibCall&, Frame&, Slot& out) {
  std::string line = machine().file;
  for (const std::string& s : machine().args) line += " " + s;
  put_text(out, line);
}

}  // namespace qvr::lang
