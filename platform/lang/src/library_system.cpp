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

// Quit asks the application, then each open window front to back, whether it cancels the
// quit (CancelClose, the windows' with True); one that does ends the asking, and Quit returns.
// Otherwise each window gets Close and closes, front to back, and the program ends with the
// status given (0 when none): an exception that no Catch takes unwinds every frame, Finally
// blocks included. What host code raises in those events reaches the caller of Quit instead.
void run_quit(LibCall& c, Frame& f, Slot&) {
  Machine& m = machine();
  int status = c.args.empty() ? 0 : c.args[0]->integer(f);
  if (m.app_cancels_quit && !m.asking_app) {
    std::function<bool()> ask = m.app_cancels_quit;  // the handler may end the project's run
    m.asking_app = true;
    bool cancelled;
    try {
      cancelled = ask();
    } catch (...) {
      m.asking_app = false;
      throw;
    }
    m.asking_app = false;
    if (cancelled) return;
  }
  rt::Runtime& runtime = rt::Runtime::current();
  if (!runtime.ask_windows_to_quit()) return;
  runtime.close_windows();
  m.quit_status = status;
  m.quitting = true;
  m.ending_by_quit = true;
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
