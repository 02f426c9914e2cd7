// The library's ties to the world outside the program: output, message boxes and the command
// line.
#include "library_functions.h"
#include "machine.h"

namespace qvr::lang {

// Print writes a line to the program's output, MsgBox (parameter 1) to its error stream.
void run_print(LibCall& c, Frame& f, Slot&) {
  Machine& m = machine();
  std::string line = c.args.empty() ? std::string() : c.args[0]->string(f).str();
  line += '\n';
  FILE* to = c.parameter ? m.err : m.out;
  std::fwrite(line.data(), 1, line.size(), to);
  std::fflush(to);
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
